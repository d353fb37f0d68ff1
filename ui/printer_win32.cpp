#include "ui/printer_win32.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "base/unicode.h"
#include "ui/windows.h"

namespace {

constexpr const char* SOURCE = "printer_win32";

void* Handle(const void* handle)
{
    return const_cast<void*>(handle);
}

// Millimetres to device units at this resolution, truncated.
int DeviceUnits(int millimetres, int pixelsPerInch)
{
    return millimetres * pixelsPerInch * 10 / 254;
}

} // namespace

PRINTER::~PRINTER()
{
    if (hDC && OwnsDC)
        DeleteDC(hDC);
    if (hDevMode)
        GlobalFree(hDevMode);
    if (hFont)
        DeleteObject(hFont);
}

bool PRINTER::HasDC(int line) const
{
    return ASSERT(hDC != nullptr, "this->hDC", SOURCE, line) && hDC;
}

bool PRINTER::PrinterDialog(HWND owner, int* firstPage, int* lastPage, int currentPage, int* copies,
                            bool useDefault, bool setupOnly, bool* selection)
{
    ASSERT(hDC == nullptr, "!this->hDC", SOURCE, __LINE__);
    ASSERT(hFont == nullptr, "!this->hFont", SOURCE, __LINE__);
    LOGIT("PRINTER::PrinterDialog\n");
    LineFeedKeepsColumn = false;
    Margins = RECT{};

    PRINTDLGA dialog{};
    dialog.lStructSize = sizeof(dialog);
    // The dialog disables its owner while it runs: a child would leave the rest of the window
    // open to the user.
    dialog.hwndOwner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    dialog.hDevMode = hDevMode;
    dialog.Flags = PD_RETURNDC;
    if (useDefault)
        dialog.Flags |= PD_RETURNDEFAULT;
    if (setupOnly)
        dialog.Flags |= PD_PRINTSETUP;
    bool range = firstPage && lastPage;
    if (range) {
        dialog.nMinPage = 1;
        dialog.nMaxPage = WORD(*lastPage > *firstPage ? *lastPage : *firstPage);
        dialog.nFromPage = WORD(*firstPage);
        dialog.nToPage = WORD(*lastPage);
    }
    if (copies)
        dialog.nCopies = WORD(*copies);

    PrintDlgA(&dialog);
    hDevMode = dialog.hDevMode;
    if (dialog.hDevNames)
        GlobalFree(dialog.hDevNames);
    bool chosen = dialog.hDC != nullptr;
    if (chosen) {
        hDC = dialog.hDC;
        OwnsDC = true;
        FirstPage = true;
        bool selected = (dialog.Flags & PD_SELECTION) != 0;
        if (selection)
            *selection = selected;
        if (copies)
            *copies = dialog.nCopies;
        if (range && selected) {
            ASSERT(currentPage != -1, "current != -1", SOURCE, __LINE__);
            *firstPage = currentPage;
            *lastPage = currentPage;
        } else if (range) {
            *firstPage = dialog.nFromPage;
            *lastPage = dialog.nToPage;
        }
    }
    LOGIT("PRINTER::PrinterDialog returns %d\n", int(chosen));
    return chosen;
}

void PRINTER::UseDeviceContext(HDC dc)
{
    LineFeedKeepsColumn = false;
    Margins = RECT{};
    hDC = dc;
    OwnsDC = false;
    FirstPage = true;
}

void PRINTER::SetFont(const char* face, int points, bool bold, bool italic, bool fixedPitch,
                      int codePage)
{
    CodePage = codePage;
    if (!HasDC(__LINE__))
        return;
    LOGFONTA font{};
    font.lfHeight = points * GetDeviceCaps(hDC, LOGPIXELSY) / 72;
    font.lfCharSet = BYTE(CodePageToCharset(codePage, 0));
    font.lfItalic = italic ? 1 : 0;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfPitchAndFamily = fixedPitch ? (FIXED_PITCH | FF_MODERN) : 0;
    snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", face ? face : "");
    HFONT old = hFont;
    hFont = CreateFontIndirectA(&font);
    ASSERT(hFont != nullptr, "this->hFont", SOURCE, __LINE__);
    if (hFont)
        SelectObject(hDC, hFont);
    // Deleted once the new font has taken its place: a font selected in a DC stays alive.
    if (old)
        DeleteObject(old);
}

void PRINTER::SetMargins(int left, int top, int right, int bottom)
{
    LOGIT("PRINTER::SetMargins hdc= %p, hdirect= %p\n", Handle(hDC), Handle(hDirect));
    MUTEXLOCK hold(&Lock);
    if (!HasDC(__LINE__))
        return;
    int perInchX = GetDeviceCaps(hDC, LOGPIXELSX);
    int perInchY = GetDeviceCaps(hDC, LOGPIXELSY);
    Margins.left = DeviceUnits(left, perInchX);
    Margins.top = DeviceUnits(top, perInchY);
    Margins.right = GetDeviceCaps(hDC, HORZRES) - DeviceUnits(right, perInchX);
    Margins.bottom = GetDeviceCaps(hDC, VERTRES) - DeviceUnits(bottom, perInchY);
    LOGIT("PRINTER::SetMargins done\n");
}

bool PRINTER::StartDoc(const wchar_t* name, bool lineFeedKeepsColumn)
{
    STRING narrow = NarrowAnsi(name ? name : L"");
    LOGIT("PRINTER::StartDoc %s hdc= %p, hdirect= %p\n", narrow.Text(), Handle(hDC),
          Handle(hDirect));
    MUTEXLOCK hold(&Lock);
    FirstPage = true;
    PageCount = 0;
    if (!HasDC(__LINE__))
        return false;
    LineFeedKeepsColumn = lineFeedKeepsColumn;
    DOCINFOW document{};
    document.cbSize = sizeof(document);
    document.lpszDocName = name;
    int started = StartDocW(hDC, &document);
    LOGIT("PRINTER::StartDoc done\n");
    return started > 0;
}

bool PRINTER::StartDoc(const STRING& name, bool lineFeedKeepsColumn)
{
    std::wstring wide = WidenAnsi(name.Buffer ? name.Buffer : "");
    return StartDoc(wide.c_str(), lineFeedKeepsColumn);
}

bool PRINTER::NewPage()
{
    LOGIT("PRINTER::NewPage hdc= %p, hdirect= %p\n", Handle(hDC), Handle(hDirect));
    MUTEXLOCK hold(&Lock);
    if (!HasDC(__LINE__))
        return false;
    if (!FirstPage)
        EndPage(hDC);
    bool started = StartPage(hDC) > 0;
    if (started) {
        ++PageCount;
        SetMapMode(hDC, MM_TEXT);
        SetTextColor(hDC, RGB(0, 0, 0));
        SetBkMode(hDC, TRANSPARENT);
        // Text output moves the current position on: a run ends where the next one starts.
        SetTextAlign(hDC, TA_UPDATECP);
        // A printer driver may reset the DC's objects when a page starts.
        if (hFont)
            SelectObject(hDC, hFont);
        GetTextExtentPoint32W(hDC, L"X", 1, &CellSize);
        Position = POINT{Margins.left, Margins.top};
        LOGIT("PRINTER::NewPage for page #%d done\n", PageCount);
    }
    FirstPage = false;
    LOGIT("PRINTER::NewPage done, ok= %d\n", int(started));
    return started;
}

void PRINTER::DrawRun(const wchar_t* run, int length)
{
    while (length > 0) {
        int fitting = length;
        bool fits = CellSize.cx <= 0 || Position.x + CellSize.cx * length < Margins.right;
        if (!fits) {
            fitting = (Margins.right - Position.x) / CellSize.cx;
            // A print area narrower than one cell still takes one character a line.
            if (fitting <= 0 && Position.x <= Margins.left)
                fitting = 1;
        }
        if (fitting > 0) {
            MoveToEx(hDC, Position.x, Position.y, nullptr);
            BOOL drawn = TextOutW(hDC, 0, 0, run, fitting);
            if (!drawn)
                LOGIT("PRINTER::WriteText TextOutW failed\n");
            GetCurrentPositionEx(hDC, &Position);
            run += fitting;
            length -= fitting;
        }
        if (length > 0)
            WriteText(L"\r\n", 2);
    }
}

void PRINTER::Control(wchar_t character)
{
    switch (character) {
    case 8:
        if (Margins.left + CellSize.cx < Position.x)
            Position.x -= CellSize.cx;
        break;
    case 9:
        if (CellSize.cx > 0) {
            int cells = (Position.x - Margins.left) / CellSize.cx;
            Position.x = Margins.left + TabSize * (cells / TabSize + 1) * CellSize.cx;
        }
        break;
    case 10:
        Position.y += CellSize.cy;
        if (!LineFeedKeepsColumn)
            Position.x = Margins.left;
        break;
    case 12:
        NewPage();
        break;
    case 13:
        Position.x = Margins.left;
        break;
    default:
        break;
    }
}

// A line that would reach into the bottom margin goes to the next page: only whole lines lie
// inside the print area.
void PRINTER::BreakPageAtBottom()
{
    if (Position.y + CellSize.cy > Margins.bottom)
        NewPage();
}

bool PRINTER::WriteText(const wchar_t* text, int length)
{
    if (length == -1)
        length = text ? int(wcslen(text)) : 0;
    LOGIT("PRINTER::WriteText %d bytes hdc= %p, hdirect= %p\n", length, Handle(hDC),
          Handle(hDirect));
    MUTEXLOCK hold(&Lock);
    if (!HasDC(__LINE__) || !text)
        return false;
    // Without a print area every line would start a page of its own.
    bool area = Margins.bottom > 0;
    if (!ASSERT(area, "this->Margins.bottom>0", SOURCE, __LINE__) || !area)
        return false;
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        bool end = i == length;
        if (!end && text[i] >= 32)
            continue;
        if (i > start) {
            DrawRun(text + start, i - start);
            BreakPageAtBottom();
        }
        if (!end) {
            Control(text[i]);
            BreakPageAtBottom();
        }
        start = i + 1;
    }
    LOGIT("PRINTER::WriteText %d bytes done, ok= %d\n", length, 1);
    return true;
}

bool PRINTER::WriteTextA(const char* text, int length)
{
    if (!text)
        return WriteText(L"", 0);
    if (length == -1)
        length = int(strlen(text));
    std::vector<WIDECHAR> wide(size_t(length) + 1);
    int count = UNICODE::Get().ToWide(text, length, CodePage, wide.data());
    return WriteText(reinterpret_cast<const wchar_t*>(wide.data()), count);
}

void PRINTER::EndDoc()
{
    LOGIT("PRINTER::EndDoc hdc= %p, hdirect= %p\n", Handle(hDC), Handle(hDirect));
    MUTEXLOCK hold(&Lock);
    if (!HasDC(__LINE__))
        return;
    EndPage(hDC);
    ::EndDoc(hDC);
    if (OwnsDC)
        DeleteDC(hDC);
    hDC = nullptr;
    LOGIT("PRINTER::EndDoc done\n");
}
