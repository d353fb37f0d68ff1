#pragma once
// Runs the real setup.exe of a distribution folder made in a scratch directory, the way a user
// starts it.
//
// Two things make an end-to-end test fail without the test asking:
// - a setup.exe that does not end in time is killed, flagged as hung and reported;
// - every assertion report of a run (the assertion box of any process, which is answered so that
//   the run goes on, and the reports in the folder's "assert.log") fails the test unless the test
//   names its condition as expected. Reports that no run collected fail the test at its end.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "log/win32api.h"

struct SHOWNBOX {
    std::string title, text;
};

struct SETUPRUN {
    DWORD exitCode = 0xFFFFFFFF;
    // Killed after the time limit: never an exit code a command can give.
    bool hung = false;
    // The boxes the runner answered (assertion boxes are not among them).
    std::vector<SHOWNBOX> boxes;
    // The assertion reports of the run, expected or not ("Condition: ..." blocks).
    std::vector<std::string> assertions;
    bool Asserted(const char* condition) const;
};

// A started setup.exe that the test drives (for example with the robot) while it runs.
class SETUPPROCESS {
public:
    // Starts folder\setup.exe with the arguments; the working folder is folder.
    SETUPPROCESS(const std::filesystem::path& folder, const std::string& arguments);
    // Takes over a running process that another one started (the uninstaller's copy of itself),
    // to be watched like one of the test's own; its folder is the one its program lies in.
    explicit SETUPPROCESS(DWORD processId);
    // A process still running is killed and reported as hung.
    ~SETUPPROCESS();
    SETUPPROCESS(const SETUPPROCESS&) = delete;
    SETUPPROCESS& operator=(const SETUPPROCESS&) = delete;

    bool Started() const { return process != nullptr; }
    DWORD Id() const { return processId; }
    // The folder of setup.exe, where its "assert.log" is looked for.
    const std::filesystem::path& Folder() const { return folder; }
    bool Running() const;
    // Conditions of assertion reports this run may make (each may appear any number of times).
    void ExpectAssertion(const char* condition) { expected.emplace_back(condition); }
    // Waits for the end, killing the process after timeoutMs; collects the run's assertion reports
    // and fails the test for a hang and for every report that was not expected.
    SETUPRUN Finish(int timeoutMs = 60000);

private:
    std::filesystem::path folder;
    HANDLE process = nullptr;
    DWORD processId = 0;
    size_t firstReport = 0;
    std::string assertLogBefore;
    std::vector<std::string> expected;
    bool finished = false;
    SETUPRUN result;
    friend SETUPRUN RunSetup(const std::filesystem::path&, const std::string&, int,
                             std::initializer_list<const char*>);
};

// The id of a process that the process parentId started and that still runs, or 0 when none
// shows within the time.
DWORD WaitForChildProcess(DWORD parentId, int timeoutMs = 30000);

// The folder of the running test program, where setup.exe and the language modules are built.
std::filesystem::path BinDir();
// Copies setup.exe and both language modules into folder.
void MakeDistribution(const std::filesystem::path& folder);
// Starts setup.exe with the arguments (working folder: folder), presses answer (IDOK, IDYES,
// IDNO) in every box it shows (a box without that button gets Yes, OK or Cancel), and waits at
// most 60 seconds for it to end.
SETUPRUN RunSetup(const std::filesystem::path& folder, const std::string& arguments,
                  int answer = IDOK, std::initializer_list<const char*> expectedAssertions = {});
std::string ReadText(const std::filesystem::path& file);
// The text values of a registry key by name, numbers (REG_DWORD) in decimal (empty when the key
// cannot be opened).
std::map<std::string, std::string> RegistryValues(HKEY root, const std::string& key);
// A text of a language module, read the way the program reads it.
std::string ModuleString(const char* module, int id);
