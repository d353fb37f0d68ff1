// setup.exe /CHECK as a maker runs it: in the folder it checks, with the report in a file or on
// its standard output, and the same report as the check made in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "check/distcheck.h"
#include "log/win32api.h"
#include "tests/check/faultyfolder.h"
#include "tests/e2e/setuprun.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD TIMEOUTMS = 60000;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs the setup.exe of a distribution folder, which checks the folder it lies in; its standard
// output goes to output when one is given. Returns the exit code, or -1 when it did not end in
// time.
DWORD RunCheckSwitch(const fs::path& folder, const std::string& arguments,
                     const fs::path& output = {})
{
    std::string command = "\"" + (folder / "setup.exe").string() + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    HANDLE out = INVALID_HANDLE_VALUE;
    if (!output.empty()) {
        out = CreateFileA(output.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.string().c_str(), &startup, &process);
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (!started)
        return DWORD(-1);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(process.hProcess, TIMEOUTMS) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(CheckSwitch, SampleDistributionsCheckClean)
{
    SCRATCHDIR scratch;
    for (const char* product : {"sample", "terminal"}) {
        SCOPED_TRACE(product);
        fs::path folder = BinDir().parent_path() / "dist" / product;
        ASSERT_TRUE(fs::exists(folder / "setup.fil"));
        EXPECT_EQ(CheckDistribution(folder.string()).Text(), "0 errors, 0 warnings\n");
        fs::path report = scratch.File("report.txt");
        EXPECT_EQ(RunCheckSwitch(folder, "/CHECK:" + report.string()), DWORD(CHECKEXIT_CLEAN));
        EXPECT_EQ(ReadFile(report), "0 errors, 0 warnings\n");
    }
}

// The report of the program is the check's own, to the byte, in a file and on the standard
// output; and nothing is installed: the folder holds what it held.
TEST(CheckSwitch, FaultyFolderReportsInFileAndOnStandardOutput)
{
    SCRATCHDIR folder, scratch;
    MakeFaultyFolder(folder.Path());
    MakeDistribution(folder.Path());
    std::string expected = CheckDistribution(folder.Path()).Text();
    size_t filesBefore = std::distance(fs::directory_iterator(folder.Path()), {});

    fs::path report = scratch.File("report.txt");
    EXPECT_EQ(RunCheckSwitch(folder.Path(), "/CHECK:" + report.string()), DWORD(CHECKEXIT_ERRORS));
    EXPECT_EQ(ReadFile(report), expected);

    fs::path output = scratch.File("stdout.txt");
    EXPECT_EQ(RunCheckSwitch(folder.Path(), "/CHECK", output), DWORD(CHECKEXIT_ERRORS));
    EXPECT_EQ(ReadFile(output), expected);

    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(folder.Path()), {})), filesBefore);
}

}  // namespace
