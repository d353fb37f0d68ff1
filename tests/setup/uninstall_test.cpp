// The uninstallation wizard in the test's own process over an installation made by the test: what
// the removal takes and what it must leave, worked by a thread of the test as a user does.

#include "setup/uninstall.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/registry.h"
#include "base/sysinfo.h"
#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "wizard/setupdialog.h"
#include "setup/registration.h"
#include "setup/setupmain.h"
#include "wizard/uninstallentry.h"
#include "tests/e2e/uninstallrun.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testing::UnorderedElementsAre;
using UNINSTALLRUN::CHOICE;
using UNINSTALLRUN::FilesBelow;

namespace {


void Touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << file.filename().string();
}

bool KeyExists(HKEY root, const std::string& key)
{
    return REGISTRY(root, key.c_str(), "", REGISTRY_READ).IsOpen();
}

class Removal : public testing::Test {
protected:
    void SetUp() override
    {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        english =
            LoadLibraryA((fs::path(path).parent_path() / "setupenglish.dll").string().c_str());
        ASSERT_NE(english, nullptr);
        savedLanguage = gLanguageModule;
        gLanguageModule = english;
        savedInstance = gInstance;
        // The welcome page's icon comes from the program's resources, linked into the test.
        gInstance = GetModuleHandleA(nullptr);
        root = dir.Path();
        install = root / "Product";
        UseKey("OmbixRemovalTest-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount()));
        gUninstallAppName = "Removal Test";
        gUninstallPath = install.string().c_str();
    }
    void TearDown() override
    {
        RemoveEntry();
        gUninstallKey = gUninstallAppName = gUninstallPath = gRemoveUserData = STRING();
        gInstance = savedInstance;
        gLanguageModule = savedLanguage;
        FreeLibrary(english);
    }

    void UseKey(const std::string& name)
    {
        RemoveEntry();
        key = name;
        gUninstallKey = key.c_str();
    }
    std::string Entry() const { return std::string(UNINSTALLKEY) + key; }
    void WriteEntry(const char* value, const std::string& text)
    {
        REGISTRY(HKEY_LOCAL_MACHINE, UNINSTALLKEY, key.c_str(), REGISTRY_CREATE)
            .Write(value, text.c_str());
    }
    void RemoveEntry()
    {
        if (!key.empty())
            REGISTRY(HKEY_LOCAL_MACHINE, UNINSTALLKEY, "", REGISTRY_WRITE).DeleteKey(key.c_str(), true);
    }

    // Runs the wizard over the uninstallation table while a thread of the test works it.
    UNINSTALLRUN::WIZARDSEEN Run(const CHOICE& choice)
    {
        STEP steps[UNINSTALLSTEPCOUNT];
        FillUninstallSteps(steps);
        auto wizard = std::make_unique<SETUPDIALOGBOX>(STRING("Removal test"),
                                                       STRING("Leave the test?"), -1, -1);
        UNINSTALLRUN::WIZARDSEEN seen;
        HWND frame = wizard->hWnd;
        std::atomic<bool> ended{false};
        std::thread user([&] {
            seen = UNINSTALLRUN::DriveWizard(GetCurrentProcessId(), choice);
            // A wizard that the driver could not work to its end is left, so that the test ends.
            while (!seen.finished && !ended) {
                ROBOT::Click(GetDlgItem(frame, IDC_CANCEL));
                ROBOT::AnswerBox(GetCurrentProcessId(), IDNO, nullptr, 200);
            }
        });
        EXPECT_EQ(wizard->RunSteps(steps, STEPFINISH), 1);
        ended = true;
        // The wizard goes with the run, as it goes with the uninstaller's.
        wizard.reset();
        user.join();
        return seen;
    }

    SCRATCHDIR dir;
    fs::path root, install;
    std::string key;
    ASSERTCATCHER asserts;

private:
    HMODULE english = nullptr;
    HMODULE savedLanguage = nullptr;
    HINSTANCE savedInstance = nullptr;
};

TEST_F(Removal, OnlyTheListedFilesInsideTheFolderGoAndProtectedNamesStay)
{
    for (const char* name :
         {"a.txt", "sub/b.txt", "sub/c.txt", "admin.ini", "sub/admin.ini", "Data/Keep.CFG",
          "data/other.cfg", "x.ini", "stream.txt", "empty/deeper/gone.txt", "mine/own.txt"})
        Touch(install / name);
    fs::create_directories(install / "was-empty" / "below");
    for (const char* name : {"outside.txt", "outside2.txt", "absolute.txt", "dots.txt"})
        Touch(root / name);
    WriteEntry("UninstallFiles",
               "a.txt|sub/b.txt|sub\\c.txt||admin.ini|sub/admin.ini|Data/Keep.CFG|data/other.cfg|"
               "x.ini|stream.txt:part|empty/deeper/gone.txt|..\\outside.txt|"
               "sub/../../outside2.txt|" +
                   (root / "absolute.txt").string() + "|.../dots.txt|\\outside.txt");
    WriteEntry("UninstallProtect", "admin.ini|data\\KEEP.cfg|*.ini|x");

    UNINSTALLRUN::WIZARDSEEN seen = Run({IDC_UNINST_KEEP, {}});

    EXPECT_TRUE(seen.finished);
    EXPECT_THAT(FilesBelow(install),
                UnorderedElementsAre("admin.ini", "sub/", "sub/admin.ini", "Data/",
                                     "Data/Keep.CFG", "stream.txt", "mine/", "mine/own.txt"));
    for (const char* name : {"outside.txt", "outside2.txt", "absolute.txt", "dots.txt"})
        EXPECT_TRUE(fs::exists(root / name)) << name;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Entry()));
    EXPECT_EQ(asserts.Count(), 0u);
}

// Every key below the class key with its default value, as "path=value" lines.
std::vector<std::string> ClassTree(const std::string& key)
{
    std::vector<std::string> lines;
    REGISTRY opened(HKEY_CLASSES_ROOT, key.c_str(), "", REGISTRY_READ);
    if (!opened.IsOpen())
        return lines;
    STRING value;
    lines.push_back(key + "=" + (opened.Read("", value) ? value.Text() : "<none>"));
    char name[256];
    for (DWORD i = 0; RegEnumKeyA(opened.hKey.Get(), i, name, sizeof(name)) == ERROR_SUCCESS; ++i)
        for (const std::string& line : ClassTree(key + "\\" + name))
            lines.push_back(line);
    return lines;
}

TEST_F(Removal, FileTypesGoBackToWhatTheInstallationFound)
{
    const std::string ntk = ".ntk" + std::to_string(GetCurrentProcessId());
    const std::string textClass = "OmbixRemovalTest.Text" + std::to_string(GetCurrentProcessId());
    // An existing type with a default of its own and subkeys, and a default to the type's
    // existing class key as the system has it.
    REGISTRY(HKEY_CLASSES_ROOT, ".txt", "ShellNew", REGISTRY_CREATE).Write("NullFile", "");
    REGISTRY(HKEY_CLASSES_ROOT, ".txt", "OpenWithProgids", REGISTRY_CREATE).Write("txtfile", "");
    STRING earlier;
    bool hadDefault = REGISTRY(HKEY_CLASSES_ROOT, ".txt", "", REGISTRY_READ).Read("", earlier);
    if (!hadDefault)
        REGISTRY(HKEY_CLASSES_ROOT, ".txt", "", REGISTRY_WRITE).Write("", "txtfile");
    std::vector<std::string> before = ClassTree(".txt");
    struct RESTORE {
        std::vector<std::string> keys;
        ~RESTORE()
        {
            for (const std::string& key : keys)
                REGISTRY(HKEY_CLASSES_ROOT, "", "", REGISTRY_WRITE).DeleteKey(key.c_str(), true);
        }
    } restore{{ntk, textClass, textClass + "Ntk"}};

    gInstallDir = install.string().c_str();
    gSetupConfig = HASH(STRING(("IniKey=" + key + "\nFileTypes=.txt;" + textClass +
                                "=Text note;notes.exe %1;notes.exe,0;{textedit}|" + ntk + ";" +
                                textClass + "Ntk=Note;notes.exe %1;notes.exe,1\n")
                                   .c_str()));
    STRING classes = RegisterFileTypes();
    EXPECT_EQ(ClassTree(".txt").front(), ".txt=" + textClass);
    // A reinstallation finds its own keys: what it noted first stays noted.
    STRING noted = ReadUninstallEntry(gUninstallKey).UninstallFileTypes;
    RegisterFileTypes();
    EXPECT_STREQ(ReadUninstallEntry(gUninstallKey).UninstallFileTypes.Text(), noted.Text());
    WriteEntry("UninstallRootClasses", classes.Text());
    gSetupConfig = HASH();
    gInstallDir = STRING();

    Run({IDC_UNINST_KEEP, {}});

    EXPECT_EQ(ClassTree(".txt"), before) << "its earlier default, all its subkeys";
    for (const std::string& gone : restore.keys)
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, gone)) << gone;
    if (!hadDefault)
        REGISTRY(HKEY_CLASSES_ROOT, ".txt", "", REGISTRY_WRITE).DeleteValue("");
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST(ClassKeyChanges, ReadBackAsWritten)
{
    const std::vector<CLASSKEYCHANGE> changes = {
        {CLASSKEYCHANGE::CREATED, STRING(".ntk"), STRING("")},
        {CLASSKEYCHANGE::CHANGED, STRING(".txt"), STRING("txt;file|100%")},
        {CLASSKEYCHANGE::CHANGED, STRING("a%7Cb"), STRING("")},
        {CLASSKEYCHANGE::HADNODEFAULT, STRING("x\\Shell\\open\\command"), STRING("")},
    };
    STRING text = FormatClassKeyChanges(changes);
    EXPECT_STREQ(text.Text(), "+.ntk|=.txt;txt%3Bfile%7C100%25|=a%257Cb;|-x\\Shell\\open\\command");
    std::vector<CLASSKEYCHANGE> read = ParseClassKeyChanges(text);
    ASSERT_EQ(read.size(), changes.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].Kind, changes[i].Kind);
        EXPECT_STREQ(read[i].Key.Text(), changes[i].Key.Text());
        EXPECT_STREQ(read[i].EarlierDefault.Text(), changes[i].EarlierDefault.Text());
    }
    // Damaged elements are left out, the sound ones kept.
    EXPECT_EQ(ParseClassKeyChanges(STRING("|+|?x|=nodefault|-a;b|+ok")).size(), 1u);
}

TEST_F(Removal, KeepingTheDataTakesTheEmptiedInstallationFolderToo)
{
    Touch(install / "a.txt");
    Touch(install / "bin" / "b.exe");
    WriteEntry("UninstallFiles", "a.txt|bin/b.exe");
    Run({IDC_UNINST_KEEP, {}});
    EXPECT_FALSE(fs::exists(install));
    EXPECT_TRUE(fs::exists(root));
}

TEST_F(Removal, TheProductsDataFolderGoesOnlyFromItsOwnPlace)
{
    struct DATACASE {
        const char* name;
        std::string key;
        const char* company;
        int folderType;  // -1: a folder of the test's own
        bool removed;
    };
    std::string unique = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    const DATACASE cases[] = {
        {"the user's application data", "OmbixRemovalData-" + unique, "Ombix", OSYS::APPDATAFOLDER, true},
        {"the common application data", "OmbixRemovalCommon-" + unique, "Ombix",
         OSYS::COMMONAPPDATAFOLDER, true},
        {"a key of the other company in lower case", "postwardenRemoval-" + unique, "Varno",
         OSYS::APPDATAFOLDER, true},
        {"the other company's place for an ordinary key", "OmbixRemovalVarno-" + unique, "Varno",
         OSYS::APPDATAFOLDER, false},
        {"anywhere else", "OmbixRemovalElse-" + unique, "Ombix", -1, false},
    };
    for (const DATACASE& c : cases) {
        SCOPED_TRACE(c.name);
        UseKey(c.key);
        Touch(install / "a.txt");
        Touch(install / "mine.txt");
        WriteEntry("UninstallPath", install.string());
        WriteEntry("UninstallFiles", "a.txt");
        fs::path base = c.folderType < 0 ? root / "elsewhere"
                                        : fs::path(OSYS::GetSystemPath(c.folderType).Text()) /
                                              c.company;
        fs::path data = base / c.key;
        Touch(data / "settings.ini");
        std::string companyKey = std::string("Software\\") + c.company;
        bool hadCompany[2] = {KeyExists(HKEY_CURRENT_USER, companyKey),
                              KeyExists(HKEY_LOCAL_MACHINE, companyKey)};
        REGISTRY(HKEY_CURRENT_USER, companyKey.c_str(), c.key.c_str(), REGISTRY_CREATE)
            .Write("ApplicationDataDir", data.string().c_str());
        REGISTRY(HKEY_LOCAL_MACHINE, companyKey.c_str(), c.key.c_str(), REGISTRY_CREATE)
            .Write("Installed", "1");

        UNINSTALLRUN::WIZARDSEEN seen = Run({IDC_UNINST_REMOVEALL, {IDYES}});

        EXPECT_TRUE(seen.allTextShown);
        EXPECT_FALSE(fs::exists(install));
        EXPECT_EQ(fs::exists(data), !c.removed);
        bool companyMatches = c.removed || c.folderType < 0;
        EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, companyKey + "\\" + c.key), !companyMatches);
        EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, companyKey + "\\" + c.key), !companyMatches);

        std::error_code ec;
        fs::remove_all(data, ec);
        if (c.folderType >= 0)
            fs::remove(base, ec);
        for (HKEY rootKey : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            REGISTRY(rootKey, companyKey.c_str(), "", REGISTRY_WRITE).DeleteKey(c.key.c_str(), true);
            if (!hadCompany[rootKey == HKEY_LOCAL_MACHINE])
                REGISTRY(rootKey, "Software", "", REGISTRY_WRITE).DeleteKey(c.company, false);
        }
    }
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(Removal, AProductInstalledStraightIntoASystemFolderLosesOnlyItsFiles)
{
    const char* programFiles = getenv("ProgramFiles");
    ASSERT_NE(programFiles, nullptr);
    fs::path folder = programFiles;
    gUninstallPath = programFiles;
    fs::path mine = folder / (key + ".txt");
    fs::path empty = folder / (key + "-empty");
    // Its shortcuts straight in the start menu's Programs folder, as a hook may choose.
    fs::path programs = OSYS::GetSystemPath(0).Text();
    fs::path link = programs / (key + ".LNK");
    fs::path emptyGroup = programs / (key + "-empty");
    for (int choice : {IDC_UNINST_KEEP, IDC_UNINST_REMOVEALL}) {
        SCOPED_TRACE(choice);
        Touch(mine);
        fs::create_directories(empty);
        Touch(link);
        fs::create_directories(emptyGroup);
        WriteEntry("UninstallFiles", mine.filename().string());
        WriteEntry("UninstallStartmenu", programs.string());
        WriteEntry("UninstallStartmenuFiles", key);
        Run({choice, {IDYES}});
        EXPECT_FALSE(fs::exists(mine));
        EXPECT_TRUE(fs::exists(empty)) << "an empty folder of someone else's";
        EXPECT_TRUE(fs::exists(folder / "Common Files"));
        EXPECT_FALSE(fs::exists(link));
        EXPECT_TRUE(fs::exists(emptyGroup)) << "an empty group of someone else's";
        EXPECT_EQ(asserts.Count(), 0u) << "refused without a question";
    }
    fs::remove(empty);
    fs::remove(emptyGroup);
}

TEST_F(Removal, TheProgramGroupStaysWhileItHoldsAFileOfTheUser)
{
    fs::path group = root / "Group";
    for (const char* name : {"Notes.LNK", "Site.URL", "Tools/Editor.LNK", "mine.txt", "Other.LNK"})
        Touch(group / name);
    fs::create_directories(group / "Empty");
    fs::create_directories(group / ".hidden");
    WriteEntry("UninstallStartmenu", group.string() + "\\");
    WriteEntry("UninstallStartmenuFiles", "Notes|Site|Tools\\Editor");
    Run({IDC_UNINST_KEEP, {}});
    EXPECT_THAT(FilesBelow(group), UnorderedElementsAre("mine.txt", "Other.LNK", ".hidden/"));

    fs::remove(group / "mine.txt");
    fs::remove(group / "Other.LNK");
    fs::remove(group / ".hidden");
    WriteEntry("UninstallStartmenu", group.string());
    Run({IDC_UNINST_KEEP, {}});
    EXPECT_FALSE(fs::exists(group));
}

TEST_F(Removal, BelowTheHandheldManagerTheManagerRunsInsteadOfTheOptions)
{
    const char* appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
    if (KeyExists(HKEY_LOCAL_MACHINE, std::string(appPaths) + "CEAppMgr.exe"))
        GTEST_SKIP() << "a handheld application manager is installed in this prefix";
    fs::path manager = root / "ActiveSync" / "CEAppMgr.exe";
    fs::create_directories(manager.parent_path());
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    fs::copy_file(fs::path(self).parent_path() / "childprogram.exe", manager);
    REGISTRY(HKEY_LOCAL_MACHINE, appPaths, "CEAppMgr.exe", REGISTRY_CREATE)
        .Write("", manager.string().c_str());
    struct FORGET {
        const char* parent;
        ~FORGET() { REGISTRY(HKEY_LOCAL_MACHINE, parent, "", REGISTRY_WRITE).DeleteKey("CEAppMgr.exe", true); }
    } forget{appPaths};
    install = manager.parent_path() / "Product";
    gUninstallPath = install.string().c_str();
    Touch(install / "a.txt");
    Touch(install / "mine.txt");
    WriteEntry("UninstallFiles", "a.txt");

    UNINSTALLRUN::WIZARDSEEN seen = Run({IDC_UNINST_KEEP, {}});

    EXPECT_EQ(seen.pages, (std::vector<int>{IDD_UNINST_WELCOME, IDD_UNINST_REMOVE}));
    EXPECT_TRUE(seen.allTextShown) << "everything removed";
    EXPECT_FALSE(fs::exists(install));
    EXPECT_EQ(gRemoveUserData, "1");
}

} // namespace
