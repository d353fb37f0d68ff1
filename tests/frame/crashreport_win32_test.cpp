#include "frame/crashreport_win32.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <tlhelp32.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "log/ombix.h"
#include "tests/robot/robot.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log's lines, with the CR LF it writes turned back into LF.
std::string LogLines(const fs::path& file)
{
    std::string lines;
    for (char c : ReadFile(file))
        if (c != '\r')
            lines += c;
    return lines;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(CrashReportNames, UserNameBecomesAValidFileNamePart)
{
    struct CASE {
        const char* user;
        const char* expected;
    } cases[] = {
        {"jo doe", "jo_doe"},
        {"a:b\\c/d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"<NULL>", "_NULL_"},
        {"J\xF6rg-M.", "J\xF6rg-M."},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_STREQ(CRASHREPORT::FileNameUser(c.user).Text(), c.expected);
    }
}

TEST(CrashReportNames, SearchSkipsDumpsAndCompressedDumpsAndEndsAtTheLast)
{
    SCRATCHDIR dir;
    STRING folder(dir.Path().c_str());
    auto name = [&] {
        return fs::path(CRASHREPORT::DumpFileName(folder, "SETUP100", "jo_doe", "OMBIX").Text());
    };
    EXPECT_EQ(name(), fs::path(dir.File("Ombix.CrashInfo.SETUP100.jo_doe.OMBIX.dmp")));

    dir.Write("Ombix.CrashInfo.SETUP100.jo_doe.OMBIX.dmp.gz", "x");
    dir.Write("Ombix.CrashInfo.SETUP100.jo_doe1.OMBIX.dmp", "x");
    EXPECT_EQ(name(), fs::path(dir.File("Ombix.CrashInfo.SETUP100.jo_doe2.OMBIX.dmp")));

    for (int n = 2; n < 100; ++n)
        dir.Write("Ombix.CrashInfo.SETUP100.jo_doe" + std::to_string(n) + ".OMBIX.dmp", "x");
    EXPECT_EQ(name(), fs::path(dir.File("Ombix.CrashInfo.SETUP100.jo_doe99.OMBIX.dmp")));
}

TEST(CrashReportNames, TheReportAddressCarriesTheFileNameIntact)
{
    struct CASE {
        const char* file;
        int locale;
        const char* query;
    } cases[] = {
        {"Ombix.CrashInfo.SETUP100.jo_doe.OMBIX.dmp", 9,
         "filename=Ombix.CrashInfo.SETUP100.jo_doe.OMBIX.dmp"},
        {"Ombix.CrashInfo.SETUP100.jo_doe.OMBIX.dmp", 7,
         "filename=Ombix.CrashInfo.SETUP100.jo_doe.OMBIX.dmp&html=htm"},
        {"x.A&B#C%D+E=F'\xF6~-.dmp", 9, "filename=x.A%26B%23C%25D%2BE%3DF%27%F6~-.dmp"},
    };
    int kept = gLocale;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.file);
        gLocale = c.locale;
        EXPECT_EQ(std::string(CRASHREPORT::ReportAddress(c.file).Text()),
                  std::string("https://www.ombix.com/common/crashreport.php?") + c.query);
    }
    gLocale = kept;
}

HMODULE NoLibrary(const char*) { return nullptr; }
// A library that is there but has no dump writer.
HMODULE WrongLibrary(const char*) { return GetModuleHandleA("kernel32.dll"); }

TEST(CrashReportHandler, WithoutTheDumpWriterTheFaultGoesBackToTheSystem)
{
    struct CASE {
        HMODULE (*load)(const char*);
        const char* name;
    } cases[] = {{NoLibrary, "no library"}, {WrongLibrary, "no function"}};
    auto kept = CRASHREPORT::gLoadDebugHelp;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        SCRATCHDIR dir;
        CRASHREPORT::gLoadDebugHelp = c.load;
        ASSERT_TRUE(OMBIXAPP::LogOption(("/LOGIT:" + dir.File("log.txt")).c_str()));
        EXPECT_EQ(OMBIXAPP::WriteDumpToFileHandler(nullptr), 0);
        // The handler closes the log itself.
        EXPECT_FALSE(OMBIXAPP::LogActive());
        char library[32];
        snprintf(library, sizeof(library), "%p", static_cast<void*>(c.load(nullptr)));
        std::string log = LogLines(dir.File("log.txt"));
        EXPECT_TRUE(Contains(log, "] OMBIXAPP::WriteDumpToFileHandler entered\n[")) << log;
        std::string failed = "] OMBIXAPP::WriteDumpToFileHandler failed to load dll or proc "
                             "address (" + std::string(library) + "/";
        EXPECT_TRUE(Contains(log, failed)) << log;
        EXPECT_TRUE(Contains(log, "] OMBIXAPP::WriteDumpToFileHandler finished\n")) << log;
        EXPECT_FALSE(Contains(log, "dump file written")) << log;
    }
    CRASHREPORT::gLoadDebugHelp = kept;
}

fs::path Desktop()
{
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::string UserName()
{
    char name[256] = "";
    DWORD size = sizeof(name);
    GetUserNameA(name, &size);
    return CRASHREPORT::FileNameUser(name).Text();
}

// What a run of the crash program left and showed.
struct CRASHRUN {
    bool ended = false;
    DWORD exitCode = 0;
    std::vector<ROBOT::BOX> boxes;
};

// Ends the debugger that Wine starts for a fault the program hands back, and its crash dialog,
// which would otherwise keep the prefix's wineserver from ever ending.
void EndChildren(DWORD parent)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parent)
            continue;
        if (HANDLE child = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(child, 1);
            CloseHandle(child);
        }
    }
    CloseHandle(snapshot);
}

// Each test's own program name, so that its files on the desktop (shared by every Wine prefix
// of the machine where the desktop is the home folder) are its own.
class CrashProgramTest : public testing::Test {
protected:
    CrashProgramTest()
    {
        std::random_device seed;
        char name[32];
        snprintf(name, sizeof(name), "Crash%06X", seed() & 0xFFFFFF);
        appName = name;
        tag = appName + "100";
        for (char& ch : tag)
            ch = char(toupper(static_cast<unsigned char>(ch)));
        base = "Ombix.CrashInfo." + tag + "." + UserName();
    }
    ~CrashProgramTest() override
    {
        std::error_code ec;
        for (const std::string& name : Left())
            fs::remove(Desktop() / name, ec);
    }

    // Starts the program with the arguments, presses the buttons in the boxes it shows, one
    // after the other, and waits for its end; a program that does not end is ended and fails.
    CRASHRUN Run(const std::string& arguments, std::vector<int> answers = {})
    {
        CRASHRUN run;
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        fs::path program = fs::path(self).parent_path() / "crashprogram.exe";
        std::string commandLine = "\"" + program.string() + "\" /NAME:" + appName +
                                  " /VERSION:1.00 /FORM:" + dir.File("form.txt") + " " + arguments;
        STARTUPINFOA si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &si, &pi)) {
            ADD_FAILURE() << "crashprogram.exe did not start";
            return run;
        }
        for (int answer : answers) {
            ROBOT::BOX box;
            if (!ROBOT::AnswerBox(pi.dwProcessId, answer, &box, 30000))
                break;
            run.boxes.push_back(box);
        }
        run.ended = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
        if (!run.ended) {
            EndChildren(pi.dwProcessId);
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, 10000);
            ADD_FAILURE() << "crashprogram.exe did not end by itself";
        }
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        return run;
    }

    std::string LogSwitch() const { return "/LOGIT:" + dir.File("log.txt"); }
    std::string Address(const std::string& dump, bool german) const
    {
        return "https://www.ombix.com/common/crashreport.php?filename=" + dump +
               (german ? "&html=htm" : "");
    }
    // The dump's name on the desktop, without ".gz".
    std::string Dump(const char* suffix, const char* kind) const
    {
        return base + suffix + "." + kind + ".dmp";
    }
    // The names of this test's files on the desktop.
    std::vector<std::string> Left() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Desktop(), ec))
            if (entry.path().filename().string().rfind(base, 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A gzip file (not a plain one that zlib would pass through) whose whole content, with its
    // checksum, reads back as a minidump.
    static void ExpectCompressedMinidump(const fs::path& file)
    {
        std::string raw = ReadFile(file);
        ASSERT_GE(raw.size(), 2u) << file;
        EXPECT_EQ(raw.substr(0, 2), "\x1f\x8b") << file;
        gzFile in = gzopen(file.string().c_str(), "rb");
        ASSERT_NE(in, nullptr) << file;
        std::string content;
        char piece[65536];
        int n;
        while ((n = gzread(in, piece, sizeof(piece))) > 0)
            content.append(piece, size_t(n));
        EXPECT_EQ(n, 0) << "gzip stream broken: " << file;
        EXPECT_EQ(gzclose(in), Z_OK) << file;
        EXPECT_EQ(content.substr(0, 4), "MDMP") << file;
    }

    SCRATCHDIR dir;
    std::string appName, tag, base;
};

TEST_F(CrashProgramTest, WithTheLogTheDumpIsWrittenCompressedAndReportedWithoutAQuestion)
{
    CRASHRUN run = Run("/CRASHDUMP:4 " + LogSwitch());
    ASSERT_TRUE(run.ended);
    // Handled: the system's own report would end the program with another code, or not at all.
    EXPECT_EQ(run.exitCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
    std::string dump = Dump("", "MAXI");
    EXPECT_EQ(Left(), std::vector<std::string>{dump + ".gz"});
    ExpectCompressedMinidump(Desktop() / (dump + ".gz"));
    std::string log = LogLines(dir.File("log.txt"));
    EXPECT_TRUE(Contains(log, "] OMBIXAPP::WriteDumpToFileHandler entered\n")) << log;
    EXPECT_TRUE(Contains(log, "] OMBIXAPP::WriteDumpToFileHandler dump file written (" +
                                  (Desktop() / dump).string() + ")\n"))
        << log;
    EXPECT_TRUE(Contains(log, "] OMBIXAPP::WriteDumpToFileHandler finished\n")) << log;
    EXPECT_EQ(ReadFile(dir.File("form.txt")), Address(dump, false));
}

TEST_F(CrashProgramTest, AnExistingCompressedDumpMovesTheNextToSuffixOne)
{
    std::ofstream(Desktop() / (Dump("", "OMBIX") + ".gz")) << "earlier";
    CRASHRUN run = Run("/CRASHDUMP:7 " + LogSwitch());
    ASSERT_TRUE(run.ended);
    std::string dump = Dump("1", "OMBIX");
    EXPECT_EQ(Left(), (std::vector<std::string>{Dump("", "OMBIX") + ".gz", dump + ".gz"}));
    ExpectCompressedMinidump(Desktop() / (dump + ".gz"));
    EXPECT_EQ(ReadFile(Desktop() / (Dump("", "OMBIX") + ".gz")), "earlier");
}

TEST_F(CrashProgramTest, WithoutTheLogTheUserIsAskedFirst)
{
    // The German run answers Yes: the dump is written and the form opened as with the log.
    struct CASE {
        const char* language;
        bool german;
        int answer;
        const char* question;
    } cases[] = {
        {"", false, IDNO, "Do you now want to create and send the crash-information"},
        {"-LANG GER", true, IDYES, "Wollen Sie die Crash-Informationen erzeugen"},
    };
    std::string dump = Dump("", "OMBIX");
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.language);
        CRASHRUN run = Run(std::string("/CRASHDUMP ") + c.language, {c.answer});
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
        ASSERT_EQ(run.boxes.size(), 1u);
        const ROBOT::BOX& box = run.boxes[0];
        EXPECT_EQ(box.title, appName);
        EXPECT_TRUE(Contains(box.text, c.question)) << box.text;
        EXPECT_TRUE(Contains(box.text, " " + tag + " ")) << box.text;
        EXPECT_TRUE(Contains(box.text, " Filename: " + dump + "\n")) << box.text;
        EXPECT_TRUE(Contains(box.text, "'" + Desktop().string() + "'")) << box.text;
        if (c.answer == IDYES) {
            EXPECT_EQ(Left(), std::vector<std::string>{dump + ".gz"});
            EXPECT_EQ(ReadFile(dir.File("form.txt")), Address(dump, c.german));
        } else {
            EXPECT_TRUE(Left().empty());
            EXPECT_FALSE(fs::exists(dir.File("form.txt")));
        }
        std::error_code ec;
        fs::remove(Desktop() / (dump + ".gz"), ec);
    }
}

TEST_F(CrashProgramTest, EndingAtTheAssertionBoxWritesTheDumpToo)
{
    CRASHRUN run = Run("/ASSERT /CRASHDUMP:1 " + LogSwitch(), {IDNO});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 3u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_TRUE(Contains(run.boxes[0].text, "crashprogram ends")) << run.boxes[0].text;
    std::string dump = Dump("", "MINI");
    EXPECT_EQ(Left(), std::vector<std::string>{dump + ".gz"});
    ExpectCompressedMinidump(Desktop() / (dump + ".gz"));
    EXPECT_EQ(ReadFile(dir.File("form.txt")), Address(dump, false));
}

}  // namespace
