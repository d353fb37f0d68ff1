#include "setup/setupmain.h"

HASH gSetupConfig;
STRING gInstallDir;
STRING gInstallType;
STRING gProgramGroupDir;
STRING gAllUsersGroup;
