// Unattended runs of the real setup.exe with the sample product Notekeeper: no window at any
// moment (of any process), what an interactive installation makes, the safe answers, and the
// exit codes of the failures with nothing registered. Each run installs under names of its own
// (SAMPLEINSTALL) and removes what it made.

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "log/win32api.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lang/langids.h"
#include "services/zipfs.h"
#include "services/zipreader.h"
#include "setup/exitcodes.h"
#include "tests/e2e/earlierversion.h"
#include "tests/e2e/filelock.h"
#include "tests/e2e/sampleinstall.h"
#include "tests/e2e/setuprun.h"
#include "tests/e2e/uninstallrun.h"
#include "tests/e2e/windowwatch.h"
#include "tests/support/fakefirewall_win32.h"
#include "tests/support/shelllinks_win32.h"

namespace fs = std::filesystem;

namespace {

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

void Replace(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::vector<ZIPMEMBER> Members(const fs::path& archive)
{
    ZIPFILEIN file;
    ZIPDIRECTORY directory;
    EXPECT_TRUE(file.Open(archive.string()));
    EXPECT_EQ(ZipReadDirectory(file, directory), ZIP_OK) << archive;
    return directory.Members;
}

bool KeyExists(HKEY root, const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A key with its text values and its subkeys, a line each.
void DumpKey(HKEY root, const std::string& path, std::vector<std::string>& lines)
{
    if (!KeyExists(root, path))
        return;
    lines.push_back(path);
    for (const auto& [name, value] : RegistryValues(root, path))
        lines.push_back(path + " " + name + "=" + value);
    HKEY key;
    RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key);
    std::vector<std::string> subkeys;
    char name[256];
    for (DWORD i = 0, size = sizeof(name);
         RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, size = sizeof(name))
        subkeys.push_back(name);
    RegCloseKey(key);
    for (const std::string& subkey : subkeys)
        DumpKey(root, path + "\\" + subkey, lines);
}

// The shortcuts of a folder whose names carry the tag, as the shell reads them.
void DumpShortcuts(const fs::path& folder, const std::string& tag, std::vector<std::string>& lines)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.find(tag) == std::string::npos)
            continue;
        std::string file = entry.path().string();
        SHELLLINKSEEN link;
        if (ReadShellLink(file, &link))
            lines.push_back(name + " -> " + link.path + " " + link.arguments + " in " +
                            link.workingFolder + " icon " + link.iconPath + "," +
                            std::to_string(link.iconIndex));
        else
            lines.push_back(name + " -> " + ReadInternetShortcut(file));
    }
}

// Everything the sample's installation made: its files, the uninstall entry, the file types, the
// program group and the desktop shortcut, the firewall exceptions; the names of this sample and
// the folder it went to replaced, so that two installations compare.
std::string Made(const SAMPLEINSTALL& sample, const fs::path& folder,
                 const FAKEFIREWALLSERVER& firewall)
{
    std::vector<std::string> lines;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        lines.push_back("file " + fs::relative(entry.path(), folder).generic_string());
    std::map<std::string, std::string> values = sample.Entry();
    for (const auto& [name, value] : values)
        lines.push_back("entry " + name + "=" + value);
    for (const std::string& type : sample.fileTypes)
        DumpKey(HKEY_CLASSES_ROOT, type, lines);
    std::string group = Value(values, "UninstallStartmenu");
    if (group != "<absent>")
        DumpShortcuts(group, sample.tag, lines);
    DumpShortcuts(sample.desktop, sample.tag, lines);
    for (const FAKEFIREWALLENTRY& entry : firewall.Entries())
        lines.push_back("firewall " + Narrow(entry.path) + " " + Narrow(entry.name));
    std::sort(lines.begin(), lines.end());
    std::string all = Joined(lines);
    Replace(all, sample.key, "<key>");
    Replace(all, sample.tag, "<tag>");
    Replace(all, folder.string(), "<folder>");
    return all;
}

// What tells of an installation in the registry, the start menu and on the desktop.
std::vector<std::string> Registered(const SAMPLEINSTALL& sample)
{
    std::vector<std::string> found;
    if (!sample.Entry().empty())
        found.push_back("entry " + sample.key);
    for (const std::string& type : sample.fileTypes)
        if (KeyExists(HKEY_CLASSES_ROOT, type))
            found.push_back("type " + type);
    for (const fs::path& group : sample.groups)
        for (const fs::path& programs : {sample.userPrograms, sample.commonPrograms})
            if (fs::exists(programs / group))
                found.push_back("group " + (programs / group).string());
    std::vector<std::string> desktop;
    DumpShortcuts(sample.desktop, sample.tag, desktop);
    found.insert(found.end(), desktop.begin(), desktop.end());
    return found;
}

// A run of setup.exe from the folder; every window that shows meanwhile, of any process, goes
// into shown.
SETUPRUN WatchedRun(const fs::path& folder, const std::string& arguments,
                    std::vector<std::string>& shown,
                    std::initializer_list<const char*> expectedAssertions = {})
{
    WINDOWWATCH watch(0);
    SETUPRUN run = RunSetup(folder, arguments, IDOK, expectedAssertions);
    shown = watch.Seen();
    EXPECT_FALSE(run.hung);
    return run;
}

fs::path LogFile(const SAMPLEINSTALL& sample)
{
    return fs::path(sample.dir.Path()) / "quiet.log";
}

// The unattended run into the folder, with a log.
std::string Quiet(const SAMPLEINSTALL& sample, const fs::path& folder, const std::string& more = "")
{
    return "/QUIET \"/DIR:" + folder.string() + "\" \"/LOGIT:" + LogFile(sample).string() + "\" " +
           more;
}

TEST(UnattendedRun, TheWatchSeesTheBoxOfAnInteractiveRun)
{
    SAMPLEINSTALL sample;
    fs::remove(sample.folder / "setup.cfg");
    std::vector<std::string> shown;
    SETUPRUN run = WatchedRun(sample.folder, "", shown);
    EXPECT_EQ(run.exitCode, 0u) << "an interactive run ends with 0 whatever happened";
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(Joined(shown), "#32770 '" + run.boxes[0].title + "'\n");
}

// The start-menu page's choices as /GROUP and /DESKTOP give them, and the run's switch.
struct STARTMENUCHOICE {
    int group;
    bool desktop;
    bool passive = false;
};

// What a watcher of the display sees of a passive run: its progress window alone.
std::string ProgressWindowOnly(int captionId, const std::string& product)
{
    std::string caption = ModuleString("setupenglish.dll", captionId);
    Replace(caption, "Ombix", product);
    return "OmbixWinClassProgress '" + caption + "'\n";
}

class UnattendedInstallation : public testing::TestWithParam<STARTMENUCHOICE> {};

TEST_P(UnattendedInstallation, MakesWithoutAnyWindowWhatTheWizardMakes)
{
    const STARTMENUCHOICE choice = GetParam();
    FAKEFIREWALLSERVER firewall;
    SAMPLEINSTALL interactive;
    interactive.Configure("Notekeeper Quiet E2E" + interactive.tag);
    interactive.Install("", {}, [&](int id, HWND page) {
        if (id != IDD_STARTMENU)
            return;
        ROBOT::Click(GetDlgItem(page, IDC_STARTMENU_USER + choice.group - 1));
        HWND desktop = GetDlgItem(page, IDC_STARTMENU_DESKTOP);
        if ((ROBOT::GetCheck(desktop) == BST_CHECKED) != choice.desktop)
            ROBOT::Click(desktop);
        ROBOT::WaitIdle(page);
    });
    std::string wizardMade = Made(interactive, interactive.install, firewall);
    firewall.SetEntries({});

    SAMPLEINSTALL quiet;
    quiet.Configure("Notekeeper Quiet E2E" + quiet.tag);
    fs::path folder = fs::path(quiet.dir.Path()) / "Apps" / "Notekeeper";
    std::vector<std::string> shown;
    std::string arguments = Quiet(quiet, folder, "/GROUP:" + std::to_string(choice.group) +
                                                     " /DESKTOP:" + std::to_string(choice.desktop));
    if (choice.passive)
        Replace(arguments, "/QUIET", "/PASSIVE");
    SETUPRUN run = WatchedRun(quiet.folder, arguments, shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_EQ(Joined(shown), choice.passive ? ProgressWindowOnly(IDS_SETUP_CAPTION, "Notekeeper") : "");
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_FALSE(fs::exists(quiet.install)) << "the folder of the switch, not the default";
    EXPECT_EQ(Made(quiet, folder, firewall), wizardMade);
    EXPECT_NE(wizardMade.find("entry UninstallPath=<folder>\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(StartMenu, UnattendedInstallation,
                         testing::Values(STARTMENUCHOICE{1, true}, STARTMENUCHOICE{2, false},
                                         STARTMENUCHOICE{3, true},
                                         STARTMENUCHOICE{2, true, true}),
                         [](const testing::TestParamInfo<STARTMENUCHOICE>& info) {
                             return std::string(info.param.passive ? "passive" : "") + "group" +
                                    std::to_string(info.param.group) +
                                    (info.param.desktop ? "desktop" : "");
                         });

TEST(UnattendedRun, ALibraryPlantedBesideTheProgramIsNeverLoaded)
{
    SAMPLEINSTALL sample;
    sample.Configure("Notekeeper Planted E2E" + sample.tag);
    for (const char* name : {"hhctrl.ocx", "dbghelp.dll", "uxtheme.dll", "riched20.dll"})
        fs::copy_file(BinDir() / "plantedlibrary.dll", sample.folder / name);
    fs::path log = fs::path(sample.dir.Path()) / "planted.log";
    _putenv(("OMBIX_PLANTEDLOG=" + log.string()).c_str());
    std::vector<std::string> shown;
    fs::path folder = fs::path(sample.dir.Path()) / "Apps" / "Notekeeper";
    SETUPRUN run = WatchedRun(sample.folder, Quiet(sample, folder), shown);
    _putenv("OMBIX_PLANTEDLOG=");
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_FALSE(fs::exists(log)) << ReadText(log);
}

TEST(UnattendedRun, AReinstallationKeepsTheFilesTheUserMayHaveChanged)
{
    SAMPLEINSTALL sample;
    sample.Configure("Notekeeper Quiet Again E2E" + sample.tag);
    fs::path folder = fs::path(sample.dir.Path()) / "Apps" / "Notekeeper";
    std::vector<std::string> shown;
    ASSERT_EQ(WatchedRun(sample.folder, Quiet(sample, folder), shown).exitCode, DWORD(SETUPEXIT_OK));

    std::ofstream(folder / "notekeeper.ini") << "my settings";
    std::ofstream(folder / "notes" / "welcome.nkn") << "my note";
    fs::remove(folder / "readme.txt");
    // The same version is installed: /DIR does not move it.
    fs::path elsewhere = fs::path(sample.dir.Path()) / "Elsewhere";
    SETUPRUN run = WatchedRun(sample.folder, Quiet(sample, elsewhere), shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_EQ(Joined(shown), "");
    EXPECT_EQ(ReadText(folder / "notekeeper.ini"), "my settings");
    EXPECT_EQ(ReadText(folder / "notes" / "welcome.nkn"), "my note");
    EXPECT_TRUE(fs::exists(folder / "readme.txt"));
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(Value(sample.Entry(), "UninstallPath"), folder.string());
    EXPECT_NE(ReadText(LogFile(sample)).find("answered No"), std::string::npos);
}

TEST(UnattendedRun, AFailureEndsTheRunWithItsExitCodeAndRegistersNothing)
{
    ZIPMEMBER readme;
    for (const ZIPMEMBER& member : Members(SampleDistribution() / "setup.fil"))
        if (member.Name == "readme.txt")
            readme = member;
    ASSERT_GT(readme.CompressedSize, 1u);
    const struct CASE {
        const char* name;
        std::function<void(const fs::path& distribution, const fs::path& folder)> prepare;
        std::string arguments;
        int exitCode;
        const char* logged;
    } cases[] = {
        {"no setup.cfg", [](const fs::path& d, const fs::path&) { fs::remove(d / "setup.cfg"); },
         "", SETUPEXIT_NOCONFIG, "ErrorMsgBox"},
        {"no handheld manager",
         [](const fs::path& d, const fs::path&) {
             std::string keys = ReadText(d / "setup.cfg");
             std::ofstream(d / "setup.cfg") << "ActiveSyncInstall=1\n" << keys;
         },
         "", SETUPEXIT_COMPONENT, "ErrorMsgBox"},
        {"no setup.fil", [](const fs::path& d, const fs::path&) { fs::remove(d / "setup.fil"); },
         "", SETUPEXIT_ARCHIVE, "ErrorMsgBox"},
        {"setup.fil cut in half",
         [](const fs::path& d, const fs::path&) {
             fs::resize_file(d / "setup.fil", fs::file_size(d / "setup.fil") / 2);
         },
         "", SETUPEXIT_ARCHIVE, "ErrorMsgBox"},
        {"a damaged member",
         [&](const fs::path& d, const fs::path&) { DamageMember(d / "setup.fil", readme); }, "",
         SETUPEXIT_ARCHIVE, "readme.txt could not be extracted"},
        {"a bad switch", [](const fs::path&, const fs::path&) {}, "/GROUP:4",
         SETUPEXIT_BADSWITCH, "/GROUP:4"},
        {"a folder that cannot be made",
         [](const fs::path&, const fs::path& f) {
             fs::create_directories(f.parent_path());
             std::ofstream(f) << "a file where the folder would be";
         },
         "", SETUPEXIT_WRITE, "cannot be made"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        SAMPLEINSTALL sample;
        sample.Configure("Notekeeper Quiet Failure E2E" + sample.tag);
        fs::path folder = fs::path(sample.dir.Path()) / "Apps" / "Notekeeper";
        c.prepare(sample.folder, folder);
        std::unique_ptr<FILELOCK> lock;
        if (fs::exists(folder / "readme.txt"))
            lock = std::make_unique<FILELOCK>(folder / "readme.txt");
        std::vector<std::string> shown;
        // The reader reports the archive it cannot list.
        SETUPRUN run = WatchedRun(sample.folder, Quiet(sample, folder, c.arguments), shown, {"error==FALSE"});
        EXPECT_EQ(run.exitCode, DWORD(c.exitCode));
        EXPECT_EQ(Joined(shown), "");
        EXPECT_EQ(Joined(Registered(sample)), "");
        std::string log = ReadText(LogFile(sample));
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

// The sample installed unattended below the scratch folder; the installation folder.
fs::path InstalledQuietly(SAMPLEINSTALL& sample, const std::string& group)
{
    sample.Configure(group + sample.tag);
    fs::path folder = fs::path(sample.dir.Path()) / "Apps" / "Notekeeper";
    std::vector<std::string> shown;
    EXPECT_EQ(WatchedRun(sample.folder, Quiet(sample, folder), shown).exitCode, 0u);
    return folder;
}

// A reinstallation over an earlier version that fails in the middle: the earlier version stays
// as it was, byte for byte, with its uninstall entry.
TEST(UnattendedRun, AFailedReinstallationLeavesTheEarlierVersionAsItWas)
{
    SAMPLEINSTALL sample;
    fs::path folder = InstalledQuietly(sample, "Notekeeper Quiet Rollback E2E");
    MakeEarlierVersion(folder);
    std::map<std::string, std::string> before = FolderState(folder);
    std::map<std::string, std::string> entry = sample.Entry();
    ASSERT_FALSE(DamageMiddleMember(sample.folder / "setup.fil").Name.empty());

    std::vector<std::string> shown;
    SETUPRUN run = WatchedRun(sample.folder, Quiet(sample, folder), shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_ARCHIVE));
    EXPECT_EQ(FolderState(folder), before);
    EXPECT_EQ(sample.Entry(), entry);
    EXPECT_NE(ReadText(LogFile(sample)).find("SETUP::RollBack undone"), std::string::npos);
}

// A file that another program holds open takes its place at the next restart; everything else
// is installed, and the run says that a restart is required.
TEST(UnattendedRun, AFileHeldOpenIsPutInPlaceAtTheNextRestart)
{
    SAMPLEINSTALL sample;
    fs::path folder = InstalledQuietly(sample, "Notekeeper Quiet Restart E2E");
    std::vector<std::string> shown;
    std::string installed = ReadText(folder / "readme.txt");
    std::ofstream(folder / "readme.txt", std::ios::trunc) << "open elsewhere";
    FILELOCK lock(folder / "readme.txt");

    SETUPRUN run = WatchedRun(sample.folder, Quiet(sample, folder), shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_RESTART));
    std::string log = ReadText(LogFile(sample));
    EXPECT_NE(log.find("readme.txt is in use: replaced at the next restart"), std::string::npos)
        << log;
    EXPECT_EQ(Value(sample.Entry(), "UninstallPath"), folder.string());
    lock.Release();
    EXPECT_EQ(ReadText(folder / "readme.txt"), "open elsewhere");

    // Wine's restart of the prefix carries out the pending renames.
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    char command[] = "wineboot.exe -r";
    ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(ReadText(folder / "readme.txt"), installed);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("readme.txt."), std::string::npos)
            << entry.path() << " stayed";
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Unattended removals of the sample, installed unattended; the uninstaller's copies go below the
// test's own TEMP.
class UnattendedRemoval : public testing::Test {
protected:
    void SetUp() override
    {
        temp = fs::path(sample.dir.Path()) / "temp";
        privateTemp.emplace(temp);
        sample.Configure("Notekeeper Quiet Removal" + sample.tag);
        std::vector<std::string> shown;
        ASSERT_EQ(WatchedRun(sample.folder, "/QUIET", shown).exitCode, DWORD(SETUPEXIT_OK));
        ASSERT_FALSE(sample.Entry().empty());
        ASSERT_FALSE(Registered(sample).empty());
        std::ofstream(sample.install / "notes" / "mine.nkn") << "a note of the user's own";
    }
    void TearDown() override { privateTemp.reset(); }
    // The removal as the uninstall entry's command starts it, with the switches.
    SETUPRUN Remove(const std::string& switches, std::vector<std::string>& shown)
    {
        return WatchedRun(sample.install, "-remove \"" + sample.key + "\" " + switches, shown);
    }
    // The folders the uninstaller's copies ran from.
    std::vector<fs::path> CopyFolders() const
    {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(temp))
            folders.push_back(entry.path());
        return folders;
    }
    std::vector<std::string> OwnExceptions() const
    {
        std::vector<std::string> own;
        for (const FAKEFIREWALLENTRY& exception : firewall.Entries())
            if (exception.path.rfind(sample.install.wstring(), 0) == 0)
                own.push_back(Narrow(exception.path));
        return own;
    }

    FAKEFIREWALLSERVER firewall;
    SAMPLEINSTALL sample;
    fs::path temp;
    std::optional<UNINSTALLRUN::PRIVATETEMP> privateTemp;
};

TEST_F(UnattendedRemoval, ReturnsOnceTheRemovalIsDoneAndKeepsWhatTheWizardKeeps)
{
    ASSERT_FALSE(OwnExceptions().empty());
    std::vector<std::string> shown;
    SETUPRUN run = Remove("/QUIET", shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_EQ(Joined(shown), "");
    EXPECT_TRUE(run.boxes.empty());

    // The copy below TEMP did the removal and has ended: its program can be written again.
    std::vector<fs::path> copies = CopyFolders();
    ASSERT_EQ(copies.size(), 1u);
    HANDLE program = CreateFileA((copies[0] / "setup.exe").string().c_str(), GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(program, INVALID_HANDLE_VALUE) << "the copy still runs";
    CloseHandle(program);
    // As after the wizard's removal that keeps the data: the protected dictionary, the user's
    // note and the service's log. The program the entry started has left the folder too.
    EXPECT_THAT(UNINSTALLRUN::FilesBelow(sample.install),
                testing::UnorderedElementsAre("dictionaries/", "dictionaries/user.dic", "notes/",
                                              "notes/mine.nkn", "service.log"));
    EXPECT_EQ(Joined(Registered(sample)), "");
    EXPECT_TRUE(OwnExceptions().empty());

    std::vector<std::string> pending;
    for (const std::string& file : UNINSTALLRUN::PendingDeletes())
        if (Lower(fs::path(file).parent_path().string()) == Lower(copies[0].string()))
            pending.push_back(Lower(fs::path(file).filename().string()));
    EXPECT_THAT(pending, testing::UnorderedElementsAre("setup.exe", "setupenglish.dll",
                                                       "setupgerman.dll", "running-setup.exe",
                                                       "running-setupenglish.dll"));
}

TEST_F(UnattendedRemoval, APassiveRemovalShowsOnlyItsProgressAndRemovesAsTheQuietOne)
{
    std::vector<std::string> shown;
    SETUPRUN run = Remove("/PASSIVE", shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_EQ(Joined(shown), ProgressWindowOnly(IDS_UNINSTALL_CAPTION, "Notekeeper"));
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_THAT(UNINSTALLRUN::FilesBelow(sample.install),
                testing::UnorderedElementsAre("dictionaries/", "dictionaries/user.dic", "notes/",
                                              "notes/mine.nkn", "service.log"));
    EXPECT_EQ(Joined(Registered(sample)), "");
    EXPECT_TRUE(OwnExceptions().empty());
}

TEST_F(UnattendedRemoval, PurgeRemovesEverythingWithoutAQuestion)
{
    std::vector<std::string> shown;
    SETUPRUN run = Remove("/QUIET /PURGE", shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_EQ(Joined(shown), "");
    EXPECT_FALSE(fs::exists(sample.install)) << "the folder goes with the user's note";
    EXPECT_EQ(Joined(Registered(sample)), "");
}

// The user the test runs as, as a SID text.
std::string OwnSid()
{
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    alignas(8) BYTE buffer[256];
    DWORD size = 0;
    char* text = nullptr;
    bool ok = GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size) &&
              ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text);
    CloseHandle(token);
    std::string sid = ok ? text : "";
    LocalFree(text);
    return sid;
}

TEST_F(UnattendedRemoval, TheCopysFolderIsOpenToItsUserSystemAndAdministratorsOnly)
{
    std::vector<std::string> shown;
    ASSERT_EQ(Remove("/QUIET", shown).exitCode, DWORD(SETUPEXIT_OK));
    std::vector<fs::path> copies = CopyFolders();
    ASSERT_EQ(copies.size(), 1u);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoA(copies[0].string().c_str(), SE_FILE_OBJECT,
                                    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, nullptr, nullptr, &descriptor),
              DWORD(ERROR_SUCCESS));
    char* sddl = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
        descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
        &sddl, nullptr));
    std::string sid = OwnSid();
    if (std::string(sddl).find("D:P") == std::string::npos)
        GTEST_SKIP() << "this file system keeps no security descriptor of its own: " << sddl;
    EXPECT_EQ(std::string(sddl),
              "O:" + sid + "D:P(A;OICI;FA;;;" + sid + ")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
    LocalFree(sddl);
    LocalFree(descriptor);
}

TEST_F(UnattendedRemoval, ACopyThatEndsWithoutRemovingLeavesTheProgramAndItsCommandWorking)
{
    auto expectProgramInPlace = [&] {
        for (const char* name : {"setup.exe", "setupenglish.dll", "setupgerman.dll", "SETUPHOOK.dll"})
            EXPECT_TRUE(fs::exists(sample.install / name)) << name;
        EXPECT_FALSE(sample.Entry().empty());
        EXPECT_TRUE(CopyFolders().empty()) << "the ended copy's folder is gone";
        for (const std::string& file : UNINSTALLRUN::PendingDeletes())
            EXPECT_EQ(Lower(file).find(Lower(temp.string())), std::string::npos) << file;
    };
    std::vector<std::string> shown;
    // A copy that fails on its way: its hook library ends it as the uninstallation starts.
    fs::copy_file(BinDir() / "testhook.dll", sample.install / "SETUPHOOK.dll");
    _putenv("OMBIX_HOOKEXIT=3");
    SETUPRUN failed = Remove("/QUIET", shown);
    _putenv("OMBIX_HOOKEXIT=");
    EXPECT_EQ(failed.exitCode, 9u);
    expectProgramInPlace();

    // Another uninstaller takes the guard while the copy starts: the copy gives up.
    {
        SETUPPROCESS first(sample.install, "-remove \"" + sample.key + "\" /QUIET");
        ASSERT_NE(WaitForChildProcess(first.Id()), 0u);
        HANDLE guard = CreateMutexA(nullptr, FALSE, "Ombix_Uninstall_Notekeeper");
        bool taken = GetLastError() != ERROR_ALREADY_EXISTS;
        SETUPRUN blocked = first.Finish();
        CloseHandle(guard);
        if (taken) {
            EXPECT_EQ(blocked.exitCode, DWORD(SETUPEXIT_UNINSTALLRUNNING));
            expectProgramInPlace();
        }
    }

    SETUPRUN run = Remove("/QUIET", shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_TRUE(sample.Entry().empty()) << "the entry's command still removes the product";
    EXPECT_EQ(Joined(shown), "");
}

TEST_F(UnattendedRemoval, AnotherUninstallerOrNoEntryEndsWithItsExitCode)
{
    std::vector<std::string> shown;
    {
        // The guard of the product's uninstaller, as a second one finds it.
        HANDLE guard = CreateMutexA(nullptr, FALSE, "Ombix_Uninstall_Notekeeper");
        SETUPRUN run = Remove("/QUIET", shown);
        CloseHandle(guard);
        EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_UNINSTALLRUNNING));
        EXPECT_EQ(Joined(shown), "");
    }
    SETUPRUN run = WatchedRun(sample.install, "-remove \"" + sample.key + "Gone\" /QUIET", shown);
    EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_NOENTRY));
    EXPECT_EQ(Joined(shown), "");
    EXPECT_TRUE(CopyFolders().empty());
    EXPECT_TRUE(fs::exists(sample.install / "notekeeper.exe")) << "nothing was removed";
    EXPECT_FALSE(sample.Entry().empty());
}

// ---- what deployment tools rely on ----

DWORD NumberValue(const std::string& key, const char* name)
{
    DWORD value = 0xFFFFFFFF, size = sizeof(value), type = 0;
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return value;
    if (RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        value = 0xFFFFFFFF;
    RegCloseKey(opened);
    return value;
}

// Runs a command line as it stands (as a deployment tool runs the entry's command); its exit
// code, or 0xFFFFFFFF when it did not start or end in time.
DWORD RunCommandLine(std::string command)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 0xFFFFFFFF;
    DWORD exitCode = 0xFFFFFFFF;
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

TEST(DeploymentTools, TheEntryTellsWhatAppsAndFeaturesShowsAndItsQuietCommandRemoves)
{
    SAMPLEINSTALL sample;
    sample.Configure("Notekeeper Deploy E2E" + sample.tag,
                     "Publisher=Notekeeper Makers\nPublisherUrl=https://notekeeper.example/\n");
    fs::path folder = fs::path(sample.dir.Path()) / "Apps" / "Notekeeper";
    std::vector<std::string> shown;
    ASSERT_EQ(WatchedRun(sample.folder, Quiet(sample, folder), shown).exitCode, DWORD(SETUPEXIT_OK));
    std::map<std::string, std::string> entry = sample.Entry();
    EXPECT_EQ(Value(entry, "Publisher"), "Notekeeper Makers");
    EXPECT_EQ(Value(entry, "URLInfoAbout"), "https://notekeeper.example/");
    EXPECT_EQ(Value(entry, "InstallLocation"), folder.string());
    EXPECT_EQ(Value(entry, "InstallDate"), Today());
    EXPECT_EQ(Value(entry, "QuietUninstallString"), Value(entry, "UninstallString") + " /QUIET");
    std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + sample.key;
    EXPECT_EQ(NumberValue(key, "NoModify"), 1u);
    EXPECT_EQ(NumberValue(key, "NoRepair"), 1u);
    uintmax_t bytes = 0;
    for (const auto& file : fs::recursive_directory_iterator(folder))
        if (file.is_regular_file())
            bytes += file.file_size();
    double kilobytes = double(bytes) / 1024;
    EXPECT_NEAR(double(NumberValue(key, "EstimatedSize")), kilobytes, kilobytes / 100);

    UNINSTALLRUN::PRIVATETEMP temp(fs::path(sample.dir.Path()) / "temp");
    WINDOWWATCH watch(0);
    EXPECT_EQ(RunCommandLine(Value(entry, "QuietUninstallString")), DWORD(SETUPEXIT_OK));
    EXPECT_EQ(Joined(watch.Seen()), "");
    EXPECT_EQ(Joined(Registered(sample)), "");
    EXPECT_FALSE(fs::exists(folder / "notekeeper.exe"));
}

TEST(DeploymentTools, OfTwoInstallationsStartedTogetherTheSecondEndsWith1618)
{
    SAMPLEINSTALL sample;
    sample.Configure("Notekeeper Twice E2E" + sample.tag);
    fs::path folder = fs::path(sample.dir.Path()) / "Apps" / "Notekeeper";
    fs::path secondLog = fs::path(sample.dir.Path()) / "second.log";
    SETUPPROCESS first(sample.folder, Quiet(sample, folder));
    // The second starts once the first holds the product's guard, as it would a moment later.
    bool held = false;
    for (int waited = 0; waited < 300 && !held; ++waited) {
        HANDLE guard = OpenMutexA(SYNCHRONIZE, FALSE, "Ombix_Install_Notekeeper");
        held = guard != nullptr;
        if (guard)
            CloseHandle(guard);
        else
            Sleep(100);
    }
    ASSERT_TRUE(held);
    std::vector<std::string> shown;
    SETUPRUN second = WatchedRun(sample.folder, "/QUIET \"/DIR:" + folder.string() +
                                                     "Second\" \"/LOGIT:" + secondLog.string() + "\"",
                                 shown);
    EXPECT_EQ(second.exitCode, DWORD(SETUPEXIT_INPROGRESS));
    EXPECT_EQ(Joined(shown), "");
    std::string log = ReadText(secondLog);
    EXPECT_NE(log.find("another installation or removal of Notekeeper runs"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("SETUP::SetupMain Notekeeper"), std::string::npos) << "no wizard";
    EXPECT_FALSE(fs::exists(folder.string() + "Second"));

    EXPECT_EQ(first.Finish().exitCode, DWORD(SETUPEXIT_OK));
    EXPECT_EQ(Value(sample.Entry(), "UninstallPath"), folder.string());
    EXPECT_TRUE(fs::exists(folder / "notekeeper.exe"));
}

TEST(DeploymentTools, WithoutLanguageModulesAQuietRunEndsWith99AndALogLine)
{
    SAMPLEINSTALL sample;
    sample.Configure("Notekeeper No Module E2E" + sample.tag);
    for (const char* module : {"setupenglish.dll", "setupgerman.dll"})
        fs::remove(sample.folder / module);
    std::vector<std::string> shown;
    SETUPRUN run = WatchedRun(sample.folder, "/QUIET \"/LOGIT:" + LogFile(sample).string() + "\"",
                              shown);
    EXPECT_EQ(run.exitCode, 99u);
    EXPECT_EQ(Joined(shown), "");
    EXPECT_TRUE(run.boxes.empty());
    std::string log = ReadText(LogFile(sample));
    EXPECT_NE(log.find("language module missing: "), std::string::npos) << log;
    EXPECT_NE(log.find("setupenglish.dll not found, exit code 99"), std::string::npos) << log;
    EXPECT_EQ(Joined(Registered(sample)), "");
}

// A hook library asks setup.exe whether anyone is there; the test hook writes down the answer.
TEST(DeploymentTools, AHookLibraryLearnsThatTheRunIsUnattended)
{
    const struct {
        const char* switches;
        const char* answer;
    } cases[] = {{"/QUIET", "1"}, {"/PASSIVE", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        SAMPLEINSTALL sample;
        sample.Configure("Notekeeper Hook E2E" + sample.tag);
        fs::copy_file(BinDir() / "testhook.dll", sample.folder / "SETUPHOOK.dll");
        // Without its archive the run ends right after the hook has been told the configuration.
        fs::remove(sample.folder / "setup.fil");
        fs::path answer = fs::path(sample.dir.Path()) / "unattended.txt";
        SetEnvironmentVariableA("OMBIX_HOOKUNATTENDED", answer.string().c_str());
        std::vector<std::string> shown;
        SETUPRUN run = WatchedRun(sample.folder, c.switches, shown, {"error==FALSE"});
        SetEnvironmentVariableA("OMBIX_HOOKUNATTENDED", nullptr);
        EXPECT_EQ(run.exitCode, DWORD(SETUPEXIT_ARCHIVE));
        EXPECT_EQ(ReadText(answer), c.answer);
    }
}

} // namespace
