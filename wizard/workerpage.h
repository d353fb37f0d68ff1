#pragma once
// A page whose work runs on a worker thread: the copy and the removal. The worker never touches a
// window. It posts its progress, its questions and its end to the wizard, whose thread alone
// changes the page and shows boxes; a question waits on the worker until the wizard's thread has
// the answer. Every message that ends the page is a posted one, so the page loop always wakes.

#include <atomic>
#include <functional>
#include <mutex>

#include "base/scopedhandle_win32.h"
#include "log/win32api.h"
#include "wizard/setupdialog.h"

class PROGRESSBAR;
class PROGRESSWINDOW;

// The worker's side of a worker page.
class WORKERLINK {
public:
    // The bar's position, 0 to 100; only changes are posted, and the bar follows once the
    // wizard's thread handles its messages.
    void Progress(int position);
    // Waits until the wizard's thread has handled everything posted so far, so that a hook that
    // looks at the page from the worker sees what the worker reported.
    void CatchUp();
    // Runs call on the wizard's thread (a box, a question) and hands its result back; the worker
    // waits meanwhile. Once the page has stopped listening, fallback is returned at once.
    int OnWizardThread(const std::function<int()>& call, int fallback = 0);
    // The windows that the hooks are given.
    HWND Frame() const { return FrameWindow; }
    HWND Bar() const { return BarWindow; }

private:
    friend class WORKERPAGE;
    bool OnWorkerThread() const;

    HWND FrameWindow = nullptr;
    HWND BarWindow = nullptr;
    // Set by the worker itself as it starts: 0 while the work runs on the wizard's thread.
    std::atomic<DWORD> WorkerThreadId = 0;
    int Position = -1;
    // The one question in flight, guarded by Lock; Answered is set once it has its answer.
    std::mutex Lock;
    const std::function<int()>* Pending = nullptr;
    int Answer = 0;
    SCOPEDHANDLE Answered;
    bool Listening = true;
};

// The worker's body, on the worker thread (or on the wizard's thread when no thread can be made).
using WORKFUNC = std::function<void(WORKERLINK& link)>;
// The page's end, on the wizard's thread once the work is done: it sets the page's texts and
// buttons and answers the button to press for the user (IDC_NEXT, IDC_CANCEL), or 0 to wait.
using ENDFUNC = std::function<int()>;

class WORKERPAGE {
public:
    // placeholderId: the page's control that a progress bar replaces, 0 for none.
    WORKERPAGE(SETUPDIALOGBOX& wizard, DATADIALOG& page, int placeholderId);
    ~WORKERPAGE();
    WORKERPAGE(const WORKERPAGE&) = delete;
    WORKERPAGE& operator=(const WORKERPAGE&) = delete;

    // The bar, for what the page keeps of it after the work (the hooks see it to the end).
    PROGRESSBAR* Bar() const { return ProgressBar; }
    // Disables the wizard's buttons, runs work while the page shows its progress, then end on
    // this thread; the page's navigation code once the user or the end moved on.
    int Run(const WORKFUNC& work, const ENDFUNC& end);

    // The wizard's thread: the messages the worker posted to the frame.
    void OnMessage(UINT message, WPARAM wParam);

private:
    static unsigned WorkerMain(void* self);
    void Finish();
    void StopListening();

    SETUPDIALOGBOX& Wizard;
    PROGRESSBAR* ProgressBar = nullptr;
    // A passive run's window, while the work runs.
    PROGRESSWINDOW* ProgressWindow = nullptr;
    WORKERLINK Link;
    const WORKFUNC* Work = nullptr;
    const ENDFUNC* End = nullptr;
    bool Done = false;
};

// Posted by a worker to the frame: the bar's position (wParam), a question waiting in its link,
// and the end of its work.
constexpr UINT WMU_WORKPROGRESS = WM_USER + 10;
constexpr UINT WMU_WORKQUESTION = WM_USER + 11;
constexpr UINT WMU_WORKDONE = WM_USER + 12;

// From any thread: call runs on the wizard's thread when the caller is the worker of a running
// worker page (a hook asking from the removal's worker), else right here.
int OnWizardThread(const std::function<int()>& call, int fallback = 0);
