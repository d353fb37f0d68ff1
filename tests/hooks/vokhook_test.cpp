// The terminal product's hooks answering the engine's events, seen through their work: the
// registry, the folders, the folder page, the questions and the product's start.

#include "hooks/vokhook.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/sysinfo.h"
#include "hooks/hookchoice.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "setup/setupmain.h"
#include "ui/msgtext.h"
#include "tests/hooks/vokhookfixture.h"

using namespace VOKTEST;
using namespace WIZARDSCRIPT;

namespace {

INT_PTR Word(HWND window)
{
    return reinterpret_cast<INT_PTR>(window);
}

// A box's text as the box lays it out.
std::string Shown(const std::string& text)
{
    return LayoutMessageText(STRING(text.c_str()), -1, false).Text();
}

std::string Str(const STRING& text)
{
    return text.HasBuffer() ? text.Text() : "";
}

fs::path BinDirectory()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

const char* const HOOKNAMES[] = {"version 6", "version 5", "version 4"};
const NEWSETUPHOOKPROC HOOKS[] = {NewSetupHookVOK6, NewSetupHookVOK5, NewSetupHookVOK4};

// ---- event 1 ----

TEST_F(VokHook, EarlierVersionFoundByItsRegistryKeys)
{
    std::string v5 = std::string(OMBIX) + "VOK5";
    std::string v4 = std::string(OMBIX) + "VOK4";
    struct VALUE {
        std::string key;
        const char* name;
        const char* text;
    };
    struct CASE {
        const char* name;
        std::vector<VALUE> values;
        const char *home, *work, *tag;
    } cases[] = {
        {"version 5 with both folders",
         {{v5, "%VOK%", "C:\\VOK5"}, {v5, "%VOKFILES%", "D:\\V5 data"}, {v4, "HomePath", "C:\\V4"}},
         "C:\\VOK5",
         "D:\\V5 data",
         "V5"},
        {"version 5 without its data folder falls through to version 4",
         {{v5, "%VOK%", "C:\\VOK5"}, {v4, "HomePath", "C:\\VOK4"}, {v4, "WorkPath", "E:\\work"}},
         "C:\\VOK4",
         "E:\\work",
         "V4"},
        {"version 5 without its data folder falls through to version 3",
         {{v5, "%VOK%", "C:\\VOK5"}, {VERSION3, "HomePath", "C:\\VOKATEL"}},
         "C:\\VOKATEL",
         "",
         "V3"},
        {"version 4 without a data folder keeps its data in the program folder",
         {{v4, "HomePath", "C:\\VOK4"}},
         "C:\\VOK4",
         "C:\\VOK4",
         "V4"},
        {"version 4's key without a program folder", {{v4, "WorkPath", "E:\\work"}}, "", "", ""},
        {"version 3's key ends in a blank",
         {{"Software\\Vokatel", "HomePath", "C:\\NOBLANK"}},
         "",
         "",
         ""},
        {"nothing", {}, "", "", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        PRODUCTKEYS::Clear();
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Vokatel");
        for (const VALUE& v : c.values)
            WriteText(HKEY_CURRENT_USER, v.key, v.name, v.text);
        StartHook(NewSetupHookVOK6, "", 7);
        EXPECT_EQ(Str(gPrevHomePath), c.home);
        EXPECT_EQ(Str(gPrevWorkPath), c.work);
        EXPECT_EQ(Str(gPrevVersionTag), c.tag);
        EXPECT_TRUE(gPrevHomePath.HasBuffer() && gPrevVersionTag.HasBuffer());
        EXPECT_EQ(gHookLanguage, 7);
        EXPECT_EQ(gHookConfig, &gSetupConfig);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Vokatel");
}

TEST_F(VokHook, OlderHooksLookForTheProgramFolderOfVersion4)
{
    WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK5", "%VOK%", "C:\\VOK5");
    StartHook(NewSetupHookVOK5);
    EXPECT_EQ(Str(gPrevHomePath), "C:\\VOK5") << "version 5 falls back on its own folder";
    WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK4", "HomePath", "C:\\VOK4");
    for (NEWSETUPHOOKPROC hook : {NewSetupHookVOK5, NewSetupHookVOK4}) {
        gPrevHomePath = STRING("");
        StartHook(hook);
        EXPECT_EQ(Str(gPrevHomePath), "C:\\VOK4");
        EXPECT_EQ(Str(gPrevVersionTag), "") << "no tag is recorded";
    }
}

// ---- the folder page: events 5 and 6 ----

TEST_F(VokHook, FolderHintForANewInstallationBesideAnEarlierVersion)
{
    struct CASE {
        const char* name;
        const char* earlier;
        const char* installType;
        int hint[3]; // by hook; 0: the template's text stays
    } cases[] = {
        {"earlier version, new installation",
         "C:\\VOK4",
         "0",
         {IDS_DIR_HINT_V6, IDS_DIR_HINT_V5, 0}},
        {"no earlier version", "", "0", {0, 0, 0}},
        {"an update", "C:\\VOK4", "2", {0, 0, 0}},
    };
    DIALOG plain(IDD_DIR, wizard->hWnd, english);
    std::string original = ItemText(plain.hWnd, IDC_DIR_HINT);
    for (const CASE& c : cases)
        for (int h = 0; h < 3; ++h) {
            SCOPED_TRACE(std::string(c.name) + ", " + HOOKNAMES[h]);
            DIALOG page(IDD_DIR, wizard->hWnd, english);
            gPrevHomePath = STRING(c.earlier);
            gInstallType = STRING(c.installType);
            HOOKS[h](HOOK_BEFORESTEP, STEPDIR, Word(wizard->hWnd), Word(page.hWnd), 0, 0);
            EXPECT_EQ(ItemText(page.hWnd, IDC_DIR_HINT), c.hint[h] ? Text(c.hint[h]) : original);
        }
}

class TargetFolder : public VokHook {
protected:
    // Event 6 after the folder page whose field holds folder; the hook's verdict.
    int Check(NEWSETUPHOOKPROC hook, const std::string& folder)
    {
        DIALOG page(IDD_DIR, wizard->hWnd, english);
        SetDlgItemTextA(page.hWnd, IDC_DIR_EDIT, folder.c_str());
        gTargetHasData = -1;
        hook(HOOK_AFTERSTEP, STEPDIR, Word(wizard->hWnd), Word(page.hWnd), 0, NAV_NEXT);
        return gTargetHasData;
    }
};

TEST_F(TargetFolder, ProductDataInTheChosenFolder)
{
    struct CASE {
        const char* file;
        int v6, v5;
    } cases[] = {
        {"PHONEBK", 1, 1},
        {"Options/standard.cfg", 1, 1},
        {"options/STANDARD.VFG", 1, 0},
        {"options/standard.vok", 1, 1},
        {"standard.cfg", 0, 0},
        {"vok.exe", 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.file);
        fs::path chosen = fs::path(dir.Path()) / "chosen";
        fs::remove_all(chosen);
        MakeTree(chosen, {{c.file, "x"}});
        EXPECT_EQ(Check(NewSetupHookVOK6, chosen.string()), c.v6);
        EXPECT_EQ(Check(NewSetupHookVOK5, chosen.string()), c.v5);
    }
    EXPECT_EQ(Check(NewSetupHookVOK6, ""), 1) << "an empty field";
}

TEST_F(TargetFolder, AdminIniOfANewInstallationIsKeptBesideItAsBackup)
{
    fs::path chosen = fs::path(dir.Path()) / "chosen";
    MakeTree(chosen, {{"admin.ini", "first"}});
    EXPECT_EQ(Check(NewSetupHookVOK6, chosen.string()), 0);
    EXPECT_EQ(ReadTree(chosen), (std::map<std::string, std::string>{{"admin.ini.bak", "first"}}));
    EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "admin.ini.bak")) << "not in the current folder";

    MakeTree(chosen, {{"admin.ini", "second"}});
    EXPECT_EQ(Check(NewSetupHookVOK6, chosen.string()), 0);
    EXPECT_EQ(ReadTree(chosen), (std::map<std::string, std::string>{{"admin.ini.bak", "first"}}))
        << "an earlier backup stays";

    gInstallType = STRING("1");
    MakeTree(chosen, {{"admin.ini", "third"}});
    EXPECT_EQ(Check(NewSetupHookVOK5, chosen.string()), 1) << "a reinstallation keeps it";
    EXPECT_EQ(ReadFile(chosen / "admin.ini"), "third");
}

TEST_F(TargetFolder, WithoutTheFolderPageTheInstallationFolderIsChecked)
{
    for (const char* skip : {"InstallSkipInstallDir=1\n", "ActiveSyncInstall=1\n"}) {
        SCOPED_TRACE(skip);
        StartHook(NewSetupHookVOK6, skip);
        fs::remove_all(install);
        fs::create_directories(install);
        EXPECT_EQ(Check(NewSetupHookVOK6, ""), 0) << "the page's field was never filled";
        MakeTree(install, {{"phonebk", "x"}});
        EXPECT_EQ(Check(NewSetupHookVOK6, ""), 1);
    }
}

// ---- version 4: the question after the folder page, the transfer after the copy ----

TEST_F(VokHook, Version4TakesItsSettingsOverAtTheEndOfTheCopy)
{
    fs::path earlier = fs::path(dir.Path()) / "VOK4";
    MakeTree(earlier, {{"OPTIONS/standard.cfg", "options"},
                       {"SCRIPT/a.vks", "script"},
                       {"PHONEBK", "hosts"},
                       {"vok.exe", "old"}});
    WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK4", "HomePath", earlier.string());
    struct CASE {
        const char* name;
        std::string chosen;
        std::map<std::string, std::string> present;
        bool asked, yes;
    } cases[] = {
        {"Yes", install.string(), {}, true, true},
        {"No", install.string(), {}, true, false},
        {"a product in the folder already", install.string(), {{"VOK.EXE", "x"}}, false, true},
        {"old host list in the folder", install.string(), {{"phonebk", "x"}}, false, true},
        {"the earlier folder itself", earlier.string(), {}, false, true},
        {"no folder", "", {}, false, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(install);
        MakeTree(install, c.present);
        RegDeleteTreeA(HKEY_CURRENT_USER, INTERPRETER);
        StartHook(NewSetupHookVOK4);
        QUESTIONS boxes({c.yes});
        DIALOG page(IDD_DIR, wizard->hWnd, english);
        SetDlgItemTextA(page.hWnd, IDC_DIR_EDIT, c.chosen.c_str());
        NewSetupHookVOK4(HOOK_AFTERSTEP, STEPDIR, Word(wizard->hWnd), Word(page.hWnd), 0, NAV_NEXT);
        ASSERT_EQ(boxes.Asked().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.Asked()[0].text,
                      Shown(Replaced(Text(IDS_TRANSFER_QUESTION), "%s", earlier.string())));
            EXPECT_EQ(boxes.Asked()[0].title, Text(IDS_SETUP_CAPTION));
        }
        NewSetupHookVOK4(HOOK_AFTERCOPY, 0, Word(wizard->hWnd), 0, 0, 0);
        bool copied = c.asked && c.yes;
        EXPECT_EQ(ReadFile(install / "OPTIONS" / "standard.cfg"), copied ? "options" : "<missing>");
        EXPECT_EQ(ReadFile(install / "SCRIPT" / "a.vks"), copied ? "script" : "<missing>");
        EXPECT_EQ(ReadFile(install / "PHONEBK"), copied                       ? "hosts"
                                                 : c.present.count("phonebk") ? "x"
                                                                              : "<missing>");
        EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, INTERPRETER, "GlobalSCBs"), 0);
    }
    for (int h = 0; h < 2; ++h) {
        SCOPED_TRACE(HOOKNAMES[h]);
        RegDeleteTreeA(HKEY_CURRENT_USER, INTERPRETER);
        HOOKS[h](HOOK_AFTERCOPY, 0, Word(wizard->hWnd), 0, 0, 0);
        EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, INTERPRETER, "GlobalSCBs"), -1)
            << "the newer hooks do nothing at the end of the copy";
    }
}

// ---- events 9 and 10: older entries in the same folder ----

class OlderEntries : public VokHook {
protected:
    void SetUp() override
    {
        VokHook::SetUp();
        menu = fs::path(OSYS::GetSystemPath(0).Text());
        ownGroup = menu / ("OmbixTidy" + std::to_string(GetCurrentProcessId()));
    }
    void TearDown() override
    {
        fs::remove_all(ownGroup);
        VokHook::TearDown();
    }
    void Entry(const char* name, const std::string& path, const fs::path& group)
    {
        std::string key = std::string(UNINSTALL) + name;
        WriteText(HKEY_LOCAL_MACHINE, key, "UninstallPath", path);
        WriteText(HKEY_LOCAL_MACHINE, key, "UninstallStartmenu", group.string());
        CreateKey(HKEY_LOCAL_MACHINE, key + "\\Sub");
    }
    bool EntryExists(const char* name)
    {
        return KeyExists(HKEY_LOCAL_MACHINE, std::string(UNINSTALL) + name);
    }
    void Tidy(NEWSETUPHOOKPROC hook)
    {
        hook(HOOK_PROGRAMGROUP, 0, 0, 0, 0, 0);
        hook(HOOK_SHORTCUTS, 0, 0, 0, 0, 0);
    }
    fs::path menu, ownGroup;
};

TEST_F(OlderEntries, EntriesInTheNewFolderGoAndWithTheOldestTheirProgramGroup)
{
    std::string other = (fs::path(dir.Path()) / "elsewhere").string();
    std::string sameFolderOtherCase = Replaced(install.string(), "VOK6", "vok6");
    struct CASE {
        const char* name;
        NEWSETUPHOOKPROC hook;
        std::vector<std::string> paths; // of VOK, VOK4, VOK5; empty: no entry
        std::vector<bool> left;         // VOK, VOK4, VOK5 after the events
        bool groupLeft;
    } cases[] = {
        {"version 4 in the folder",
         NewSetupHookVOK6,
         {other, sameFolderOtherCase, ""},
         {true, false, false},
         false},
        {"version 5 alone",
         NewSetupHookVOK6,
         {other, "", install.string()},
         {true, false, false},
         true},
        {"version 3 and 5",
         NewSetupHookVOK6,
         {install.string(), other, install.string()},
         {false, true, false},
         false},
        {"none", NewSetupHookVOK6, {other, other, other}, {true, true, true}, true},
        {"version 5 hook: version 4 does not take the group",
         NewSetupHookVOK5,
         {other, install.string(), install.string()},
         {true, false, true},
         true},
        {"version 5 hook: version 3",
         NewSetupHookVOK5,
         {install.string(), other, ""},
         {false, true, false},
         false},
        {"version 4 hook",
         NewSetupHookVOK4,
         {install.string(), install.string(), ""},
         {true, true, false},
         true},
    };
    const char* names[] = {"VOK", "VOK4", "VOK5"};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        PRODUCTKEYS::Clear();
        gPrevProgramGroup = STRING("");
        MakeTree(ownGroup, {{"VOK.lnk", "link"}, {"Readme.lnk", "link"}});
        for (int i = 0; i < 3; ++i)
            if (!c.paths[i].empty())
                Entry(names[i], c.paths[i], ownGroup);
        Tidy(c.hook);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(EntryExists(names[i]), c.left[i]) << names[i];
        EXPECT_EQ(fs::exists(ownGroup), c.groupLeft);
    }
}

TEST_F(OlderEntries, AProgramGroupOutsideTheProgramsMenuStays)
{
    fs::path outside = fs::path(dir.Path()) / "Group";
    for (const fs::path& group : {outside, menu, menu / "..", ownGroup / ".." / ".."}) {
        SCOPED_TRACE(group.string());
        MakeTree(outside, {{"file.txt", "kept"}});
        MakeTree(menu, {{"OmbixMenuFile.txt", "x"}});
        Entry("VOK4", install.string(), group);
        Tidy(NewSetupHookVOK6);
        EXPECT_FALSE(EntryExists("VOK4"));
        EXPECT_EQ(ReadFile(outside / "file.txt"), "kept");
        EXPECT_TRUE(fs::exists(menu / "OmbixMenuFile.txt"));
    }
    fs::remove_all(menu / "OmbixMenuFile.txt");
}

// ---- event 11: the data folder at removal ----

TEST_F(VokHook, DataFolderOfferedForRemovalWhenItIsTheProducts)
{
    fs::path data = fs::path(dir.Path()) / "My VOK6 Files";
    fs::path plain = fs::path(dir.Path()) / "Documents";
    struct CASE {
        const char* name;
        NEWSETUPHOOKPROC hook;
        const char* key;
        fs::path folder;
        int removeAll;
        bool yes, asked;
    } cases[] = {
        {"Yes", NewSetupHookVOK6, "VOK6", data, 1, true, true},
        {"No", NewSetupHookVOK6, "VOK6", data, 1, false, true},
        {"data kept by the options", NewSetupHookVOK6, "VOK6", data, 0, true, false},
        {"a folder not named after the product", NewSetupHookVOK6, "VOK6", plain, 1, true, false},
        {"a folder that is gone", NewSetupHookVOK6, "VOK6", data / "gone", 1, true, false},
        {"version 6 reads its own key", NewSetupHookVOK6, "VOK5", data, 1, true, false},
        {"version 5", NewSetupHookVOK5, "VOK5", data, 1, true, true},
        {"version 4 offers nothing", NewSetupHookVOK4, "VOK6", data, 1, true, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        PRODUCTKEYS::Clear();
        MakeTree(data, {{"Options/standard.cfg", "x"}});
        MakeTree(plain, {{"letter.txt", "x"}});
        WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + c.key, "%VOKFILES%", c.folder.string());
        QUESTIONS boxes({c.yes});
        c.hook(HOOK_REMOVESTART, 0, Word(wizard->hWnd), 0, 0, c.removeAll);
        ASSERT_EQ(boxes.Asked().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            std::string text = Text(IDS_REMOVEDATA_CONFIRM1) + Text(IDS_REMOVEDATA_CONFIRM2);
            text = Replaced(Replaced(text, "$PROGRAM", "VOK"), "$DIR", data.string());
            EXPECT_EQ(boxes.Asked()[0].text, Shown(text));
            EXPECT_EQ(boxes.Asked()[0].title, Text(IDS_UNINSTALL_CAPTION));
        }
        EXPECT_EQ(fs::exists(data), !(c.asked && c.yes));
        EXPECT_TRUE(fs::exists(plain / "letter.txt"));
    }
}

// ---- event 13: the product starts ----

TEST_F(VokHook, ProductStartsFromTheInstallationFolderAfterACompletedInstallation)
{
    fs::path standIn = BinDirectory() / "vok.exe";
    ASSERT_TRUE(fs::exists(standIn));
    fs::copy_file(standIn, install / "vok.exe");
    fs::path record = install / "vok-started.txt";
    NewSetupHookVOK4(HOOK_FINISHED, 1, 0, 0, 0, 0);
    NewSetupHookVOK6(HOOK_FINISHED, 1, 0, 0, 0, 0);
    for (int waited = 0; waited < 100 && !fs::exists(record); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ReadFile(record), "started in " + install.string() + " with ''\n")
        << "once, by version 6 alone";
}

} // namespace
