#include "hooks/producthook.h"
#include "hooks/hookchoice.h"
#include "wizard/setuphook.h"

#include "base/filename.h"
#include "base/registry.h"
#include "hooks/migration.h"
#include "hooks/vokhook.h"
#include "lang/langids.h"
#include "wizard/setupstate.h"

// The terminal product's hook from version 5.6 on.
namespace {

constexpr const char* KEY = "VOK6";
const char* const DATAMARKERS[] = {"phonebk",
                                   "admin.ini",
                                   "options\\standard.cfg",
                                   "options\\standard.vfg",
                                   "options\\standard.vok",
                                   nullptr};
const OLDERENTRY OLDERENTRIES[] = {{"VOK5", false}, {"VOK4", true}, {"VOK", true}};

void DetectPreviousVersion(int language, HASH* config)
{
    KeepHookStart(language, config);
    gPrevHomePath = STRING();
    gPrevWorkPath = STRING();
    gPrevVersionTag = STRING();
    // Version 5 counts only with both of its folders.
    if (ReadProductValue("VOK5", "%VOK%", gPrevHomePath)) {
        if (ReadProductValue("VOK5", "%VOKFILES%", gPrevWorkPath))
            gPrevVersionTag = STRING("V5");
        else
            gPrevHomePath = STRING("");
    }
    if (gPrevHomePath.IsEmpty() && ReadProductValue("VOK4", "HomePath", gPrevHomePath)) {
        gPrevVersionTag = STRING("V4");
        // Version 4 kept its data in the program folder unless told otherwise.
        if (!ReadProductValue("VOK4", "WorkPath", gPrevWorkPath))
            gPrevWorkPath = gPrevHomePath;
    }
    if (gPrevHomePath.IsEmpty()) {
        REGISTRY version3(HKEY_CURRENT_USER, "Software", "Vokatel ", REGISTRY_READ);
        if (version3.IsOpen() && version3.Read("HomePath", gPrevHomePath))
            gPrevVersionTag = STRING("V3");
    }
    gPrevHomePath.MakeNonNull();
    gPrevVersionTag.MakeNonNull();
}

void FolderHint(HWND page)
{
    ShowFolderHint(page, IDS_DIR_HINT_V6);
}

void CheckFolder(HWND page)
{
    CheckTargetFolder(page, DATAMARKERS);
}

int UsagePage(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    return RunUsagePage(wizard, page, true);
}

// An earlier version whose settings folder is there, apart from the new installation.
bool OffersTransfer()
{
    if (gPrevHomePath.IsEmpty())
        return false;
    bool older = gPrevVersionTag == "V3" || gPrevVersionTag == "V4";
    if (!older && !(gPrevVersionTag == "V5"))
        return false;
    FILENAME earlier(older ? gPrevHomePath : gPrevWorkPath);
    return earlier.IsDirectory() && !(earlier == gInstallDir) &&
           FILENAME(earlier, STRING("Options")).IsDirectory();
}

const DATAFOLDERVERSION DATAFOLDERS = {
    .key = KEY,
    .productFolder = {"VOK6 Files", "VOK6 Dateien"},
    .kinds = {DATAFOLDERKIND::PROFILE, DATAFOLDERKIND::PROGRAM, DATAFOLDERKIND::ALLUSERS,
              DATAFOLDERKIND::CUSTOM, DATAFOLDERKIND::APPDATA},
    .allUsersFolder = "%ALLUSERPROFILE%\\VOK6",
    .appDataFolder = "%APPDATA%\\VOK6",
    .programAsPlaceholder = true,
    .sharedInstallLine = false,
    .readsConfig = true,
    .offersTransfer = OffersTransfer,
    .transfer = MigratePreviousFiles,
};

int DataFolderPage(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    return RunDataFolderPage(wizard, page, DATAFOLDERS);
}

void TidyEntries(int event)
{
    TidyOlderEntries(event, OLDERENTRIES, 3);
}

void OfferRemoval(HWND owner, int removeAll)
{
    OfferDataRemoval(owner, removeAll, KEY);
}

const PRODUCTROUTINES ROUTINES = {
    .source = "voksetuphook6",
    .usagePage = UsagePage,
    .dataFolderPage = DataFolderPage,
    .start = DetectPreviousVersion,
    .folderHint = FolderHint,
    .checkTargetFolder = CheckFolder,
    .afterCopy = nullptr,
    .tidyOlderEntries = TidyEntries,
    .offerDataRemoval = OfferRemoval,
    .startProduct = StartProduct,
};

} // namespace

PRODUCTHOOK gProductHookVOK6(ROUTINES);
