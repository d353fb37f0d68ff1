#pragma once
// Screenshots as PNG files: what the screen shows where a window is, as a user sees it.

#include <string>

#include "log/win32api.h"

// The window's rectangle of the screen, windows in front of it included.
bool ScreenshotOf(HWND window, const std::string& path);
