#pragma once
// The terminal product's hooks for versions 5 and 6: their state and the routines that differ
// between the versions only by the names and tables each version hands in.

#include "base/hash.h"
#include "base/strings.h"
#include "log/win32api.h"
#include "wizard/steps.h"

// What the hook keeps between the events of one run.
extern int gHookLanguage;
extern HASH* gHookConfig;
// The earlier version found: program folder, data folder, and "V5", "V4", "V3" or empty.
extern STRING gPrevHomePath;
extern STRING gPrevWorkPath;
extern STRING gPrevVersionTag;
// 1 when the chosen installation folder already holds the product's data.
extern int gTargetHasData;
// The usage type 1 to 5 and the two three-character subsystem codes it gives.
extern STRING gUsageType;
extern STRING gSubsystemsA;
extern STRING gSubsystemsB;
// The start-menu folder of an older entry installed into the same folder.
extern STRING gPrevProgramGroup;

// Event 1: the language number and the setup configuration.
void KeepHookStart(int language, HASH* config);
// A value of HKCU "Software\Ombix\<version>"; false when the key or the value is missing.
bool ReadProductValue(const char* version, const char* value, STRING& data);

// The folder the user chose on the folder page: its field while the page is up, or the
// installation folder when the page passed without being shown (an unattended run), because
// the field is only filled when the page is shown.
STRING ChosenFolder(HWND folderPage);
// The hint on the folder page that an earlier version is installed.
void ShowFolderHint(HWND folderPage, int textId);
// 1 when the chosen folder holds one of the marker files (relative names), or is empty.
// Before a new installation its "admin.ini" is kept as "admin.ini.bak" and removed.
int CheckTargetFolder(HWND folderPage, const char* const* markers);

// Asks whether the settings of the earlier version in gPrevHomePath are taken over.
bool AskTransfer(HWND owner);

// The usage-type page; the configuration's preselection and skip apply when readsConfig is set.
int RunUsagePage(SETUPDIALOGBOX* wizard, DATADIALOG* page, bool readsConfig);

// How one product version fills the data-folder page and what it does with the answer.
enum class DATAFOLDERKIND { PROFILE, PROGRAM, ALLUSERS, CUSTOM, APPDATA };
struct DATAFOLDERVERSION {
    // Registry name of the version: HKCU "Software\Ombix\<key>" and the uninstall entry <key>.
    const char* key;
    // The folder below the user profile, English and German.
    const char* productFolder[2];
    // What each folder type 1 to 5 stands for.
    DATAFOLDERKIND kinds[5];
    const char* allUsersFolder;
    const char* appDataFolder;
    // The program-folder choice is written as "%VOK%\<subfolder>" instead of the full path.
    bool programAsPlaceholder;
    // The all-users choice adds "SharedInstall=yes" to "admin.ini".
    bool sharedInstallLine;
    bool readsConfig;
    // Settings question and transfer: whether the earlier version's settings are offered, then
    // the transfer into the new data folder (expanded) with the user's answer.
    bool (*offersTransfer)();
    void (*transfer)(const STRING& dataFolder, int answer);
};
int RunDataFolderPage(SETUPDIALOGBOX* wizard, DATADIALOG* page, const DATAFOLDERVERSION& version);

// The lines of "admin.ini" as the data-folder page writes them.
STRING AdminIniText(const STRING& configDataFolder, const STRING& installDir, bool sharedInstall);

// Deletes the older uninstall entries (names, newest first) installed into the installation
// folder. Event 9 remembers the program group of the first that matches; at event 10 the group
// goes with an entry for which groupCounts is set.
struct OLDERENTRY {
    const char* name;
    bool groupCounts;
};
void TidyOlderEntries(int event, const OLDERENTRY* entries, int count);

// Asks whether the product's data folder, recorded below HKCU "Software\Ombix\<key>", goes
// too; only when the whole product is removed.
void OfferDataRemoval(HWND owner, int removeAll, const char* key);

// Opens "vok.exe" from the installation folder.
void StartProduct();
