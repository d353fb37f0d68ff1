#pragma once
// The setup hooks. The old-style SetupHook takes an event and a text. The new-style events go
// through the typed SETUPHOOK: the built-in product hooks implement it, and LIBRARYHOOK hands
// them as six words to the NewSetupHook of a product's "SETUPHOOK" library.

#include "log/win32api.h"

#include "wizard/steps.h"

class HASH;
class STRING;

// A hook library is built separately, so the entries use the Windows API's calling convention.
// The four words carry window handles and pointers: pointer-sized on 64-bit Windows.
using SETUPHOOKPROC = int(WINAPI*)(int event, const char* text);
using NEWSETUPHOOKPROC = int(WINAPI*)(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR a5,
                                      INT_PTR a6);

// A hook library's entries, or the built-in defaults while none brings them.
extern SETUPHOOKPROC fpSetupHook;
extern NEWSETUPHOOKPROC fpNewSetupHook;

enum SETUPHOOKEVENT {
    HOOK_STEPTABLE = 0,
    HOOK_CONFIG = 1,
    HOOK_WIZARDDONE = 2,
    HOOK_UNINSTALLSTART = 3,
    HOOK_UNINSTALLDONE = 4,
    HOOK_BEFORESTEP = 5,
    HOOK_AFTERSTEP = 6,
    HOOK_BEFORECOPY = 7,
    HOOK_AFTERCOPY = 8,
    HOOK_PROGRAMGROUP = 9,
    HOOK_SHORTCUTS = 10,
    HOOK_REMOVESTART = 11,
    HOOK_REMOVEDONE = 12,
    HOOK_FINISHED = 13,
    HOOK_UNINSTALLPATH = 14,
    HOOK_ADMIN = 256,
};

// An event as the six words of NewSetupHook carry it.
struct HOOKWORDS {
    int event;
    int value;
    INT_PTR a3, a4, a5, a6;
};

// The new-style events, one operation each, called by the engine and the wizard. A hook answers
// in the On operations it overrides (the others do nothing); Heard sees every event first, as
// its six words. Events 7, 8, 11, 14 and 12 come from the copy's and the removal's worker
// threads: a box shown there takes the wizard as its owner.
class SETUPHOOK {
public:
    virtual ~SETUPHOOK() = default;

    // Event 0: the installation's table of SETUPSTEPCOUNT records before the wizard exists;
    // the hook may put steps into its free records.
    void StepTable(STEP* steps);
    // Event 1: the language number and the configuration, which the hook may change.
    void Configuration(int language, HASH* config);
    // Event 5: before a step's function runs on its page, with the step's user value.
    void BeforeStep(HWND wizard, HWND page, int stepId, STEPFUNC callback, intptr_t user);
    // Event 6: after the step's function returned its navigation code, before the page goes.
    void AfterStep(HWND wizard, HWND page, int stepId, STEPFUNC callback, int code);
    // Event 7, on the copy worker, before the archives are extracted: installType 0 new,
    // 1 the same version present, 2 an older one present.
    void BeforeCopy(HWND wizard, HWND progress, int installType);
    // Event 8, on the copy worker, once files, registry and uninstall entry are written.
    void AfterCopy(HWND wizard, HWND progress);
    // Event 9: the program group's folder, chosen and not made yet; the hook may change it.
    void ProgramGroup(STRING* folder);
    // Event 10: the shortcuts and their uninstall values are written.
    void ShortcutsWritten(const char* iniKey);
    // Event 2: the installation wizard returned, 1 when it was completed.
    void WizardDone(int result);
    // Event 13: after a completed installation's final box.
    void Finished(int result);
    // Event 3: the uninstallation wizard exists and has not run yet.
    void UninstallStart(HWND wizard, const char* uninstallKey);
    // Event 11, on the removal worker, before anything is removed.
    void RemoveStart(HWND wizard, HWND progress, bool removeAll);
    // Event 14, on the removal worker, once the uninstall entry was read.
    void UninstallPath(HWND wizard, HWND progress, const char* folder);
    // Event 12, on the removal worker, after every removal.
    void RemoveDone(HWND wizard, HWND progress);
    // Event 4: the uninstallation wizard returned.
    void UninstallDone();

    // The same events from a caller that holds six words: heard as they came, then handed to
    // the operation of their event. Answers 1.
    int Words(const HOOKWORDS& words);

protected:
    virtual void Heard(const HOOKWORDS&) {}
    virtual void OnStepTable(STEP*) {}
    virtual void OnConfiguration(int, HASH*) {}
    virtual void OnBeforeStep(HWND, HWND, int, STEPFUNC, intptr_t) {}
    virtual void OnAfterStep(HWND, HWND, int, STEPFUNC, int) {}
    virtual void OnBeforeCopy(HWND, HWND, int) {}
    virtual void OnAfterCopy(HWND, HWND) {}
    virtual void OnProgramGroup(STRING*) {}
    virtual void OnShortcutsWritten(const char*) {}
    virtual void OnWizardDone(int) {}
    virtual void OnFinished(int) {}
    virtual void OnUninstallStart(HWND, const char*) {}
    virtual void OnRemoveStart(HWND, HWND, bool) {}
    virtual void OnUninstallPath(HWND, HWND, const char*) {}
    virtual void OnRemoveDone(HWND, HWND) {}
    virtual void OnUninstallDone() {}
};

// A new-style entry of six words behind the typed events: every event goes to it as the words
// that NewSetupHook receives, while the entry is set. It follows the variable it is given, so
// that the one for fpNewSetupHook sends to whatever the variable holds at the time.
class LIBRARYHOOK final : public SETUPHOOK {
public:
    explicit LIBRARYHOOK(const NEWSETUPHOOKPROC& entry) : Entry(entry) {}

protected:
    void Heard(const HOOKWORDS& words) override;

private:
    const NEWSETUPHOOKPROC& Entry;
};

// The hook the new-style events go to: a built-in product hook once one is chosen, else
// fpNewSetupHook through its LIBRARYHOOK.
SETUPHOOK& ChosenHook();
// nullptr goes back to fpNewSetupHook.
void ChooseHook(SETUPHOOK* hook);

// The built-in defaults: the old style does nothing, the new style only logs.
int WINAPI SetupHookDefault(int event, const char* text);
int WINAPI NewSetupHookDummy(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR a5, INT_PTR a6);

// Whether a user is there to answer: 0 yes, 1 an unattended run without any window ("/QUIET"), 2
// an unattended run that shows only its progress ("/PASSIVE"). An unattended run must not wait
// for anyone: a hook then shows no window, answers its own questions with its documented
// defaults and starts no program for the user. setup.exe exports it under this plain name, so
// that a hook library asks with GetProcAddress(GetModuleHandle(NULL), "SetupUnattended") (the C
// calling convention, no arguments); the built-in hooks call it directly.
extern "C" __declspec(dllexport) int SetupUnattended();

// Sends an old-style event while fpSetupHook is set; its answer, 0 without an entry.
int CallSetupHook(int event, const char* text);
