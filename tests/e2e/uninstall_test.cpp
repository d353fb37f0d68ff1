// The uninstaller of the real setup.exe, started as the uninstall entry starts it, over an
// installation that the test makes by hand exactly as the installation records it.

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "base/sysinfo.h"
#include "lang/langids.h"
#include "tests/e2e/setuprun.h"
#include "tests/e2e/uninstallrun.h"
#include "tests/e2e/wizardrun.h"
#include "tests/support/fakefirewall_win32.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace UNINSTALLRUN;
using testing::UnorderedElementsAre;

namespace {

constexpr const char* UNINSTALLKEYS = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* RUNKEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* APPNAME = "Notes Test";

const std::vector<int> THREEPAGES = {IDD_UNINST_WELCOME, IDD_UNINST_OPTIONS, IDD_UNINST_REMOVE};

// The product's files as the archives and CopyToDest put them into the installation folder.
const std::vector<std::string> PRODUCTFILES = {
    "notes.exe",     "readme.txt",     "admin.ini",         "pattern.ini",
    "data/admin.ini", "data/keep.cfg", "data/other.cfg",    "data/sub/deep.txt",
    "data/sub/deeper/x.txt",
};

void WriteString(HKEY root, const std::string& key, const char* name, const std::string& value)
{
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS)
        << key;
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD(value.size() + 1));
    RegCloseKey(handle);
}

bool ValueExists(HKEY root, const char* key, const std::string& name)
{
    HKEY handle;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    bool exists = RegQueryValueExA(handle, name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                  ERROR_SUCCESS;
    RegCloseKey(handle);
    return exists;
}

void Touch(const fs::path& file, const std::string& content = "x")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

class Uninstall : public testing::Test {
protected:
    void SetUp() override
    {
        root = dir.Path();
        key = "OmbixUninstallE2E-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount());
        install = root / "Programs" / "Notes";
        temp = root / "temp";
        fs::create_directories(install);
        fs::create_directories(temp);
        const char* oldTemp = getenv("TEMP");
        savedTemp = oldTemp ? oldTemp : "";
        // The uninstaller's copies go below the test's own TEMP.
        _putenv(("TEMP=" + temp.string()).c_str());
        group = fs::path(OSYS::GetSystemPath(0).Text()) / ("Notes Test " + key);
        desktopLink = fs::path(OSYS::GetSystemPath(8).Text()) / ("Notes Test " + key + ".LNK");
        extension = ".ont" + std::to_string(GetTickCount() % 100000);
        className = "OmbixTest." + key;
    }

    void TearDown() override
    {
        _putenv(("TEMP=" + savedTemp).c_str());
        _putenv("OMBIX_HOOKLOG=");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (UNINSTALLKEYS + key).c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, extension.c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, className.c_str());
        HKEY run;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, RUNKEY, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
            RegDeleteValueA(run, key.c_str());
            RegCloseKey(run);
        }
        std::error_code ec;
        fs::remove_all(group, ec);
        fs::remove(desktopLink, ec);
        ForgetPendingDeletes(temp);
    }

    std::string Entry() const { return UNINSTALLKEYS + key; }

    // The installation as the copy step and the start-menu step record it.
    void InstallByHand(bool withAppName = true)
    {
        MakeDistribution(install);
        for (const std::string& name : PRODUCTFILES)
            Touch(install / name, name);
        std::string files;
        for (const std::string& name : PRODUCTFILES)
            files += name + "|";
        files += "setup.exe|setupenglish.dll|setupgerman.dll";
        if (fs::exists(install / "SETUPHOOK.dll"))
            files += "|SETUPHOOK.dll";

        if (withAppName)
            WriteString(HKEY_LOCAL_MACHINE, Entry(), "AppName", APPNAME);
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "DisplayName", APPNAME);
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "UninstallString",
                    "\"" + install.string() + "\\Setup.exe\" -remove \"" + key + "\"");
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "UninstallPath", install.string());
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "UninstallFiles", files);
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "UninstallProtect", "admin.ini|data/keep.cfg|*.ini");
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "UninstallRootClasses",
                    extension + "|" + className);
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "UninstallFirewall", "notes.exe");
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "UninstallStartmenu", group.string());
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "UninstallStartmenuFiles",
                    "Notes|Website|Tools\\Editor");
        WriteString(HKEY_LOCAL_MACHINE, Entry(), "UninstallDesktopFiles",
                    desktopLink.stem().string());

        WriteString(HKEY_CLASSES_ROOT, extension, "", className);
        WriteString(HKEY_CLASSES_ROOT, className, "", "Notes note");
        WriteString(HKEY_CLASSES_ROOT, className + "\\DefaultIcon", "",
                    (install / "notes.exe").string() + ",0");
        WriteString(HKEY_CLASSES_ROOT, className + "\\Shell\\open\\command", "",
                    (install / "notes.exe").string() + " %1");

        for (const char* link : {"Notes.LNK", "Website.URL", "Tools\\Editor.LNK"})
            Touch(group / link);
        fs::create_directories(group / "Empty");
        Touch(desktopLink);
        WriteString(HKEY_CURRENT_USER, RUNKEY, key.c_str(),
                    "\"" + (install / "notes.exe").string() + "\"");
    }

    void UseHook()
    {
        fs::create_directories(install);
        fs::copy_file(BinDir() / "testhook.dll", install / "SETUPHOOK.dll");
        hookLog = root / "hook.log";
        _putenv(("OMBIX_HOOKLOG=" + hookLog.string()).c_str());
    }

    std::string Caption(const std::string& name) const
    {
        std::string caption = ModuleString("setupenglish.dll", IDS_UNINSTALL_CAPTION);
        return caption.replace(caption.find("Ombix"), 5, name);
    }
    std::string Question(const std::string& name) const
    {
        std::string question = ModuleString("setupenglish.dll", IDS_UNINST_QUESTION);
        return question.replace(question.find("$PROGRAM"), 8, name);
    }

    SCRATCHDIR dir;
    fs::path root, install, temp, group, desktopLink, hookLog;
    std::string key, savedTemp, extension, className;
};

TEST_F(Uninstall, NoToTheQuestionChangesNothing)
{
    InstallByHand();
    std::vector<std::string> before = FilesBelow(install);
    SETUPRUN run = RunSetup(install, "-remove \"" + key + "\"", IDNO);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].title, Caption(APPNAME));
    EXPECT_EQ(Flat(run.boxes[0].text), Flat(Question(APPNAME)));
    EXPECT_EQ(FilesBelow(install), before);
    EXPECT_TRUE(fs::is_empty(temp)) << "nothing copied";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, Entry()));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, className));
    EXPECT_TRUE(fs::exists(desktopLink));
}

TEST_F(Uninstall, KeepingTheDataRemovesTheInstallationFromACopyBelowTemp)
{
    UseHook();
    InstallByHand();
    Touch(group / "mine.txt");
    Touch(install / "notes" / "mine.txt");
    FAKEFIREWALLSERVER firewall;
    std::wstring notes = (install / "notes.exe").wstring();
    firewall.SetEntries({{notes, L"Notes"}, {L"C:\\Other\\other.exe", L"Other"}});

    REMOVAL removal = RemoveWithCopy(install, key, {IDC_UNINST_KEEP, {}});

    EXPECT_EQ(removal.first.exitCode, 0u);
    EXPECT_EQ(removal.question.title, Caption(APPNAME));
    EXPECT_EQ(Flat(removal.question.text), Flat(Question(APPNAME)));
    // The copy runs from a new folder of its own below TEMP.
    EXPECT_EQ(Lower(removal.copyFolder.parent_path().string()), Lower(temp.string()));
    EXPECT_EQ(removal.copyFolder.filename().string().rfind("OmbixUninstall-", 0), 0u)
        << removal.copyFolder;
    EXPECT_EQ(removal.copy.exitCode, 0u);
    EXPECT_TRUE(removal.copy.boxes.empty());
    EXPECT_EQ(removal.wizard.caption, Caption(APPNAME));
    EXPECT_EQ(removal.wizard.pages, THREEPAGES);
    EXPECT_TRUE(removal.wizard.confirmations.empty());
    EXPECT_EQ(removal.wizard.doneTitle, ModuleString("setupenglish.dll", IDS_UNINST_DONE_TITLE));
    EXPECT_EQ(removal.wizard.doneSubtitle, "");
    EXPECT_TRUE(removal.wizard.keepTextShown);
    EXPECT_FALSE(removal.wizard.allTextShown);

    // What the protection keeps, with the folders that hold it; a file of the user's own.
    EXPECT_THAT(FilesBelow(install),
                UnorderedElementsAre("admin.ini", "data/", "data/admin.ini", "data/keep.cfg",
                                     "notes/", "notes/mine.txt"));
    EXPECT_THAT(FilesBelow(group), UnorderedElementsAre("mine.txt"));
    EXPECT_FALSE(fs::exists(desktopLink));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, extension));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, className));
    EXPECT_THAT(firewall.Entries(),
                UnorderedElementsAre(FAKEFIREWALLENTRY{L"C:\\Other\\other.exe", L"Other"}));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Entry()));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, RUNKEY, key));

    std::string caption = Caption(APPNAME);
    auto step = [&](int id, int page, const char* last) {
        std::string s = std::to_string(id) + " '" + caption + "' page " + std::to_string(page);
        return "NewSetupHook 5 " + s + " callback 0\nNewSetupHook 6 " + s + " callback " +
               last + "\n";
    };
    std::string removing = "NewSetupHook 5 7 '" + caption + "' page 2015 callback 0\n" +
                           "NewSetupHook 11 0 wizard progress 0\n" + "SetupHook 3 " +
                           install.string() + "\nNewSetupHook 14 0 wizard progress " +
                           install.string() + "\nSetupHook 4 (null)\n" +
                           "NewSetupHook 12 0 wizard progress 0\n" + "NewSetupHook 6 7 '" +
                           caption + "' page 2015 callback 0\n";
    std::string copy = (removal.copyFolder / "setup.exe").string();
    EXPECT_EQ(ReadText(hookLog), "NewSetupHook 3 0 wizard " + key + "\nCommandLine \"" + copy +
                                     "\" -remove \"" + key + "\" -final\n" +
                                     step(11, 2013, "149") + step(12, 2014, "149") + removing +
                                     "NewSetupHook 4 0 0\n");

    // The copy and its folder go at the next restart.
    std::vector<std::string> copies;
    for (const char* name : {"setup.exe", "setupenglish.dll", "setupgerman.dll", "SETUPHOOK.dll"})
        copies.push_back(Lower((removal.copyFolder / name).string()));
    copies.push_back(Lower(removal.copyFolder.string()));
    std::vector<std::string> pending;
    for (const std::string& file : PendingDeletes())
        if (Lower(file).rfind(Lower(temp.string()), 0) == 0)
            pending.push_back(Lower(file));
    EXPECT_THAT(pending, testing::UnorderedElementsAreArray(copies));
    EXPECT_EQ(pending.back(), Lower(removal.copyFolder.string())) << "the folder after its files";
}

TEST_F(Uninstall, RemovingEverythingAsksAndNoShowsTheOptionsAgain)
{
    InstallByHand();
    Touch(install / "notes" / "mine.txt");
    // The product's data folder in the user's application data, where it may go as a whole.
    fs::path data = fs::path(OSYS::GetSystemPath(5).Text()) / "Ombix" / key;
    Touch(data / "settings.ini");
    bool hadCompanyKey = KeyExists(HKEY_CURRENT_USER, "Software\\Ombix");
    WriteString(HKEY_CURRENT_USER, "Software\\Ombix\\" + key, "ApplicationDataDir", data.string());

    REMOVAL removal = RemoveWithCopy(install, key, {IDC_UNINST_REMOVEALL, {IDNO, IDYES}});

    EXPECT_EQ(removal.wizard.pages, (std::vector<int>{IDD_UNINST_WELCOME, IDD_UNINST_OPTIONS,
                                                      IDD_UNINST_OPTIONS, IDD_UNINST_REMOVE}));
    ASSERT_EQ(removal.wizard.confirmations.size(), 2u);
    std::string confirmation = ModuleString("setupenglish.dll", IDS_REMOVEALL_CONFIRM1) +
                               ModuleString("setupenglish.dll", IDS_REMOVEALL_CONFIRM2);
    confirmation.replace(confirmation.find("$PROGRAM"), 8, APPNAME);
    confirmation.replace(confirmation.find("$DIR"), 4, install.string());
    for (const ROBOT::BOX& box : removal.wizard.confirmations) {
        EXPECT_EQ(box.title, ModuleString("setupenglish.dll", IDS_UNINSTALL_CAPTION));
        EXPECT_EQ(Flat(box.text), Flat(confirmation));
    }
    EXPECT_TRUE(removal.wizard.allTextShown);
    EXPECT_FALSE(removal.wizard.keepTextShown);
    EXPECT_FALSE(fs::exists(install)) << "the installation folder with the user's own files";
    EXPECT_TRUE(fs::exists(install.parent_path()));
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(fs::exists(data.parent_path()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Ombix\\" + key));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Entry()));

    std::error_code ec;
    fs::remove(data.parent_path(), ec);
    if (!hadCompanyKey)
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Ombix");
}

TEST_F(Uninstall, WithoutAnEntryOrItsFolderTheRemovalSaysFilesAreMissing)
{
    InstallByHand();
    // Written as the installation of an earlier version would have left it.
    std::string other = key + "-nopath";
    WriteString(HKEY_LOCAL_MACHINE, UNINSTALLKEYS + other, "AppName", APPNAME);
    const struct {
        const char* name;
        std::string arguments;
    } cases[] = {
        {"no key", "-remove"},
        {"a key without an entry", "-remove \"" + key + "-none\""},
        {"an entry without a folder", "-remove \"" + other + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SETUPRUN run = RunSetup(install, c.arguments);
        EXPECT_EQ(run.exitCode, 0u);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].title, "Ombix Uninstall");
        EXPECT_EQ(run.boxes[0].text, "Files missing or this software has already been uninstalled!");
    }
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UNINSTALLKEYS + key + "-none"))
        << "no empty entry left behind";
    EXPECT_TRUE(fs::is_empty(temp));
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, (UNINSTALLKEYS + other).c_str());
}

TEST_F(Uninstall, WithoutAppNameTheKeyNamesTheProductAndASecondUninstallerEndsSilently)
{
    InstallByHand(false);
    SETUPPROCESS first(install, "-remove \"" + key + "\"");
    HWND question = ROBOT::FindBox(first.Id(), 30000);
    ASSERT_NE(question, nullptr);
    ROBOT::BOX seen;
    ROBOT::ReadBox(question, &seen);
    EXPECT_EQ(seen.title, Caption(key));
    EXPECT_EQ(Flat(seen.text), Flat(Question(key)));

    SETUPRUN second = RunSetup(install, "-remove \"" + key + "\"");
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_TRUE(second.boxes.empty());

    ASSERT_TRUE(ROBOT::AnswerBox(first.Id(), IDNO, nullptr));
    EXPECT_EQ(first.Finish().exitCode, 0u);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, Entry()));
}

TEST_F(Uninstall, TheCopyWaitsForTheMutexThatTheFirstProcessStillHolds)
{
    InstallByHand();
    SETUPPROCESS first(install, "-remove \"" + key + "\"");
    ASSERT_NE(ROBOT::FindBox(first.Id(), 30000), nullptr);
    // Started as the first process starts its copy, while the first one still runs.
    SETUPPROCESS copy(install, "-remove \"" + key + "\" -final");
    Sleep(1000);
    ASSERT_TRUE(ROBOT::AnswerBox(first.Id(), IDNO, nullptr));
    EXPECT_EQ(first.Finish().exitCode, 0u);
    HWND wizard = WIZARDRUN::WaitForWizard(copy.Id());
    ASSERT_NE(wizard, nullptr) << "the copy gave up";
    EXPECT_TRUE(WIZARDRUN::Cancel(copy.Id(), wizard, IDNO));
    EXPECT_EQ(copy.Finish().exitCode, 0u);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, Entry()));
}

TEST_F(Uninstall, WithoutACopyBelowTempTheRemovalRunsInPlace)
{
    struct {
        const char* name;
        std::function<void()> prepare;
    } const cases[] = {
        {"one language module", [&] { fs::remove(install / "setupgerman.dll"); }},
        {"TEMP names no folder", [&] { _putenv(("TEMP=" + (root / "none").string()).c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallByHand();
        c.prepare();
        SETUPPROCESS setup(install, "-remove \"" + key + "\"");
        ROBOT::BOX question, local;
        ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDYES, &question, 30000));
        ROBOT::WaitGone(question.window);
        ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDOK, &local, 30000));
        EXPECT_EQ(local.title, "Uninst");
        EXPECT_EQ(local.text, "Cannot copy to temp directory. Local uninstall.");
        WIZARDSEEN seen = DriveWizard(setup.Id(), {IDC_UNINST_KEEP, {}});
        EXPECT_EQ(seen.pages, THREEPAGES);
        EXPECT_EQ(setup.Finish().exitCode, 0u);
        for (const char* name : {"notes.exe", "readme.txt", "data/other.cfg"})
            EXPECT_FALSE(fs::exists(install / name)) << name;
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Entry()));
        EXPECT_TRUE(fs::is_empty(temp));
        _putenv(("TEMP=" + temp.string()).c_str());
    }
}

TEST_F(Uninstall, TheKeyVok6ChoosesTheProductHookOverALibrary)
{
    std::string vok = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VOK6";
    if (KeyExists(HKEY_LOCAL_MACHINE, vok))
        GTEST_SKIP() << "the terminal product is installed in this prefix";
    UseHook();
    MakeDistribution(install);
    WriteString(HKEY_LOCAL_MACHINE, vok, "UninstallPath", install.string());
    fs::path log = root / "setup.log";
    SETUPRUN run = WIZARDRUN::RunSetupLeavingWizard(install, "-remove vok6 -final \"/LOGIT:" +
                                                                 log.string() + "\"");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, vok.c_str());
    EXPECT_EQ(run.exitCode, 0u);
    std::string text = ReadText(log);
    EXPECT_NE(text.find("SETUP::NewSetupHookVOK 3 0"), std::string::npos) << text;
    EXPECT_NE(text.find("SETUP::NewSetupHookVOK 4 0"), std::string::npos);
    EXPECT_EQ(ReadText(hookLog), "") << "the library's new-style entry is not used";
}

} // namespace
