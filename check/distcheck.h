#pragma once
// The maker's check of a distribution folder: setup.cfg, the archives and the files beside them,
// read as the installation would read them, without installing anything.

#include <string>

#include "check/checkreport.h"

// The Program Files folder the check measures installed paths against: the longest one a
// 32-bit setup.exe meets, so that a folder that checks clean installs on every system.
constexpr const char* CHECKPROGRAMFILES = "C:\\Program Files (x86)\\";

CHECKREPORT CheckDistribution(const std::string& folder);

// The whole check: the report written to file (a standard output or console when none is
// given); returns the check's exit code.
int RunCheck(const std::string& folder, const std::string& file);
