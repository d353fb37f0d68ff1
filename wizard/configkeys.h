#pragma once
// Reading the keys of setup.cfg, and the language folding of a loaded table.

#include "base/hash.h"
#include "base/stringarray.h"
#include "base/strings.h"

// Language pass: a key "name.suffix" replaces "name" when its suffix is the module's, and
// every other key holding a "." goes. Continuation pass: "name_0" … "name_23" are appended to
// "name" in index order and removed.
void FoldLanguageKeys(HASH& table, const char* suffix);

// The readers never add a key: an absent key, or one without value, reads as the default
// (or as a text without buffer when there is none), and the table stays as it was.
STRING ConfigText(const HASH& table, const char* key, const char* defaultValue = nullptr);
// Leading digits with an optional sign; empty or non-numeric is 0.
int ConfigNumber(const HASH& table, const char* key, const char* defaultValue = nullptr);
bool ConfigFlag(const HASH& table, const char* key, const char* defaultValue = nullptr);
// The elements between "|", by index from 0 until none is left; empty ones skipped unless asked.
STRINGARRAY ConfigList(const HASH& table, const char* key, bool keepEmpty = false);
// The key stands in the table with a value, even an empty one.
bool ConfigPresent(const HASH& table, const char* key);
// Stores value for a key that is absent or has none, so that the readers after it (hooks among
// them) see the value that was used; a key that has a value keeps it. A null value makes the
// key present without value.
void ConfigDefault(HASH& table, const char* key, const char* value);
// The fields of a "|" list taken by index; a missing field is empty.
STRING ListField(const STRING& list, int index);

// The default installation folder: an earlier installation's folder when it still exists,
// else "*folder" exactly as given, else the Program Files folder (ending in "\\") followed by
// the configured path.
STRING DefaultInstallDir(const STRING& earlierFolder, bool earlierExists, const STRING& installPath,
                         const STRING& programFiles);
