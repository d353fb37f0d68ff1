#include "setup/setupmain.h"

#include <cstdlib>
#include <cstring>

#include "base/filename.h"
#include "base/registry.h"
#include "base/scopedhandle_win32.h"
#include "base/sysinfo.h"
#include "check/distcheck.h"
#include "frame/approot.h"
#include "frame/langmodule.h"
#include "hooks/hookchoice.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "wizard/configkeys.h"
#include "setup/feedback.h"
#include "setup/quiet.h"
#include "setup/relaunch.h"
#include "setup/registration.h"
#include "setup/rollback.h"
#include "setup/script.h"
#include "wizard/setupdialog.h"
#include "wizard/uninstallentry.h"
#include "setup/uninstall.h"
#include "ui/msgbox.h"

#include <shellapi.h>

namespace {

constexpr const char* SOURCE = "main";
constexpr const char* SHAREDTOOLS = "Software\\Microsoft\\Shared Tools";

void SetupError(int textId, int exitCode)
{
    SetupErrorBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(),
                  OSYS::GetStringFromResource(textId).Text(), exitCode);
}

bool LoadsAsLibrary(const STRING& path)
{
    if (path.IsEmpty())
        return false;
    SCOPEDMODULE library(LoadLibraryA(path.Buffer));
    return library.IsValid();
}

STRING ReadValue(const char* subkey, const char* value)
{
    REGISTRY key(HKEY_LOCAL_MACHINE, SHAREDTOOLS, subkey, REGISTRY_READ);
    STRING data;
    key.Read(value, data);
    return data;
}

// DAO 3.6 where the shared tools say it is, or beside a registered DAO 3.5.
bool FindDao360()
{
    STRING shared = ReadValue("", "SharedFilesDir");
    if (!shared.IsEmpty() && LoadsAsLibrary(shared + "DAO\\dao360.dll"))
        return true;
    STRING candidate = ReadValue("dao360.dll", "Path");
    if (candidate.IsEmpty()) {
        STRING dao35 = ReadValue("dao350.dll", "Path");
        if (dao35.IsEmpty())
            dao35 = ReadValue("DAO350", "Path");
        if (!dao35.IsEmpty()) {
            dao35.Replace("350.dll", "360.dll");
            candidate = dao35;
        }
    }
    return LoadsAsLibrary(candidate);
}

bool RequiredComponentsPresent()
{
    STRING checkDll = ConfigText(gSetupConfig, "CheckDll");
    if (checkDll.IsEmpty())
        return true;
    for (int i = 0;; ++i) {
        STRING token = checkDll.Token(i, "|");
        if (!token.HasBuffer())
            return true;
        if (token == "dao360" && OSYS::GetWindowsVersion() < 4 && !FindDao360()) {
            SetupError(IDS_ERR_NODAO, SETUPEXIT_COMPONENT);
            return false;
        }
    }
}

bool ActiveSyncPresent()
{
    if (ConfigNumber(gSetupConfig, "ActiveSyncInstall") == 0)
        return true;
    REGISTRY key(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\",
                 "CEAppMgr.exe", REGISTRY_READ);
    gActiveSyncManager = STRING();
    key.Read("", gActiveSyncManager);
    if (gActiveSyncManager.IsEmpty() || !FILENAME(gActiveSyncManager).Exists()) {
        SetupError(IDS_ERR_ACTIVESYNC, SETUPEXIT_COMPONENT);
        return false;
    }
    return true;
}

void ChooseProductHook()
{
    SETUPHOOK* builtIn = BuiltInHookForProduct(gSetupConfig);
    // A product's own hook library always wins over the built-in hooks.
    if (builtIn && fpNewSetupHook == NewSetupHookDummy)
        ChooseHook(builtIn);
}

STRING ProgramFilesFolder()
{
    REGISTRY key(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "",
                 REGISTRY_READ);
    STRING raw;
    key.Read("ProgramFilesDir", raw);
    char expanded[1024] = "";
    if (!raw.IsEmpty())
        ExpandEnvironmentStringsA(raw.Buffer, expanded, sizeof(expanded));
    STRING folder(expanded);
    if (folder.Length() == 0 || folder.Buffer[folder.StrLen - 1] != '\\')
        folder.Append("\\");
    return folder;
}

// The earlier installation's folder, as it was always read: into a 512-byte buffer, where a
// value that leaves no room for its end does not fit and counts as absent.
STRING EarlierInstallFolder(const UNINSTALLENTRY& entry)
{
    constexpr DWORD BUFFERBYTES = 512;
    if (!entry.UninstallPath.HasBuffer() || entry.UninstallPathBytes >= BUFFERBYTES)
        return STRING();
    return STRING(entry.UninstallPath.Buffer);
}

// A passive run's wizard shows the product's name beside the work's progress.
void SetUnattendedWizard(SETUPDIALOGBOX& wizard, const STRING& productName)
{
    wizard.SetUnattended(QuietRun());
    if (PassiveRun())
        wizard.SetPassive(productName);
}

// The caption names the product where the module's text names the maker's stand-in.
void NameProductInCaption(SETUPDIALOGBOX& wizard)
{
    STRING caption = wizard.GetText();
    caption.Replace("Ombix", AppName().Text());
    wizard.SetText(caption);
}

void DeleteAfterExtract()
{
    STRINGARRAY names = ConfigList(gSetupConfig, "DeleteAfterExtract");
    for (int i = 0; i < names.Count(); ++i)
        FILENAME(gInstallDir + "\\" + names[i]).Delete();
}

void ShowFinalMessage()
{
    if (ConfigNumber(gSetupConfig, "NoFinalPopup", "0") != 0)
        return;
    STRING title = OSYS::GetStringFromResource(IDS_SETUP_CAPTION) + " " + AppName();
    STRING text = OSYS::GetStringFromResource(IDS_FINAL_TEXT);
    text.Replace("$PROGRAM", AppName().Text());
    InfoMsgBox(nullptr, title.Text(), text.Text());
}

// The terminal product starts itself instead; other products show their new program group.
void OpenProgramGroup()
{
    if (QuietRun() || ProductStartsItself(AppName()) || gProgramGroupDir.IsEmpty() ||
        !FILENAME(gProgramGroupDir).IsDirectory())
        return;
    ShellExecuteA(nullptr, "open", gProgramGroupDir.Buffer, nullptr, gProgramGroupDir.Buffer,
                  SW_SHOWNORMAL);
}

int RunWizard(STEP (&steps)[SETUPSTEPCOUNT])
{
    SETUPDIALOGBOX wizard(OSYS::GetStringFromResource(IDS_SETUP_CAPTION),
                          OSYS::GetStringFromResource(IDS_LEAVE_SETUP), 0, -1);
    NameProductInCaption(wizard);
    SetUnattendedWizard(wizard, AppName());
    wizard.SetHook(&ChosenHook());
    int result = wizard.RunSteps(steps, STEPFINISH);

    if (result == 1)
        CallSetupHook(HOOK_WIZARDDONE, gInstallDir.Text());
    ChosenHook().WizardDone(result);
    // Also after a cancelled wizard: the files were extracted for the setup, not the user.
    DeleteAfterExtract();
    wizard.Show(SW_HIDE);
    if (result == 1) {
        ShowFinalMessage();
        OpenProgramGroup();
        ChosenHook().Finished(result);
    }
    return result;
}

// ---- The uninstaller's start ----

constexpr const char* MISSINGTITLE = "Ombix Uninstall";
constexpr const char* MISSINGTEXT = "Files missing or this software has already been uninstalled!";
constexpr const char* LOCALTITLE = "Uninst";
constexpr const char* LOCALTEXT = "Cannot copy to temp directory. Local uninstall.";

void ReadUninstallState()
{
    UNINSTALLENTRY entry = ReadUninstallEntry(gUninstallKey);
    gUninstallPath = entry.UninstallPath;
    gUninstallAppName = entry.AppName;
    if (gUninstallAppName.IsEmpty())
        gUninstallAppName = gUninstallKey;
    gUninstallAppName.MakeNonNull();
}

STRING TempFolder()
{
    const char* temp = getenv("TEMP");
    return temp ? STRING(temp) : STRING();
}

void ChooseUninstallHook()
{
    // The terminal product's hooks win over a hook library here.
    if (SETUPHOOK* builtIn = BuiltInHookForUninstallKey(gUninstallKey))
        ChooseHook(builtIn);
}

// 1 when the wizard was left on its last step, after the removal.
int RunUninstallWizard(STEP (&steps)[UNINSTALLSTEPCOUNT], const STRING& caption)
{
    SETUPDIALOGBOX wizard(caption, OSYS::GetStringFromResource(IDS_LEAVE_UNINSTALL), -1, -1);
    SetUnattendedWizard(wizard, gUninstallAppName);
    ChosenHook().UninstallStart(wizard.FrameWindow(), gUninstallKey.Buffer);
    wizard.SetHook(&ChosenHook());
    int result = wizard.RunSteps(steps, STEPFINISH);
    ChosenHook().UninstallDone();
    return result;
}

// The steps, then free records (the first ends the table), then the guard the wizard never reaches.
template <size_t SLOTS, size_t USED>
void FillSteps(STEP (&steps)[SLOTS], const STEP (&used)[USED])
{
    static_assert(USED < SLOTS - 1, "room for the end record and the guard");
    memset(steps, 0, sizeof(steps));
    memcpy(steps, used, sizeof(used));
    steps[SLOTS - 1].idstep = STEPGUARD;
}

}  // namespace

STRING AppName()
{
    return ConfigText(gSetupConfig, "AppName", "");
}

void FillUninstallSteps(STEP (&steps)[UNINSTALLSTEPCOUNT])
{
    const STEP removal[] = {
        {STEPUNINSTWELCOME, 2932, 2933, 2013, 0, StepUninstWelcome, 0},
        {STEPUNINSTOPTIONS, 2934, 2935, 2014, 0, StepUninstOptions, 0},
        {STEPFINISH, 2936, 2937, 2015, 0, StepUninstRemove, 0},
    };
    FillSteps(steps, removal);
}

int RunUninstall(const char* programPath)
{
    STEP steps[UNINSTALLSTEPCOUNT];
    FillUninstallSteps(steps);
    gUninstallKey = GetArgValue("REMOVE", 0);
    ReadUninstallState();
    STRING caption = OSYS::GetStringFromResource(IDS_UNINSTALL_CAPTION);
    caption.Replace("Ombix", gUninstallAppName.Buffer);
    bool final = TestArg("FINAL");
    if (!TakeUninstallMutex(final)) {
        QuietFailure(SETUPEXIT_UNINSTALLRUNNING);
        return QuietExitCode();
    }
    if (gUninstallPath.IsEmpty() || gUninstallKey.IsEmpty()) {
        SetupErrorBox(nullptr, MISSINGTITLE, MISSINGTEXT, SETUPEXIT_NOENTRY);
        return QuietExitCode();
    }
    // An interactive removal goes on as it always did; a deployment tool learns to try later.
    if (!final && QuietRun() && InstallationRunning(gUninstallAppName)) {
        LOGIT("SETUP::RunUninstall an installation of %s runs\n", gUninstallAppName.Text());
        QuietFailure(SETUPEXIT_INPROGRESS);
        return QuietExitCode();
    }
    STRING question = OSYS::GetStringFromResource(IDS_UNINST_QUESTION);
    question.Replace("$PROGRAM", gUninstallAppName.Buffer);
    STRING program(programPath);
    STRING temp = TempFolder();
    if (!final) {
        // The administrator's switch has answered the question.
        if (!QuietRun() && !YesNoMsgBox(nullptr, caption.Text(), question.Text()))
            return 0;
        // An unattended removal waits for its copy, so that the caller learns the outcome.
        int copyExitCode = SETUPEXIT_OK;
        if (RelaunchFromTemp(program, temp, QuietRun() ? &copyExitCode : nullptr))
            return copyExitCode;
        InfoMsgBox(nullptr, LOCALTITLE, LOCALTEXT);
    }
    ChooseUninstallHook();
    if (RunUninstallWizard(steps, caption) != 1)
        QuietFailure(SETUPEXIT_CANCELLED);
    if (RunsFromRelaunchFolder(program, temp))
        DeleteAtRestart(FILENAME(program).GetPath());
    return QuietExitCode();
}

void FillSetupSteps(STEP (&steps)[SETUPSTEPCOUNT])
{
    const STEP engine[] = {
        {STEPWELCOME, 2912, 2913, 2001, 0, StepWelcome, 0},
        {STEPLICENSE, 2904, 2905, 2003, 0, StepLicense, 0},
        {STEPDIR, 2902, 2903, 2002, 0, StepDir, 0},
        {STEPCOPY, 2906, 2907, 2004, 0, StepCopy, 0},
        {STEPSTARTMENU, 2916, 2917, 2005, 0, StepStartMenu, 0},
        {STEPADV, 2914, 2915, 2006, 0, StepAdv, 0},
        {STEPFINISH, 2918, 2919, 2009, 0, StepFinish, 0},
    };
    FillSteps(steps, engine);
}

int SetupMain()
{
    STEP steps[SETUPSTEPCOUNT];
    FillSetupSteps(steps);
    if (!gSetupConfig.Load("setup.cfg")) {
        SetupError(IDS_ERR_NOCONFIG, SETUPEXIT_NOCONFIG);
        return QuietExitCode();
    }
    // An interactive run goes on as it always did: the user sees the other run.
    if (!TakeInstallMutex(ConfigText(gSetupConfig, "AppName", "")) && QuietRun()) {
        QuietFailure(SETUPEXIT_INPROGRESS);
        return QuietExitCode();
    }
    if (!RequiredComponentsPresent() || !ActiveSyncPresent())
        return QuietExitCode();
    ChooseProductHook();

    CallSetupHook(HOOK_CONFIG, nullptr);
    ChosenHook().StepTable(steps);
    ChosenHook().Configuration(gLocale, &gSetupConfig);
    FoldLanguageKeys(gSetupConfig, OSYS::GetStringFromResource(IDS_LANGUAGE_SUFFIX).Text());
    // An interactive run shows the pages where a bad switch's value would have gone.
    if (!ApplyInstallSwitches(gSetupConfig, gStartDir) && QuietRun()) {
        QuietFailure(SETUPEXIT_BADSWITCH);
        return QuietExitCode();
    }

    gProductTitle = AppName() + " " + ConfigText(gSetupConfig, "AppVersion");

    auto chooseFolder = [] {
        STRING iniKey = ConfigText(gSetupConfig, "IniKey");
        STRING earlier = EarlierInstallFolder(ReadUninstallEntry(iniKey));
        bool earlierExists = !earlier.IsEmpty() && FILENAME(earlier).IsDirectory();
        gInstallDir = DefaultInstallDir(earlier, earlierExists,
                                        ConfigText(gSetupConfig, "InstallPath"),
                                        ProgramFilesFolder());
        return earlier;
    };
    STRING earlier = chooseFolder();
    // A run that was killed before its copy completed is undone before anything else; the
    // uninstall entry it may have changed is then the earlier one again.
    RollBackAtStart(earlier, gInstallDir);
    if (UnfinishedCopyUndone())
        chooseFolder();
    LOGIT("SETUP::SetupMain %s into %s\n", gProductTitle.Text(), gInstallDir.Text());
    if (RunWizard(steps) != 1)
        QuietFailure(SETUPEXIT_CANCELLED);
    return QuietExitCode();
}

int AppMain(int argc, char** argv, char**)
{
    const char* self = argc > 0 ? argv[0] : "";
    // Before the language module: a missing one must not show its box in an unattended run.
    BeginQuietRun();
    OMBIXAPP::Init(self, "setup", "1.00");
    if (TestArg("AUTODIR"))
        OSYS::SetCurrentDirectory(FILENAME(self).GetPath().Text());
    // The maker's check reads the folder an installation would read, and touches nothing: no
    // hook library is loaded for it.
    if (TestArg("CHECK") || TestArgValue("CHECK")) {
        STRING report = TestArgValue("CHECK") ? GetArgValue("CHECK") : STRING();
        return RunCheck(".", report.HasBuffer() ? report.Buffer : "");
    }

    // Only the distribution's own, by its full path.
    STRING hookPath = FILENAME(self).GetPath() + "\\SETUPHOOK.dll";
    SCOPEDMODULE hookLibrary(FILENAME(hookPath).IsFile() ? LoadLibraryA(hookPath.Buffer) : nullptr);
    if (hookLibrary.IsValid()) {
        fpSetupHook = reinterpret_cast<SETUPHOOKPROC>(
            reinterpret_cast<void*>(GetProcAddress(hookLibrary.Get(), "SetupHook")));
        ASSERT(fpSetupHook != nullptr, "fpSetupHook", SOURCE, 75);
        fpNewSetupHook = reinterpret_cast<NEWSETUPHOOKPROC>(
            reinterpret_cast<void*>(GetProcAddress(hookLibrary.Get(), "NewSetupHook")));
    }

    int exitCode = 0;
    if (!RunScriptCommand(exitCode) && !TestArgValue("ORDER")) {
        if (TestArgValue("REMOVE"))
            exitCode = RunUninstall(self);
        else
            exitCode = SetupMain();
    }
    if (hookLibrary.IsValid()) {
        hookLibrary.Close();
        // Neither entry may point into the library once it is gone.
        fpSetupHook = nullptr;
        fpNewSetupHook = nullptr;
    }
    return exitCode;
}
