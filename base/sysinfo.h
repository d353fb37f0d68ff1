#pragma once
// System facts: special folders, the Windows version class, error texts, date and time, the
// current directory and the per-user autostart entry.

#include "base/strings.h"

namespace OSYS {

// The special folders by the type number that GetSystemPath (and FILESYS::SystemFolder) take.
// Types 3, 4 and 15 to 17 name nothing; 18 and 19 read the documents folder as 6 and 14 do.
constexpr int PROGRAMSFOLDER = 0;
constexpr int STARTUPFOLDER = 1;
constexpr int PROGRAMFILESFOLDER = 2;
constexpr int APPDATAFOLDER = 5;
constexpr int PROFILEFOLDER = 6;
constexpr int PICTURESFOLDER = 7;
constexpr int DESKTOPFOLDER = 8;
constexpr int SENDTOFOLDER = 9;
constexpr int COMMONPROGRAMSFOLDER = 10;
constexpr int COMMONSTARTUPFOLDER = 11;
// "Common AppData" instead on a system that is not NT.
constexpr int COMMONDOCUMENTSFOLDER = 12;
constexpr int COMMONAPPDATAFOLDER = 13;
constexpr int DOCUMENTSFOLDER = 14;

// A special folder by type (see the table in sysinfo_win32.cpp), always with a trailing "\";
// no buffer when it cannot be read. Windows only.
STRING GetSystemPath(int type);
// The full path of a library of the system's own folder ("dbghelp.dll" in System32), so that a
// library of that name in any other folder is never loaded in its place. Windows only.
STRING SystemLibraryPath(const char* name);
// 0 not an NT system; 1 NT before 5.0; 2 for 5.0; 3 for 5.1; 4 for other 5.x; 5 for 6 and later.
int GetWindowsVersion();
constexpr int LASTERROR = -4711;
// The system's text for an error code (LASTERROR: the calling thread's last error).
STRING GetLastErrorString(int code);
// Today's date and the time in the user's formats. GetDate is Windows only.
STRING GetDate();
STRING GetTime();
STRING GetCurrentDirectory();
bool SetCurrentDirectory(const char* path);
// Command null removes the entry; "<self>", "<ownfile>", the program's own path or
// AUTOSTART_SELF store the program's path in quotes. Windows only.
inline const char* const AUTOSTART_SELF = reinterpret_cast<const char*>(1);
bool SetAutostart(const char* valueName, const char* command);

}  // namespace OSYS
