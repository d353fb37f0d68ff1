#pragma once
// The maker's check of a distribution folder: what it found, in the compilers' form
// "setup.cfg:LINE: error: TEXT", and the exit code that tells a build script the worst of it.

#include <string>
#include <vector>

#include "log/ombix.h"

// FAULT is an error of the report: <windows.h> takes the name ERROR for a macro.
enum class CHECKLEVEL { WARNING, FAULT };

// Exit codes of a check: stable, a build script tests them.
constexpr int CHECKEXIT_CLEAN = 0;
constexpr int CHECKEXIT_WARNINGS = 1;
constexpr int CHECKEXIT_ERRORS = 2;

struct CHECKFINDING {
    std::string File;  // as the maker names it in the folder: "setup.cfg", "setup.fil"
    int Line = 0;      // 0 when the finding belongs to the whole file
    CHECKLEVEL Level = CHECKLEVEL::FAULT;
    std::string Text;
};

class CHECKREPORT {
public:
    // The same finding twice (the same line seen in both languages' folding) is kept once.
    void Add(const std::string& file, int line, CHECKLEVEL level, const std::string& text);
    void Error(const std::string& file, int line, const std::string& text)
    {
        Add(file, line, CHECKLEVEL::FAULT, text);
    }
    void Warning(const std::string& file, int line, const std::string& text)
    {
        Add(file, line, CHECKLEVEL::WARNING, text);
    }

    // By file (setup.cfg, then the archives, then others), then by line; findings of one line,
    // and the archives' (line 0) in member order, stay in the order they were found.
    std::vector<CHECKFINDING> Sorted() const;
    // One line per finding and the summary line, "\n" at each end on every platform, so that
    // the report is the same bytes wherever it was made.
    std::string Text() const;
    int ErrorCount() const;
    int WarningCount() const;
    int ExitCode() const;

private:
    std::vector<CHECKFINDING> findings;
};

// printf into a std::string.
std::string CheckFormat(const char* format, ...) OMBIX_PRINTF(1, 2);
