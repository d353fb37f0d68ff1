#pragma once
// A distribution folder with one deliberate fault for each check, and the report lines the check
// must give for it: the table test's fixture, and the folder setupcheck and setup.exe /CHECK
// must report alike.

#include <string>
#include <vector>

// Writes the folder's files into folder (which must exist) and returns the findings expected of
// it as report lines ("setup.cfg:6: warning: ..."), without the summary line.
std::vector<std::string> MakeFaultyFolder(const std::string& folder);
