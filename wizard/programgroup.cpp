#include "wizard/programgroup.h"

#include <initializer_list>

#include "base/filename.h"
#include "base/filesys.h"
#include "base/osysfile.h"
#include "base/sysinfo.h"

namespace {

bool IsMenuFolder(const STRING& group, const STARTMENUFOLDERS& menu)
{
    STRING wanted = NormalisedPath(group);
    for (const STRING* folder :
         {&menu.Programs, &menu.Startup, &menu.CommonPrograms, &menu.CommonStartup})
        if (NormalisedPath(*folder) == wanted)
            return true;
    return false;
}

// By the full path: a group written as "Programs\Old\..\.." is no folder below the menu.
bool IsInsideProgramsMenu(const STRING& group, const STARTMENUFOLDERS& menu)
{
    STRING full = FILESYS::FullPath(group.Text());
    if (!full.HasBuffer())
        return false;
    STRING folder = WithoutTrailingSeparators(full);
    for (const STRING* programs : {&menu.Programs, &menu.CommonPrograms}) {
        if (programs->IsEmpty())
            continue;
        bool below =
            folder.Length() > programs->Length() &&
            ombix_strnicmp(folder.Buffer, programs->Buffer, size_t(programs->Length())) == 0;
        if (below)
            return true;
    }
    return false;
}

} // namespace

STARTMENUFOLDERS SystemStartMenuFolders()
{
    return {FILESYS::SystemFolder(OSYS::PROGRAMSFOLDER), FILESYS::SystemFolder(OSYS::STARTUPFOLDER),
            FILESYS::SystemFolder(OSYS::COMMONPROGRAMSFOLDER),
            FILESYS::SystemFolder(OSYS::COMMONSTARTUPFOLDER)};
}

GROUPREMOVAL ProgramGroupRemoval(const STRING& group, const STARTMENUFOLDERS& menu)
{
    if (OSYS::IsProtectedFolder(group) || IsMenuFolder(group, menu))
        return GROUPREMOVAL::SHORTCUTS;
    return IsInsideProgramsMenu(group, menu) ? GROUPREMOVAL::EVERYFILE : GROUPREMOVAL::EMPTYFOLDERS;
}

GROUPREMOVAL ProgramGroupRemoval(const STRING& group)
{
    return ProgramGroupRemoval(group, SystemStartMenuFolders());
}
