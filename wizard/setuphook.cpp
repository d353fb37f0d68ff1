#include "wizard/setuphook.h"

#include "log/ombix.h"
#include "frame/approot.h"

SETUPHOOKPROC fpSetupHook = SetupHookDefault;
NEWSETUPHOOKPROC fpNewSetupHook = NewSetupHookDummy;

namespace {

LIBRARYHOOK gLibraryHook(fpNewSetupHook);
SETUPHOOK* gBuiltInHook = nullptr;

template <class T> INT_PTR Word(T* pointer)
{
    return reinterpret_cast<INT_PTR>(pointer);
}

INT_PTR Word(STEPFUNC callback)
{
    return reinterpret_cast<INT_PTR>(callback);
}

template <class T> T* Pointer(INT_PTR word)
{
    return reinterpret_cast<T*>(word);
}

HWND Window(INT_PTR word)
{
    return reinterpret_cast<HWND>(word);
}

} // namespace

void SETUPHOOK::StepTable(STEP* steps)
{
    Heard({HOOK_STEPTABLE, 0, 0, 0, 0, Word(steps)});
    OnStepTable(steps);
}

void SETUPHOOK::Configuration(int language, HASH* config)
{
    Heard({HOOK_CONFIG, language, 0, 0, 0, Word(config)});
    OnConfiguration(language, config);
}

void SETUPHOOK::BeforeStep(HWND wizard, HWND page, int stepId, STEPFUNC callback, intptr_t user)
{
    Heard({HOOK_BEFORESTEP, stepId, Word(wizard), Word(page), Word(callback), user});
    OnBeforeStep(wizard, page, stepId, callback, user);
}

void SETUPHOOK::AfterStep(HWND wizard, HWND page, int stepId, STEPFUNC callback, int code)
{
    Heard({HOOK_AFTERSTEP, stepId, Word(wizard), Word(page), Word(callback), code});
    OnAfterStep(wizard, page, stepId, callback, code);
}

void SETUPHOOK::BeforeCopy(HWND wizard, HWND progress, int installType)
{
    Heard({HOOK_BEFORECOPY, 0, Word(wizard), Word(progress), 0, installType});
    OnBeforeCopy(wizard, progress, installType);
}

void SETUPHOOK::AfterCopy(HWND wizard, HWND progress)
{
    Heard({HOOK_AFTERCOPY, 0, Word(wizard), Word(progress), 0, 0});
    OnAfterCopy(wizard, progress);
}

void SETUPHOOK::ProgramGroup(STRING* folder)
{
    Heard({HOOK_PROGRAMGROUP, 0, 0, 0, 0, Word(folder)});
    OnProgramGroup(folder);
}

void SETUPHOOK::ShortcutsWritten(const char* iniKey)
{
    Heard({HOOK_SHORTCUTS, 0, 0, 0, 0, Word(iniKey)});
    OnShortcutsWritten(iniKey);
}

void SETUPHOOK::WizardDone(int result)
{
    Heard({HOOK_WIZARDDONE, result, 0, 0, 0, 0});
    OnWizardDone(result);
}

void SETUPHOOK::Finished(int result)
{
    Heard({HOOK_FINISHED, result, 0, 0, 0, 0});
    OnFinished(result);
}

void SETUPHOOK::UninstallStart(HWND wizard, const char* uninstallKey)
{
    Heard({HOOK_UNINSTALLSTART, 0, Word(wizard), 0, 0, Word(uninstallKey)});
    OnUninstallStart(wizard, uninstallKey);
}

void SETUPHOOK::RemoveStart(HWND wizard, HWND progress, bool removeAll)
{
    Heard({HOOK_REMOVESTART, 0, Word(wizard), Word(progress), 0, removeAll ? 1 : 0});
    OnRemoveStart(wizard, progress, removeAll);
}

void SETUPHOOK::UninstallPath(HWND wizard, HWND progress, const char* folder)
{
    Heard({HOOK_UNINSTALLPATH, 0, Word(wizard), Word(progress), 0, Word(folder)});
    OnUninstallPath(wizard, progress, folder);
}

void SETUPHOOK::RemoveDone(HWND wizard, HWND progress)
{
    Heard({HOOK_REMOVEDONE, 0, Word(wizard), Word(progress), 0, 0});
    OnRemoveDone(wizard, progress);
}

void SETUPHOOK::UninstallDone()
{
    Heard({HOOK_UNINSTALLDONE, 0, 0, 0, 0, 0});
    OnUninstallDone();
}

int SETUPHOOK::Words(const HOOKWORDS& words)
{
    Heard(words);
    HWND wizard = Window(words.a3);
    HWND second = Window(words.a4);
    STEPFUNC callback = reinterpret_cast<STEPFUNC>(words.a5);
    switch (words.event) {
    case HOOK_STEPTABLE:
        OnStepTable(Pointer<STEP>(words.a6));
        break;
    case HOOK_CONFIG:
        OnConfiguration(words.value, Pointer<HASH>(words.a6));
        break;
    case HOOK_BEFORESTEP:
        OnBeforeStep(wizard, second, words.value, callback, words.a6);
        break;
    case HOOK_AFTERSTEP:
        OnAfterStep(wizard, second, words.value, callback, int(words.a6));
        break;
    case HOOK_BEFORECOPY:
        OnBeforeCopy(wizard, second, int(words.a6));
        break;
    case HOOK_AFTERCOPY:
        OnAfterCopy(wizard, second);
        break;
    case HOOK_PROGRAMGROUP:
        OnProgramGroup(Pointer<STRING>(words.a6));
        break;
    case HOOK_SHORTCUTS:
        OnShortcutsWritten(Pointer<const char>(words.a6));
        break;
    case HOOK_WIZARDDONE:
        OnWizardDone(words.value);
        break;
    case HOOK_FINISHED:
        OnFinished(words.value);
        break;
    case HOOK_UNINSTALLSTART:
        OnUninstallStart(wizard, Pointer<const char>(words.a6));
        break;
    case HOOK_REMOVESTART:
        OnRemoveStart(wizard, second, words.a6 != 0);
        break;
    case HOOK_UNINSTALLPATH:
        OnUninstallPath(wizard, second, Pointer<const char>(words.a6));
        break;
    case HOOK_REMOVEDONE:
        OnRemoveDone(wizard, second);
        break;
    case HOOK_UNINSTALLDONE:
        OnUninstallDone();
        break;
    default:
        break;
    }
    return 1;
}

void LIBRARYHOOK::Heard(const HOOKWORDS& words)
{
    if (Entry)
        Entry(words.event, words.value, words.a3, words.a4, words.a5, words.a6);
}

SETUPHOOK& ChosenHook()
{
    return gBuiltInHook ? *gBuiltInHook : gLibraryHook;
}

void ChooseHook(SETUPHOOK* hook)
{
    gBuiltInHook = hook;
}

int WINAPI SetupHookDefault(int, const char*) { return 1; }

int WINAPI NewSetupHookDummy(int event, int value, INT_PTR, INT_PTR, INT_PTR, INT_PTR a6)
{
    LOGIT("SETUP::NewSetupHookDummy %d %d %p\n", event, value, reinterpret_cast<void*>(a6));
    return 1;
}

int CallSetupHook(int event, const char* text)
{
    return fpSetupHook ? fpSetupHook(event, text) : 0;
}

int SetupUnattended()
{
    return int(OMBIXAPP::Unattended());
}
