#pragma once
// Which program group a removal may delete, and how much of it: one rule for the uninstaller and
// for the terminal product's hook, which removes the groups of its older versions.

#include "base/strings.h"

enum class GROUPREMOVAL {
    // One of the start menu's own folders, or a folder that must never go as a whole: they hold
    // what other products put there, so only the group's recorded shortcuts go.
    SHORTCUTS,
    // A folder of its own outside the programs menus: its recorded shortcuts, then whatever is
    // left empty.
    EMPTYFOLDERS,
    // A folder of its own inside a programs menu: every file in it, then the folder.
    EVERYFILE,
};

// The start menu's folders as OSYS::GetSystemPath gives them: ending in "\", no buffer when the
// system does not know one.
struct STARTMENUFOLDERS {
    STRING Programs, Startup, CommonPrograms, CommonStartup;
};
STARTMENUFOLDERS SystemStartMenuFolders();

// A group is compared in FILENAME's form ("/" or a trailing separator make no difference); it is
// inside a programs menu when its full path ("." and ".." resolved) lies below one of them.
GROUPREMOVAL ProgramGroupRemoval(const STRING& group, const STARTMENUFOLDERS& menu);
GROUPREMOVAL ProgramGroupRemoval(const STRING& group);
