#include "setup/relaunch.h"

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

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include "setup/quiet.h"
#include "setup/setupmain.h"
#include "wizard/uninstallentry.h"

namespace {

constexpr const char* UNINSTALLMUTEXPREFIX = "Ombix_Uninstall_";
constexpr const char* INSTALLMUTEXPREFIX = "Ombix_Install_";
// How long the relaunched copy waits for the first process to let go of the product's mutex.
constexpr int MUTEXWAITMS = 5000;
constexpr int MUTEXPOLLMS = 100;
constexpr int NAMEATTEMPTS = 1000;
constexpr const char* SYSTEMSID = "S-1-5-18";

// The product's single-instance guards.
SCOPEDHANDLE gUninstallMutex;
SCOPEDHANDLE gInstallMutex;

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

// The user the program runs as, as a SID text; empty when the system does not tell.
STRING OwnSid()
{
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened))
        return STRING("");
    SCOPEDHANDLE token(opened);
    alignas(8) BYTE buffer[256];
    DWORD size = 0;
    char* text = nullptr;
    if (!GetTokenInformation(token.Get(), TokenUser, buffer, sizeof(buffer), &size) ||
        !ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text))
        return STRING("");
    STRING sid(text);
    LocalFree(text);
    return sid;
}

// As SYSTEM (as deployment tools run it) the environment's TEMP may be anybody's; the system's
// own lies in the Windows folder.
STRING OwnTemp(const STRING& temp)
{
    if (!(OwnSid() == SYSTEMSID))
        return temp;
    char windows[MAX_PATH];
    UINT n = GetWindowsDirectoryA(windows, sizeof(windows));
    return n > 0 && n < sizeof(windows) ? STRING(windows) + "\\Temp" : temp;
}

// A folder that did not exist before: CreateDirectory fails for a name that is taken, so no one
// can have put anything into it beforehand; and with a security descriptor of its own, not
// TEMP's, so that nobody but the program's user, SYSTEM and the administrators can put anything
// into it afterwards.
STRING MakeNewFolder(const STRING& temp)
{
    STRING parent = NormalisedPath(temp);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    STRING sddl = RelaunchFolderSecurity();
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.Buffer, SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        LOGIT("SETUP::RunUninstall no security descriptor %s\n", sddl.Text());
        return STRING();
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    struct OWNED {
        PSECURITY_DESCRIPTOR descriptor;
        ~OWNED() { LocalFree(descriptor); }
    } owned{descriptor};
    for (int attempt = 0; attempt < NAMEATTEMPTS; ++attempt) {
        STRING folder;
        folder.Format("%s\\%s%lx-%x", parent.Buffer, RELAUNCHFOLDERPREFIX,
                      PLATFORM::ProcessId(), unsigned(GetTickCount() + attempt));
        if (CreateDirectoryA(folder.Buffer, &attributes))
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

// The folder's owner and access list as the system keeps them (SDDL); empty when unreadable.
STRING FolderSecurity(const STRING& folder)
{
    constexpr SECURITY_INFORMATION WHAT = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(folder.Buffer, SE_FILE_OBJECT, WHAT, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return STRING("");
    char* text = nullptr;
    STRING security("");
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, WHAT,
                                                             &text, nullptr)) {
        security = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return security;
}

bool SameContent(const STRING& a, const STRING& b)
{
    FILE* fa = FILENAME::fsopen(a.Buffer, "rb");
    FILE* fb = FILENAME::fsopen(b.Buffer, "rb");
    bool same = fa && fb;
    char blockA[4096], blockB[4096];
    while (same) {
        size_t na = fread(blockA, 1, sizeof(blockA), fa);
        size_t nb = fread(blockB, 1, sizeof(blockB), fb);
        same = na == nb && memcmp(blockA, blockB, na) == 0;
        if (na == 0)
            break;
    }
    if (fa)
        fclose(fa);
    if (fb)
        fclose(fb);
    return same;
}

// Before the copy starts: its folder is a folder, not a link, still under the descriptor written,
// and holds exactly the files copied, each as its source, so that nothing another process put
// there in the meantime runs with this process's rights.
bool IsAsWritten(const STRING& folder, const STRING& written, const STRINGARRAY& sources)
{
    FILENAME made(folder);
    STRING real = FILESYS::RealPath(folder.Buffer);
    STRING expected = FILESYS::RealPath(made.GetPath().Buffer) + "\\" + made.GetName();
    if (!real.HasBuffer() || !(real == expected) ||
        (FILESYS::Attributes(folder.Buffer) & FILESYS::ATTR_REPARSE)) {
        LOGIT("SETUP::RunUninstall %s is not where it was made\n", folder.Text());
        return false;
    }
    STRING security = FolderSecurity(folder);
    if (security.IsEmpty() || !(security == written)) {
        LOGIT("SETUP::RunUninstall %s lost its security descriptor: %s\n", folder.Text(),
              security.Text());
        return false;
    }
    STRINGARRAY present(8);
    OSYS::ListFiles(folder, "*", &present, false);
    bool same = present.Count() == sources.Count();
    for (int i = 0; i < sources.Count() && same; ++i)
        same = SameContent(sources[i], FILENAME(folder, FILENAME(sources[i]).GetName()));
    if (!same)
        LOGIT("SETUP::RunUninstall %s holds other files than were copied\n", folder.Text());
    return same;
}

// The program and the libraries copied into a new folder below temp: the folder, or a string
// without buffer when something failed (what was copied by then is removed again).
STRING CopyProgramToNewFolder(const STRING& temp, const STRING& program,
                              const STRINGARRAY& libraries)
{
    STRING folder = MakeNewFolder(temp);
    if (!folder.HasBuffer())
        return folder;
    // As the system keeps it: a file system without security descriptors shows its own.
    STRING written = FolderSecurity(folder);
    LOGIT("SETUP::RunUninstall %s made with %s\n", folder.Text(), written.Text());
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
    if (!IsAsWritten(folder, written, files)) {
        LOGIT("SETUP::RunUninstall %s is not as written, not started\n", folder.Text());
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
    if (!gLanguageModulePath.IsEmpty())
        candidates.Add(gLanguageModulePath);
    HMODULE hook = GetModuleHandleA("SETUPHOOK");
    char path[MAX_PATH] = "";
    if (hook && GetModuleFileNameA(hook, path, sizeof(path)))
        candidates.Add(STRING(path));
    for (int i = 0; i < candidates.Count(); ++i)
        if (Comparable(FILENAME(candidates[i]).GetPath()) == Comparable(gUninstallPath))
            running.Add(candidates[i]);
    return running;
}

using MOVES = std::vector<std::pair<STRING, STRING>>;

// The name that the files this process runs from take in the copy's folder.
constexpr const char* RUNNINGPREFIX = "running-";

bool ProductStillInstalled()
{
    return ReadUninstallEntry(gUninstallKey).UninstallPath.HasBuffer();
}

// Windows renames the files of a running program but deletes none of them: they leave the
// installation folder for the copy's folder, under names of their own, so that the copy's
// deletion at restart takes them too. The moves made.
MOVES MoveRunningFiles(const STRING& program, const STRING& folder)
{
    MOVES moved;
    STRINGARRAY running = RunningFiles(program);
    for (int i = 0; i < running.Count(); ++i) {
        STRING target = FILENAME(folder, STRING(RUNNINGPREFIX) + FILENAME(running[i]).GetName());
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
    bool started = OSYS::StartProgram(copy.Buffer, arguments.Buffer, folder.Buffer, nullptr,
                                      STARTPROGRAM_WAIT, nullptr, &exitCode);
    if (started)
        LOGIT("SETUP::RunUninstall the copy ended with exit code %d\n", exitCode);
    // A copy that ended without removing the product (another uninstaller, a failure, a
    // cancel) leaves it installed: its program and modules come back, so that the entry's
    // command still works.
    if (started && !ProductStillInstalled())
        return true;
    for (const auto& [from, to] : moved) {
        bool back = MoveFileExA(to.Buffer, from.Buffer, 0) != FALSE;
        LOGIT("SETUP::RunUninstall %s back in place: %d\n", from.Text(), int(back));
    }
    OSYS::SetCurrentDirectory(gUninstallPath.Buffer);
    // The copy has ended: its folder serves nothing any more.
    if (started)
        OSYS::RemoveTree(folder, "*", true);
    return started;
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
    SCOPEDHANDLE mutex(CreateMutexA(nullptr, FALSE, name.Buffer));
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
        SCOPEDHANDLE mutex(CreateMutexA(nullptr, FALSE, name.Buffer));
        DWORD error = GetLastError();
        // Denied: another user's uninstaller holds it.
        if (!mutex.IsValid() && error != ERROR_ACCESS_DENIED) {
            LOGIT("SETUP::RunUninstall no guard named %s (error %lu), the removal goes on\n",
                  name.Text(), error);
            return true;
        }
        if (mutex.IsValid() && error != ERROR_ALREADY_EXISTS) {
            gUninstallMutex = std::move(mutex);
            return true;
        }
        mutex = SCOPEDHANDLE();
        if (!wait || waited >= MUTEXWAITMS)
            break;
        OSYS::Sleep(MUTEXPOLLMS);
    }
    LOGIT("SETUP::RunUninstall another uninstaller of %s runs\n", gUninstallAppName.Text());
    return false;
}

STRING RelaunchFolderSecurity()
{
    STRING sid = OwnSid();
    if (sid.IsEmpty())
        sid = SYSTEMSID;
    return "O:" + sid + "D:P(A;OICI;FA;;;" + sid + ")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
}

bool RelaunchFromTemp(const STRING& program, const STRING& givenTemp, int* exitCode)
{
    STRING temp = OwnTemp(givenTemp);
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
    gUninstallMutex = SCOPEDHANDLE();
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

bool RunsFromRelaunchFolder(const STRING& program, const STRING& givenTemp)
{
    STRING temp = OwnTemp(givenTemp);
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
    // Without the removal the first process takes its files back into the installation folder.
    bool removed = !ProductStillInstalled();
    STRING running(RUNNINGPREFIX);
    // The files first: the system empties the folder before it removes it.
    for (int i = 0; i < files.Count(); ++i) {
        if (!removed && FILENAME(files[i]).GetName().Left(running.Length()) == running)
            continue;
        bool ok = MoveFileExA(files[i].Buffer, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
        LOGIT("SETUP::RunUninstall %s deleted at restart: %d\n", files[i].Text(), int(ok));
        scheduled += ok;
    }
    return scheduled;
}
