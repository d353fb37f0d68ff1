#pragma once
// Where a check's report goes when no file is named: the standard output, or on Windows, where
// setup.exe is a window program, the console it was started from.

#include <string>

bool WriteCheckConsole(const std::string& text);
