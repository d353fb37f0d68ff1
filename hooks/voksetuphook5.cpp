#include "hooks/producthook.h"
#include "hooks/hookchoice.h"
#include "wizard/setuphook.h"

#include "base/filename.h"
#include "hooks/migration.h"
#include "hooks/vokhook.h"
#include "lang/langids.h"
#include "wizard/setupstate.h"

// The terminal product's hooks for versions 4.8 to below 5.6 and below 4.8.
namespace {

// A value of HKCU "Software\Ombix\<version>", empty when the key or the value is missing.
STRING ProductValue(const char* version, const char* value)
{
    STRING data("");
    ReadProductValue(version, value, data);
    return data;
}

namespace VOK5 {

constexpr const char* KEY = "VOK5";
const char* const DATAMARKERS[] = {"phonebk", "admin.ini", "options\\standard.cfg",
                                   "options\\standard.vok", nullptr};
const OLDERENTRY OLDERENTRIES[] = {{"VOK4", false}, {"VOK", true}};

// Version 5 looks for the program folder of version 4, else of an earlier version 5.
void FindEarlierFolder(int language, HASH* config)
{
    KeepHookStart(language, config);
    gPrevHomePath = ProductValue("VOK4", "HomePath");
    if (gPrevHomePath.IsEmpty())
        gPrevHomePath = ProductValue(KEY, "%VOK%");
}

void FolderHint(HWND page)
{
    ShowFolderHint(page, IDS_DIR_HINT_V5);
}

void CheckFolder(HWND page)
{
    CheckTargetFolder(page, DATAMARKERS);
}

int UsagePage(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    return RunUsagePage(wizard, page, false);
}

bool OffersTransfer()
{
    if (gPrevHomePath.IsEmpty())
        return false;
    FILENAME earlier(gPrevHomePath);
    return earlier.IsDirectory() && !(earlier == gInstallDir) &&
           FILENAME(earlier, STRING("Script")).IsDirectory() &&
           FILENAME(earlier, STRING("Options")).IsDirectory();
}

void Transfer(const STRING& dataFolder, int answer)
{
    MigrateFromProgramFolder(gPrevHomePath, dataFolder, answer);
}

const DATAFOLDERVERSION DATAFOLDERS = {
    .key = KEY,
    .productFolder = {"VOK Files", "VOK Dateien"},
    .kinds = {DATAFOLDERKIND::PROFILE, DATAFOLDERKIND::APPDATA, DATAFOLDERKIND::PROGRAM,
              DATAFOLDERKIND::ALLUSERS, DATAFOLDERKIND::CUSTOM},
    .allUsersFolder = "%ALLUSERPROFILE%",
    .appDataFolder = "%APPDATA%\\VOK",
    .programAsPlaceholder = false,
    .sharedInstallLine = true,
    .readsConfig = false,
    .offersTransfer = OffersTransfer,
    .transfer = Transfer,
};

int DataFolderPage(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    return RunDataFolderPage(wizard, page, DATAFOLDERS);
}

void TidyEntries(int event)
{
    TidyOlderEntries(event, OLDERENTRIES, 2);
}

void OfferRemoval(HWND owner, int removeAll)
{
    OfferDataRemoval(owner, removeAll, KEY);
}

const PRODUCTROUTINES ROUTINES = {
    .source = "voksetuphook5",
    .usagePage = UsagePage,
    .dataFolderPage = DataFolderPage,
    .start = FindEarlierFolder,
    .folderHint = FolderHint,
    .checkTargetFolder = CheckFolder,
    .afterCopy = nullptr,
    .tidyOlderEntries = TidyEntries,
    .offerDataRemoval = OfferRemoval,
    .startProduct = StartProduct,
};

} // namespace VOK5

namespace VOK4 {

// The folder of the new installation, once the user agreed to take the settings over.
STRING gTransferTo;

void FindEarlierFolder(int language, HASH* config)
{
    KeepHookStart(language, config);
    gPrevHomePath = ProductValue("VOK4", "HomePath");
}

// Asks whether the version-4 settings go into the chosen folder.
void AskForTransfer(HWND page)
{
    STRING folder = ChosenFolder(page);
    if (folder.IsEmpty())
        return;
    gTransferTo = STRING();
    // The chosen folder holds a product already: its settings stay as they are.
    if (FILENAME(folder, STRING("vok.exe")).Exists() ||
        FILENAME(folder, STRING("phonebk")).Exists())
        return;
    FILENAME earlier(gPrevHomePath);
    if (gPrevHomePath.IsEmpty() || !earlier.IsDirectory() || earlier == folder)
        return;
    if (AskTransfer(GetParent(page)))
        gTransferTo = folder;
}

void CopyEarlierSettings()
{
    if (!gTransferTo.IsEmpty())
        CopyVersion4Settings(gPrevHomePath, gTransferTo);
    SetScriptInterpreterSetting();
}

const PRODUCTROUTINES ROUTINES = {
    .source = "voksetuphook5",
    .usagePage = nullptr,
    .dataFolderPage = nullptr,
    .start = FindEarlierFolder,
    .folderHint = nullptr,
    .checkTargetFolder = AskForTransfer,
    .afterCopy = CopyEarlierSettings,
    .tidyOlderEntries = nullptr,
    .offerDataRemoval = nullptr,
    .startProduct = nullptr,
};

} // namespace VOK4

} // namespace

PRODUCTHOOK gProductHookVOK5(VOK5::ROUTINES);
PRODUCTHOOK gProductHookVOK4(VOK4::ROUTINES);
