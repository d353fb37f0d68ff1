#pragma once
// The rules behind the start-menu step, apart from the windows and the shell: the items of
// StartmenuOpts ("name;target;arguments;icon"), the lists the step makes of them, the names of
// the shortcut files, the firewall's names for the programs, and the page's first state.

#include "base/strings.h"

// One "|"-element of StartmenuOpts, blanks and tabs around it removed. A missing field is empty.
struct SHORTCUTITEM {
    STRING Name;
    STRING Target;
    STRING Arguments;
    bool HasIcon = false;
    // The icon field "file:index": index 0 when none is given. An absolute file with a drive
    // ("C:\Icons\notes.ico:2") keeps its drive's colon.
    STRING IconFile;
    int IconIndex = 0;
};
SHORTCUTITEM ParseShortcutItem(const STRING& element);

// "http://" or "https://" at the start, in any case: an Internet shortcut.
bool IsInternetAddress(const STRING& target);
// The file after a leading "%PATH%\" (any case), looked for along the library search path; no
// buffer for a target without it.
STRING SearchPathFile(const STRING& target);

// The item for the desktop: the last item whose target starts with "*", written as
// "name;#target;arguments" (the "*" and the icon dropped); empty when no item has a "*".
STRING DesktopItem(const STRING& startmenuOpts);
// The program group's uninstall item: its name (the language module's text for it), then
// setup.exe with "-remove " and the uninstall key, and setup.exe's second icon. A key with a
// blank is put in double quotes, so that it stays one argument.
STRING UninstallItem(const STRING& name, const STRING& iniKey);
// The list with one element more, after a "|" unless the list is empty.
STRING AppendElement(const STRING& list, const STRING& element);

// The name the firewall shows for a program of AddToFirewall (relative to the installation
// folder): the name of the first item whose target, without a leading "*", is that program
// (ignoring case), else the product's name.
STRING FirewallName(const STRING& startmenuOpts, const STRING& program, const STRING& appName);

// folder + "\" + name + extension, the way the shell gets it: no buffer when that is 260
// characters or longer, which the system's path buffers cannot hold.
STRING ShortcutFile(const STRING& folder, const STRING& name, const char* extension);

// The page's radio buttons in their order: program group for the current user, for all users,
// none.
enum GROUPCHOICE { GROUPUSER = 0, GROUPALLUSERS = 1, GROUPNONE = 2 };

// What the start-menu page shows first.
struct STARTMENUCHOICE {
    GROUPCHOICE Group = GROUPUSER;
    bool DesktopShown = false;
    bool DesktopChecked = false;
};

// From the installation type ("1": the same version again, whose group exists), the value of
// DesktopIcon (0 when StartmenuOpts has no desktop item), whether the all-users folder may be
// chosen, and the preselections InstallProgramGroup (1 to 3) and InstallDesktopIcon.
// A preselected all-users group that cannot be chosen is the current user's.
STARTMENUCHOICE FirstStartMenuChoice(const STRING& installType, int desktopIcon,
                                     bool allUsersOffered, const STRING& installProgramGroup,
                                     const STRING& installDesktopIcon);
