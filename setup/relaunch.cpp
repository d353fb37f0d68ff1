#include "setup/relaunch.h"

#include "base/filename.h"
#include "base/filesys.h"
#include "base/osysfile.h"
#include "frame/platform.h"
#include "frame/win32api.h"

namespace {

constexpr int NAMEATTEMPTS = 1000;

STRING Comparable(const STRING& path)
{
    STRING full = FILESYS::FullPath(path.Buffer);
    FILENAME name;
    name = full.HasBuffer() ? full : path;
    return name;
}

// A folder that did not exist before: CreateDirectory fails for a name that is taken, so no one
// can have put anything into it beforehand.
STRING MakeNewFolder(const STRING& temp)
{
    FILENAME parent;
    parent = temp;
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

} // namespace

STRINGARRAY ProgramLibraries(const STRING& folder)
{
    STRINGARRAY libraries(8);
    OSYS::ListFiles(folder, "setup*.dll", &libraries, false);
    return libraries;
}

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
