#pragma once
// The uninstaller's move out of the installation folder: it copies itself and its libraries into
// a new folder of its own below TEMP and runs the removal from there, so that nothing keeps the
// installation folder busy. A folder of its own, because a program with administrator rights
// that starts from the shared TEMP folder loads any library lying there ("SETUPHOOK.dll" first).

#include "base/stringarray.h"
#include "base/strings.h"

// The beginning of the names of the folders that a relaunch creates below TEMP.
constexpr const char* RELAUNCHFOLDERPREFIX = "OmbixUninstall-";

// The files that go with the program: every "setup*.dll" of the folder, not of its subfolders.
STRINGARRAY ProgramLibraries(const STRING& folder);

// Creates a folder below temp under a name that nobody used before, and copies the program and
// the libraries into it. The folder, or a string without buffer when something failed; what was
// copied by then is removed again.
STRING CopyProgramToNewFolder(const STRING& temp, const STRING& program,
                              const STRINGARRAY& libraries);

// True when the program lies in a folder that CopyProgramToNewFolder made below temp.
bool RunsFromRelaunchFolder(const STRING& program, const STRING& temp);

// Puts every file of the folder, then the folder itself, on the system's list of files to delete
// at the next restart. The number of entries that the system took.
int DeleteAtRestart(const STRING& folder);
