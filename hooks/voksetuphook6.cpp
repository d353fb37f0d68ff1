#include "hooks/producthook.h"
#include "hooks/setuphook.h"

#include "frame/ombix.h"

// The terminal product's hook from version 5.6 on. Its routines only say that they were
// called until the product's pages, its first configuration and the migration of earlier
// versions take their place.
namespace {

void Note(const char* routine)
{
    LOGIT("SETUP::NewSetupHookVOK6 %s\n", routine);
}

// Passed over in the direction of travel.
int UsagePage(SETUPDIALOGBOX*, DATADIALOG*)
{
    Note("UsagePage");
    return NAV_REPEATMOVE;
}

int DataFolderPage(SETUPDIALOGBOX*, DATADIALOG*)
{
    Note("DataFolderPage");
    return NAV_REPEATMOVE;
}

void DetectPreviousVersion(int, HASH*)
{
    Note("DetectPreviousVersion");
}

void FolderHint(HWND)
{
    Note("FolderHint");
}

void CheckTargetFolder(HWND)
{
    Note("CheckTargetFolder");
}

void TidyOlderEntries(int)
{
    Note("TidyOlderEntries");
}

void OfferDataRemoval(HWND, int)
{
    Note("OfferDataRemoval");
}

void StartProduct()
{
    Note("StartProduct");
}

const PRODUCTROUTINES ROUTINES = {
    .source = "voksetuphook6",
    .usagePage = UsagePage,
    .dataFolderPage = DataFolderPage,
    .start = DetectPreviousVersion,
    .folderHint = FolderHint,
    .checkTargetFolder = CheckTargetFolder,
    .afterCopy = nullptr,
    .tidyOlderEntries = TidyOlderEntries,
    .offerDataRemoval = OfferDataRemoval,
    .startProduct = StartProduct,
};

} // namespace

int WINAPI NewSetupHookVOK6(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR, INT_PTR a6)
{
    return DispatchProductHook(ROUTINES, event, value, a3, a4, a6);
}
