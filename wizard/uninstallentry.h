#pragma once
// The uninstall entry: what an installation records below HKEY_LOCAL_MACHINE for Windows' list
// of programs and for its own removal, under the name that IniKey gives. The one place that
// knows its key and its value names; everything else reads and writes it through the record.

#include "log/win32api.h"

#include <vector>

#include "base/strings.h"

// Below HKEY_LOCAL_MACHINE: the parent of every product's uninstall entry.
constexpr const char* UNINSTALLKEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The entry's value names. Every value is a text (REG_SZ).
namespace ENTRYVALUE {
constexpr const char* DISPLAYNAME = "DisplayName";
constexpr const char* DISPLAYVERSION = "DisplayVersion";
constexpr const char* DISPLAYICON = "DisplayIcon";
constexpr const char* PUBLISHER = "Publisher";
constexpr const char* URLINFOABOUT = "URLInfoAbout";
constexpr const char* APPNAME = "AppName";
constexpr const char* VERSION = "Version";
constexpr const char* UNINSTALLSTRING = "UninstallString";
constexpr const char* UNINSTALLFILES = "UninstallFiles";
constexpr const char* UNINSTALLPATH = "UninstallPath";
constexpr const char* UNINSTALLROOTCLASSES = "UninstallRootClasses";
constexpr const char* UNINSTALLPROTECT = "UninstallProtect";
constexpr const char* UNINSTALLFIREWALL = "UninstallFirewall";
constexpr const char* UNINSTALLEMAIL = "UninstallEmail";
constexpr const char* UNINSTALLSTARTMENU = "UninstallStartmenu";
constexpr const char* UNINSTALLSTARTMENUFILES = "UninstallStartmenuFiles";
constexpr const char* UNINSTALLDESKTOPFILES = "UninstallDesktopFiles";
constexpr const char* UNINSTALLFILETYPES = "UninstallFileTypes";
constexpr const char* VOKFILES = "%VOKFILES%";
// What Apps & features and the deployment tools read besides.
constexpr const char* INSTALLLOCATION = "InstallLocation";
constexpr const char* INSTALLDATE = "InstallDate";
constexpr const char* QUIETUNINSTALLSTRING = "QuietUninstallString";
constexpr const char* ESTIMATEDSIZE = "EstimatedSize";
constexpr const char* NOMODIFY = "NoModify";
constexpr const char* NOREPAIR = "NoRepair";
} // namespace ENTRYVALUE

// One field per value, named after it. A value that the entry does not hold is a STRING without
// buffer, so that an absent value and an empty one stay apart.
struct UNINSTALLENTRY {
    // What the copy step writes.
    STRING DisplayName, DisplayVersion, DisplayIcon, Publisher, URLInfoAbout, AppName, Version,
        UninstallString, UninstallFiles, UninstallPath, UninstallRootClasses, UninstallProtect,
        UninstallFirewall, UninstallEmail;
    // What the start-menu step adds: the program group, its shortcuts' and the desktop
    // shortcuts' names.
    STRING UninstallStartmenu, UninstallStartmenuFiles, UninstallDesktopFiles;
    // What the terminal product's hook adds: the data folder chosen during the installation.
    STRING VokFiles;
    // What the file types' registration did below HKEY_CLASSES_ROOT (FormatClassKeyChanges); an
    // entry of an earlier version has none.
    STRING UninstallFileTypes;
    // What the copy step writes for Apps & features and the deployment tools, after the values
    // above: the folder, the day (yyyymmdd), the entry's command with "/QUIET", and the size of
    // the installed files in KB (a number, as are NoModify and NoRepair, always 1).
    STRING InstallLocation, InstallDate, QuietUninstallString;
    DWORD EstimatedSize = 0;
    // The bytes that the system's read of "UninstallPath" reports, a terminating zero counted;
    // 0 when it is absent.
    DWORD UninstallPathBytes = 0;
};

// The entry of that key, every value of it. The key is only opened for reading, never created:
// asking for a product that has no entry leaves nothing behind. An empty key reads nothing.
UNINSTALLENTRY ReadUninstallEntry(const STRING& key);

// The copy step's values, in this order: DisplayName, DisplayVersion, DisplayIcon, Publisher,
// URLInfoAbout, AppName, Version, UninstallString, UninstallFiles, UninstallPath,
// UninstallRootClasses, UninstallProtect, UninstallFirewall, UninstallEmail, InstallLocation,
// InstallDate, QuietUninstallString, EstimatedSize, NoModify, NoRepair. DisplayIcon,
// UninstallFirewall and UninstallEmail only when the record holds them, the others always (a
// field without buffer as an empty text). The entry is created when it is missing; values of
// an earlier installation that this one does not write stay.
void WriteInstallValues(const STRING& key, const UNINSTALLENTRY& entry);
// The start-menu step's values: UninstallStartmenu and UninstallStartmenuFiles when the record
// holds group files, then UninstallDesktopFiles when it holds desktop files. Without either the
// entry is not even created.
void WriteShortcutValues(const STRING& key, const UNINSTALLENTRY& entry);
// The terminal product's hook: "%VOKFILES%" when the record holds it, into an entry that exists
// already; a missing entry is not created.
void WriteHookValues(const STRING& key, const UNINSTALLENTRY& entry);

// The file types' registration: "UninstallFileTypes" when the record holds it, into the entry,
// which is created when it is missing.
void WriteFileTypeValues(const STRING& key, const UNINSTALLENTRY& entry);

// What the installation did to one key below HKEY_CLASSES_ROOT.
struct CLASSKEYCHANGE {
    enum KIND {
        // The key did not exist: it is the installation's, with all below it.
        CREATED,
        // It existed, and its default value was EarlierDefault.
        CHANGED,
        // It existed without a default value.
        HADNODEFAULT,
    };
    KIND Kind;
    // The key's path below HKEY_CLASSES_ROOT.
    STRING Key;
    STRING EarlierDefault;
};
// The changes as one text, in their order: "|" between changes, each a mark ("+" created, "="
// changed, "-" without default), the key and for "=" a ";" and the earlier value; "%", "|" and
// ";" inside key and value written as "%25", "%7C", "%3B".
STRING FormatClassKeyChanges(const std::vector<CLASSKEYCHANGE>& changes);
// The changes of such a text; an element that makes no sense is left out.
std::vector<CLASSKEYCHANGE> ParseClassKeyChanges(const STRING& record);

// Deletes the entry; withSubkeys deletes it with whatever lies below it, else only an entry
// without subkeys goes. True when it was deleted. An empty key deletes nothing.
bool DeleteUninstallEntry(const STRING& key, bool withSubkeys);
