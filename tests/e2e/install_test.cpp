// Whole installations of the sample product Notekeeper with the real setup.exe, the robot going
// through every page like a user: the files, the registration, the program group and the desktop
// shortcut read back through the shell, the firewall exceptions. Each test installs under names of
// its own (SAMPLEINSTALL) and removes what it made.

#include <gtest/gtest.h>

#include "log/win32api.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lang/langids.h"
#include "tests/e2e/installwalk.h"
#include "tests/e2e/sampleinstall.h"
#include "tests/e2e/setuprun.h"
#include "tests/e2e/wizardrun.h"
#include "tests/support/fakefirewall_win32.h"
#include "tests/support/shelllinks_win32.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

const std::vector<int> EVERYPAGE = {IDD_WELCOME,   IDD_LICENSE, IDD_DIR,   IDD_COPY,
                                    IDD_STARTMENU, IDD_ADV,     IDD_FINISH};

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Where a shortcut's target or icon file is: in the installation folder, or a file of the system
// found along the search path.
enum FROM { INSTALLED, SYSTEM };

// A shortcut of the sample as the test expects it.
struct SHORTCUT {
    std::string name;
    // For an Internet shortcut the address, else the link's target file.
    std::string target;
    bool internet = false;
    FROM targetFrom = INSTALLED;
    std::string arguments;
    std::string iconFile;
    FROM iconFrom = INSTALLED;
    int iconIndex = 0;
};

struct LANGUAGE {
    const char* name;
    const char* arguments;
    const char* module;
    // The sample's items in this language, before the tag.
    std::vector<SHORTCUT> items;
};

const LANGUAGE ENGLISH = {
    "english",
    "",
    "setupenglish.dll",
    {{"Notekeeper", "notekeeper.exe", false, INSTALLED, "", "notekeeper.exe", INSTALLED, 0},
     {"Read me", "notepad.exe", false, SYSTEM, "readme.txt", "shell32.dll", SYSTEM, 1},
     {"Notekeeper on the web", "https://www.ombix.com/notekeeper/", true, INSTALLED, "", "", INSTALLED, 0}}};
const LANGUAGE GERMAN = {
    "german",
    "-LANG ger",
    "setupgerman.dll",
    {{"Notekeeper", "notekeeper.exe", false, INSTALLED, "", "notekeeper.exe", INSTALLED, 0},
     {"Liesmich", "notepad.exe", false, SYSTEM, "readme.txt", "shell32.dll", SYSTEM, 1},
     {"Notekeeper im Web", "https://www.ombix.com/notekeeper/", true, INSTALLED, "", "", INSTALLED, 0}}};

class InstallRun : public testing::Test, public SAMPLEINSTALL {
protected:
    // A file of the installation by its full name; a system file as a full name that exists.
    void ExpectFile(const std::string& seen, const std::string& file, FROM from)
    {
        if (from == INSTALLED) {
            EXPECT_EQ(seen, (install / file).string());
            return;
        }
        EXPECT_TRUE(fs::path(seen).is_absolute() && fs::exists(seen)) << seen;
        EXPECT_EQ(_stricmp(fs::path(seen).filename().string().c_str(), file.c_str()), 0) << seen;
    }

    void ExpectShortcut(const fs::path& folder, const SHORTCUT& item)
    {
        SCOPED_TRACE(item.name);
        if (item.internet) {
            EXPECT_EQ(ReadInternetShortcut((folder / (item.name + ".URL")).string()), item.target);
            return;
        }
        SHELLLINKSEEN link;
        ASSERT_TRUE(ReadShellLink((folder / (item.name + ".LNK")).string(), &link));
        ExpectFile(link.path, item.target, item.targetFrom);
        EXPECT_EQ(link.arguments, item.arguments);
        EXPECT_EQ(link.workingFolder, install.string());
        if (item.iconFile.empty())
            EXPECT_EQ(link.iconPath, "");
        else
            ExpectFile(link.iconPath, item.iconFile, item.iconFrom);
        EXPECT_EQ(link.iconIndex, item.iconIndex);
    }
};

class CompleteInstallation : public InstallRun, public testing::WithParamInterface<LANGUAGE> {};

TEST_P(CompleteInstallation, EveryPageShownTheProductInstalledAndRegistered)
{
    const LANGUAGE& language = GetParam();
    std::string group = "Notekeeper Install E2E" + tag;
    Configure(group);
    fs::path screenshots =
        BinDir().parent_path() / "screens" / ("install-" + std::string(language.name));
    fs::remove_all(screenshots);
    FAKEFIREWALLSERVER firewall;
    INSTALLWALK walk = Install(language.arguments, screenshots);

    std::vector<int> pages;
    for (const WALKEDPAGE& page : walk.pages) {
        pages.push_back(page.id);
        EXPECT_GT(fs::exists(page.screenshot) ? fs::file_size(page.screenshot) : 0, 1000u)
            << PageName(page.id);
    }
    EXPECT_EQ(pages, EVERYPAGE);
    EXPECT_TRUE(walk.questions.empty()) << "a new installation asks nothing on the way";
    std::string success = ModuleString(language.module, IDS_FINAL_TEXT);
    success.replace(success.find("$PROGRAM"), 8, "Notekeeper");
    EXPECT_EQ(walk.finalBox.text, success);

    for (const char* file : {"notekeeper.exe", "service.exe", "readme.txt", "setup.exe",
                             "setupenglish.dll", "setupgerman.dll", "custom\\company.ini"})
        EXPECT_TRUE(fs::exists(install / file)) << file;
    char nkn[64] = "";
    LONG size = sizeof(nkn);
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, (".nkn" + tag).c_str(), nkn, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(nkn), "Notekeeper.Note" + tag);

    std::vector<SHORTCUT> items = language.items;
    std::string files;
    for (SHORTCUT& item : items) {
        item.name += tag;
        files += (files.empty() ? "" : "|") + item.name;
    }
    std::string uninstallName = ModuleString(language.module, IDS_UNINSTALL_SHORTCUT);
    uninstallName.replace(uninstallName.find("$PROGRAM"), 8, "Notekeeper");
    items.push_back(
        {uninstallName, "setup.exe", false, INSTALLED, "-remove " + key, "setup.exe", INSTALLED, 1});
    files += "|" + uninstallName;

    fs::path groupFolder = userPrograms / group;
    std::vector<std::string> expected;
    for (const SHORTCUT& item : items) {
        ExpectShortcut(groupFolder, item);
        expected.push_back(item.name + (item.internet ? ".URL" : ".LNK"));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(groupFolder), expected);
    SHORTCUT onDesktop = items[0];
    onDesktop.iconFile.clear();
    ExpectShortcut(desktop, onDesktop);

    std::map<std::string, std::string> entry = Entry();
    EXPECT_EQ(Value(entry, "UninstallPath"), install.string());
    EXPECT_EQ(Value(entry, "UninstallStartmenu"), groupFolder.string());
    EXPECT_EQ(Value(entry, "UninstallStartmenuFiles"), files);
    EXPECT_EQ(Value(entry, "UninstallDesktopFiles"), items[0].name);
    EXPECT_EQ(Value(entry, "UninstallFirewall"), "notekeeper.exe");

    std::vector<FAKEFIREWALLENTRY> ours;
    for (const FAKEFIREWALLENTRY& exception : firewall.Entries())
        if (exception.path.rfind(Wide(install.string()), 0) == 0)
            ours.push_back(exception);
    EXPECT_EQ(ours, (std::vector<FAKEFIREWALLENTRY>{
                        {Wide((install / "notekeeper.exe").string()), Wide(items[0].name)}}));
}

INSTANTIATE_TEST_SUITE_P(Languages, CompleteInstallation, testing::Values(ENGLISH, GERMAN),
                         [](const testing::TestParamInfo<LANGUAGE>& info) {
                             return std::string(info.param.name);
                         });

// The start-menu page's own choices, the user clicking them.
PAGEACTION OnStartMenuPage(std::vector<int> clicks)
{
    return [clicks](int id, HWND page) {
        if (id != IDD_STARTMENU)
            return;
        for (int control : clicks)
            ROBOT::Click(GetDlgItem(page, control));
        ROBOT::WaitIdle(page);
    };
}

TEST_F(InstallRun, NoProgramGroupOnlyTheDesktopShortcut)
{
    std::string group = "Notekeeper No Group E2E" + tag;
    Configure(group);
    bool desktopChecked = false;
    Install("", {}, [&](int id, HWND page) {
        if (id != IDD_STARTMENU)
            return;
        desktopChecked = ROBOT::GetCheck(GetDlgItem(page, IDC_STARTMENU_DESKTOP)) == BST_CHECKED;
        OnStartMenuPage({IDC_STARTMENU_NONE})(id, page);
    });
    EXPECT_TRUE(desktopChecked);
    EXPECT_FALSE(fs::exists(userPrograms / group));
    EXPECT_TRUE(fs::exists(desktop / ("Notekeeper" + tag + ".LNK")));
    std::map<std::string, std::string> entry = Entry();
    EXPECT_EQ(Value(entry, "UninstallStartmenu"), "<absent>");
    EXPECT_EQ(Value(entry, "UninstallStartmenuFiles"), "<absent>");
    EXPECT_EQ(Value(entry, "UninstallDesktopFiles"), "Notekeeper" + tag);
}

TEST_F(InstallRun, DesktopIconZeroOffersNoDesktopShortcut)
{
    std::string group = "Notekeeper No Desktop E2E" + tag;
    Configure(group, "DesktopIcon=0\n");
    bool boxShown = true;
    Install("", {}, [&](int id, HWND page) {
        if (id == IDD_STARTMENU)
            boxShown = ROBOT::IsVisible(GetDlgItem(page, IDC_STARTMENU_DESKTOP));
    });
    EXPECT_FALSE(boxShown);
    EXPECT_TRUE(fs::exists(userPrograms / group / ("Notekeeper" + tag + ".LNK")));
    EXPECT_FALSE(fs::exists(desktop / ("Notekeeper" + tag + ".LNK")));
    EXPECT_EQ(Value(Entry(), "UninstallDesktopFiles"), "<absent>");
}

TEST_F(InstallRun, ProgramGroupForAllUsers)
{
    std::string group = "Notekeeper All Users E2E" + tag;
    Configure(group);
    Install("", {}, OnStartMenuPage({IDC_STARTMENU_ALLUSERS}));
    EXPECT_TRUE(fs::exists(commonPrograms / group / ("Notekeeper" + tag + ".LNK")));
    EXPECT_FALSE(fs::exists(userPrograms / group));
    EXPECT_EQ(Value(Entry(), "UninstallStartmenu"), (commonPrograms / group).string());
}

TEST_F(InstallRun, ReinstallationElsewhereRenamesTheEarlierGroupInItsPlace)
{
    std::string first = "Notekeeper Before E2E" + tag;
    Configure(first);
    Install("");
    ASSERT_TRUE(fs::exists(userPrograms / first / ("Notekeeper" + tag + ".LNK")));

    std::string second = "Notekeeper After E2E" + tag;
    Configure(second);
    // The same version again: the page offers no group at first, the user wants one for all.
    Install("", {}, OnStartMenuPage({IDC_STARTMENU_ALLUSERS}));
    EXPECT_FALSE(fs::exists(userPrograms / first));
    EXPECT_TRUE(fs::exists(userPrograms / second / ("Notekeeper" + tag + ".LNK")))
        << "the earlier group, renamed where it was";
    EXPECT_TRUE(fs::exists(commonPrograms / second / ("Notekeeper" + tag + ".LNK")));
    EXPECT_EQ(Value(Entry(), "UninstallStartmenu"), (commonPrograms / second).string());
}

TEST_F(InstallRun, CancelOnTheStartMenuPageMakesNoShortcuts)
{
    std::string group = "Notekeeper Cancelled E2E" + tag;
    Configure(group);
    SETUPPROCESS setup(folder, "");
    HWND wizard = WIZARDRUN::WaitForWizard(setup.Id());
    ASSERT_NE(wizard, nullptr);
    for (int i = 0; i < 10 && WIZARDRUN::CurrentPageId(wizard) != IDD_STARTMENU; ++i) {
        HWND page = WIZARDRUN::CurrentPage(wizard);
        if (page && GetDlgCtrlID(page) == IDD_LICENSE)
            ROBOT::SetCheck(GetDlgItem(page, IDC_LICENSE_ACCEPT), BST_CHECKED);
        // The copy page gives Next back once the product is in place.
        for (int wait = 0; wait < 1200 && !ROBOT::IsEnabled(GetDlgItem(wizard, IDC_NEXT)); ++wait)
            Sleep(50);
        WIZARDRUN::ClickAndWait(wizard, IDC_NEXT);
    }
    ASSERT_EQ(WIZARDRUN::CurrentPageId(wizard), IDD_STARTMENU);
    EXPECT_TRUE(WIZARDRUN::Cancel(setup.Id(), wizard, IDNO));
    EXPECT_EQ(setup.Finish().exitCode, 0u);
    EXPECT_FALSE(fs::exists(userPrograms / group));
    EXPECT_FALSE(fs::exists(desktop / ("Notekeeper" + tag + ".LNK")));
    std::map<std::string, std::string> entry = Entry();
    EXPECT_EQ(Value(entry, "UninstallPath"), install.string()) << "the copy step was done";
    EXPECT_EQ(Value(entry, "UninstallStartmenu"), "<absent>");
    EXPECT_EQ(Value(entry, "UninstallDesktopFiles"), "<absent>");
}

} // namespace
