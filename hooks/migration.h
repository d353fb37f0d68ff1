#pragma once
// Carrying an earlier version's settings (options, scripts, host list, colour table) into the
// new version's data folder. Every copy, rename, load and save goes on past a failure.

#include "base/strings.h"

// Below HKEY_CURRENT_USER: the registry key of the product's version 5 and 4, and of version 3.
constexpr const char* OMBIXKEY = "Software\\Ombix";

// From the earlier version the version-6 hook found (its program and data folder and tag) into
// the new data folder; answer 1 when the user agreed. Nothing is copied when the new folder is
// the earlier one or lies inside it.
void MigratePreviousFiles(const STRING& dataFolder, int answer);

// The version-5 hook's transfer from the earlier program folder.
void MigrateFromProgramFolder(const STRING& programFolder, const STRING& dataFolder, int answer);

// The version-4 hook's transfer into the installation folder at the end of the copy.
void CopyVersion4Settings(const STRING& programFolder, const STRING& installFolder);

// The product's script interpreter keeps no global state between scripts.
void SetScriptInterpreterSetting();
