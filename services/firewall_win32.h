#pragma once
// FIREWALL: the Windows Firewall's list of programs allowed through (Windows XP SP2 and later),
// through its COM interfaces. Windows only.
//
// The objects come from CoCreateInstance with the system's class ids, so COM's own class
// registration is where tests put a fake in their place: tests/support/fakefirewall_win32.h
// registers one for the test's thread, or for every process of the Wine prefix.

#include "base/scopedhandle_win32.h"
#include "log/win32api.h"

struct INetFwProfile;

class FIREWALL {
public:
    // 1 when the current profile was obtained; call the operations only then.
    int boolUpAndRunning = 0;
    SCOPEDCOM<INetFwProfile> profile;

    FIREWALL();
    // windowsGeneration as OSYS::GetWindowsVersion() gives it; below 3 (before Windows XP)
    // there is no firewall to ask.
    explicit FIREWALL(int windowsGeneration);
    ~FIREWALL();
    FIREWALL(const FIREWALL&) = delete;
    FIREWALL& operator=(const FIREWALL&) = delete;

    // S_OK whether or not appname (the program's full path, code page 1252) is listed; enabled
    // gets 1 when it is listed and enabled, else 0. 1 without a profile (enabled unchanged).
    HRESULT IsAppEnabled(const char* appname, int* enabled);
    // True when the program is in the list now, shown as friendlyname (must not be empty).
    bool AddApplication(const char* appname, const char* friendlyname);
    // True when the program was removed or was not listed as enabled.
    bool RemoveApplication(const char* appname);
};
