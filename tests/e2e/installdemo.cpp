// installdemo: the demo's hands and eyes (tools/demo).
//
//   installdemo walk DIST SHOTS [SETUP ARGUMENTS]
//       starts DIST\setup.exe and installs its product as a user would, every page shot into
//       the folder SHOTS ("01-welcome.png" ...); closes the program group's window at the end
//   installdemo report DIST
//       shows what the installation of DIST's product left: its folder, its uninstall entry,
//       its shortcuts, and the command that removes it
//   installdemo remove DIST
//       runs that command and waits for it
//
// Exit code 0 when it did what it was asked, 1 when not, 2 for a usage error.

#include "log/win32api.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/hash.h"
#include "base/registry.h"
#include "lang/langids.h"
#include "tests/e2e/installwalk.h"
#include "tests/e2e/setuprun.h"
#include "tests/support/shelllinks_win32.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* UNINSTALLROOT = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

const char USAGE[] = "usage: installdemo walk DIST SHOTS [SETUP ARGUMENTS]\n"
                     "       installdemo report DIST\n"
                     "       installdemo remove DIST\n";

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The product's uninstall key, as its setup.cfg names it.
std::string IniKey(const fs::path& dist)
{
    HASH config;
    if (!config.Load((dist / "setup.cfg").string().c_str()))
        return "";
    STRING key = config["IniKey"];
    return key.HasBuffer() ? key.Buffer : "";
}

std::string EntryValue(const std::string& key, const char* name)
{
    REGISTRY entry(HKEY_LOCAL_MACHINE, UNINSTALLROOT, key.c_str(), REGISTRY_READ);
    STRING value;
    return entry.Read(name, value) ? value.Text() : "";
}

// Starts the command line in the folder; with wait, the exit code once it ends.
bool Start(std::string commandLine, const fs::path& folder, bool wait, PROCESS_INFORMATION* started)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    std::string directory = folder.string();
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, started)) {
        fprintf(stderr, "installdemo: cannot start %s (error %lu)\n", commandLine.c_str(),
                GetLastError());
        return false;
    }
    if (wait)
        WaitForSingleObject(started->hProcess, INFINITE);
    return true;
}

int Walk(const fs::path& dist, const fs::path& shots, int argc, char** argv)
{
    std::string commandLine = Quoted((dist / "setup.exe").string());
    for (int i = 0; i < argc; ++i)
        commandLine += " " + Quoted(argv[i]);
    PROCESS_INFORMATION setup{};
    if (!Start(commandLine, dist, false, &setup))
        return 1;
    INSTALLWALK walk = WalkInstallation(setup.dwProcessId, shots);
    for (const WALKEDPAGE& page : walk.pages)
        printf("  %-14s %s\n", PageName(page.id).c_str(), page.title.c_str());
    if (!walk.finalBox.title.empty())
        printf("  and the box \"%s\": %s\n", walk.finalBox.title.c_str(),
               walk.finalBox.text.c_str());
    // A walk that stopped leaves nobody to end the wizard.
    bool ended =
        walk.failure.empty() && WaitForSingleObject(setup.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(setup.hProcess, 1);
    CloseHandle(setup.hThread);
    CloseHandle(setup.hProcess);
    std::string group = EntryValue(IniKey(dist), "UninstallStartmenu");
    if (!group.empty())
        CloseFolderWindow(group);
    if (!walk.failure.empty() || !ended) {
        fprintf(stderr, "installdemo: %s\n",
                walk.failure.empty() ? "setup.exe did not end" : walk.failure.c_str());
        return 1;
    }
    return 0;
}

std::string Files(uintmax_t count)
{
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

// The files right in the folder one by one, each folder below it as a count: a product has more
// files than a screen shows.
void ListFolder(const fs::path& folder)
{
    std::error_code error;
    std::vector<std::string> lines;
    uintmax_t files = 0, bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_directory()) {
            uintmax_t size = entry.file_size(error);
            lines.push_back(name + "  (" + std::to_string(size) + " bytes)");
            ++files;
            bytes += size;
            continue;
        }
        uintmax_t inside = 0, insideBytes = 0;
        for (const auto& below : fs::recursive_directory_iterator(entry.path(), error))
            if (!below.is_directory()) {
                ++inside;
                insideBytes += below.file_size(error);
            }
        lines.push_back(name + "\\  (" + Files(inside) + ", " + std::to_string(insideBytes) +
                        " bytes)");
        files += inside;
        bytes += insideBytes;
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        printf("  %s\n", line.c_str());
    printf("  %s, %ju bytes in all\n", Files(files).c_str(), bytes);
}

void ListEntry(const std::string& key)
{
    for (auto [name, value] : RegistryValues(HKEY_LOCAL_MACHINE, UNINSTALLROOT + key)) {
        if (value.size() > 100)
            value = value.substr(0, 97) + "...";
        printf("  %-24s %s\n", name.c_str(), value.c_str());
    }
}

void ListShortcut(const fs::path& file)
{
    SHELLLINKSEEN link;
    std::string address;
    if (fs::exists(file.string() + ".LNK") && ReadShellLink(file.string() + ".LNK", &link))
        printf("  %s.LNK -> %s %s\n", file.filename().string().c_str(), Quoted(link.path).c_str(),
               link.arguments.c_str());
    else if (!(address = ReadInternetShortcut(file.string() + ".URL")).empty())
        printf("  %s.URL -> %s\n", file.filename().string().c_str(), address.c_str());
    else
        printf("  %s: missing\n", file.filename().string().c_str());
}

void ListShortcuts(const fs::path& folder, const std::string& names)
{
    for (size_t at = 0; at <= names.size();) {
        size_t bar = names.find('|', at);
        std::string name =
            names.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        if (!name.empty())
            ListShortcut(folder / name);
        if (bar == std::string::npos)
            break;
        at = bar + 1;
    }
}

int Report(const fs::path& dist)
{
    std::string key = IniKey(dist);
    std::string folder = EntryValue(key, "UninstallPath");
    if (key.empty() || folder.empty()) {
        printf("The product of %s is not installed.\n", dist.string().c_str());
        return 1;
    }
    printf("\n%s %s is installed in %s:\n", EntryValue(key, "AppName").c_str(),
           EntryValue(key, "DisplayVersion").c_str(), folder.c_str());
    ListFolder(folder);
    printf("\nIts uninstall entry, HKEY_LOCAL_MACHINE\\%s%s:\n", UNINSTALLROOT, key.c_str());
    ListEntry(key);
    std::string group = EntryValue(key, "UninstallStartmenu");
    if (!group.empty()) {
        printf("\nIts program group in the start menu, %s:\n", group.c_str());
        ListShortcuts(group, EntryValue(key, "UninstallStartmenuFiles"));
    }
    std::string desktopFiles = EntryValue(key, "UninstallDesktopFiles");
    if (!desktopFiles.empty()) {
        char desktop[MAX_PATH] = "";
        SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop);
        printf("\nOn the desktop, %s:\n", desktop);
        ListShortcuts(desktop, desktopFiles);
    }
    printf("\nIts uninstall command: %s\n", EntryValue(key, "UninstallString").c_str());
    return 0;
}

int Remove(const fs::path& dist)
{
    std::string command = EntryValue(IniKey(dist), "UninstallString");
    if (command.empty()) {
        printf("The product of %s is not installed.\n", dist.string().c_str());
        return 1;
    }
    PROCESS_INFORMATION removal{};
    if (!Start(command, "", true, &removal))
        return 1;
    CloseHandle(removal.hThread);
    CloseHandle(removal.hProcess);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string verb = argc > 2 ? argv[1] : "";
    if (verb == "walk" && argc > 3)
        return Walk(argv[2], argv[3], argc - 4, argv + 4);
    if (verb == "report")
        return Report(argv[2]);
    if (verb == "remove")
        return Remove(argv[2]);
    fputs(USAGE, stderr);
    return 2;
}
