// The pages after the installation: the advertisement for another product, and the finish.

#include "base/hash.h"
#include "frame/langmodule.h"
#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "res/resids.h"
#include "wizard/configkeys.h"
#include "wizard/setupdialog.h"
#include "setup/setupmain.h"
#include "ui/datadialogitems.h"

#include <commctrl.h>

namespace {

void ReplaceProg(CONTROL control, const STRING& name)
{
    STRING text = control.GetText();
    text.Replace("$PROG", name.Text());
    control.SetText(text);
}

STRING Value(const HASH& table, const char* key)
{
    return ConfigText(table, key, "");
}

// A control's own font while the page lends it another one.
class LENTFONT {
public:
    LENTFONT(HWND page, int id, const char* face, int points, bool bold)
        : control(GetDlgItem(page, id)), own(HFONT(SendMessageA(control, WM_GETFONT, 0, 0))),
          lent(CreateScreenFont(STRING(face), points, bold, false, false, 1252))
    {
        SendMessageA(control, WM_SETFONT, WPARAM(lent), TRUE);
    }
    // The control gives the font back before it goes: a control never deletes a font.
    ~LENTFONT()
    {
        SendMessageA(control, WM_SETFONT, WPARAM(own), FALSE);
        if (lent)
            DeleteObject(lent);
    }
    LENTFONT(const LENTFONT&) = delete;
    LENTFONT& operator=(const LENTFONT&) = delete;

private:
    HWND control;
    HFONT own;
    HFONT lent;
};

} // namespace

int StepAdv(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    STRING file = ConfigText(gSetupConfig, "Advertise", "");
    HASH advert;
    if (file.IsEmpty() || !advert.Load(file.Buffer))
        return NAV_NEXT;
    FoldLanguageKeys(advert, OSYS::GetStringFromResource(IDS_LANGUAGE_SUFFIX).Text());
    STRING product = Value(advert, "Product");
    STRING url = Value(advert, "Url");

    ReplaceProg(wizard->Control(IDC_BANNER_TITLE), AppName());
    ReplaceProg(wizard->Control(IDC_BANNER_SUBTITLE), product);

    LENTFONT headline(page->hWnd, IDC_ADV_TEASER1, "Arial", 12, true);
    LENTFONT secondLine(page->hWnd, IDC_ADV_TEASER2, "Arial", 9, true);
    LENTFONT body(page->hWnd, IDC_ADV_DESCRIPTION, "Arial", 8, false);

    CONTROL teaser1(page->hWnd, IDC_ADV_TEASER1);
    CONTROL teaser2(page->hWnd, IDC_ADV_TEASER2);
    STRING text1 = Value(advert, "Teaser1");
    STRING text2 = Value(advert, "Teaser2");
    if (text1.IsEmpty())
        ReplaceProg(teaser1, AppName());
    else
        teaser1.SetText(text1);
    if (text2.IsEmpty())
        ReplaceProg(teaser2, product);
    else
        teaser2.SetText(text2);
    CONTROL(page->hWnd, IDC_ADV_DESCRIPTION).SetText(Value(advert, "Description"));
    CONTROL link(page->hWnd, IDC_ADV_LINK);
    link.SetText(url);
    // An empty button that opens nothing is not offered.
    link.Show(url.IsEmpty() ? SW_HIDE : SW_SHOWNA);
    page->AddItem(new PUSHITEM(IDC_ADV_LINK, &url, OpenParameter));

    if (ConfigNumber(gSetupConfig, "InstallSkipAdvertise", "0") != 0)
        return NAV_NEXT;
    return wizard->RunPage();
}

int StepFinish(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    COLORMAP redToFace = {RGB(255, 0, 0), GetSysColor(COLOR_BTNFACE)};
    HBITMAP picture = CreateMappedBitmap(gInstance, IDB_FINISH, 0, &redToFace, 1);
    ReplaceProg(wizard->Control(IDC_BANNER_SUBTITLE), AppName());
    CONTROL(page->hWnd, IDC_FINISH_TEXT).SetText(Value(gSetupConfig, "FinishMsg"));

    CONTROL frame(page->hWnd, IDC_FINISH_PICTURE);
    LONG_PTR style = GetWindowLongPtrA(frame.hWnd, GWL_STYLE);
    SetWindowLongPtrA(frame.hWnd, GWL_STYLE, (style & ~LONG_PTR(SS_TYPEMASK)) | SS_BITMAP);
    SendMessageA(frame.hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));

    int code = wizard->RunPage();
    // A static control does not delete the picture it was given.
    SendMessageA(frame.hWnd, STM_SETIMAGE, IMAGE_BITMAP, 0);
    if (picture)
        DeleteObject(picture);
    return code;
}
