#pragma once
// The setup program's modes and the setup-wide state that its steps and hooks share.

#include "base/hash.h"
#include "base/strings.h"
#include "setup/steps.h"

extern HASH gSetupConfig;
extern STRING gInstallDir;
extern STRING gInstallType;
extern STRING gProgramGroupDir;
// "1" when the program group went into the start menu of all users; no buffer otherwise.
extern STRING gAllUsersGroup;
extern STRING gProductTitle;
extern STRING gActiveSyncManager;

// The uninstall-wide state: the key given with REMOVE, the product's name from its uninstall
// entry (the key itself when the entry names none), the installation folder from the entry, and
// the choice of the options page ("0" keep the user's data, "1" remove everything).
extern STRING gUninstallKey;
extern STRING gUninstallAppName;
extern STRING gUninstallPath;
extern STRING gRemoveUserData;

// Below HKEY_LOCAL_MACHINE: the parent of every product's uninstall entry.
constexpr const char* UNINSTALLKEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

int AppMain(int argc, char** argv, char** envp);
int SetupMain();
// The removal mode, given the program's own path: asks, moves the program out of the
// installation folder and runs the uninstallation wizard from there. 0, or with "/QUIET" the
// exit code of the removal.
int RunUninstall(const char* programPath);

// Fills the installation step table with the engine's seven steps and the free room after them.
void FillSetupSteps(STEP (&steps)[SETUPSTEPCOUNT]);
// Fills the uninstallation step table: welcome, options and removal, then the end.
void FillUninstallSteps(STEP (&steps)[UNINSTALLSTEPCOUNT]);
