#pragma once
// The start-menu step (StepStartMenu in wizard/steps.h): the page asks where the program group
// goes and whether a desktop shortcut is wanted; then the group, its shell links (.LNK) and
// Internet shortcuts (.URL), the desktop link, the values the uninstaller reads back and the
// firewall exceptions are made. Windows only.

#include "base/strings.h"

// A shell link as the shell keeps it.
struct SHELLLINK {
    STRING Path;
    STRING Arguments;
    STRING WorkingFolder;
    // No icon location is stored while it is empty.
    STRING IconPath;
    int IconIndex = 0;
};

// Saves the link as file through the shell's ShellLink object; COM must be initialised on the
// calling thread. True when the file was written.
bool SaveShellLink(const STRING& file, const SHELLLINK& link);
// Saves an Internet shortcut to address through the shell's InternetShortcut object, the shell
// completing an address without protocol. True when the file was written.
bool SaveInternetShortcut(const STRING& file, const STRING& address);
