// A product hook library for the tests. It appends every event it receives to the file named
// by OMBIX_HOOKLOG, and answers with the number in OMBIX_HOOKRESULT (1 when unset). With
// OMBIX_HOOKNEXT set to a number of milliseconds it drives an unattended run whose pages do not
// all pass by themselves: a page other than the copy and the finish page that still waits that
// long after its step began gets a click on Next, noted as "drove STEP" in the log. With
// OMBIX_HOOKEXIT set to an event number the process ends at once with exit code 9 when it
// receives that event: a run that fails on its way.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/win32api.h"

#include <commctrl.h>

namespace {

void Record(const char* format, ...)
{
    const char* path = getenv("OMBIX_HOOKLOG");
    FILE* f = path ? fopen(path, "ab") : nullptr;
    if (!f)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fclose(f);
}

int Result()
{
    const char* value = getenv("OMBIX_HOOKRESULT");
    return value ? atoi(value) : 1;
}

// With OMBIX_HOOKUNATTENDED naming a file: what setup.exe answers a hook that asks whether the
// run is unattended, as a product's library would ask.
void RecordUnattended()
{
    const char* path = getenv("OMBIX_HOOKUNATTENDED");
    if (!path)
        return;
    using ASK = int (*)();
    auto ask = reinterpret_cast<ASK>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "SetupUnattended")));
    FILE* f = fopen(path, "wb");
    if (!f)
        return;
    if (ask)
        fprintf(f, "%d", ask());
    else
        fprintf(f, "no SetupUnattended");
    fclose(f);
}

struct DRIVE {
    HWND wizard, page;
    int step, delayMs;
};

DWORD WINAPI Drive(void* parameter)
{
    DRIVE drive = *static_cast<DRIVE*>(parameter);
    delete static_cast<DRIVE*>(parameter);
    Sleep(DWORD(drive.delayMs));
    HWND next = GetDlgItem(drive.wizard, 149);
    if (IsWindow(drive.page) && IsWindowVisible(drive.page) && IsWindowEnabled(next)) {
        Record("drove %d\n", drive.step);
        PostMessageA(next, BM_CLICK, 0, 0);
    }
    return 0;
}

void DriveLater(int step, INT_PTR wizard, INT_PTR page)
{
    const char* delay = getenv("OMBIX_HOOKNEXT");
    // The copy page moves on by itself; the finish page ends the run.
    if (!delay || step == 4 || step == 7)
        return;
    auto* drive = new DRIVE{reinterpret_cast<HWND>(wizard), reinterpret_cast<HWND>(page), step,
                            atoi(delay)};
    HANDLE thread = CreateThread(nullptr, 0, Drive, drive, 0, nullptr);
    if (thread)
        CloseHandle(thread);
    else
        delete drive;
}

}  // namespace

extern "C" {

#ifndef TESTHOOK_WITHOUT_SETUPHOOK
__declspec(dllexport) int WINAPI SetupHook(int event, const char* text)
{
    Record("SetupHook %d %s\n", event, text ? text : "(null)");
    return Result();
}
#endif

__declspec(dllexport) int WINAPI NewSetupHook(int event, int value, INT_PTR a3, INT_PTR a4,
                                              INT_PTR a5, INT_PTR a6)
{
    const char* exitAt = getenv("OMBIX_HOOKEXIT");
    if (exitAt && atoi(exitAt) == event)
        ExitProcess(9);
    if (event == 5 || event == 6) {
        // Before and after a step: the wizard by its caption, the page by its template id, and
        // the step's user value or the step function's code.
        HWND wizard = reinterpret_cast<HWND>(a3);
        HWND page = reinterpret_cast<HWND>(a4);
        char caption[128] = "";
        GetWindowTextA(wizard, caption, sizeof(caption));
        Record("NewSetupHook %d %d '%s' page %d%s %s %d\n", event, value, caption,
               GetDlgCtrlID(page), GetParent(page) == wizard ? "" : " outside the wizard",
               a5 ? "callback" : "no callback", int(a6));
        if (event == 5)
            DriveLater(value, a3, a4);
    } else if (event == 3 || event == 11 || event == 12 || event == 14) {
        // The uninstallation's events: the wizard, the removal page's progress bar, and the key
        // (3), the remove-everything flag (11) or the installation folder (14).
        HWND wizard = reinterpret_cast<HWND>(a3);
        char barClass[32] = "";
        GetClassNameA(reinterpret_cast<HWND>(a4), barClass, sizeof(barClass));
        bool bar = a4 && strcmp(barClass, PROGRESS_CLASSA) == 0;
        std::string argument = event == 11  ? std::to_string(a6)
                               : event == 12 ? std::to_string(a6)
                               : a6          ? reinterpret_cast<const char*>(a6)
                                             : "(null)";
        Record("NewSetupHook %d %d%s%s %s\n", event, value, IsWindow(wizard) ? " wizard" : "",
               bar ? " progress" : "", argument.c_str());
        if (event == 3)
            Record("CommandLine %s\n", GetCommandLineA());
    } else {
        Record("NewSetupHook %d %d %s\n", event, value, a6 ? "table" : "0");
        if (event == 1)
            RecordUnattended();
    }
    return Result();
}
}
