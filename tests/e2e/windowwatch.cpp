#include "tests/e2e/windowwatch.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr DWORD LOOKMS = 2;

// The watch whose thread the hook calls: the callback knows no context of its own.
thread_local WINDOWWATCH* tWatch = nullptr;

std::string Describe(HWND window)
{
    char name[64] = "";
    char title[256] = "";
    GetClassNameA(window, name, sizeof(name));
    GetWindowTextA(window, title, sizeof(title));
    return std::string(name) + " '" + title + "'";
}

bool TopLevel(HWND window)
{
    return IsWindow(window) && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) == 0;
}

}  // namespace

WINDOWWATCH::WINDOWWATCH(DWORD watched) : process(watched), worker([this] { Watch(); })
{
    while (!ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

WINDOWWATCH::~WINDOWWATCH()
{
    stop = true;
    worker.join();
}

std::vector<std::string> WINDOWWATCH::Seen()
{
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

void WINDOWWATCH::Note(HWND window, bool before)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    bool watched = process ? owner == process : owner != GetCurrentProcessId();
    if (!watched || !TopLevel(window))
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (std::find(windows.begin(), windows.end(), window) != windows.end())
        return;
    windows.push_back(window);
    if (!before)
        seen.push_back(Describe(window));
}

void CALLBACK WINDOWWATCH::Shown(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                                 DWORD)
{
    if (tWatch && window && object == OBJID_WINDOW && child == CHILDID_SELF)
        tWatch->Note(window, false);
}

BOOL CALLBACK WINDOWWATCH::Visit(HWND window, LPARAM self)
{
    auto* watch = reinterpret_cast<WINDOWWATCH*>(self);
    if (IsWindowVisible(window))
        watch->Note(window, !watch->ready && watch->process == 0);
    return TRUE;
}

void WINDOWWATCH::Watch()
{
    tWatch = this;
    EnumWindows(Visit, reinterpret_cast<LPARAM>(this));
    // Out of context: the events come to this thread's queue, nothing is loaded into the process.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr, Shown,
                                         process, 0, WINEVENT_OUTOFCONTEXT);
    ready = true;
    while (!stop) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, LOOKMS, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        EnumWindows(Visit, reinterpret_cast<LPARAM>(this));
    }
    if (hook)
        UnhookWinEvent(hook);
    tWatch = nullptr;
}
