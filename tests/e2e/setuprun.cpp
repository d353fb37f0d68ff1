#include "tests/e2e/setuprun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <tlhelp32.h>

namespace fs = std::filesystem;

namespace {

constexpr int BOXTEXTID = 0xFFFF;

std::string WindowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
    std::string text(size_t(length) + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

std::string WithoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::string TrimEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The report block of an assertion box ("    Condition: ..." up to the question), or "" when
// the box is not an assertion box. The box comes in the program's language.
std::string AssertionReport(HWND box)
{
    HWND label = GetDlgItem(box, BOXTEXTID);
    if (!label)
        return "";
    std::string text = WithoutCarriageReturns(WindowText(label));
    static const struct {
        const char *intro, *first, *question;
    } languages[] = {
        {"An unexpected condition has been encountered.", "    Condition:", "\nDo you want"},
        {"Es ist eine unerwartete Situation aufgetreten.", "    Bedingung:", "\nWollen Sie"},
    };
    for (const auto& l : languages) {
        if (text.rfind(l.intro, 0) != 0)
            continue;
        size_t begin = text.find(l.first);
        size_t end = text.rfind(l.question);
        if (begin == std::string::npos || end == std::string::npos || end < begin)
            return TrimEnd(text);
        return TrimEnd(text.substr(begin, end - begin));
    }
    return "";
}

// The reports of an "assert.log" text: each follows a "--- caption --- time ---" line.
std::vector<std::string> AssertLogReports(const std::string& log)
{
    std::vector<std::string> reports;
    std::istringstream lines(WithoutCarriageReturns(log));
    std::string line, report;
    bool inReport = false;
    while (std::getline(lines, line)) {
        if (line.rfind("--- ", 0) == 0) {
            if (inReport)
                reports.push_back(TrimEnd(report));
            report.clear();
            inReport = true;
        } else if (inReport && !(report.empty() && line.empty())) {
            report += line + "\n";
        }
    }
    if (inReport)
        reports.push_back(TrimEnd(report));
    return reports;
}

bool ReportHasCondition(const std::string& report, const std::string& condition)
{
    std::string text = report + "\n";
    return text.find("Condition: " + condition + "\n") != std::string::npos ||
           text.find("Bedingung: " + condition + "\n") != std::string::npos;
}

// Answers the assertion boxes of every process but this one, from the first run until the test
// program ends, and keeps their reports until a run or the end of the test claims them.
class ASSERTWATCHER {
public:
    static ASSERTWATCHER& Instance()
    {
        static ASSERTWATCHER watcher;
        return watcher;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reports.size();
    }
    // The reports from index first on that nobody claimed yet; they count as claimed now.
    std::vector<std::string> Claim(size_t first)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken;
        for (size_t i = first; i < reports.size(); ++i)
            if (!claimed[i]) {
                claimed[i] = true;
                taken.push_back(reports[i]);
            }
        return taken;
    }
    ~ASSERTWATCHER()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
    }

private:
    ASSERTWATCHER() : worker([this] { Watch(); }) {}

    static BOOL CALLBACK Visit(HWND window, LPARAM parameter)
    {
        auto* self = reinterpret_cast<ASSERTWATCHER*>(parameter);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        char className[16] = "";
        GetClassNameA(window, className, sizeof(className));
        if (pid == GetCurrentProcessId() || strcmp(className, "#32770") != 0 ||
            !IsWindowVisible(window))
            return TRUE;
        if (std::find(self->answered.begin(), self->answered.end(), window) != self->answered.end())
            return TRUE;
        std::string report = AssertionReport(window);
        if (report.empty())
            return TRUE;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->reports.push_back(report);
            self->claimed.push_back(false);
        }
        self->answered.push_back(window);
        // Yes goes on with the run, so that one report does not end the whole test.
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDYES)));
        return TRUE;
    }

    void Watch()
    {
        while (!stop) {
            answered.erase(std::remove_if(answered.begin(), answered.end(),
                                          [](HWND w) { return !IsWindow(w); }),
                           answered.end());
            EnumWindows(Visit, reinterpret_cast<LPARAM>(this));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::mutex mutex;
    std::vector<std::string> reports;
    std::vector<bool> claimed;
    std::vector<HWND> answered;  // only the watcher's thread uses it
    std::atomic<bool> stop{false};
    std::thread worker;
};

// Fails a test at its end for every assertion report that no run of it claimed. End events reach
// the listeners in reverse order, so this runs before the result printer reports the test.
class UNCLAIMEDASSERTIONS : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { first = ASSERTWATCHER::Instance().Count(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        for (const std::string& report : ASSERTWATCHER::Instance().Claim(first))
            ADD_FAILURE() << "assertion reported outside a finished setup run:\n" << report;
    }
    size_t first = 0;
};

const bool gUnclaimedCheckInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new UNCLAIMEDASSERTIONS);
    return true;
}();

struct BOXSEARCH {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<BOXSEARCH*>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char className[16] = "";
    GetClassNameA(window, className, sizeof(className));
    // Only a message box has the text control: the wizard frame is a "#32770" dialog as well.
    if (pid != search->processId || !IsWindowVisible(window) || strcmp(className, "#32770") != 0 ||
        !GetDlgItem(window, BOXTEXTID) || !AssertionReport(window).empty())
        return TRUE;
    search->found = window;
    return FALSE;
}

// A message box of the process that is not an assertion box (the watcher answers those).
HWND FindBox(DWORD processId)
{
    BOXSEARCH search{processId, nullptr};
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

bool SETUPRUN::Asserted(const char* condition) const
{
    for (const std::string& report : assertions)
        if (ReportHasCondition(report, condition))
            return true;
    return false;
}

SETUPPROCESS::SETUPPROCESS(const fs::path& dist, const std::string& arguments) : folder(dist)
{
    firstReport = ASSERTWATCHER::Instance().Count();
    assertLogBefore = ReadText(folder / "assert.log");
    std::string commandLine = "\"" + (folder / "setup.exe").string() + "\" " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.string().c_str(), &si, &pi)) {
        ADD_FAILURE() << "cannot start " << commandLine << ": error " << GetLastError();
        return;
    }
    CloseHandle(pi.hThread);
    process = pi.hProcess;
    processId = pi.dwProcessId;
}

SETUPPROCESS::SETUPPROCESS(DWORD id)
{
    firstReport = ASSERTWATCHER::Instance().Count();
    process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                          FALSE, id);
    if (!process) {
        ADD_FAILURE() << "cannot open process " << id << ": error " << GetLastError();
        return;
    }
    processId = id;
    char image[MAX_PATH] = "";
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameA(process, 0, image, &size))
        folder = fs::path(image).parent_path();
    assertLogBefore = ReadText(folder / "assert.log");
}

SETUPPROCESS::~SETUPPROCESS()
{
    if (process && !finished)
        Finish(0);
    if (process)
        CloseHandle(process);
}

bool SETUPPROCESS::Running() const
{
    return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

SETUPRUN SETUPPROCESS::Finish(int timeoutMs)
{
    if (!process || finished)
        return result;
    finished = true;
    if (WaitForSingleObject(process, DWORD(timeoutMs)) == WAIT_TIMEOUT) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        result.hung = true;
        ADD_FAILURE() << "setup.exe did not end within " << timeoutMs << " ms and was killed";
    }
    GetExitCodeProcess(process, &result.exitCode);

    // A box and the folder's "assert.log" usually tell of the same report: count each once.
    result.assertions = ASSERTWATCHER::Instance().Claim(firstReport);
    std::vector<bool> matched(result.assertions.size(), false);
    std::string log = ReadText(folder / "assert.log");
    if (log.compare(0, assertLogBefore.size(), assertLogBefore) == 0)
        log.erase(0, assertLogBefore.size());
    size_t fromBoxes = result.assertions.size();
    for (const std::string& report : AssertLogReports(log)) {
        bool shown = false;
        for (size_t i = 0; i < fromBoxes && !shown; ++i)
            if (!matched[i] && result.assertions[i] == report)
                shown = matched[i] = true;
        if (!shown)
            result.assertions.push_back(report);
    }
    for (const std::string& report : result.assertions) {
        bool wanted = std::any_of(expected.begin(), expected.end(), [&](const std::string& c) {
            return ReportHasCondition(report, c);
        });
        if (!wanted)
            ADD_FAILURE() << "unexpected assertion report of setup.exe:\n" << report;
    }
    return result;
}

DWORD WaitForChildProcess(DWORD parentId, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof(entry);
        DWORD found = 0;
        for (BOOL more = Process32First(snapshot, &entry); more && !found;
             more = Process32Next(snapshot, &entry))
            if (entry.th32ParentProcessID == parentId && entry.th32ProcessID != parentId)
                found = entry.th32ProcessID;
        CloseHandle(snapshot);
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

fs::path BinDir()
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path();
}

void MakeDistribution(const fs::path& folder)
{
    for (const char* f : {"setup.exe", "setupenglish.dll", "setupgerman.dll"})
        fs::copy_file(BinDir() / f, folder / f, fs::copy_options::overwrite_existing);
}

SETUPRUN RunSetup(const fs::path& folder, const std::string& arguments, int answer,
                  std::initializer_list<const char*> expectedAssertions)
{
    SETUPPROCESS setup(folder, arguments);
    for (const char* condition : expectedAssertions)
        setup.ExpectAssertion(condition);
    if (!setup.Started())
        return setup.result;
    HWND answered = nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (setup.Running() && std::chrono::steady_clock::now() < deadline) {
        WaitForSingleObject(setup.process, 100);
        HWND box = FindBox(setup.Id());
        if (!box || box == answered)
            continue;
        HWND label = GetDlgItem(box, BOXTEXTID);
        setup.result.boxes.push_back({WindowText(box), label ? WindowText(label) : std::string()});
        int button = answer;
        for (int fallback : {IDYES, IDOK, IDCANCEL})
            if (!GetDlgItem(box, button))
                button = fallback;
        PostMessageA(box, WM_COMMAND, WPARAM(button), 0);
        answered = box;
    }
    return setup.Finish(0);
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ModuleString(const char* module, int id)
{
    HMODULE library = LoadLibraryExA((BinDir() / module).string().c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    char text[1024] = "";
    if (library) {
        LoadStringA(library, UINT(id), text, sizeof(text));
        FreeLibrary(library);
    }
    return text;
}

std::map<std::string, std::string> RegistryValues(HKEY root, const std::string& key)
{
    std::map<std::string, std::string> values;
    HKEY opened;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof(name);
        std::string data(1 << 16, '\0');
        DWORD dataSize = DWORD(data.size());
        DWORD type = 0;
        if (RegEnumValueA(opened, i, name, &nameSize, nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &dataSize) != ERROR_SUCCESS)
            break;
        values[name] = type == REG_DWORD
                           ? std::to_string(*reinterpret_cast<const DWORD*>(data.data()))
                           : std::string(data.c_str());
    }
    RegCloseKey(opened);
    return values;
}
