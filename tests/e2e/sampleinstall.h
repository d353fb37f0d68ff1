#pragma once
// The sample product Notekeeper installed by its real setup.exe, for end-to-end tests of an
// installation and of what comes after it (removal, unattended runs). The distribution is copied
// into a scratch folder and its setup.cfg rewritten so that the test's installation cannot meet
// another's in the shared Wine prefix: the uninstall key, the installation folder, the program
// group, the file types and the shortcuts' names carry a tag of the test's own. Whatever of these
// is left when the object goes is removed.
//
//   SAMPLEINSTALL sample;
//   sample.Configure("Notekeeper Removal" + sample.tag);
//   INSTALLWALK walk = sample.Install("");
//   ... sample.install (the folder), sample.key (IniKey), sample.Entry() (its values) ...

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/installwalk.h"
#include "tests/support/testsupport.h"

struct SAMPLEINSTALL {
    SAMPLEINSTALL();
    ~SAMPLEINSTALL();
    SAMPLEINSTALL(const SAMPLEINSTALL&) = delete;
    SAMPLEINSTALL& operator=(const SAMPLEINSTALL&) = delete;

    // Writes the copy's setup.cfg: the sample's keys under this object's names, the program group
    // named group (remembered for the removal), and keys ("Key=value\n" ...) before them, which
    // win over the sample's own.
    void Configure(const std::string& group, const std::string& keys = "");
    // One installation from start to end, walked like a user (see WalkInstallation); the walk
    // and setup.exe's exit code are checked. The program group's window that setup.exe opens at
    // the end is closed again.
    INSTALLWALK Install(const std::string& arguments, const std::filesystem::path& screenshots = {},
                        const PAGEACTION& onPage = nullptr);
    // The text values of the uninstall entry (empty when there is none).
    std::map<std::string, std::string> Entry() const;

    SCRATCHDIR dir;
    // " <process>-<run>": added to every name the installation makes.
    std::string tag;
    // IniKey: the uninstall entry's name.
    std::string key;
    // The distribution (setup.exe, its modules, setup.cfg, the archives) and the installation
    // folder, both in the scratch folder.
    std::filesystem::path folder, install;
    // The current user's and all users' programs folders of the start menu, and the desktop.
    std::filesystem::path userPrograms, commonPrograms, desktop;
    // Names of program groups and file-type keys that Configure gave out.
    std::vector<std::filesystem::path> groups;
    std::vector<std::string> fileTypes;
};

// The sample's distribution folder as the build makes it (dist/sample beside bin/).
std::filesystem::path SampleDistribution();
// A value of a key's values; "<absent>" when there is no such value.
std::string Value(const std::map<std::string, std::string>& values, const char* name);
