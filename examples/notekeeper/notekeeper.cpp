// Notekeeper, the sample product: a window with an edit field that shows the note named on the
// command line (the file types' open command passes it as "%1").

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int EDITID = 100;
constexpr const char* CLASSNAME = "NotekeeperWindow";

HWND gEdit = nullptr;

// The first argument without its quotes, or an empty text.
std::string FirstArgument(const char* commandLine)
{
    std::string line = commandLine ? commandLine : "";
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos)
        return "";
    if (line[start] == '"') {
        size_t end = line.find('"', start + 1);
        return line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }
    return line.substr(start, line.find(' ', start) - start);
}

// The note's text with Windows line ends, as the edit field wants them.
std::string ReadNote(const std::string& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return text;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c == '\n' && (text.empty() || text.back() != '\r'))
            text += '\r';
        text += char(c);
    }
    fclose(f);
    return text;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        gEdit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE |
                                    ES_AUTOVSCROLL | ES_WANTRETURN,
                                0, 0, 0, 0, window, HMENU(INT_PTR(EDITID)), nullptr, nullptr);
        SendMessageA(gEdit, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return 0;
    case WM_SIZE:
        MoveWindow(gEdit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(gEdit);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    windowClass.lpszClassName = CLASSNAME;
    RegisterClassA(&windowClass);

    std::string note = FirstArgument(commandLine);
    std::string title = note.empty() ? "Notekeeper" : "Notekeeper - " + note;
    HWND window = CreateWindowExA(0, CLASSNAME, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    if (!note.empty())
        SetWindowTextA(gEdit, ReadNote(note).c_str());
    ShowWindow(window, show);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return int(message.wParam);
}
