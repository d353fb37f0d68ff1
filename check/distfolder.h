#pragma once
// The distribution folder's files, found by name without regard to case as Windows finds them,
// so that a check on Linux reports what the installation on Windows would find.

#include <string>

class DISTFOLDER {
public:
    explicit DISTFOLDER(std::string path) : path(std::move(path)) {}

    // The path of the file named relative to the folder ("/" or "\" between folders), spelt as
    // the folder spells it and joined with "/", or an empty text when there is no such file.
    std::string Find(const std::string& relative) const;
    bool Has(const std::string& relative) const { return !Find(relative).empty(); }
    const std::string& Path() const { return path; }

private:
    std::string path;
};

// A relative name as the lookups compare it: "/" between folders, ASCII letters in lower case,
// no leading "./".
std::string ComparableName(const std::string& name);
// An absolute path, a drive or a UNC name: nothing a distribution holds.
bool IsAbsoluteName(const std::string& name);
