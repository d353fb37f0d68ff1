#include "setup/feedback.h"

#include "frame/langmodule.h"
#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "net/email.h"
#include "res/resids.h"
#include "wizard/setupdialog.h"
#include "wizard/uninstallentry.h"
#include "setup/setupmain.h"
#include "ui/datadialogitems.h"

namespace {

constexpr int MAXCOMMENT = 1024;

void ShowBannerIcon(SETUPDIALOGBOX* wizard)
{
    HICON icon = LoadIconA(gInstance, MAKEINTRESOURCEA(IDI_UNINSTALL));
    if (icon)
        SendMessageA(wizard->Control(IDC_BANNER_ICON).hWnd, STM_SETICON,
                     reinterpret_cast<WPARAM>(icon), 0);
}

} // namespace

int StepUninstWelcome(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    ShowBannerIcon(wizard);
    STRING comment(""), parameter("");
    page->AddItem(new ENTRYITEM(IDC_UNINST_COMMENT, &comment, MAXCOMMENT));
    page->AddItem(
        new PUSHITEM(IDC_UNINST_SEND, &parameter, SendFeedbackMail, 0, IDC_UNINST_COMMENT));
    page->AddDisableItem(nullptr, IDC_UNINST_SEND, nullptr, IDC_UNINST_COMMENT,
                         DEPEND::UNCHECKED);
    CONTROL(page->hWnd, IDC_UNINST_COMMENT).SetFocus();
    return wizard->RunPage();
}

int SendFeedbackMail(INT_PTR, int editId, HWND page, STRING*)
{
    STRING body = CONTROL(page, editId).GetText();
    UNINSTALLENTRY entry = ReadUninstallEntry(gUninstallKey);
    STRING caption = OSYS::GetStringFromResource(IDS_FEEDBACK_CAPTION)
                         .Token(0, "|", STRING_TOKEN_NONNULL);
    // The send dialog has no owner: the wizard is kept from the user while it is open, as an
    // owned modal dialog would keep it, and gets the activation back afterwards.
    HWND wizard = GetAncestor(page, GA_ROOT);
    bool wasEnabled = !EnableWindow(wizard, FALSE);
    FeedbackMailDialog(entry.UninstallEmail, gUninstallAppName, entry.Version, body, IDD_MAIL,
                       caption.Text());
    if (wasEnabled) {
        EnableWindow(wizard, TRUE);
        SetActiveWindow(wizard);
    }
    return 0;
}
