#pragma once
// Shared helpers of the test programs.

#include <string>
#include <vector>

#include "log/ombix.h"

// Collects every assertion report made while it lives, in place of the box.
class ASSERTCATCHER {
public:
    struct REPORT {
        std::string condition, source, info;
        bool quiet;
    };

    ASSERTCATCHER();
    ~ASSERTCATCHER();
    ASSERTCATCHER(const ASSERTCATCHER&) = delete;
    ASSERTCATCHER& operator=(const ASSERTCATCHER&) = delete;

    const std::vector<REPORT>& Reports() const { return reports; }
    size_t Count() const { return reports.size(); }
    bool Saw(const std::string& condition) const;
    void Clear() { reports.clear(); }

private:
    static void Observe(const ASSERTREPORT& report, void* context);
    std::vector<REPORT> reports;
};

// A text as a value of setup.cfg, where a backslash starts an escape: each one doubled.
std::string ConfigValue(const std::string& text);

// A text without its line breaks: a message box may lay a long text out in lines of its own.
std::string Flat(std::string text);

// Today by the local clock, as "yyyymmdd".
std::string Today();

// A fresh, empty folder below the system's temporary folder, removed with its content.
class SCRATCHDIR {
public:
    SCRATCHDIR();
    ~SCRATCHDIR();
    SCRATCHDIR(const SCRATCHDIR&) = delete;
    SCRATCHDIR& operator=(const SCRATCHDIR&) = delete;
    // The folder in the native form of the platform, and a file name inside it.
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const;
    void Write(const std::string& name, const std::string& content) const;
    std::string Read(const std::string& name) const;

private:
    std::string path;
};

#ifdef _WIN32
// A fresh folder right below the drive's root, removed with its content. The folder picker walks
// its tree down to the initial folder one level at a time, and every level costs seconds under
// Wine: picker tests choose from here instead of from the deep temporary folder.
class SHALLOWFOLDER {
public:
    SHALLOWFOLDER();
    ~SHALLOWFOLDER();
    SHALLOWFOLDER(const SHALLOWFOLDER&) = delete;
    SHALLOWFOLDER& operator=(const SHALLOWFOLDER&) = delete;
    // The folder's long name, as the picker shows and returns it.
    const std::string& Path() const { return path; }
    // Its last component, as the picker's tree shows it.
    std::string Name() const { return path.substr(path.find_last_of('\\') + 1); }

private:
    std::string path;
};
#endif
