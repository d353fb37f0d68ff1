#include "hooks/producthook.h"
#include "hooks/setuphook.h"

#include "frame/ombix.h"

// The terminal product's hooks for versions 4.8 to below 5.6 and below 4.8. Their routines only
// say that they were called until the product's pages and the migration of earlier versions
// take their place.
namespace {

void Note(const char* hook, const char* routine)
{
    LOGIT("SETUP::%s %s\n", hook, routine);
}

namespace VOK5 {

void Note(const char* routine)
{
    ::Note("NewSetupHookVOK5", routine);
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
    .source = "voksetuphook5",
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

} // namespace VOK5

namespace VOK4 {

void Note(const char* routine)
{
    ::Note("NewSetupHookVOK4", routine);
}

// Keeps the language and the configuration and reads the version-4 program folder.
void FindEarlierFolder(int, HASH*)
{
    Note("FindEarlierFolder");
}

// Asks whether the version-4 settings go into the chosen folder.
void AskTransfer(HWND)
{
    Note("AskTransfer");
}

void CopyEarlierSettings()
{
    Note("CopyEarlierSettings");
}

const PRODUCTROUTINES ROUTINES = {
    .source = "voksetuphook5",
    .usagePage = nullptr,
    .dataFolderPage = nullptr,
    .start = FindEarlierFolder,
    .folderHint = nullptr,
    .checkTargetFolder = AskTransfer,
    .afterCopy = CopyEarlierSettings,
    .tidyOlderEntries = nullptr,
    .offerDataRemoval = nullptr,
    .startProduct = nullptr,
};

} // namespace VOK4

} // namespace

int WINAPI NewSetupHookVOK5(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR, INT_PTR a6)
{
    return DispatchProductHook(VOK5::ROUTINES, event, value, a3, a4, a6);
}

int WINAPI NewSetupHookVOK4(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR, INT_PTR a6)
{
    return DispatchProductHook(VOK4::ROUTINES, event, value, a3, a4, a6);
}
