#pragma once
// The setup program's modes: installation, removal, and the step tables they run.

#include "wizard/setupstate.h"
#include "wizard/steps.h"

int AppMain(int argc, char** argv, char** envp);
// The product's name from setup.cfg; empty, never the null text, when the key is missing.
STRING AppName();
int SetupMain();
// The removal mode, given the program's own path: asks, moves the program out of the
// installation folder and runs the uninstallation wizard from there. 0, or with "/QUIET" the
// exit code of the removal.
int RunUninstall(const char* programPath);

// Fills the installation step table with the engine's seven steps and the free room after them.
void FillSetupSteps(STEP (&steps)[SETUPSTEPCOUNT]);
// Fills the uninstallation step table: welcome, options and removal, then the end.
void FillUninstallSteps(STEP (&steps)[UNINSTALLSTEPCOUNT]);
