#pragma once
// Unattended runs for administrators: "/QUIET" installs or removes without any window. Every
// page passes as if its "InstallSkip..." key were set, every question gets its safe answer, and
// every error that would show a box is logged and becomes the run's exit code (setup/exitcodes.h).
// "/PASSIVE" runs the same way and shows only a small window with the progress.

#include "base/hash.h"
#include "base/strings.h"
#include "frame/approot.h"
#include "setup/exitcodes.h"

// Reads "/QUIET" and "/PASSIVE" once (the quiet one wins), before the language module is loaded.
// In an unattended run no box and no assertion box is shown from then on: each is logged
// (assertions also in "assert.log"); a question is answered No, a notice OK.
void BeginQuietRun();
// Whether this run is unattended, quiet or passive.
bool QuietRun();
// Whether this unattended run shows its progress.
bool PassiveRun();
// Sets the state as BeginQuietRun would, without touching the boxes.
void SetQuietRun(bool quiet);
void SetUnattendedRun(UNATTENDED mode);

// A failure of an unattended run: the first one recorded becomes the exit code. Runs without
// "/QUIET" record nothing.
void QuietFailure(int exitCode);
// The installation completed, with files that take their place at the next restart: without a
// failure the run ends with SETUPEXIT_RESTART.
void QuietRestartRequired();
// The exit code of the run: the first failure recorded, else 0 or SETUPEXIT_RESTART.
int QuietExitCode();

// An error box; in an unattended run the error is logged and ends the run with the exit code.
void SetupErrorBox(void* owner, const char* title, const char* text, int exitCode);

// "/PURGE": the removal takes everything, the user's data included. The options page starts with
// that choice; an unattended removal takes it without the question.
bool PurgeRequested();
// The switches that carry an unattended removal over to the uninstaller's copy ("" for others).
STRING UnattendedSwitches();

// The switches of an installation as the pages' own keys: with "/QUIET" every page passes as by
// its "InstallSkip..." key, the licence is accepted and no final box follows; "/DIR:<folder>" or
// "-DIR <folder>" (shell strings expanded, relative to startDir) becomes InstallDirectory,
// "/GROUP:1|2|3" InstallProgramGroup and "/DESKTOP:0|1" InstallDesktopIcon, with or without
// "/QUIET". False when a switch has a value it cannot take; that switch then sets nothing.
bool ApplyInstallSwitches(HASH& config, const STRING& startDir);
