// The copy step of the real setup.exe with the sample product Notekeeper, driven with the robot:
// a new installation and reinstallations over an installation that the test lays out itself.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lang/langids.h"
#include "services/zipfs.h"
#include "services/zipreader.h"
#include "setup/setupmain.h"
#include "setup/journal.h"
#include "wizard/uninstallentry.h"
#include "tests/e2e/earlierversion.h"
#include "tests/e2e/filelock.h"
#include "tests/e2e/setuprun.h"
#include "tests/e2e/wizardrun.h"
#include "tests/support/testsupport.h"

#include <commctrl.h>

namespace fs = std::filesystem;
using namespace WIZARDRUN;

namespace {

constexpr const char* ENTRY = "OmbixCopyE2E";
// Shaped like the sample's file types, under names of this test; the third has no icon.
constexpr const char* FILETYPES =
    ".nkcopye2e;Ombix.CopyE2E.Note=Notekeeper note;notekeeper.exe \"%1\";notekeeper.exe,1;"
    "{textedit}|.nkcopye2t;Ombix.CopyE2E.Template=Notekeeper template;{null};notekeeper.exe,2|"
    ".nkcopye2x;Ombix.CopyE2E.Export=Notekeeper export;notekeeper.exe /export %1;;";
const char* const TYPEKEYS[] = {".nkcopye2e", ".nkcopye2t", ".nkcopye2x", "Ombix.CopyE2E.Note",
                                "Ombix.CopyE2E.Template", "Ombix.CopyE2E.Export"};
const char* const LOOSEFILES[] = {"setup.exe", "setupenglish.dll", "setupgerman.dll"};

fs::path Sample()
{
    return BinDir().parent_path() / "dist" / "sample";
}

std::string Text(int id)
{
    return ModuleString("setupenglish.dll", id);
}

// A text of the language module with its file and product put in, as a box lays it out.
std::string FileMessage(int id, const std::string& file)
{
    std::string text = Text(id);
    text.replace(text.find("$FILE"), 5, file);
    text.replace(text.find("$PROGRAM"), 8, "Notekeeper");
    return Flat(text);
}

std::map<std::string, std::string> EntryValues()
{
    return RegistryValues(HKEY_LOCAL_MACHINE, std::string(UNINSTALLKEY) + ENTRY);
}

std::string ClassDefault(const std::string& key)
{
    char data[512] = "";
    DWORD size = sizeof(data);
    if (RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), "", RRF_RT_REG_SZ, nullptr, data, &size) ==
        ERROR_SUCCESS)
        return data;
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return "<nokey>";
    RegCloseKey(handle);
    return "<novalue>";
}

uint32_t FileCrc(const fs::path& file)
{
    std::string data = ReadText(file);
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

std::vector<ZIPMEMBER> Members(const fs::path& archive)
{
    ZIPFILEIN file;
    ZIPDIRECTORY directory;
    EXPECT_TRUE(file.Open(archive.string()));
    EXPECT_EQ(ZipReadDirectory(file, directory), ZIP_OK) << archive;
    return directory.Members;
}

bool Extract(const fs::path& archive, const fs::path& folder)
{
    std::string a = archive.string(), f = folder.string();
    const char* argv[] = {"unzip", "-qq", a.c_str(), "-d", f.c_str()};
    return UnzipMain(5, argv, nullptr) == ZIP_OK;
}

bool Enabled(HWND wizard, int id)
{
    return IsWindowEnabled(GetDlgItem(wizard, id)) != FALSE;
}

int Position(HWND wizard)
{
    HWND page = CurrentPage(wizard);
    return int(SendMessageA(GetDlgItem(page, IDC_COPY_PROGRESS), PBM_GETPOS, 0, 0));
}

std::string Status(HWND wizard)
{
    return ROBOT::GetText(GetDlgItem(CurrentPage(wizard), IDC_COPY_STATUS));
}

BOOL CALLBACK CountBox(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<std::pair<DWORD, int>*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = "";
    GetClassNameA(window, name, sizeof(name));
    if (process == search->first && IsWindowVisible(window) && std::string(name) == "#32770" &&
        GetDlgItem(window, 0xFFFF))
        ++search->second;
    return TRUE;
}

// The message boxes the process shows.
int MessageBoxes(DWORD process)
{
    std::pair<DWORD, int> search{process, 0};
    EnumWindows(CountBox, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// Writes filler until the drive has at most leave bytes free, or a write fails.
void Fill(const fs::path& filler, uint64_t leave)
{
    HANDLE file = CreateFileW(filler.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<char> block(64 << 10, 'x');
    for (;;) {
        ULARGE_INTEGER free{};
        GetDiskFreeSpaceExW(filler.parent_path().wstring().c_str(), &free, nullptr, nullptr);
        if (free.QuadPart <= leave)
            break;
        DWORD size = DWORD(std::min<uint64_t>(block.size(), free.QuadPart - leave));
        DWORD written = 0;
        if (!WriteFile(file, block.data(), size, &written, nullptr) || written == 0)
            break;
    }
    CloseHandle(file);
}

// The start of a message of the module, up to its first placeholder, as a box lays it out.
std::string Opening(int id)
{
    std::string text = ModuleString("setupenglish.dll", id);
    return Flat(text.substr(0, text.find('$')));
}

class CopyRun : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(dir.Path()) / "dist";
        install = fs::path(dir.Path()) / "Notekeeper";
        fs::create_directories(folder);
        MakeDistribution(folder);
        for (const char* archive : {"setup.fil", "custom.fil"})
            fs::copy_file(Sample() / archive, folder / archive);
        Clean();
    }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALLKEY) + ENTRY).c_str());
        for (const char* key : TYPEKEYS)
            RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
    }
    // The sample's setup.cfg behind keys of this test: of two equal keys the first wins.
    void Configure(const std::string& keys = "")
    {
        std::ofstream(folder / "setup.cfg")
            << "IniKey=" << ENTRY << "\nInstallPath=*" << ConfigValue(install.string())
            << "\nFileTypes=" << FILETYPES << "\nNoFinalPopup=1\nInstallLicenseAgree=1\n"
            << keys << ReadText(Sample() / "setup.cfg");
    }
    // An earlier installation as the archives and the loose files left it.
    void Preinstall()
    {
        reference = fs::path(dir.Path()) / "reference";
        ASSERT_TRUE(Extract(folder / "setup.fil", reference));
        ASSERT_TRUE(Extract(folder / "custom.fil", reference));
        fs::copy(reference, install, fs::copy_options::recursive);
        for (const char* file : LOOSEFILES)
            fs::copy_file(folder / file, install / file);
    }
    // The wizard on its copy page: the pages before it are passed with Next.
    HWND ToCopyPage(SETUPPROCESS& setup)
    {
        HWND wizard = WaitForWizard(setup.Id());
        for (int i = 0; wizard && i < 5 && CurrentPageId(wizard) != IDD_COPY; ++i)
            ClickAndWait(wizard, IDC_NEXT);
        EXPECT_EQ(CurrentPageId(wizard), IDD_COPY);
        return wizard;
    }
    HWND WaitForQuestion(SETUPPROCESS& setup, int titleId, ROBOT::BOX* seen)
    {
        HWND box = ROBOT::FindTopWindow(setup.Id(), Text(titleId).c_str(), "#32770", 60000);
        EXPECT_NE(box, nullptr) << Text(titleId);
        if (box) {
            ROBOT::WaitIdle(box);
            ROBOT::ReadBox(box, seen);
        }
        return box;
    }
    // The wizard left on its leave question; the run must end without anything unexpected.
    void Leave(SETUPPROCESS& setup)
    {
        ROBOT::BOX question;
        ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDNO, &question, 30000));
        EXPECT_EQ(Flat(question.text), Flat(Text(IDS_LEAVE_SETUP)));
        EXPECT_EQ(setup.Finish().exitCode, 0u);
    }
    std::string ServiceLog() const { return ReadText(install / "service.log"); }
    // An earlier version of every file, with an uninstall entry of its own.
    void EarlierVersion()
    {
        Preinstall();
        MakeEarlierVersion(install);
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALLKEY) + ENTRY).c_str(),
                                  0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (const char* name : {"DisplayVersion", "UninstallFiles"})
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("1.00"), 5);
        std::string path = install.string();
        RegSetValueExA(key, "UninstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       DWORD(path.size() + 1));
        RegCloseKey(key);
    }
    // A reinstallation up to the retry question for member, which the test holds open; the
    // wizard and the question.
    std::pair<HWND, HWND> RunToRetryQuestion(SETUPPROCESS& setup, const std::string& member)
    {
        HWND wizard = ToCopyPage(setup);
        ROBOT::BOX question;
        HWND box = wizard ? WaitForQuestion(setup, IDS_SETUP_CAPTION, &question) : nullptr;
        EXPECT_EQ(Flat(question.text), FileMessage(IDS_COPY_RETRY, member));
        return {wizard, box};
    }

    SCRATCHDIR dir;
    fs::path folder, install, reference;
};

TEST_F(CopyRun, NewInstallationOfTheSample)
{
    Configure();
    SETUPPROCESS setup(folder, "");
    HWND wizard = ToCopyPage(setup);
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(ROBOT::WaitText(GetDlgItem(CurrentPage(wizard), IDC_COPY_STATUS),
                                Text(IDS_COPY_DONE).c_str(), 60000));
    EXPECT_EQ(Position(wizard), 100);
    EXPECT_FALSE(Enabled(wizard, IDC_BACK));
    EXPECT_TRUE(Enabled(wizard, IDC_NEXT));
    EXPECT_TRUE(Enabled(wizard, IDC_CANCEL));

    std::string files;
    for (const char* archive : {"setup.fil", "custom.fil"}) {
        for (const ZIPMEMBER& member : Members(folder / archive)) {
            SCOPED_TRACE(member.Name);
            fs::path file = install / member.Name;
            if (member.Name == "dummy.tmp") {
                EXPECT_FALSE(fs::exists(file));
                continue;
            }
            files += (files.empty() ? "" : "|") + member.Name;
            if (member.IsFolder())
                EXPECT_TRUE(fs::is_directory(file));
            else
                EXPECT_EQ(FileCrc(file), member.Crc);
        }
    }
    for (const char* file : LOOSEFILES)
        files += std::string("|") + file;
    for (const char* file : LOOSEFILES)
        EXPECT_EQ(ReadText(install / file), ReadText(folder / file)) << file;
    EXPECT_FALSE(fs::exists(install / "service.log")) << "no service ran before";

    std::string dirname = install.string();
    std::map<std::string, std::string> expected = {
        {"DisplayName", "Notekeeper"},
        {"DisplayVersion", "2.10"},
        {"DisplayIcon", dirname + "\\notekeeper.exe"},
        {"Publisher", "Ombix"},
        {"URLInfoAbout", "https://www.ombix.com/"},
        {"AppName", "Notekeeper"},
        {"Version", "2.10"},
        {"UninstallString", "\"" + dirname + "\\Setup.exe\" -remove \"" + ENTRY + "\""},
        {"UninstallFiles", files},
        {"UninstallPath", dirname},
        {"UninstallRootClasses",
         ".nkcopye2e|Ombix.CopyE2E.Note|.nkcopye2t|Ombix.CopyE2E.Template"},
        {"UninstallProtect", "dictionaries/user.dic|options/*.cfg"},
        {"UninstallFirewall", "notekeeper.exe"},
        {"UninstallFileTypes", "+.nkcopye2e|+Ombix.CopyE2E.Note|+.nkcopye2t|+Ombix.CopyE2E.Template"},
        {"InstallLocation", dirname},
        {"InstallDate", Today()},
        {"QuietUninstallString", "\"" + dirname + "\\Setup.exe\" -remove \"" + ENTRY + "\" /QUIET"},
        {"NoModify", "1"},
        {"NoRepair", "1"},
    };
    // The size against the files is looked at by the unattended runs' test.
    std::map<std::string, std::string> values = EntryValues();
    EXPECT_EQ(values.erase("EstimatedSize"), 1u);
    EXPECT_EQ(values, expected);

    const std::pair<const char*, std::string> types[] = {
        {".nkcopye2e", "Ombix.CopyE2E.Note"},
        {"Ombix.CopyE2E.Note", "Notekeeper note"},
        {"Ombix.CopyE2E.Note\\DefaultIcon", dirname + "\\notekeeper.exe,1"},
        {"Ombix.CopyE2E.Note\\Shell\\open\\command", dirname + "\\notekeeper.exe \"%1\""},
        {"Ombix.CopyE2E.Note\\Shell\\edit\\command", "notepad %1"},
        {".nkcopye2t", "Ombix.CopyE2E.Template"},
        {"Ombix.CopyE2E.Template\\DefaultIcon", dirname + "\\notekeeper.exe,2"},
        {"Ombix.CopyE2E.Template\\Shell", "<nokey>"},
        {".nkcopye2x", "<nokey>"},
        {"Ombix.CopyE2E.Export", "<nokey>"},
    };
    for (const auto& [key, value] : types)
        EXPECT_EQ(ClassDefault(key), value) << key;

    ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL));
    Leave(setup);
}

TEST_F(CopyRun, ReinstallationStopsTheServiceAndKeepsWhatTheUserOwns)
{
    Configure();
    Preinstall();
    std::ofstream(install / "dictionaries" / "user.dic") << "my words";
    std::ofstream(install / "options" / "standard.cfg") << "my options";
    std::ofstream(install / "notekeeper.ini") << "my settings";
    std::ofstream(install / "notes" / "welcome.nkn") << "my note";
    std::ofstream(install / "setupgerman.dll") << "an old module";
    SetFileAttributesA((install / "setupgerman.dll").string().c_str(), FILE_ATTRIBUTE_READONLY);

    SETUPPROCESS setup(folder, "");
    HWND wizard = ToCopyPage(setup);
    ASSERT_NE(wizard, nullptr);
    // The first and the last file of setup.fil are asked for: the service is stopped before the
    // first and not started again before the last; the bar has not reached its end.
    ROBOT::BOX first, last;
    HWND box = WaitForQuestion(setup, IDS_OVERWRITE_TITLE, &first);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(Flat(first.text).find("notekeeper.ini (your settings)"), std::string::npos);
    EXPECT_EQ(ServiceLog(), "/STOP\n");
    EXPECT_LT(Position(wizard), 100);
    ROBOT::PressButton(box, IDYES);
    ASSERT_TRUE(ROBOT::WaitGone(box, 30000));
    box = WaitForQuestion(setup, IDS_OVERWRITE_TITLE, &last);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(Flat(last.text).find("welcome.nkn (your first note)"), std::string::npos);
    EXPECT_EQ(ServiceLog(), "/STOP\n");
    ROBOT::PressButton(box, IDNO);

    ASSERT_TRUE(ROBOT::WaitText(GetDlgItem(CurrentPage(wizard), IDC_COPY_STATUS),
                                Text(IDS_COPY_DONE).c_str(), 60000));
    EXPECT_EQ(ServiceLog(), "/STOP\n/START\n");
    EXPECT_EQ(ReadText(install / "dictionaries" / "user.dic"), "my words");
    EXPECT_EQ(ReadText(install / "options" / "standard.cfg"), "my options");
    EXPECT_EQ(ReadText(install / "notekeeper.ini"), ReadText(reference / "notekeeper.ini"));
    EXPECT_EQ(ReadText(install / "notes" / "welcome.nkn"), "my note");
    EXPECT_EQ(ReadText(install / "setupgerman.dll"), ReadText(folder / "setupgerman.dll"));
    DWORD attributes = GetFileAttributesA((install / "setupgerman.dll").string().c_str());
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);

    ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL));
    Leave(setup);
}

TEST_F(CopyRun, AFileInUseIsAskedForAndTheWizardWaitsForTheWorker)
{
    Configure("AskOverwrite=\n");
    Preinstall();
    FILELOCK lock(install / "custom" / "company.ini");

    SETUPPROCESS setup(folder, "");
    auto [wizard, box] = RunToRetryQuestion(setup, "custom/company.ini");
    ASSERT_NE(box, nullptr);
    // custom.fil does not move the bar: setup.fil brought it to its end.
    EXPECT_EQ(Position(wizard), 100);
    EXPECT_FALSE(Enabled(wizard, IDC_BACK));
    EXPECT_FALSE(Enabled(wizard, IDC_NEXT));
    EXPECT_FALSE(Enabled(wizard, IDC_CANCEL));

    // Closing the frame and Escape while the worker waits change nothing.
    PostMessageA(wizard, WM_CLOSE, 0, 0);
    PostMessageA(wizard, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(ROBOT::WaitIdle(wizard));
    Sleep(500);
    EXPECT_EQ(MessageBoxes(setup.Id()), 1) << "the retry question alone";
    EXPECT_TRUE(IsWindowVisible(wizard));
    EXPECT_EQ(CurrentPageId(wizard), IDD_COPY);

    lock.Release();
    ROBOT::PressButton(box, IDYES);
    ASSERT_TRUE(ROBOT::WaitText(GetDlgItem(CurrentPage(wizard), IDC_COPY_STATUS),
                                Text(IDS_COPY_DONE).c_str(), 60000));
    EXPECT_EQ(ReadText(install / "custom" / "company.ini"),
              ReadText(reference / "custom" / "company.ini"));
    EXPECT_EQ(ServiceLog(), "/STOP\n/START\n");
    EXPECT_EQ(EntryValues()["UninstallPath"], install.string());

    // The page behaves as usual again: Next moves on, and Escape asks to leave.
    HWND next = ClickAndWait(wizard, IDC_NEXT);
    EXPECT_EQ(GetDlgCtrlID(next), IDD_STARTMENU);
    PostMessageA(wizard, WM_KEYDOWN, VK_ESCAPE, 0);
    Leave(setup);
}

TEST_F(CopyRun, NoToTheRetryQuestionStopsWithoutRegistering)
{
    Configure("AskOverwrite=\n");
    Preinstall();
    FILELOCK lock(install / "readme.txt");

    SETUPPROCESS setup(folder, "");
    auto [wizard, box] = RunToRetryQuestion(setup, "readme.txt");
    ASSERT_NE(box, nullptr);
    ROBOT::PressButton(box, IDNO);

    ASSERT_TRUE(ROBOT::WaitEnabled(GetDlgItem(wizard, IDC_CANCEL), 30000));
    EXPECT_TRUE(Enabled(wizard, IDC_BACK));
    EXPECT_FALSE(Enabled(wizard, IDC_NEXT));
    EXPECT_EQ(Status(wizard), Text(IDS_COPY_RUNNING));
    EXPECT_EQ(EntryValues().count("UninstallString"), 0u);
    EXPECT_EQ(ClassDefault(".nkcopye2e"), "<nokey>");
    EXPECT_EQ(ServiceLog(), "/STOP\n") << "a stopped service stays stopped";

    PostMessageA(wizard, WM_CLOSE, 0, 0);
    Leave(setup);
}

TEST_F(CopyRun, AMissingArchiveIsNamedAndNothingIsInstalled)
{
    Configure();
    fs::remove(folder / "setup.fil");
    SETUPPROCESS setup(folder, "");
    HWND wizard = ToCopyPage(setup);
    ASSERT_NE(wizard, nullptr);
    ROBOT::BOX error;
    ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDOK, &error, 30000));
    EXPECT_EQ(error.title, Text(IDS_SETUP_CAPTION));
    EXPECT_EQ(Flat(error.text), FileMessage(IDS_ERR_ARCHIVE, "setup.fil"));

    ASSERT_TRUE(ROBOT::WaitEnabled(GetDlgItem(wizard, IDC_CANCEL), 30000));
    EXPECT_TRUE(Enabled(wizard, IDC_BACK));
    EXPECT_FALSE(Enabled(wizard, IDC_NEXT));
    EXPECT_TRUE(!fs::exists(install) || fs::is_empty(install));
    EXPECT_EQ(EntryValues().count("UninstallString"), 0u);
    EXPECT_EQ(ClassDefault(".nkcopye2e"), "<nokey>");

    ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL));
    Leave(setup);
}

TEST_F(CopyRun, NoAfterADamagedMemberLeavesTheEarlierVersionAsItWas)
{
    Configure("AskOverwrite=\n");
    EarlierVersion();
    std::map<std::string, std::string> before = FolderState(install);
    std::map<std::string, std::string> entry = EntryValues();
    ZIPMEMBER damaged = DamageMiddleMember(folder / "setup.fil");
    ASSERT_FALSE(damaged.Name.empty());

    SETUPPROCESS setup(folder, "");
    auto [wizard, box] = RunToRetryQuestion(setup, damaged.Name);
    ASSERT_NE(box, nullptr);
    ROBOT::PressButton(box, IDNO);
    ASSERT_TRUE(ROBOT::WaitEnabled(GetDlgItem(wizard, IDC_CANCEL), 30000));
    EXPECT_TRUE(Enabled(wizard, IDC_BACK));
    EXPECT_FALSE(Enabled(wizard, IDC_NEXT));
    EXPECT_EQ(FolderState(install), before);
    EXPECT_EQ(EntryValues(), entry);
    EXPECT_EQ(ClassDefault(".nkcopye2e"), "<nokey>");

    ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL));
    Leave(setup);
}

TEST_F(CopyRun, ARunKilledWhileItExtractsIsUndoneByTheNextStart)
{
    Configure("AskOverwrite=\n");
    EarlierVersion();
    std::map<std::string, std::string> before = FolderState(install);
    std::map<std::string, std::string> entry = EntryValues();
    {
        // The last member held open keeps the run in the middle of its extraction.
        FILELOCK lock(install / "custom" / "company.ini");
        SETUPPROCESS setup(folder, "");
        auto [wizard, box] = RunToRetryQuestion(setup, "custom/company.ini");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(fs::exists(install / JOURNALNAME));
        KillProcess(setup.Id());
        setup.Finish();
    }
    EXPECT_NE(FolderState(install), before) << "the killed run changed the folder";

    SETUPPROCESS again(folder, "");
    HWND wizard = WaitForWizard(again.Id());
    ASSERT_NE(wizard, nullptr);
    std::string undone = Text(IDS_ROLLBACK_DONE);
    undone.replace(undone.find("$PROGRAM"), 8, "Notekeeper");
    EXPECT_EQ(ROBOT::GetText(GetDlgItem(CurrentPage(wizard), IDC_WELCOME_ROLLBACK)), undone);
    EXPECT_EQ(FolderState(install), before);
    EXPECT_EQ(EntryValues(), entry);
    ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL));
    Leave(again);
}

// On a drive of 32 MB that tests/e2e/smalldrive.sh mounts: a full drive is refused before the
// first file, and a drive that fills during the copy undoes it.
TEST_F(CopyRun, SmallDriveIsCheckedAndAFullDiskIsUndone)
{
    const char* drive = getenv("OMBIX_SMALLDRIVE");
    if (!drive)
        GTEST_SKIP() << "needs the small drive that tests/e2e/smalldrive.sh mounts";
    fs::path root = std::string(drive) + "\\";
    install = root / "Notekeeper";
    fs::path filler = root / "filler.bin";
    Configure();
    EarlierVersion();
    std::map<std::string, std::string> before = FolderState(install);
    std::map<std::string, std::string> entry = EntryValues();

    Fill(filler, 1 << 20);
    {
        SETUPPROCESS setup(folder, "");
        HWND wizard = ToCopyPage(setup);
        ASSERT_NE(wizard, nullptr);
        ROBOT::BOX error;
        ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDOK, &error, 30000));
        EXPECT_EQ(Flat(error.text).rfind(Opening(IDS_ERR_DISKSPACE), 0), 0u) << error.text;
        uint64_t need = 0;
        for (const char* archive : {"setup.fil", "custom.fil"})
            for (const ZIPMEMBER& member : Members(folder / archive))
                need += member.Size;
        char needed[32];
        snprintf(needed, sizeof needed, "needs %.1f MB", double(need) / (1 << 20));
        EXPECT_NE(error.text.find(needed), std::string::npos) << error.text;
        ASSERT_TRUE(ROBOT::WaitEnabled(GetDlgItem(wizard, IDC_CANCEL), 30000));
        EXPECT_TRUE(Enabled(wizard, IDC_BACK));
        EXPECT_FALSE(Enabled(wizard, IDC_NEXT));
        EXPECT_EQ(FolderState(install), before);
        ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL));
        Leave(setup);
    }
    fs::remove(filler);

    {
        SETUPPROCESS setup(folder, "");
        HWND wizard = ToCopyPage(setup);
        ASSERT_NE(wizard, nullptr);
        // The space check has passed; the drive fills while the first question waits.
        ROBOT::BOX question;
        HWND box = WaitForQuestion(setup, IDS_OVERWRITE_TITLE, &question);
        ASSERT_NE(box, nullptr);
        Fill(filler, 0);
        ROBOT::PressButton(box, IDYES);
        ASSERT_TRUE(ROBOT::WaitGone(box, 30000));
        ROBOT::BOX full;
        ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDOK, &full, 60000));
        EXPECT_EQ(Flat(full.text).rfind(Opening(IDS_ERR_DISKFULL), 0), 0u) << full.text;
        ASSERT_TRUE(ROBOT::WaitEnabled(GetDlgItem(wizard, IDC_CANCEL), 30000));
        EXPECT_TRUE(Enabled(wizard, IDC_BACK));
        EXPECT_EQ(FolderState(install), before);
        EXPECT_EQ(EntryValues(), entry);
        ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL));
        Leave(setup);
    }
    fs::remove(filler);
    for (const auto& file : fs::recursive_directory_iterator(install))
        SetFileAttributesW(file.path().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(install);
}

} // namespace
