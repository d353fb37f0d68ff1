#include "setup/quiet.h"

#include "base/filename.h"
#include "frame/approot.h"
#include "log/ombix.h"
#include "ui/msgbox.h"

namespace {

int gExitCode = SETUPEXIT_OK;
bool gRestartRequired = false;

// The pages an unattended run passes, and what it answers on them.
const char* const QUIETKEYS[][2] = {
    {"InstallSkipInstallType", "1"},
    // The administrator accepts the licence by giving the switch.
    {"InstallLicenseAgree", "1"},
    {"InstallSkipLicense", "1"},
    {"InstallSkipInstallDir", "1"},
    {"InstallSkipCopyComplete", "1"},
    {"InstallSkipStartMenu", "1"},
    {"InstallSkipAdvertise", "1"},
    {"NoFinalPopup", "1"},
    // The terminal product's own pages.
    {"InstallSkipVokUsageType", "1"},
    {"InstallSkipVokDataFolder", "1"},
};

int QuietAnswer(const MSGBOXQUESTION& question, void*)
{
    bool asks = (question.flags & 0xF) == (MSGBOX::QUESTIONBOX & 0xF);
    LOGIT("SETUP::Quiet box '%s' answered %s\n", question.title ? question.title : "",
          asks ? "No" : "OK");
    return asks ? MSGBOX::ANSWER_NO : MSGBOX::ANSWER_OK;
}

// The report is in the log and in "assert.log" already; the run goes on as after Yes.
void QuietAssertion(const ASSERTREPORT& report, void*)
{
    LOGIT("SETUP::Quiet assertion '%s' passed over\n", report.condition ? report.condition : "");
}

// The value of a switch among the allowed ones, or a text without buffer when the switch is
// not given; false for a value outside them.
bool ChoiceSwitch(const char* name, const char* const* allowed, int count, STRING& value)
{
    value = STRING();
    if (!TestArgValue(name) && !TestArg(name))
        return true;
    STRING given = GetArgValue(name);
    for (int i = 0; i < count; ++i)
        if (given == allowed[i]) {
            value = given;
            return true;
        }
    LOGIT("SETUP::Quiet /%s:%s is not one of its values\n", name, given.Text());
    return false;
}

bool FolderSwitch(const STRING& startDir, STRING& folder)
{
    folder = STRING();
    if (!TestArgValue("DIR") && !TestArg("DIR"))
        return true;
    STRING given = GetArgValue("DIR");
    if (given.IsEmpty()) {
        LOGIT("SETUP::Quiet /DIR without a folder\n");
        return false;
    }
    folder = FILENAME(startDir, given);
    return true;
}

}  // namespace

void BeginQuietRun()
{
    SetUnattendedRun(TestArg("QUIET")     ? UNATTENDED::QUIET
                     : TestArg("PASSIVE") ? UNATTENDED::PASSIVE
                                          : UNATTENDED::NO);
    if (!QuietRun())
        return;
    LOGIT("SETUP::Quiet unattended run: %s, safe answers, exit codes\n",
          PassiveRun() ? "a progress window only" : "no window");
    SetMsgBoxAnswer(QuietAnswer, nullptr);
    SetAssertObserver(QuietAssertion, nullptr);
}

bool QuietRun() { return OMBIXAPP::Unattended() != UNATTENDED::NO; }

bool PassiveRun() { return OMBIXAPP::Unattended() == UNATTENDED::PASSIVE; }

void SetQuietRun(bool quiet) { SetUnattendedRun(quiet ? UNATTENDED::QUIET : UNATTENDED::NO); }

void SetUnattendedRun(UNATTENDED mode)
{
    OMBIXAPP::SetUnattended(mode);
    gExitCode = SETUPEXIT_OK;
    gRestartRequired = false;
}

void QuietFailure(int exitCode)
{
    if (!QuietRun() || gExitCode != SETUPEXIT_OK)
        return;
    LOGIT("SETUP::Quiet the run ends with exit code %d\n", exitCode);
    gExitCode = exitCode;
}

void QuietRestartRequired()
{
    if (QuietRun() && !gRestartRequired)
        LOGIT("SETUP::Quiet a restart is required\n");
    gRestartRequired = QuietRun();
}

int QuietExitCode()
{
    if (!QuietRun())
        return SETUPEXIT_OK;
    return gExitCode == SETUPEXIT_OK && gRestartRequired ? int(SETUPEXIT_RESTART) : gExitCode;
}

void SetupErrorBox(void* owner, const char* title, const char* text, int exitCode)
{
    QuietFailure(exitCode);
    ErrorMsgBox(owner, title, text);
}

bool PurgeRequested() { return TestArg("PURGE"); }

STRING UnattendedSwitches()
{
    if (!QuietRun())
        return STRING("");
    STRING switches(PassiveRun() ? " /PASSIVE" : " /QUIET");
    if (PurgeRequested())
        switches += " /PURGE";
    return switches;
}

bool ApplyInstallSwitches(HASH& config, const STRING& startDir)
{
    static const char* const GROUPS[] = {"1", "2", "3"};
    static const char* const DESKTOP[] = {"0", "1"};
    if (QuietRun())
        for (const auto& key : QUIETKEYS)
            config[key[0]] = STRING(key[1]);
    STRING folder, group, desktop;
    bool valid = FolderSwitch(startDir, folder);
    valid = ChoiceSwitch("GROUP", GROUPS, 3, group) && valid;
    valid = ChoiceSwitch("DESKTOP", DESKTOP, 2, desktop) && valid;
    const struct {
        const char* key;
        const STRING& value;
    } presets[] = {{"InstallDirectory", folder},
                   {"InstallProgramGroup", group},
                   {"InstallDesktopIcon", desktop}};
    for (const auto& preset : presets)
        if (preset.value.HasBuffer())
            config[preset.key] = preset.value;
    return valid;
}
