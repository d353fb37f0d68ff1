#include "wizard/progresswindow.h"

#include "frame/ombix_win32.h"
#include "res/resids.h"

namespace {

constexpr const char* CLASSNAME = "OmbixWinClassProgress";
constexpr int WIDTH = 360;
constexpr int HEIGHT = 110;
constexpr int MARGIN = 12;
constexpr int TEXTID = 100;
constexpr int BARID = 101;

}  // namespace

PROGRESSWINDOW::PROGRESSWINDOW(const STRING& caption, const STRING& text)
{
    Create(WS_POPUP | WS_CAPTION | WS_BORDER, caption.Text(), 0, 0, WIDTH, HEIGHT, nullptr, 0, 0,
           CLASSNAME);
    AutoDestroy = true;
    if (!hWnd)
        return;
    HICON icon = LoadIconA(gInstance, MAKEINTRESOURCEA(IDI_SETUP));
    if (icon)
        SendMessageA(hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    RECT client = GetClientArea();
    int width = client.right - 2 * MARGIN;
    Text = new CONTROL(hWnd, TEXTID, "STATIC", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                       MARGIN, MARGIN, width, 20, text.Text(), 0);
    SendMessageA(Text->hWnd, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    Bar = new PROGRESSBAR(hWnd, BARID, MARGIN, MARGIN + 28, width, 18);
    Center(nullptr);
    Show(SW_SHOWNORMAL);
    UpdateWindow(hWnd);
}

PROGRESSWINDOW::~PROGRESSWINDOW()
{
    delete Bar;
    delete Text;
}

void PROGRESSWINDOW::SetPos(int position)
{
    if (Bar)
        Bar->SetPos(position);
}

int PROGRESSWINDOW::OnPaint()
{
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(hWnd, &paint);
    if (dc) {
        RECT client = GetClientArea();
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    }
    ::EndPaint(hWnd, &paint);
    return 1;
}
