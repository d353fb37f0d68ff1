#pragma once
// Shortcuts read back through the shell's own interfaces, the way Explorer reads them: a shell
// link (.LNK) through IShellLinkA, an Internet shortcut (.URL) through IUniformResourceLocatorA.

#include <string>

struct SHELLLINKSEEN {
    std::string path, arguments, workingFolder, iconPath;
    int iconIndex = 0;
};

// False when the file does not load as a shell link.
bool ReadShellLink(const std::string& file, SHELLLINKSEEN* seen);
// The address of the Internet shortcut; empty when it does not load as one.
std::string ReadInternetShortcut(const std::string& file);
