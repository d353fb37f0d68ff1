#include "wizard/setupdialog.h"

#include "base/osys.h"
#include "frame/langmodule.h"
#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "res/resids.h"
#include "ui/msgbox.h"
#include "wizard/workerpage.h"

namespace {

constexpr const char* SOURCE = "setupdialog";
constexpr const char* LINECLASS = "OmbixWinClassHline3D";
constexpr int BANNERLINE = 100;
constexpr int BUTTONLINE = 101;
constexpr int TITLEPOINTS = 9;
// The previous move before the first step has returned.
constexpr int NOMOVE = NAV_REPEATMOVE;

// One brush for the banners of every wizard of the process.
HBRUSH gBannerBrush = nullptr;

bool IsBannerControl(int id)
{
    return id == IDC_BANNER_TITLE || id == IDC_BANNER_SUBTITLE || id == IDC_BANNER_ICON;
}

LRESULT CALLBACK BannerColours(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && gBannerBrush) {
        DeleteObject(gBannerBrush);
        gBannerBrush = nullptr;
        return 0;
    }
    if (message != WM_CTLCOLORSTATIC || !IsBannerControl(GetDlgCtrlID(HWND(lParam))))
        return 0;
    if (!gBannerBrush)
        gBannerBrush = CreateSolidBrush(RGB(255, 255, 255));
    // The text cells take the DC's background colour, not the brush.
    SetBkColor(HDC(wParam), RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(gBannerBrush);
}

} // namespace

// ---- HLINE3D ----

HLINE3D::HLINE3D(HWND parent, int id)
{
    Create(WS_CHILD, "", 0, 0, 100, 2, parent, id, 0, LINECLASS);
    AutoDestroy = true;
}

HLINE3D::~HLINE3D()
{
    // Destroyed while the line's own handler still answers its messages.
    if (AutoDestroy)
        Destroy();
    AutoDestroy = false;
}

LRESULT HLINE3D::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(hWnd, message, wParam, lParam);
    Paint();
    return 0;
}

void HLINE3D::Paint()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(&paint);
    if (dc) {
        int width = GetClientArea().right;
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HGDIOBJ old = SelectObject(dc, shadow);
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, width, 0);
        SelectObject(dc, highlight);
        MoveToEx(dc, 0, 1, nullptr);
        LineTo(dc, width, 1);
        SelectObject(dc, old);
        DeleteObject(shadow);
        DeleteObject(highlight);
    }
    EndPaint(&paint);
}

// ---- SETUPDIALOGBOX ----

SETUPDIALOGBOX::SETUPDIALOGBOX(const STRING& caption, const STRING& leaveQuestion, int,
                               int subtitleFontSize)
    : DATADIALOGBOX(IDD_WIZARD, nullptr), SubtitleFontSize(subtitleFontSize),
      LeaveQuestion(leaveQuestion), BannerLine(hWnd, BANNERLINE), ButtonLine(hWnd, BUTTONLINE)
{
    SetText(caption);
    pfnHook = BannerColours;
    RECT subtitle = Control(IDC_BANNER_SUBTITLE).GetRect();
    OffsetRect(&subtitle, 0, 1);
    Control(IDC_BANNER_SUBTITLE).MoveToRect(subtitle);
    Control(IDC_FRAME_BRAND).Show(SW_HIDE);
    PlaceLines();
    CancelText = Control(IDC_CANCEL).GetText();
    // The program's icon in the caption and on the task bar.
    HICON icon = LoadIconA(gInstance, MAKEINTRESOURCEA(IDI_SETUP));
    if (icon) {
        SendMessageA(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageA(hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

SETUPDIALOGBOX::~SETUPDIALOGBOX()
{
    ASSERT(pSubDlg == nullptr, "!this->pSubDlg", SOURCE, 113);
    DestroyPage();
    // The frame goes before the fonts that its banner still uses.
    if (AutoDestroy && hWnd) {
        LOGIT("WINDOW::~WINDOW auto-destroying %s %d\n", GetText().Text(), Id);
        Destroy();
    }
    if (TitleFont)
        DeleteObject(TitleFont);
    if (SubtitleFont)
        DeleteObject(SubtitleFont);
}

void SETUPDIALOGBOX::PlaceLines()
{
    RECT banner = Control(IDC_BANNER_AREA).GetRect();
    RECT area = Control(IDC_PAGE_AREA).GetRect();
    RECT back = Control(IDC_BACK).GetRect();
    BannerLine.Move(0, banner.bottom - 1, banner.right, 2);
    ButtonLine.Move(0, area.bottom + (back.top - area.bottom) / 4, banner.right, 2);
    // Above the banner area and the page, which would otherwise paint over a row of each.
    for (HLINE3D* line : {&BannerLine, &ButtonLine}) {
        line->SetZOrder(0);
        line->Show(SW_SHOWNA);
    }
}

void SETUPDIALOGBOX::SetButtonDefault(int id, bool isDefault)
{
    CONTROL button = Control(id);
    LONG_PTR style = GetWindowLongPtrA(button.hWnd, GWL_STYLE);
    bool wasDefault = (style & 0xF) == BS_DEFPUSHBUTTON;
    if (wasDefault == isDefault)
        return;
    SendMessageA(button.hWnd, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void SETUPDIALOGBOX::SetButtonStates(bool first, bool last)
{
    CONTROL back = Control(IDC_BACK);
    CONTROL next = Control(IDC_NEXT);
    CONTROL cancel = Control(IDC_CANCEL);
    SetButtonDefault(IDC_BACK, false);
    back.Show(first || last ? SW_HIDE : SW_SHOWNA);
    if (last) {
        next.Show(SW_HIDE);
        cancel.SetText(OSYS::GetStringFromResource(IDS_FINISH_BUTTON));
        SetButtonDefault(IDC_CANCEL, true);
        // The dialog manager's own default too, so that Enter in a page control finishes.
        SendMessageA(hWnd, DM_SETDEFID, IDC_CANCEL, 0);
        cancel.SetFocus();
        return;
    }
    // Back from a last step that is not the end: Cancel is Cancel again.
    cancel.SetText(CancelText);
    SetButtonDefault(IDC_CANCEL, false);
    next.Show(SW_SHOWNA);
    SetButtonDefault(IDC_NEXT, true);
    SendMessageA(hWnd, DM_SETDEFID, IDC_NEXT, 0);
    next.SetFocus();
}

DATADIALOG* SETUPDIALOGBOX::CreatePage(int templateId, int, const STRING& title,
                                       const STRING& subtitle)
{
    CONTROL titleControl = Control(IDC_BANNER_TITLE);
    CONTROL subtitleControl = Control(IDC_BANNER_SUBTITLE);
    titleControl.SetText(title);
    subtitleControl.SetText(subtitle);
    if (!TitleFont) {
        TitleFont = CreateScreenFont(STRING("Arial"), TITLEPOINTS, true, false, false, 1252);
        SendMessageA(titleControl.hWnd, WM_SETFONT, WPARAM(TitleFont), TRUE);
    }
    if (!SubtitleFont && SubtitleFontSize != -1) {
        SubtitleFont =
            CreateScreenFont(STRING("Arial"), SubtitleFontSize, true, false, false, 1252);
        SendMessageA(subtitleControl.hWnd, WM_SETFONT, WPARAM(SubtitleFont), TRUE);
    }
    RECT area = Control(IDC_PAGE_AREA).GetRect();
    pSubDlg = new DATADIALOG(templateId, hWnd);
    if (!ASSERTF(pSubDlg->IsValid(), "this->pSubDlg", SOURCE, 181, "%d", templateId))
        return pSubDlg;
    pSubDlg->RemoveStyle(WS_BORDER | WS_DLGFRAME);
    pSubDlg->AddExStyle(WS_EX_CONTROLPARENT);
    SetWindowPos(pSubDlg->hWnd, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    pSubDlg->Show(SW_SHOWNA);
    return pSubDlg;
}

void SETUPDIALOGBOX::DestroyPage()
{
    delete pSubDlg;
    pSubDlg = nullptr;
}

// Next's own state: the frame itself may be hidden.
bool SETUPDIALOGBOX::NextShown() const
{
    return (GetWindowLongPtrA(Control(IDC_NEXT).hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The move an unattended wizard makes on a page that would wait for the user: Next, or on the
// last page Finish, as soon as that button is enabled. Until then the work behind the page (the
// copy, the removal) is going on.
bool SETUPDIALOGBOX::UnattendedMove(int& code)
{
    bool last = !NextShown();
    if (!Control(last ? IDC_CANCEL : IDC_NEXT).IsEnabled())
        return false;
    code = last ? NAV_LEAVE : NAV_NEXT;
    LOGIT("SETUPDIALOGBOX::RunPage unattended, the page passes with %d\n", code);
    return true;
}

// Nothing waits in the thread's queue; sent messages are handled on the way.
bool SETUPDIALOGBOX::Idle() const
{
    MSG message;
    return !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

int SETUPDIALOGBOX::RunPage()
{
    if (pSubDlg)
        pSubDlg->PutAll();
    if (!Unattended)
        Show(SW_SHOWNORMAL);
    if (pSubDlg)
        pSubDlg->FocusFirstControl();
    int code = 0;
    for (;;) {
        // A frame destroyed behind the loop's back can never end it.
        if (!IsValid())
            break;
        // The work behind a page ends with a posted message, which wakes the loop: the page is
        // looked at again after every message, never polled.
        if (Unattended && Idle() && UnattendedMove(code))
            break;
        MSG message{};
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // The session ends: leave, and let the outer loops see the quit as well.
            PostQuitMessage(int(message.wParam));
            break;
        }
        if (got < 0)
            break;
        bool endModal = message.message == WMU_ENDMODAL;
        if (!endModal && IsDialogMessage(hWnd, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (endModal && message.hwnd == hWnd) {
            code = int(INT_PTR(message.wParam));
            break;
        }
    }
    if (pSubDlg)
        pSubDlg->GetAll();
    return code;
}

// last: the step's user value before the step, the step function's code after it.
void SETUPDIALOGBOX::SendStepEvent(int event, const STEP& step, INT_PTR last)
{
    if (!pStepHook)
        return;
    HWND page = pSubDlg ? pSubDlg->hWnd : nullptr;
    if (event == HOOK_BEFORESTEP)
        pStepHook->BeforeStep(hWnd, page, step.idstep, step.callback, last);
    else
        pStepHook->AfterStep(hWnd, page, step.idstep, step.callback, int(last));
}

bool SETUPDIALOGBOX::AskToLeave()
{
    if (Unattended)
        return true;
    STRING caption = GetText();
    return !YesNoMsgBox(hWnd, caption.Text(), LeaveQuestion.Text());
}

int SETUPDIALOGBOX::RunSteps(STEP* steps, int count, int lastId)
{
    int step = 0;
    int previous = NOMOVE;
    for (;;) {
        // The table ends at its first empty record; nothing beyond it is read.
        bool inTable = step < count && steps[step].idstep != 0;
        if (!ASSERT(inTable, "steps[step].idstep!=0", SOURCE, 279) || !inTable)
            return 0;
        const STEP& s = steps[step];
        bool last = s.idstep == lastId;
        CreatePage(s.iddialog, s.param, OSYS::GetStringFromResource(s.idtitle),
                   OSYS::GetStringFromResource(s.idsubtitle));
        SetButtonStates(step == 0, last);
        SendStepEvent(HOOK_BEFORESTEP, s, s.user);
        int code = s.callback ? s.callback(this, pSubDlg) : RunPage();
        SendStepEvent(HOOK_AFTERSTEP, s, code);
        DestroyPage();

        if (code == NAV_REPEATMOVE) {
            // The first step has no move to repeat.
            bool hasMove = previous != NOMOVE;
            if (!ASSERT(hasMove, "previous!=-1", SOURCE, __LINE__) || !hasMove)
                return 0;
            code = previous;
        }
        if (code == NAV_BACK) {
            if (ASSERT(step > 0, "FALSE", SOURCE, 341) && step > 0)
                --step;
        } else if (code == NAV_NEXT) {
            ++step;
        } else if (code == NAV_LEAVE) {
            if (last || AskToLeave())
                return last ? 1 : 0;
        }
        previous = code;
    }
}

INT_PTR SETUPDIALOGBOX::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WMU_WORKPROGRESS || message == WMU_WORKQUESTION || message == WMU_WORKDONE) {
        // A worker's message that outlived its page has nobody to go to.
        if (WorkerPage)
            WorkerPage->OnMessage(message, wParam);
        return 1;
    }
    if (message == WMU_FOCUSCHILD) {
        HWND child = GetDlgItem(hWnd, int(wParam));
        if (child)
            ::SetFocus(child);
        return 1;
    }
    // Escape and the close box must not pass a Cancel that is disabled: the copy step's worker
    // still uses the wizard then.
    bool leaving = message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL);
    if (leaving && !Control(IDC_CANCEL).IsEnabled())
        return 1;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        CONTROL next = Control(IDC_NEXT);
        // Enter must not pass a Next that the page has disabled or that the last step hides.
        if (!next.IsEnabled() || !NextShown())
            return 1;
        wParam = MAKEWPARAM(IDC_NEXT, HIWORD(wParam));
        lParam = reinterpret_cast<LPARAM>(next.hWnd);
    }
    return DATADIALOGBOX::DialogProc(message, wParam, lParam);
}
