#include "check/checkoutput.h"

#include "log/win32api.h"

namespace {

bool WriteAll(HANDLE handle, const std::string& text)
{
    DWORD written = 0;
    return WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr) &&
           written == DWORD(text.size());
}

}  // namespace

bool WriteCheckConsole(const std::string& text)
{
    // A window program has a standard output only when its starter handed one over: a
    // redirection, a pipe, or Wine's terminal when it runs under Wine.
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output != nullptr && output != INVALID_HANDLE_VALUE && WriteAll(output, text))
        return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    HANDLE console = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return false;
    bool ok = WriteAll(console, text);
    CloseHandle(console);
    return ok;
}
