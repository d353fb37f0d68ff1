#pragma once
// Watches for top-level windows that show: an unattended run must never show one. The system
// tells of every window that shows (a window event hook) and the screen is looked over every few
// milliseconds besides, so that a window the events miss is seen as well.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log/win32api.h"

class WINDOWWATCH {
public:
    // The windows of the process; of every process but the test's own for 0 (a run that starts
    // others, such as the uninstaller's copy or Explorer). Windows shown before do not count.
    explicit WINDOWWATCH(DWORD process);
    ~WINDOWWATCH();
    WINDOWWATCH(const WINDOWWATCH&) = delete;
    WINDOWWATCH& operator=(const WINDOWWATCH&) = delete;

    // The windows seen so far, each once: its class and its title ("#32770 'Notekeeper Setup'").
    std::vector<std::string> Seen();

private:
    void Watch();
    void Note(HWND window, bool before);
    static void CALLBACK Shown(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                               LONG child, DWORD thread, DWORD time);
    static BOOL CALLBACK Visit(HWND window, LPARAM self);

    DWORD process;
    std::mutex mutex;
    std::vector<HWND> windows;
    std::vector<std::string> seen;
    std::atomic<bool> ready{false};
    std::atomic<bool> stop{false};
    // Last: the thread starts in the constructor and uses the members above.
    std::thread worker;
};
