#include "setup/relaunch.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/filename.h"
#include "base/filesys.h"
#include "base/osys.h"
#include "base/osysfile.h"
#include "base/scopedhandle_win32.h"
#include "base/sysinfo.h"
#include "frame/ombix_win32.h"
#include "log/platform.h"
#include "log/win32api.h"
#include "setup/quiet.h"
#include "setup/setupmain.h"

namespace {

constexpr const char* UNINSTALLMUTEXPREFIX = "Ombix_Uninstall_";
constexpr const char* INSTALLMUTEXPREFIX = "Ombix_Install_";
// How long the relaunched copy waits for the first process to let go of the product's mutex.
constexpr int MUTEXWAITMS = 5000;
constexpr int MUTEXPOLLMS = 100;
constexpr int NAMEATTEMPTS = 1000;

// The product's single-instance guards.
std::unique_ptr<MUTEXSEM> gUninstallMutex;
std::unique_ptr<MUTEXSEM> gInstallMutex;

// Whether another process holds the guard of that name.
bool GuardTaken(const STRING& name)
{
    SCOPEDHANDLE mutex(OpenMutexA(SYNCHRONIZE, FALSE, name.Buffer));
    return mutex.IsValid();
}

STRING Comparable(const STRING& path)
{
    STRING full = FILESYS::FullPath(path.Buffer);
    return NormalisedPath(full.HasBuffer() ? full : path);
}

// A folder that did not exist before: CreateDirectory fails for a name that is taken, so no one
// can have put anything into it beforehand.
STRING MakeNewFolder(const STRING& temp)
{
    STRING parent = NormalisedPath(temp);
    for (int attempt = 0; attempt < NAMEATTEMPTS; ++attempt) {
        STRING folder;
        folder.Format("%s\\%s%lx-%x", parent.Buffer, RELAUNCHFOLDERPREFIX,
                      PLATFORM::ProcessId(), unsigned(GetTickCount() + attempt));
        if (FILESYS::MakeDir(folder.Buffer))
            return folder;
        // Only a taken name is worth another try.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    LOGIT("SETUP::RunUninstall no new folder below %s\n", parent.Text());
    return STRING();
}

// The files that go with the program: every "setup*.dll" of the folder, not of its subfolders.
STRINGARRAY ProgramLibraries(const STRING& folder)
{
    STRINGARRAY libraries(8);
    OSYS::ListFiles(folder, "setup*.dll", &libraries, false);
    return libraries;
}

// The program and the libraries copied into a new folder below temp: the folder, or a string
// without buffer when something failed (what was copied by then is removed again).
STRING CopyProgramToNewFolder(const STRING& temp, const STRING& program,
                              const STRINGARRAY& libraries)
{
    STRING folder = MakeNewFolder(temp);
    if (!folder.HasBuffer())
        return folder;
    STRINGARRAY files(libraries);
    files.Insert(0, program);
    for (int i = 0; i < files.Count(); ++i) {
        FILENAME source(files[i]);
        FILENAME target(folder, source.GetName());
        if (source.Copy(target.Buffer, true))
            continue;
        LOGIT("SETUP::RunUninstall cannot copy %s to %s\n", source.Text(), target.Text());
        OSYS::DeleteTree(folder, "*", true);
        return STRING();
    }
    return folder;
}

// The files this process runs from that lie in the installation folder: the program, its
// language module, a hook library from there.
STRINGARRAY RunningFiles(const STRING& program)
{
    STRINGARRAY running(4);
    STRINGARRAY candidates(4);
    candidates.Add(program);
    for (HMODULE module : {gLanguageModule, GetModuleHandleA("SETUPHOOK")}) {
        char path[MAX_PATH] = "";
        if (module && GetModuleFileNameA(module, path, sizeof(path)))
            candidates.Add(STRING(path));
    }
    for (int i = 0; i < candidates.Count(); ++i)
        if (Comparable(FILENAME(candidates[i]).GetPath()) == Comparable(gUninstallPath))
            running.Add(candidates[i]);
    return running;
}

using MOVES = std::vector<std::pair<STRING, STRING>>;

// Windows renames the files of a running program but deletes none of them: they leave the
// installation folder for the copy's folder, under names of their own, so that the copy's
// deletion at restart takes them too. The moves made.
MOVES MoveRunningFiles(const STRING& program, const STRING& folder)
{
    MOVES moved;
    STRINGARRAY running = RunningFiles(program);
    for (int i = 0; i < running.Count(); ++i) {
        STRING target = FILENAME(folder, STRING("running-") + FILENAME(running[i]).GetName());
        if (MoveFileExA(running[i].Buffer, target.Buffer, 0)) {
            moved.emplace_back(running[i], target);
            continue;
        }
        // Another drive: the file goes at the next restart.
        bool later = MoveFileExA(running[i].Buffer, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
        LOGIT("SETUP::RunUninstall %s stays, deleted at restart: %d\n", running[i].Text(),
              int(later));
    }
    return moved;
}

// Runs the copy and waits for its end and its exit code, this process's files and its current
// directory (which would keep the folder too) out of the installation folder meanwhile; they come
// back when the copy does not start.
bool RunCopyAndWait(const STRING& copy, const STRING& arguments, const STRING& folder,
                    const STRING& program, int& exitCode)
{
    MOVES moved = MoveRunningFiles(program, folder);
    OSYS::SetCurrentDirectory(folder.Buffer);
    if (OSYS::StartProgram(copy.Buffer, arguments.Buffer, folder.Buffer, nullptr,
                           STARTPROGRAM_WAIT, nullptr, &exitCode)) {
        LOGIT("SETUP::RunUninstall the copy ended with exit code %d\n", exitCode);
        return true;
    }
    for (const auto& [from, to] : moved)
        MoveFileExA(to.Buffer, from.Buffer, 0);
    OSYS::SetCurrentDirectory(gUninstallPath.Buffer);
    return false;
}

} // namespace

STRING KernelObjectName(const char* prefix, const STRING& appName)
{
    STRING name = STRING(prefix) + appName;
    // A backslash would name a namespace, and the system takes no longer names.
    if (name.Length() >= MAX_PATH)
        name.SetLength(MAX_PATH - 1);
    for (STRING_SIZE_T i = 0; i < name.Length(); ++i)
        if (name.Buffer[i] == '\\' || static_cast<unsigned char>(name.Buffer[i]) < ' ')
            name.Buffer[i] = '_';
    return name;
}

bool TakeInstallMutex(const STRING& appName)
{
    STRING name = KernelObjectName(INSTALLMUTEXPREFIX, appName);
    auto mutex = std::make_unique<MUTEXSEM>(false, name.Buffer);
    bool alone = GetLastError() != ERROR_ALREADY_EXISTS &&
                 !GuardTaken(KernelObjectName(UNINSTALLMUTEXPREFIX, appName));
    if (!alone) {
        LOGIT("SETUP::SetupMain another installation or removal of %s runs\n", appName.Text());
        return false;
    }
    gInstallMutex = std::move(mutex);
    return true;
}

bool InstallationRunning(const STRING& appName)
{
    return GuardTaken(KernelObjectName(INSTALLMUTEXPREFIX, appName));
}

bool TakeUninstallMutex(bool wait)
{
    STRING name = KernelObjectName(UNINSTALLMUTEXPREFIX, gUninstallAppName);
    for (int waited = 0;; waited += MUTEXPOLLMS) {
        auto mutex = std::make_unique<MUTEXSEM>(false, name.Buffer);
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            gUninstallMutex = std::move(mutex);
            return true;
        }
        mutex.reset();
        if (!wait || waited >= MUTEXWAITMS)
            break;
        OSYS::Sleep(MUTEXPOLLMS);
    }
    LOGIT("SETUP::RunUninstall another uninstaller of %s runs\n", gUninstallAppName.Text());
    return false;
}

bool RelaunchFromTemp(const STRING& program, const STRING& temp, int* exitCode)
{
    if (temp.IsEmpty() || !FILENAME(temp).IsDirectory())
        return false;
    STRINGARRAY libraries = ProgramLibraries(gUninstallPath);
    if (libraries.Count() < 2)
        return false;
    STRING folder = CopyProgramToNewFolder(temp, program, libraries);
    if (!folder.HasBuffer())
        return false;
    // The copy takes the guard over: if this process still held it, the copy would take itself
    // for a second uninstaller and end without removing anything.
    gUninstallMutex.reset();
    STRING copy = FILENAME(folder, FILENAME(program).GetName());
    STRING arguments = STRING("-remove \"") + gUninstallKey + "\" -final";
    bool started = exitCode ? RunCopyAndWait(copy, arguments + UnattendedSwitches(), folder,
                                             program, *exitCode)
                            : OSYS::StartProgram(copy.Buffer, arguments.Buffer, folder.Buffer,
                                                 nullptr, 0);
    if (started)
        return true;
    LOGIT("SETUP::RunUninstall the copy in %s did not start\n", folder.Text());
    OSYS::DeleteTree(folder, "*", true);
    if (TakeUninstallMutex(false))
        return false;
    if (exitCode)
        *exitCode = SETUPEXIT_UNINSTALLRUNNING;
    return true;
}

bool RunsFromRelaunchFolder(const STRING& program, const STRING& temp)
{
    if (temp.IsEmpty() || program.IsEmpty())
        return false;
    FILENAME folder(FILENAME(program).GetPath());
    STRING name = folder.GetName();
    STRING prefix(RELAUNCHFOLDERPREFIX);
    return name.Left(prefix.Length()) == prefix && Comparable(folder.GetPath()) == Comparable(temp) &&
           folder.IsDirectory();
}

int DeleteAtRestart(const STRING& folder)
{
    STRINGARRAY files(8);
    OSYS::ListFiles(folder, "*", &files, false);
    files.Add(folder);
    int scheduled = 0;
    // The files first: the system empties the folder before it removes it.
    for (int i = 0; i < files.Count(); ++i) {
        bool ok = MoveFileExA(files[i].Buffer, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
        LOGIT("SETUP::RunUninstall %s deleted at restart: %d\n", files[i].Text(), int(ok));
        scheduled += ok;
    }
    return scheduled;
}
