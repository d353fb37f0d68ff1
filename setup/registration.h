#pragma once
// What the installation tells Windows about the product: its file types below
// HKEY_CLASSES_ROOT, and the uninstall entry from which the uninstaller later undoes the
// installation.

#include "base/strings.h"

// Registers each element of FileTypes (extension; class=description; open command; icon;
// options) for the product in gInstallDir. Returns the key names it wrote, extension and class
// in pairs, joined by "|".
STRING RegisterFileTypes();

// The keys that RegisterFileTypes would write, in its form, without writing anything.
STRING FileTypeKeys();

// Writes the uninstall entry named by IniKey; without IniKey nothing is written.
void WriteUninstallEntry(const STRING& installedFiles, const STRING& rootClasses);
