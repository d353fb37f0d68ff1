#include "check/checkreport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

int FileRank(const std::string& file)
{
    static const char* const order[] = {"setup.cfg", "setup.fil", "custom.fil"};
    for (int i = 0; i < 3; ++i)
        if (file == order[i])
            return i;
    return 3;
}

const char* Plural(int n) { return n == 1 ? "" : "s"; }

}  // namespace

std::string CheckFormat(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

void CHECKREPORT::Add(const std::string& file, int line, CHECKLEVEL level, const std::string& text)
{
    for (const CHECKFINDING& f : findings)
        if (f.File == file && f.Line == line && f.Level == level && f.Text == text)
            return;
    findings.push_back({file, line, level, text});
}

std::vector<CHECKFINDING> CHECKREPORT::Sorted() const
{
    std::vector<CHECKFINDING> sorted = findings;
    std::stable_sort(sorted.begin(), sorted.end(), [](const CHECKFINDING& a, const CHECKFINDING& b) {
        int ra = FileRank(a.File), rb = FileRank(b.File);
        if (ra != rb)
            return ra < rb;
        if (a.File != b.File)
            return a.File < b.File;
        return a.Line < b.Line;
    });
    return sorted;
}

std::string CHECKREPORT::Text() const
{
    std::string text;
    for (const CHECKFINDING& f : Sorted()) {
        text += f.File;
        if (f.Line > 0)
            text += ":" + std::to_string(f.Line);
        text += f.Level == CHECKLEVEL::FAULT ? ": error: " : ": warning: ";
        text += f.Text + "\n";
    }
    int errors = ErrorCount(), warnings = WarningCount();
    text += CheckFormat("%d error%s, %d warning%s\n", errors, Plural(errors), warnings,
                        Plural(warnings));
    return text;
}

int CHECKREPORT::ErrorCount() const
{
    return int(std::count_if(findings.begin(), findings.end(),
                             [](const CHECKFINDING& f) { return f.Level == CHECKLEVEL::FAULT; }));
}

int CHECKREPORT::WarningCount() const { return int(findings.size()) - ErrorCount(); }

int CHECKREPORT::ExitCode() const
{
    if (ErrorCount() > 0)
        return CHECKEXIT_ERRORS;
    return WarningCount() > 0 ? CHECKEXIT_WARNINGS : CHECKEXIT_CLEAN;
}
