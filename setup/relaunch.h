#pragma once
// The uninstaller's move out of the installation folder: it copies itself and its libraries into
// a new folder of its own below TEMP and runs the removal from there, so that nothing keeps the
// installation folder busy. A folder of its own, because a program with administrator rights
// that starts from the shared TEMP folder loads any library lying there ("SETUPHOOK.dll" first).
// And the guards that let one installation and one uninstaller of a product run at a time.

#include "base/strings.h"

// The beginning of the names of the folders that a relaunch creates below TEMP.
constexpr const char* RELAUNCHFOLDERPREFIX = "OmbixUninstall-";

// Takes the product's single-instance guard (a named mutex for gUninstallAppName), held until
// the process ends or hands it over to its copy. True when this process is the product's only
// uninstaller now; with wait, a guard that is still taken is tried again for a few seconds.
bool TakeUninstallMutex(bool wait);

// The name of a kernel object for a product: the prefix and the AppName, every character that
// such a name cannot hold (a backslash, a control character) replaced by "_", at most MAX_PATH - 1
// characters.
STRING KernelObjectName(const char* prefix, const STRING& appName);
// Takes the installation's guard (a named mutex for the AppName), held until the process ends.
// False when another installation of the product holds it or a removal of it runs.
bool TakeInstallMutex(const STRING& appName);
// Whether an installation of the product holds its guard.
bool InstallationRunning(const STRING& appName);

// Copies the program and the "setup*.dll" files of gUninstallPath into a new folder below temp
// (the system's own TEMP when the program runs as SYSTEM)
// and starts the copy there to remove gUninstallKey, handing the guard over to it. True when
// this process is to end: the copy runs, or another uninstaller took the guard meanwhile. False
// when the removal is to run here: no usable temp, fewer than two libraries, a failed copy.
// With exitCode (an unattended removal) the copy runs unattended as well and this process waits
// for it: *exitCode is the copy's, or SETUPEXIT_UNINSTALLRUNNING for another uninstaller. The
// files this process runs from leave the installation folder meanwhile.
bool RelaunchFromTemp(const STRING& program, const STRING& temp, int* exitCode = nullptr);

// The security descriptor (SDDL) of the folder RelaunchFromTemp makes: owned by the program's
// user, open to that user, SYSTEM and the administrators only, nothing inherited.
STRING RelaunchFolderSecurity();

// True when the program lies in a folder that RelaunchFromTemp made below temp.
bool RunsFromRelaunchFolder(const STRING& program, const STRING& temp);

// Puts every file of the folder, then the folder itself, on the system's list of files to delete
// at the next restart. The number of entries that the system took.
int DeleteAtRestart(const STRING& folder);
