// Unattended runs of the real setup.exe with the sample product Notekeeper: no window at any
// moment, the safe answers, and the exit codes of the failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lang/langids.h"
#include "services/zipfs.h"
#include "services/zipreader.h"
#include "setup/exitcodes.h"
#include "setup/setupmain.h"
#include "tests/e2e/filelock.h"
#include "tests/e2e/setuprun.h"
#include "tests/e2e/windowwatch.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* ENTRY = "OmbixQuietE2E";
constexpr const char* FILETYPES =
    ".nkquiete2e;Ombix.QuietE2E.Note=Notekeeper note;notekeeper.exe \"%1\";notekeeper.exe,1;"
    "{textedit}";
const char* const TYPEKEYS[] = {".nkquiete2e", "Ombix.QuietE2E.Note"};

fs::path Sample()
{
    return BinDir().parent_path() / "dist" / "sample";
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

std::string EntryValue(const char* name)
{
    char data[4096] = "";
    DWORD size = sizeof(data);
    std::string key = std::string(UNINSTALLKEY) + ENTRY;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return "<absent>";
    return data;
}

bool KeyExists(HKEY root, const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// What an installation registers: the uninstall entry and the file types.
std::vector<std::string> Registered()
{
    std::vector<std::string> found;
    if (KeyExists(HKEY_LOCAL_MACHINE, std::string(UNINSTALLKEY) + ENTRY))
        found.push_back(ENTRY);
    for (const char* key : TYPEKEYS)
        if (KeyExists(HKEY_CLASSES_ROOT, key))
            found.push_back(key);
    return found;
}

std::vector<ZIPMEMBER> Members(const fs::path& archive)
{
    ZIPFILEIN file;
    ZIPDIRECTORY directory;
    EXPECT_TRUE(file.Open(archive.string()));
    EXPECT_EQ(ZipReadDirectory(file, directory), ZIP_OK) << archive;
    return directory.Members;
}

// Turns the bits of one byte in the middle of a member's stored data.
void DamageMember(const fs::path& archive, const ZIPMEMBER& member)
{
    std::fstream f(archive, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char lengths[4] = {};
    f.seekg(std::streamoff(member.LocalOffset + 26));
    f.read(reinterpret_cast<char*>(lengths), 4);
    uint64_t data = member.LocalOffset + 30 + (lengths[0] | lengths[1] << 8) +
                    (lengths[2] | lengths[3] << 8);
    std::streamoff at = std::streamoff(data + member.CompressedSize / 2);
    char byte = 0;
    f.seekg(at);
    f.get(byte);
    f.seekp(at);
    f.put(char(~byte));
}

class UnattendedRun : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(dir.Path()) / "dist";
        install = fs::path(dir.Path()) / "Apps" / "Notekeeper";
        fs::create_directories(folder);
        MakeDistribution(folder);
        for (const char* archive : {"setup.fil", "custom.fil"})
            fs::copy_file(Sample() / archive, folder / archive);
        // The sample's setup.cfg under this test's names: of two equal keys the first wins.
        std::ofstream(folder / "setup.cfg") << "IniKey=" << ENTRY << "\nFileTypes=" << FILETYPES
                                            << "\n" << ReadText(Sample() / "setup.cfg");
        Clean();
    }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALLKEY) + ENTRY).c_str());
        for (const char* key : TYPEKEYS)
            RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
    }
    // A run of setup.exe with the arguments; every window that shows meanwhile, of any process,
    // goes into shown.
    SETUPRUN Run(const std::string& arguments, std::vector<std::string>& shown,
                 std::initializer_list<const char*> expectedAssertions = {})
    {
        WINDOWWATCH watch(0);
        SETUPRUN run = RunSetup(folder, arguments, IDOK, expectedAssertions);
        shown = watch.Seen();
        EXPECT_FALSE(run.hung);
        return run;
    }
    std::string Quiet(const std::string& more = "") const
    {
        return "/QUIET \"/DIR:" + install.string() + "\" \"/LOGIT:" + LogFile().string() + "\" " +
               more;
    }
    fs::path LogFile() const { return fs::path(dir.Path()) / "quiet.log"; }
    std::string Log() const { return ReadText(LogFile()); }

    SCRATCHDIR dir;
    fs::path folder, install;
};

TEST_F(UnattendedRun, TheWatchSeesTheBoxOfAnInteractiveRun)
{
    fs::remove(folder / "setup.cfg");
    std::vector<std::string> shown;
    SETUPRUN run = Run("", shown);
    EXPECT_EQ(run.exitCode, 0u) << "an interactive run ends with 0 whatever happened";
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(Joined(shown), "#32770 '" + run.boxes[0].title + "'\n");
}

TEST_F(UnattendedRun, InstallsIntoTheChosenFolderWithoutAnyWindow)
{
    std::vector<std::string> shown;
    SETUPRUN run = Run(Quiet(), shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_EQ(Joined(shown), "");
    EXPECT_TRUE(run.boxes.empty());

    for (const ZIPMEMBER& member : Members(folder / "setup.fil")) {
        if (member.Name == "dummy.tmp")
            continue;
        EXPECT_TRUE(fs::exists(install / member.Name)) << member.Name;
    }
    EXPECT_TRUE(fs::exists(install / "custom" / "company.ini"));
    EXPECT_EQ(ReadText(install / "setup.exe"), ReadText(folder / "setup.exe"));
    EXPECT_EQ(EntryValue("UninstallPath"), install.string());
    EXPECT_EQ(EntryValue("UninstallString"),
              "\"" + install.string() + "\\Setup.exe\" -remove \"" + ENTRY + "\"");
    EXPECT_EQ(EntryValue("UninstallRootClasses"), ".nkquiete2e|Ombix.QuietE2E.Note");

    // Again, over the installed copy: the files the user may have changed are kept, and /DIR
    // does not move a reinstallation.
    std::ofstream(install / "notekeeper.ini") << "my settings";
    std::ofstream(install / "notes" / "welcome.nkn") << "my note";
    fs::remove(install / "readme.txt");
    std::string otherFolder = (fs::path(dir.Path()) / "Elsewhere").string();
    run = Run("/QUIET \"/DIR:" + otherFolder + "\"", shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_EQ(Joined(shown), "");
    EXPECT_EQ(ReadText(install / "notekeeper.ini"), "my settings");
    EXPECT_EQ(ReadText(install / "notes" / "welcome.nkn"), "my note");
    EXPECT_TRUE(fs::exists(install / "readme.txt"));
    EXPECT_FALSE(fs::exists(otherFolder));
    EXPECT_EQ(EntryValue("UninstallPath"), install.string());
}

TEST_F(UnattendedRun, AFailureEndsTheRunWithItsExitCodeAndRegistersNothing)
{
    ZIPMEMBER readme;
    for (const ZIPMEMBER& member : Members(folder / "setup.fil"))
        if (member.Name == "readme.txt")
            readme = member;
    ASSERT_GT(readme.CompressedSize, 1u);
    const struct CASE {
        const char* name;
        std::function<void(const fs::path& folder)> prepare;
        std::string arguments;
        int exitCode;
        const char* logged;
    } cases[] = {
        {"no setup.cfg", [](const fs::path& f) { fs::remove(f / "setup.cfg"); }, "",
         SETUPEXIT_NOCONFIG, "ErrorMsgBox"},
        {"no handheld manager",
         [](const fs::path& f) {
             std::string keys = ReadText(f / "setup.cfg");
             std::ofstream(f / "setup.cfg") << "ActiveSyncInstall=1\n" << keys;
         },
         "", SETUPEXIT_COMPONENT, "ErrorMsgBox"},
        {"no setup.fil", [](const fs::path& f) { fs::remove(f / "setup.fil"); }, "",
         SETUPEXIT_ARCHIVE, "ErrorMsgBox"},
        {"setup.fil cut in half",
         [](const fs::path& f) { fs::resize_file(f / "setup.fil", fs::file_size(f / "setup.fil") / 2); },
         "", SETUPEXIT_ARCHIVE, "ErrorMsgBox"},
        {"a damaged member", [&](const fs::path& f) { DamageMember(f / "setup.fil", readme); }, "",
         SETUPEXIT_ARCHIVE, "readme.txt could not be extracted"},
        {"a bad switch", [](const fs::path&) {}, "/GROUP:4", SETUPEXIT_BADSWITCH, "/GROUP:4"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.Path());
        SetUp();
        c.prepare(folder);
        std::vector<std::string> shown;
        // The reader reports the archive it cannot list.
        SETUPRUN run = Run(Quiet(c.arguments), shown, {"error==FALSE"});
        EXPECT_EQ(run.exitCode, DWORD(c.exitCode));
        EXPECT_EQ(Joined(shown), "");
        EXPECT_TRUE(Registered().empty());
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
}

TEST_F(UnattendedRun, AFileHeldOpenIsNotRetried)
{
    fs::create_directories(install);
    std::ofstream(install / "readme.txt") << "open elsewhere";
    FILELOCK lock(install / "readme.txt");
    std::vector<std::string> shown;
    SETUPRUN run = Run(Quiet(), shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_WRITE));
    EXPECT_EQ(Joined(shown), "");
    EXPECT_TRUE(Registered().empty());
    EXPECT_NE(Log().find("readme.txt could not be extracted"), std::string::npos);
}

}  // namespace
