// The terminal product's usage-type and data-folder pages on their templates, and the
// "admin.ini" they leave.

#include <gtest/gtest.h>

#include "base/filename.h"
#include "base/sysinfo.h"
#include "frame/ombix_win32.h"
#include "hooks/hookchoice.h"
#include "wizard/setuphook.h"
#include "hooks/vokhook.h"
#include "lang/langids.h"
#include "setup/setupmain.h"
#include "ui/msgtext.h"
#include "tests/hooks/vokhookfixture.h"

using namespace VOKTEST;
using namespace WIZARDSCRIPT;

namespace {

std::string Str(const STRING& text)
{
    return text.HasBuffer() ? text.Text() : "";
}

std::string Expanded(const std::string& folder)
{
    return FILENAME::ExpandShellString(STRING(folder.c_str())).Text();
}

WIZARDSCRIPT::USERACTION SelectInList(int id, int index)
{
    return [id, index](SETUPDIALOGBOX&, DATADIALOG& page) {
        SendDlgItemMessageA(page.hWnd, id, CB_SETCURSEL, WPARAM(index), 0);
    };
}

// A folder the test makes the hook create is removed again, unless it was there before.
class MADEFOLDER {
public:
    explicit MADEFOLDER(const std::string& folder)
        : path(Expanded(folder)), existed(fs::exists(path))
    {
    }
    ~MADEFOLDER()
    {
        if (!existed)
            fs::remove_all(path);
    }
    MADEFOLDER(const MADEFOLDER&) = delete;
    MADEFOLDER& operator=(const MADEFOLDER&) = delete;
    fs::path path;
    bool existed;
};

class VokPages : public VokHook {
protected:
    void SetUp() override
    {
        VokHook::SetUp();
        // The keys the product and the uninstall entry have by the time the pages run.
        CreateKey(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK6");
        CreateKey(HKEY_LOCAL_MACHINE, std::string(UNINSTALL) + "VOK6");
        WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + iniKey, "UserConfigFolder", "C:\\old");
    }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(OMBIX) + iniKey).c_str());
        VokHook::TearDown();
    }
    int VisitUsage(NEWSETUPHOOKPROC hook, std::vector<USERACTION> actions)
    {
        return Visit(HookStep(hook, STEPUSAGE), std::move(actions));
    }
    int VisitDataFolder(NEWSETUPHOOKPROC hook, std::vector<USERACTION> actions)
    {
        return Visit(HookStep(hook, STEPDATAFOLDER), std::move(actions));
    }
    std::string AdminIni() { return ReadFile(install / "admin.ini"); }
    long ForceWorkdir(const char* key = "VOK6")
    {
        return ReadNumber(HKEY_CURRENT_USER, std::string(OMBIX) + key, "SetupForceWorkdir");
    }
    std::string RecordedDataFolder(const char* key = "VOK6")
    {
        return ReadText(HKEY_LOCAL_MACHINE, std::string(UNINSTALL) + key, "%VOKFILES%");
    }
};

std::string AdminIniLines(const std::string& folder, const std::string& usage,
                          const std::string& subsystems, const std::string& extra = "")
{
    return "ConfigDataFolder=\"" + folder + "\"\r\n" + extra + "SetupCreatedConfig=yes\r\n" +
           "SetupDefaultConfig=\"" + usage + "\"\r\nSetupSubsystems=\"" + subsystems + "\"";
}

// ---- usage type ----

TEST_F(VokPages, UsageTypeAndKeyboardGiveTheSubsystemCodes)
{
    std::vector<std::string> entries;
    std::string checked;
    LOOK look = [&](SETUPDIALOGBOX&, DATADIALOG& page) {
        HWND list = GetDlgItem(page.hWnd, IDC_USAGE_LIST);
        for (int i = 0; i < int(SendMessageA(list, CB_GETCOUNT, 0, 0)); ++i) {
            char text[200] = "";
            SendMessageA(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            entries.push_back(text);
        }
        for (int id = IDC_USAGE_TYPE1; id <= IDC_USAGE_TYPE5; ++id)
            if (IsDlgButtonChecked(page.hWnd, id))
                checked += std::to_string(id);
        checked += " list " + std::to_string(SendMessageA(list, CB_GETCURSEL, 0, 0));
    };
    struct CASE {
        const char* name;
        std::vector<USERACTION> actions;
        int code;
        const char *usage, *a, *b;
    } cases[] = {
        {"the defaults", {Look(look), Click(IDC_NEXT)}, NAV_NEXT, "5", "112", "112"},
        {"serial lines, host keyboard",
         {ClickOnPage(IDC_USAGE_TYPE4), SelectInList(IDC_USAGE_LIST, 0), Click(IDC_NEXT)},
         NAV_NEXT,
         "4",
         "210",
         "110"},
        {"mainframe, PC keyboard, and Back",
         {ClickOnPage(IDC_USAGE_TYPE1), SelectInList(IDC_USAGE_LIST, 1), Click(IDC_BACK)},
         NAV_BACK,
         "1",
         "121",
         "111"},
        {"Unix, Cancel leaves the codes",
         {ClickOnPage(IDC_USAGE_TYPE3), CloseBox()},
         NAV_LEAVE,
         "3",
         "111",
         "111"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        gUsageType = STRING("5");
        gSubsystemsA = gSubsystemsB = STRING("111");
        QUESTIONS leave({false});
        EXPECT_EQ(VisitUsage(NewSetupHookVOK6, c.actions), c.code);
        EXPECT_EQ(Str(gUsageType), c.usage);
        EXPECT_EQ(Str(gSubsystemsA), c.a);
        EXPECT_EQ(Str(gSubsystemsB), c.b);
    }
    std::vector<std::string> expected;
    std::string list = Text(IDS_USAGE_LIST);
    for (size_t at = 0, bar; at <= list.size(); at = bar + 1) {
        bar = list.find('|', at);
        if (bar == std::string::npos)
            bar = list.size();
        expected.push_back(list.substr(at, bar - at));
    }
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(checked, std::to_string(IDC_USAGE_TYPE5) + " list 2");
}

TEST_F(VokPages, UsagePreselectedAndSkippedByTheConfigurationOfVersion6Only)
{
    StartHook(NewSetupHookVOK6,
              "InstallVokUsageType=2\nInstallVokUsageTypeMisc=3\nInstallSkipVokUsageType=1\n");
    EXPECT_EQ(VisitUsage(NewSetupHookVOK6, {}), NAV_NEXT);
    EXPECT_FALSE(gVisit.shown);
    EXPECT_EQ(Str(gUsageType), "2");
    EXPECT_EQ(Str(gSubsystemsA) + Str(gSubsystemsB), "122112");

    gUsageType = STRING("5");
    StartHook(NewSetupHookVOK5,
              "InstallVokUsageType=2\nInstallVokUsageTypeMisc=1\nInstallSkipVokUsageType=1\n");
    EXPECT_EQ(VisitUsage(NewSetupHookVOK5, {Click(IDC_NEXT)}), NAV_NEXT);
    EXPECT_TRUE(gVisit.shown);
    EXPECT_EQ(Str(gSubsystemsA) + Str(gSubsystemsB), "112112");
}

TEST_F(VokPages, BothPagesPassOverAnUpdateOrAFolderWithData)
{
    struct CASE {
        const char* name;
        const char* installType;
        int hasData;
        bool adminIni;
    } cases[] = {
        {"a reinstallation", "1", 0, false},
        {"an update", "2", 0, false},
        {"data in the folder", "0", 1, false},
        {"admin.ini in the folder", "0", 0, true},
    };
    for (const CASE& c : cases)
        for (NEWSETUPHOOKPROC hook : {NewSetupHookVOK6, NewSetupHookVOK5}) {
            SCOPED_TRACE(std::string(c.name) + (hook == NewSetupHookVOK6 ? " 6" : " 5"));
            fs::remove(install / "admin.ini");
            if (c.adminIni)
                MakeTree(install, {{"admin.ini", "earlier"}});
            gInstallType = STRING(c.installType);
            gTargetHasData = c.hasData;
            EXPECT_EQ(VisitUsage(hook, {Click(IDC_NEXT)}), NAV_REPEATMOVE);
            EXPECT_FALSE(gVisit.shown);
            EXPECT_EQ(VisitDataFolder(hook, {Click(IDC_NEXT)}), NAV_REPEATMOVE);
            EXPECT_FALSE(gVisit.shown);
            EXPECT_EQ(AdminIni(), c.adminIni
                                      ? "earlier"
                                      : "ConfigDataFolder=\"%VOK%\"\r\nInstallerConfig=yes\r\n");
        }
    EXPECT_EQ(ForceWorkdir(), 1);
    EXPECT_EQ(ForceWorkdir("VOK5"), -1) << "the key is not made";
}

// ---- data folder ----

TEST_F(VokPages, DataFolderPageNamesTheFoldersAndEnablesWhatFits)
{
    struct SEEN {
        std::string profile, program;
        bool programOn, allUsersOn, editOn, browseOn, editOnAfterCustom;
        LRESULT limit;
    };
    auto see = [](SEEN& seen) {
        return std::vector<USERACTION>{
            Look([&seen](SETUPDIALOGBOX&, DATADIALOG& page) {
                seen.profile = ItemText(page.hWnd, IDC_DATAFOLDER_PROFILE);
                seen.program = ItemText(page.hWnd, IDC_DATAFOLDER_PROGRAM);
                seen.programOn = Enabled(page.hWnd, IDC_DATAFOLDER_PROGRAM);
                seen.allUsersOn = Enabled(page.hWnd, IDC_DATAFOLDER_ALLUSERS);
                seen.editOn = Enabled(page.hWnd, IDC_DATAFOLDER_EDIT);
                seen.browseOn = Enabled(page.hWnd, IDC_DATAFOLDER_BROWSE);
                seen.limit =
                    SendDlgItemMessageA(page.hWnd, IDC_DATAFOLDER_EDIT, EM_GETLIMITTEXT, 0, 0);
            }),
            ClickOnPage(IDC_DATAFOLDER_CUSTOM), Look([&seen](SETUPDIALOGBOX&, DATADIALOG& page) {
                seen.editOnAfterCustom = Enabled(page.hWnd, IDC_DATAFOLDER_EDIT) &&
                                         Enabled(page.hWnd, IDC_DATAFOLDER_BROWSE);
            }),
            CloseBox()};
    };
    DIALOG plain(IDD_DATAFOLDER, wizard->hWnd, english);
    std::string profile = ItemText(plain.hWnd, IDC_DATAFOLDER_PROFILE);
    std::string program = ItemText(plain.hWnd, IDC_DATAFOLDER_PROGRAM);
    bool vista = OSYS::GetWindowsVersion() >= 5;

    QUESTIONS leave({false, false});
    SEEN english6{};
    StartHook(NewSetupHookVOK6);
    VisitDataFolder(NewSetupHookVOK6, see(english6));
    EXPECT_EQ(english6.profile, Replaced(profile, "$(PATH)", "VOK6 Files"));
    EXPECT_EQ(english6.program, program + " (" + install.string() + "\\Userfiles)");
    EXPECT_EQ(english6.programOn, !vista);
    EXPECT_FALSE(english6.allUsersOn) << "the group is not in the all-users menu";
    EXPECT_FALSE(english6.editOn);
    EXPECT_FALSE(english6.browseOn);
    EXPECT_TRUE(english6.editOnAfterCustom);
    EXPECT_EQ(english6.limit, 259) << "folders up to the path limit";

    SEEN german6{};
    gAllUsersGroup = STRING("1");
    gLanguageModule = german;
    StartHook(NewSetupHookVOK6, "", 7);
    VisitDataFolder(NewSetupHookVOK6, see(german6));
    EXPECT_NE(german6.profile.find("VOK6 Dateien"), std::string::npos) << german6.profile;
    EXPECT_NE(german6.program.find(" (" + install.string() + "\\Benutzerdateien)"),
              std::string::npos);
    EXPECT_TRUE(german6.allUsersOn);
}

TEST_F(VokPages, AdminIniForEachDataFolderType)
{
    fs::path custom = fs::path(dir.Path()) / "custom data";
    struct CASE {
        const char* name;
        int language;
        std::string config;
        std::string folder, value, subsystems, usage;
        bool recorded;
    } cases[] = {
        {"profile, serial lines with host keyboard", 9,
         "InstallVokDataFolderType=1\nInstallVokUsageType=4\nInstallVokUsageTypeMisc=1\n",
         "%USERPROFILE%\\VOK6 Files", "", "21000000.11000000", "4", true},
        {"profile in German, the defaults", 7, "", "%USERPROFILE%\\VOK6 Dateien", "",
         "11200000.11200000", "5", true},
        {"program folder", 9, "InstallVokDataFolderType=2\n", install.string() + "\\Userfiles",
         "%VOK%\\Userfiles", "11200000.11200000", "5", true},
        {"program folder in German", 7, "InstallVokDataFolderType=2\n",
         install.string() + "\\Benutzerdateien", "%VOK%\\Benutzerdateien", "11200000.11200000", "5",
         true},
        {"all users", 9, "InstallVokDataFolderType=3\n", "%ALLUSERPROFILE%\\VOK6", "",
         "11200000.11200000", "5", true},
        {"custom", 9,
         "InstallVokDataFolderType=4\nInstallVokCustomDirectory=" + ConfigValue(custom.string()) +
             "\n",
         custom.string(), "", "11200000.11200000", "5", true},
        {"application data", 9, "InstallVokDataFolderType=5\n", "%APPDATA%\\VOK6", "",
         "11200000.11200000", "5", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteKeyValueA(HKEY_CURRENT_USER, (std::string(OMBIX) + "VOK6").c_str(),
                           "SetupForceWorkdir");
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALL) + "VOK6").c_str(),
                           "%VOKFILES%");
        WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + iniKey, "UserConfigFolder", "C:\\old");
        fs::remove(install / "admin.ini");
        gUsageType = STRING("5");
        gSubsystemsA = gSubsystemsB = STRING("111");
        MADEFOLDER made(c.folder);
        StartHook(NewSetupHookVOK6,
                  c.config + "InstallSkipVokUsageType=1\nInstallSkipVokDataFolder=1\n", c.language);
        EXPECT_EQ(VisitUsage(NewSetupHookVOK6, {}), NAV_NEXT);
        EXPECT_EQ(VisitDataFolder(NewSetupHookVOK6, {}), NAV_NEXT);
        EXPECT_FALSE(gVisit.shown);
        std::string value = c.value.empty() ? c.folder : c.value;
        EXPECT_EQ(AdminIni(), AdminIniLines(value, c.usage, c.subsystems));
        EXPECT_EQ(RecordedDataFolder(), c.recorded ? c.folder : "<none>");
        EXPECT_TRUE(fs::is_directory(made.path)) << made.path;
        EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::string(OMBIX) + iniKey, "UserConfigFolder"),
                  "<none>");
        EXPECT_EQ(ForceWorkdir(), 2) << "no earlier version was offered";
    }
}

TEST_F(VokPages, ScriptFolderNamedWhenTheDataStaysInTheInstallationFolder)
{
    std::string config = "InstallSkipVokDataFolder=1\nInstallVokDataFolderType=4\n"
                         "InstallVokCustomDirectory=" +
                         ConfigValue(Replaced(install.string(), "VOK6", "vok6")) + "\n";
    StartHook(NewSetupHookVOK6, config);
    VisitDataFolder(NewSetupHookVOK6, {});
    EXPECT_EQ(AdminIni().find("DefaultScriptFolder"), std::string::npos) << "no Script folder";

    fs::remove(install / "admin.ini");
    fs::create_directories(install / "Script");
    VisitDataFolder(NewSetupHookVOK6, {});
    std::string folder = Replaced(install.string(), "VOK6", "vok6");
    EXPECT_EQ(AdminIni(),
              AdminIniLines(folder, "5", "11100000.11100000",
                            "DefaultScriptFolder=\"" + install.string() + "\\Script\"\r\n"));
}

TEST_F(VokPages, EarlierSettingsOfferedAndCarriedOver)
{
    fs::path earlier = fs::path(dir.Path()) / "VOK4";
    MakeTree(earlier, {{"Options/standard.cfg", "Path=\"" + earlier.string() + "\\Script\""}});
    WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK4", "HomePath", earlier.string());
    fs::path data = fs::path(dir.Path()) / "data";
    std::string config = "InstallSkipVokDataFolder=1\nInstallVokDataFolderType=4\n"
                         "InstallVokCustomDirectory=" +
                         ConfigValue(data.string()) + "\n";
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        fs::remove(install / "admin.ini");
        StartHook(NewSetupHookVOK6, config);
        QUESTIONS boxes({yes});
        VisitDataFolder(NewSetupHookVOK6, {});
        ASSERT_EQ(boxes.Asked().size(), 1u);
        std::string question = Replaced(Text(IDS_TRANSFER_QUESTION), "%s", earlier.string());
        EXPECT_EQ(boxes.Asked()[0].text,
                  LayoutMessageText(STRING(question.c_str()), -1, false).Text());
        EXPECT_EQ(ReadFile(data / "Options" / "standard.cfg"),
                  yes ? "Path=\"%VOKFILES%\\Script\"" : "<missing>");
        EXPECT_EQ(ForceWorkdir(), yes ? 1 : 2);
        EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, INTERPRETER, "GlobalSCBs"), 0);
    }

    // Installed into the earlier folder: nothing to offer.
    gInstallDir = STRING(earlier.string().c_str());
    fs::remove(earlier / "admin.ini");
    QUESTIONS none;
    VisitDataFolder(NewSetupHookVOK6, {});
    EXPECT_TRUE(none.Asked().empty());
    fs::remove(earlier / "admin.ini");
    gInstallDir = STRING(install.string().c_str());
}

TEST_F(VokPages, Version5PageWithItsOwnFolders)
{
    CreateKey(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK5");
    CreateKey(HKEY_LOCAL_MACHINE, std::string(UNINSTALL) + "VOK5");
    gAllUsersGroup = STRING("1");
    StartHook(NewSetupHookVOK5, "InstallSkipVokDataFolder=1\nInstallVokDataFolderType=3\n");
    std::string profile;
    MADEFOLDER profileFolder("%USERPROFILE%\\VOK Files");
    EXPECT_EQ(VisitDataFolder(NewSetupHookVOK5, {Look([&](SETUPDIALOGBOX&, DATADIALOG& page) {
                                                     profile = ItemText(page.hWnd,
                                                                        IDC_DATAFOLDER_PROFILE);
                                                 }),
                                                 Click(IDC_NEXT)}),
              NAV_NEXT);
    EXPECT_TRUE(gVisit.shown) << "version 5 reads no keys of the configuration";
    EXPECT_NE(profile.find("\"VOK Files\""), std::string::npos) << profile;
    EXPECT_EQ(AdminIni(), AdminIniLines("%USERPROFILE%\\VOK Files", "5", "11100000.11100000"));
    EXPECT_EQ(RecordedDataFolder("VOK5"), "%USERPROFILE%\\VOK Files");
    EXPECT_EQ(ForceWorkdir("VOK5"), 2);

    struct CASE {
        int radio;
        std::string value, extra;
        bool recorded;
    } cases[] = {
        {IDC_DATAFOLDER_ALLUSERS, "%ALLUSERPROFILE%", "SharedInstall=yes\r\n", true},
        {IDC_DATAFOLDER_APPDATA, "%APPDATA%\\VOK", "", true},
        {IDC_DATAFOLDER_CUSTOM, Expanded("%USERPROFILE%"), "", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.value);
        fs::remove(install / "admin.ini");
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALL) + "VOK5").c_str(),
                           "%VOKFILES%");
        MADEFOLDER made(c.value);
        VisitDataFolder(NewSetupHookVOK5, {ClickOnPage(c.radio), Click(IDC_NEXT)});
        EXPECT_EQ(AdminIni(), AdminIniLines(c.value, "5", "11100000.11100000", c.extra));
        EXPECT_EQ(RecordedDataFolder("VOK5"), c.recorded ? c.value : "<none>");
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(OMBIX) + "VOK5").c_str());
}

} // namespace
