#include "wizard/setupstate.h"

HASH gSetupConfig;
STRING gInstallDir;
STRING gInstallType;
STRING gProgramGroupDir;
STRING gAllUsersGroup;
STRING gProductTitle;
STRING gActiveSyncManager;
STRING gUninstallKey;
STRING gUninstallAppName;
STRING gUninstallPath;
STRING gRemoveUserData;
