// The start-menu step in the test's own process: the page, the program group with its shortcuts
// in the Wine prefix's real start menu and desktop, the uninstall values and the firewall list.
// Every test uses names of its own and removes what it made.

#include "setup/shortcuts.h"

#include "log/win32api.h"

#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/registry.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "setup/setupmain.h"
#include "wizard/uninstallentry.h"
#include "tests/setup/pagetest.h"
#include "tests/support/fakefirewall_win32.h"
#include "tests/support/shelllinks_win32.h"

using namespace WIZARDSCRIPT;
namespace fs = std::filesystem;

namespace {

constexpr const char* SHELLFOLDERS =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::string EntryValue(const std::string& iniKey, const char* name)
{
    REGISTRY entry(HKEY_LOCAL_MACHINE, UNINSTALLKEY, iniKey.c_str(), REGISTRY_READ);
    STRING value;
    return entry.Read(name, value) ? value.Text() : "<absent>";
}

bool EntryExists(const std::string& iniKey)
{
    HKEY key = nullptr;
    std::string path = UNINSTALLKEY + iniKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Names of the folder's entries, folders with a trailing "\", sorted.
std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        std::string name = fs::relative(entry.path(), folder).string();
        names.push_back(entry.is_directory() ? name + "\\" : name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

SHELLLINKSEEN Link(const fs::path& file)
{
    SHELLLINKSEEN seen;
    EXPECT_TRUE(ReadShellLink(file.string(), &seen)) << file;
    return seen;
}

// A value of the shell's folders below HKEY_LOCAL_MACHINE, given back when the test ends.
class SHELLFOLDERVALUE {
public:
    explicit SHELLFOLDERVALUE(const char* name) : name(name)
    {
        REGISTRY folders(HKEY_LOCAL_MACHINE, SHELLFOLDERS, "", REGISTRY_READ);
        folders.Read(name, saved);
    }
    ~SHELLFOLDERVALUE()
    {
        if (saved.HasBuffer())
            REGISTRY(HKEY_LOCAL_MACHINE, SHELLFOLDERS, "", REGISTRY_CREATE)
                .Write(name, saved.Buffer);
    }
    SHELLFOLDERVALUE(const SHELLFOLDERVALUE&) = delete;
    SHELLFOLDERVALUE& operator=(const SHELLFOLDERVALUE&) = delete;
    void Set(const char* value) const
    {
        REGISTRY(HKEY_LOCAL_MACHINE, SHELLFOLDERS, "", REGISTRY_CREATE).Write(name, value);
    }
    void Remove() const
    {
        REGISTRY(HKEY_LOCAL_MACHINE, SHELLFOLDERS, "", REGISTRY_CREATE).DeleteValue(name);
    }

private:
    const char* name;
    STRING saved;
};

// What a hook heard of events 9 and 10; at event 9 it may move the program group.
struct HOOKHEARD {
    std::string group, iniKey;
    std::string moveTo;
} gHeard;

int WINAPI ShortcutHook(int event, int, INT_PTR, INT_PTR, INT_PTR, INT_PTR a6)
{
    if (event == HOOK_PROGRAMGROUP) {
        STRING* group = reinterpret_cast<STRING*>(a6);
        gHeard.group = group->Text();
        if (!gHeard.moveTo.empty())
            *group = STRING(gHeard.moveTo.c_str());
    }
    if (event == HOOK_SHORTCUTS)
        gHeard.iniKey = reinterpret_cast<const char*>(a6);
    return 1;
}

class StartMenuTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        tag = std::to_string(GetCurrentProcessId());
        group = "Ombix Start Menu Test " + tag;
        program = "Notekeeper " + tag;
        install = fs::path(dir.Path()) / "Notekeeper";
        fs::create_directories(install / "bin");
        for (const char* file : {"notekeeper.exe", "setup.exe", "readme.txt", "bin\\check.exe"})
            std::ofstream(install / file) << file;
        gInstallDir = STRING(install.string().c_str());
        gInstallType = STRING("0");
        userPrograms = ShellFolder(CSIDL_PROGRAMS);
        commonPrograms = ShellFolder(CSIDL_COMMON_PROGRAMS);
        desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
        gProgramGroupDir = STRING();
        gAllUsersGroup = STRING();
        gHeard = HOOKHEARD{};
    }
    void TearDown() override
    {
        fpNewSetupHook = NewSetupHookDummy;
        for (const fs::path& folder :
             {userPrograms / group, commonPrograms / group, userPrograms / ("Old " + group)})
            fs::remove_all(folder);
        fs::remove(desktop / (program + ".LNK"));
        gProgramGroupDir = STRING();
        gAllUsersGroup = STRING();
        PageTest::TearDown();
    }
    // The sample's kind of items under this test's names, with the keys given before them.
    void ConfigureItems(const std::string& keys = "")
    {
        Configure(keys + "StartmenuName=" + group + "\nStartmenuOpts=" + program +
                  ";*notekeeper.exe;/new;notekeeper.exe:1|Read me;%PATH%\\\\notepad.exe;"
                  "readme.txt;shell32.dll:3|On the web;https://www.ombix.com/notekeeper|"
                  "Tools\\\\Checker;bin\\\\check.exe;-all\nStartmenuUninstall=1\nDesktopIcon=2\n");
    }
    // The page as the user leaves it: the actions, then Next.
    int Leave(std::vector<USERACTION> actions)
    {
        actions.push_back(Click(IDC_NEXT));
        return Visit(STEPSTARTMENU, actions);
    }
    std::string Uninstaller() const { return "Uninstall Notekeeper"; }

    std::string tag, group, program;
    fs::path install, userPrograms, commonPrograms, desktop;
};

struct PAGESEEN {
    int checked = 0;
    bool allUsersEnabled = false, groupEnabled = false, desktopShown = false,
         desktopChecked = false;
    HWND focus = nullptr, checkedButton = nullptr;
};

LOOK Seen(PAGESEEN* seen)
{
    return [seen](SETUPDIALOGBOX&, DATADIALOG& page) {
        for (int id : {IDC_STARTMENU_USER, IDC_STARTMENU_ALLUSERS, IDC_STARTMENU_NONE})
            if (IsDlgButtonChecked(page.hWnd, id) == BST_CHECKED) {
                seen->checked = id;
                seen->checkedButton = GetDlgItem(page.hWnd, id);
            }
        seen->groupEnabled = Enabled(page.hWnd, IDC_STARTMENU_USER);
        seen->allUsersEnabled = Enabled(page.hWnd, IDC_STARTMENU_ALLUSERS);
        HWND box = GetDlgItem(page.hWnd, IDC_STARTMENU_DESKTOP);
        seen->desktopShown = IsWindowVisible(box) != FALSE;
        seen->desktopChecked = IsDlgButtonChecked(page.hWnd, IDC_STARTMENU_DESKTOP) == BST_CHECKED;
        seen->focus = GetFocus();
    };
}

TEST_F(StartMenuTest, GroupForTheCurrentUserWithEveryKindOfShortcutAndTheDesktopLink)
{
    ConfigureItems();
    PAGESEEN seen;
    EXPECT_EQ(Leave({Look(Seen(&seen))}), NAV_NEXT);
    EXPECT_EQ(seen.checked, IDC_STARTMENU_USER);
    EXPECT_EQ(seen.focus, seen.checkedButton);
    EXPECT_TRUE(seen.allUsersEnabled);
    EXPECT_TRUE(seen.desktopShown);
    EXPECT_TRUE(seen.desktopChecked) << "DesktopIcon 2 on a new installation";

    fs::path folder = userPrograms / group;
    EXPECT_EQ(gProgramGroupDir.Text(), folder.string());
    EXPECT_FALSE(gAllUsersGroup.HasBuffer());
    EXPECT_EQ(Listing(folder),
              (std::vector<std::string>{program + ".LNK", "On the web.URL", "Read me.LNK",
                                        "Tools\\", "Tools\\Checker.LNK", Uninstaller() + ".LNK"}));
    std::string dirname = install.string();

    SHELLLINKSEEN main = Link(folder / (program + ".LNK"));
    EXPECT_EQ(main.path, dirname + "\\notekeeper.exe");
    EXPECT_EQ(main.arguments, "/new");
    EXPECT_EQ(main.workingFolder, dirname);
    EXPECT_EQ(main.iconPath, dirname + "\\notekeeper.exe");
    EXPECT_EQ(main.iconIndex, 1);

    // Found along the search path, with an icon from a system library.
    SHELLLINKSEEN readme = Link(folder / "Read me.LNK");
    EXPECT_TRUE(fs::path(readme.path).is_absolute() && fs::exists(readme.path)) << readme.path;
    EXPECT_EQ(fs::path(readme.path).filename().string(), "notepad.exe");
    EXPECT_EQ(readme.arguments, "readme.txt");
    EXPECT_EQ(readme.workingFolder, dirname);
    EXPECT_TRUE(fs::exists(readme.iconPath)) << readme.iconPath;
    EXPECT_EQ(ombix_stricmp(fs::path(readme.iconPath).filename().string().c_str(), "shell32.dll"),
              0);
    EXPECT_EQ(readme.iconIndex, 3);

    SHELLLINKSEEN checker = Link(folder / "Tools" / "Checker.LNK");
    EXPECT_EQ(checker.path, dirname + "\\bin\\check.exe");
    EXPECT_EQ(checker.arguments, "-all");
    EXPECT_EQ(checker.iconPath, "");

    SHELLLINKSEEN uninstaller = Link(folder / (Uninstaller() + ".LNK"));
    EXPECT_EQ(uninstaller.path, dirname + "\\setup.exe");
    EXPECT_EQ(uninstaller.arguments, "-remove " + iniKey);
    EXPECT_EQ(uninstaller.iconPath, dirname + "\\setup.exe");
    EXPECT_EQ(uninstaller.iconIndex, 1);

    EXPECT_EQ(ReadInternetShortcut((folder / "On the web.URL").string()),
              "https://www.ombix.com/notekeeper");

    SHELLLINKSEEN onDesktop = Link(desktop / (program + ".LNK"));
    EXPECT_EQ(onDesktop.path, dirname + "\\notekeeper.exe");
    EXPECT_EQ(onDesktop.arguments, "/new");
    EXPECT_EQ(onDesktop.workingFolder, dirname);
    EXPECT_EQ(onDesktop.iconPath, "") << "the desktop item drops the icon";

    EXPECT_EQ(EntryValue(iniKey, "UninstallStartmenu"), folder.string());
    EXPECT_EQ(EntryValue(iniKey, "UninstallStartmenuFiles"),
              program + "|Read me|On the web|Tools\\Checker|" + Uninstaller());
    EXPECT_EQ(EntryValue(iniKey, "UninstallDesktopFiles"), program);
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(StartMenuTest, PageFollowsTheInstallationTypeAndTheDesktopOffer)
{
    struct CASE {
        const char* name;
        const char* installType;
        std::string keys;
        int checked;
        bool shown, desktopChecked;
    } cases[] = {
        {"DesktopIcon 1", "0", "DesktopIcon=1\n", IDC_STARTMENU_USER, true, false},
        {"DesktopIcon 0", "0", "DesktopIcon=0\n", IDC_STARTMENU_USER, false, false},
        {"the same version again", "1", "", IDC_STARTMENU_NONE, true, false},
        {"preselections", "1", "InstallProgramGroup=2\nInstallDesktopIcon=1\n",
         IDC_STARTMENU_ALLUSERS, true, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigureItems(c.keys);
        gInstallType = STRING(c.installType);
        PAGESEEN seen;
        EXPECT_EQ(Visit(STEPSTARTMENU, {Look(Seen(&seen)), Click(IDC_CANCEL)}), NAV_LEAVE);
        EXPECT_EQ(seen.checked, c.checked);
        EXPECT_EQ(seen.focus, seen.checkedButton);
        EXPECT_EQ(seen.desktopShown, c.shown);
        EXPECT_EQ(seen.desktopChecked, c.desktopChecked);
    }
    // A page without a group name offers no group.
    Configure("StartmenuOpts=" + program + ";*notekeeper.exe\n");
    PAGESEEN seen;
    Visit(STEPSTARTMENU, {Look(Seen(&seen)), Click(IDC_CANCEL)});
    EXPECT_EQ(seen.checked, IDC_STARTMENU_NONE);
    EXPECT_FALSE(seen.groupEnabled);
    EXPECT_FALSE(seen.allUsersEnabled);
}

TEST_F(StartMenuTest, BackAndCancelMakeNothing)
{
    fpNewSetupHook = ShortcutHook;
    for (int button : {IDC_BACK, IDC_CANCEL}) {
        SCOPED_TRACE(button);
        ConfigureItems();
        EXPECT_EQ(Visit(STEPSTARTMENU, {Click(button)}), button == IDC_BACK ? NAV_BACK : NAV_LEAVE);
        EXPECT_FALSE(fs::exists(userPrograms / group));
        EXPECT_FALSE(fs::exists(desktop / (program + ".LNK")));
        EXPECT_FALSE(EntryExists(iniKey));
        EXPECT_FALSE(gProgramGroupDir.HasBuffer());
        EXPECT_EQ(gHeard.group, "") << "no event 9";
    }
}

TEST_F(StartMenuTest, NoGroupOnlyTheDesktopLink)
{
    ConfigureItems();
    EXPECT_EQ(Leave({ClickOnPage(IDC_STARTMENU_NONE)}), NAV_NEXT);
    EXPECT_FALSE(fs::exists(userPrograms / group));
    EXPECT_TRUE(fs::exists(desktop / (program + ".LNK")));
    EXPECT_EQ(EntryValue(iniKey, "UninstallStartmenu"), "<absent>");
    EXPECT_EQ(EntryValue(iniKey, "UninstallStartmenuFiles"), "<absent>");
    EXPECT_EQ(EntryValue(iniKey, "UninstallDesktopFiles"), program);
}

TEST_F(StartMenuTest, DesktopIconZeroMakesNoDesktopLinkEvenWhenPreselected)
{
    ConfigureItems("DesktopIcon=0\nInstallDesktopIcon=1\n");
    EXPECT_EQ(Leave({}), NAV_NEXT);
    EXPECT_TRUE(fs::exists(userPrograms / group / (program + ".LNK")));
    EXPECT_FALSE(fs::exists(desktop / (program + ".LNK")));
    EXPECT_EQ(EntryValue(iniKey, "UninstallDesktopFiles"), "<absent>");
}

TEST_F(StartMenuTest, GroupForAllUsers)
{
    ConfigureItems();
    EXPECT_EQ(Leave({ClickOnPage(IDC_STARTMENU_ALLUSERS), ClickOnPage(IDC_STARTMENU_DESKTOP)}),
              NAV_NEXT);
    fs::path folder = commonPrograms / group;
    EXPECT_EQ(gProgramGroupDir.Text(), folder.string());
    EXPECT_STREQ(gAllUsersGroup.Text(), "1");
    EXPECT_TRUE(fs::exists(folder / (program + ".LNK")));
    EXPECT_FALSE(fs::exists(userPrograms / group));
    EXPECT_FALSE(fs::exists(desktop / (program + ".LNK"))) << "the box was cleared";
    EXPECT_EQ(EntryValue(iniKey, "UninstallStartmenu"), folder.string());
}

TEST_F(StartMenuTest, AllUsersCannotBeChosenWhereTheirFolderIsUnknownOrReadOnly)
{
    SHELLFOLDERVALUE common("Common Programs");
    struct CASE {
        const char* name;
        const char* value; // null: no value
    } cases[] = {
        {"not writable", "Z:\\proc"},
        {"missing", "C:\\Ombix folder that is not there"},
        {"unknown", nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value)
            common.Set(c.value);
        else
            common.Remove();
        ConfigureItems("InstallProgramGroup=2\n");
        PAGESEEN seen;
        EXPECT_EQ(Leave({Look(Seen(&seen))}), NAV_NEXT);
        EXPECT_FALSE(seen.allUsersEnabled);
        EXPECT_EQ(seen.checked, IDC_STARTMENU_USER) << "the preselection falls back";
        EXPECT_EQ(gProgramGroupDir.Text(), (userPrograms / group).string());
        EXPECT_FALSE(gAllUsersGroup.HasBuffer());
        EXPECT_EQ(asserts.Saw("rc==ERROR_SUCCESS"), c.value == nullptr)
            << "an unknown folder is reported quietly";
        asserts.Clear();
    }
}

TEST_F(StartMenuTest, EarlierGroupElsewhereTakesTheNewNameInItsPlace)
{
    fs::path earlier = userPrograms / ("Old " + group);
    fs::create_directories(earlier);
    std::ofstream(earlier / "Old.LNK") << "old";
    REGISTRY(HKEY_LOCAL_MACHINE, UNINSTALLKEY, iniKey.c_str(), REGISTRY_CREATE)
        .Write("UninstallStartmenu", earlier.string().c_str());
    ConfigureItems();
    EXPECT_EQ(Leave({ClickOnPage(IDC_STARTMENU_ALLUSERS)}), NAV_NEXT);
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_EQ(Listing(userPrograms / group), std::vector<std::string>{"Old.LNK"});
    EXPECT_TRUE(fs::exists(commonPrograms / group / (program + ".LNK")));
    EXPECT_EQ(EntryValue(iniKey, "UninstallStartmenu"), (commonPrograms / group).string());
}

TEST_F(StartMenuTest, AnEarlierGroupThatIsNoGroupOfItsOwnKeepsItsName)
{
    fs::path elsewhere = fs::path(dir.Path()) / ("Old " + group);
    fs::create_directories(elsewhere);
    for (const fs::path& earlier :
         {userPrograms, userPrograms / "Startup", commonPrograms, elsewhere,
          desktop}) {
        SCOPED_TRACE(earlier.string());
        ASSERT_TRUE(fs::is_directory(earlier));
        REGISTRY(HKEY_LOCAL_MACHINE, UNINSTALLKEY, iniKey.c_str(), REGISTRY_CREATE)
            .Write("UninstallStartmenu", earlier.string().c_str());
        ConfigureItems();
        EXPECT_EQ(Leave({ClickOnPage(IDC_STARTMENU_USER)}), NAV_NEXT);
        EXPECT_TRUE(fs::is_directory(earlier)) << "renamed";
    }
}

TEST_F(StartMenuTest, HookMayMoveTheGroupAndHearsTheKey)
{
    fpNewSetupHook = ShortcutHook;
    gHeard.moveTo = (fs::path(dir.Path()) / "Hooked group").string();
    ConfigureItems();
    EXPECT_EQ(Leave({}), NAV_NEXT);
    EXPECT_EQ(gHeard.group, (userPrograms / group).string());
    EXPECT_EQ(gHeard.iniKey, iniKey);
    EXPECT_FALSE(fs::exists(userPrograms / group));
    EXPECT_TRUE(fs::exists(fs::path(gHeard.moveTo) / (program + ".LNK")));
    EXPECT_EQ(EntryValue(iniKey, "UninstallStartmenu"), gHeard.moveTo);
}

TEST_F(StartMenuTest, ShortcutPathsOfTheSystemsLimitAndBeyond)
{
    std::string folder = (userPrograms / group).string();
    // "\" and ".LNK" follow the folder: the first name makes 259 characters, the second 260.
    std::string fits(259 - folder.size() - 5, 'f');
    std::string beyond(260 - folder.size() - 5, 'b');
    Configure("StartmenuName=" + group + "\nStartmenuOpts=" + fits + ";notekeeper.exe|" + beyond +
              ";notekeeper.exe|" + beyond.substr(1) + "x;https://www.ombix.com/\n");
    EXPECT_EQ(Leave({}), NAV_NEXT);
    EXPECT_EQ(Listing(folder), std::vector<std::string>{fits + ".LNK"});
    EXPECT_EQ(EntryValue(iniKey, "UninstallStartmenuFiles"), fits);
}

TEST_F(StartMenuTest, FirewallGetsEveryProgramWithItsShortcutsName)
{
    FAKEFIREWALL firewall;
    ConfigureItems("AddToFirewall=notekeeper.exe||bin\\\\check.exe|service.exe\n");
    EXPECT_EQ(Leave({}), NAV_NEXT);
    std::string dirname = install.string();
    std::wstring wide(dirname.begin(), dirname.end());
    EXPECT_EQ(firewall.entries,
              (std::vector<FAKEFIREWALLENTRY>{
                  {wide + L"\\notekeeper.exe", std::wstring(program.begin(), program.end())},
                  {wide + L"\\bin\\check.exe", L"Tools\\Checker"},
                  {wide + L"\\service.exe", L"Notekeeper"}}));

    firewall.entries.clear();
    ConfigureItems();
    EXPECT_EQ(Leave({}), NAV_NEXT);
    EXPECT_TRUE(firewall.entries.empty()) << "without AddToFirewall";
}

TEST_F(StartMenuTest, HandheldInstallationStartsTheDeviceManagerInstead)
{
    Configure("ActiveSyncInstall=1\nStartmenuName=" + group + "\n");
    STRING saved = gActiveSyncManager;
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    gActiveSyncManager =
        STRING((fs::path(self).parent_path() / "childprogram.exe").string().c_str());
    EXPECT_EQ(Visit(STEPSTARTMENU, {Click(IDC_CANCEL)}), NAV_NEXT);
    gActiveSyncManager = saved;
    EXPECT_FALSE(gVisit.shown);
    std::ifstream file(install / "pcinstall.ini");
    std::string commandLine((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_NE(commandLine.find(" \"" + install.string() + "\\pcinstall.ini\""), std::string::npos)
        << commandLine;
    EXPECT_FALSE(fs::exists(userPrograms / group));
}

// The step's thread leaves COM as it found it: uninitialised, so that it can still choose
// another apartment.
TEST_F(StartMenuTest, ComIsGivenBackOnEveryWayOut)
{
    std::string tooLong(300, 'x');
    ConfigureItems("InstallSkipStartMenu=1\n");
    gSetupConfig["StartmenuOpts"] += ("|" + tooLong + ";notekeeper.exe|;nameless.exe").c_str();
    HRESULT afterwards = E_FAIL;
    std::thread other([&] {
        SETUPDIALOGBOX own(STRING("Start menu"), STRING("Leave?"));
        STEP steps[3] = {{STEPSTARTMENU, IDS_STARTMENU_TITLE, IDS_STARTMENU_SUBTITLE, IDD_STARTMENU,
                          0, StepStartMenu, 0},
                         {STEPFINISH, IDS_FINISH_TITLE, IDS_FINISH_SUBTITLE, IDD_FINISH, 0,
                          [](SETUPDIALOGBOX*, DATADIALOG*) { return int(NAV_LEAVE); }, 0}};
        own.RunSteps(steps, STEPFINISH);
        afterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(afterwards))
            CoUninitialize();
    });
    other.join();
    EXPECT_EQ(afterwards, S_OK);
    EXPECT_TRUE(fs::exists(userPrograms / group / (program + ".LNK")));
}

} // namespace
