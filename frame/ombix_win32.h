#pragma once
// The application root's Windows state: the program instance and the language module.

#include "log/win32api.h"

#include "base/strings.h"

extern HINSTANCE gInstance;
// Texts and dialog templates come from here; the program itself until the module is loaded.
extern HMODULE gLanguageModule;
// Its file, loaded as a resource-only image, which names no file of its own to the system.
extern STRING gLanguageModulePath;

namespace OMBIXAPP {
// The logging hot keys (Ctrl+Shift+F5 to F9); every window and dialog procedure offers them.
void LogHotKey(UINT message, WPARAM wParam, LPARAM lParam);
}
