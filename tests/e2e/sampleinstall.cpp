#include "tests/e2e/sampleinstall.h"

#include <gtest/gtest.h>

#include "log/win32api.h"

#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/e2e/setuprun.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* UNINSTALLROOT = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

fs::path ShellFolder(int csidl)
{
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::vector<std::string> Elements(const std::string& list)
{
    std::vector<std::string> elements;
    std::istringstream in(list);
    std::string element;
    while (std::getline(in, element, '|'))
        elements.push_back(element);
    return elements;
}

std::string Joined(const std::vector<std::string>& elements)
{
    std::string list;
    for (const std::string& element : elements)
        list += (list.empty() ? "" : "|") + element;
    return list;
}

} // namespace

fs::path SampleDistribution()
{
    return BinDir().parent_path() / "dist" / "sample";
}

std::string Value(const std::map<std::string, std::string>& values, const char* name)
{
    auto found = values.find(name);
    return found == values.end() ? "<absent>" : found->second;
}

SAMPLEINSTALL::SAMPLEINSTALL()
{
    static int runs = 0;
    std::string run = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
    tag = " " + run;
    key = "OmbixSampleE2E" + run;
    folder = fs::path(dir.Path()) / "dist";
    install = fs::path(dir.Path()) / "Notekeeper";
    fs::copy(SampleDistribution(), folder, fs::copy_options::recursive);
    userPrograms = ShellFolder(CSIDL_PROGRAMS);
    commonPrograms = ShellFolder(CSIDL_COMMON_PROGRAMS);
    desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
}

SAMPLEINSTALL::~SAMPLEINSTALL()
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, (UNINSTALLROOT + key).c_str());
    for (const std::string& type : fileTypes)
        RegDeleteTreeA(HKEY_CLASSES_ROOT, type.c_str());
    std::error_code error;
    for (const fs::path& group : groups) {
        fs::remove_all(userPrograms / group, error);
        fs::remove_all(commonPrograms / group, error);
    }
    // Only the items' names can be on the desktop; every one carries the tag.
    for (const auto& entry : fs::directory_iterator(desktop, error)) {
        std::string name = entry.path().stem().string();
        if (name.size() > tag.size() && name.compare(name.size() - tag.size(), tag.size(), tag) == 0)
            fs::remove(entry.path(), error);
    }
}

void SAMPLEINSTALL::Configure(const std::string& group, const std::string& keys)
{
    groups.push_back(group);
    std::ifstream sample(SampleDistribution() / "setup.cfg");
    std::ostringstream config;
    config << "IniKey=" << key << "\nInstallPath=*" << ConfigValue(install.string())
           << "\nStartmenuName=" << group << "\n"
           << keys;
    std::string line;
    while (std::getline(sample, line)) {
        size_t equals = line.find('=');
        std::string name = line.substr(0, equals);
        std::vector<std::string> elements = Elements(line.substr(equals + 1));
        // The items' names, in every language: each is a shortcut's file name.
        if (name.rfind("StartmenuOpts", 0) == 0) {
            for (std::string& element : elements)
                element.insert(std::min(element.find(';'), element.size()), tag);
            line = name + "=" + Joined(elements);
        }
        // Extension and class of each file type.
        if (name == "FileTypes") {
            for (std::string& element : elements) {
                size_t semicolon = element.find(';');
                size_t equalsSign = element.find('=', semicolon);
                std::string extension = element.substr(0, semicolon) + tag;
                std::string typeClass = element.substr(semicolon + 1, equalsSign - semicolon - 1) + tag;
                element = extension + ";" + typeClass + element.substr(equalsSign);
                fileTypes.push_back(extension);
                fileTypes.push_back(typeClass);
            }
            line = name + "=" + Joined(elements);
        }
        config << line << "\n";
    }
    std::ofstream(folder / "setup.cfg") << config.str();
}

INSTALLWALK SAMPLEINSTALL::Install(const std::string& arguments, const fs::path& screenshots,
                                   const PAGEACTION& onPage)
{
    SETUPPROCESS setup(folder, arguments);
    INSTALLWALK walk = WalkInstallation(setup.Id(), screenshots, onPage);
    EXPECT_EQ(walk.failure, "");
    EXPECT_EQ(setup.Finish().exitCode, 0u);
    // setup.exe shows the group it made (or found) at the end, in a folder window of Explorer.
    fs::path group = Value(Entry(), "UninstallStartmenu");
    std::error_code error;
    if (fs::is_directory(group, error))
        CloseFolderWindow(group);
    return walk;
}

std::map<std::string, std::string> SAMPLEINSTALL::Entry() const
{
    return RegistryValues(HKEY_LOCAL_MACHINE, UNINSTALLROOT + key);
}
