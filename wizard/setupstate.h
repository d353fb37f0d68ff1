#pragma once
// The setup-wide state that the engine's steps and the product hooks share. It is set on the
// main thread; a worker reads it while the main thread leaves it alone.

#include "base/hash.h"
#include "base/strings.h"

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
