#pragma once
// PRINTER: plain text on a printer the user chooses. The text is laid out in character cells of
// the text font, line by line and page by page, inside the page margins; backspace, tab, line
// feed, form feed and carriage return move the position, other control characters are skipped.

#include "base/osys.h"
#include "base/strings.h"
#include "log/win32api.h"

class PRINTER {
public:
    // Held by every page and text operation; the owning thread may take it again (a line break
    // inside WriteText writes a line end).
    MUTEXSEM Lock;
    // Printing straight to the spooler is not used: always null, shown as "hdirect" in the log.
    HANDLE hDirect = nullptr;
    // The printer settings of the last print dialog, offered to the next one.
    HGLOBAL hDevMode = nullptr;
    HDC hDC = nullptr;
    // left, top: the print area's top-left corner; right, bottom: its right and bottom edge.
    RECT Margins{};
    HFONT hFont = nullptr;
    int CodePage = 1252;
    SIZE CellSize{};
    bool FirstPage = false;
    bool LineFeedKeepsColumn = false;
    int TabSize = 8;
    int PageCount = 0;
    POINT Position{};

    PRINTER() = default;
    ~PRINTER();
    PRINTER(const PRINTER&) = delete;
    PRINTER& operator=(const PRINTER&) = delete;

    // The system's print dialog; true when the user chose a printer (hDC is then set). The page
    // range, the copies and the selection are optional: null leaves them out. When a range is
    // asked for and the user chose the selection, both ends become the current page.
    bool PrinterDialog(HWND owner, int* firstPage = nullptr, int* lastPage = nullptr,
                       int currentPage = -1, int* copies = nullptr, bool useDefault = false,
                       bool setupOnly = false, bool* selection = nullptr);
    // Prints on a device context that the caller made and keeps (a preview, a metafile) instead
    // of one from the dialog: EndDoc leaves it to the caller.
    void UseDeviceContext(HDC dc);

    void SetFont(const char* face, int points, bool bold, bool italic, bool fixedPitch,
                 int codePage);
    // Millimetres from the paper's edges of the printable area.
    void SetMargins(int left, int top, int right, int bottom);
    bool StartDoc(const wchar_t* name, bool lineFeedKeepsColumn);
    // The name in the system's ANSI code page.
    bool StartDoc(const STRING& name, bool lineFeedKeepsColumn);
    bool NewPage();
    // length -1: up to the terminating zero.
    bool WriteText(const wchar_t* text, int length = -1);
    // Converted with CodePage.
    bool WriteTextA(const char* text, int length = -1);
    void EndDoc();

private:
    bool HasDC(int line) const;
    void DrawRun(const wchar_t* run, int length);
    void Control(wchar_t character);
    void BreakPageAtBottom();

    bool OwnsDC = true;
};
