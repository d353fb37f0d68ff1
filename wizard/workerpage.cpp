#include "wizard/workerpage.h"

#include <memory>

#include "base/osys.h"
#include "frame/approot.h"
#include "lang/langids.h"
#include "log/ombix.h"
#include "ui/wincontrols.h"
#include "wizard/progresswindow.h"

namespace {

// The link of the worker page that runs now; set before its worker starts and cleared after it
// has ended, so the worker may read it without a lock.
WORKERLINK* gRunningLink = nullptr;

} // namespace

// ---- WORKERLINK ----

bool WORKERLINK::OnWorkerThread() const
{
    return WorkerThreadId != 0 && GetCurrentThreadId() == WorkerThreadId;
}

void WORKERLINK::Progress(int position)
{
    // One message per visible step, not one per member.
    if (position == Position)
        return;
    Position = position;
    PostMessageA(FrameWindow, WMU_WORKPROGRESS, WPARAM(position), 0);
}

void WORKERLINK::CatchUp()
{
    // A question is posted behind the messages before it and answered in order.
    OnWizardThread([] { return 0; });
}

int WORKERLINK::OnWizardThread(const std::function<int()>& call, int fallback)
{
    if (!OnWorkerThread())
        return call();
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (!Listening)
            return fallback;
        Pending = &call;
        Answer = fallback;
        ResetEvent(Answered.Get());
    }
    PostMessageA(FrameWindow, WMU_WORKQUESTION, 0, 0);
    WaitForSingleObject(Answered.Get(), INFINITE);
    std::lock_guard<std::mutex> hold(Lock);
    Pending = nullptr;
    return Answer;
}

// ---- WORKERPAGE ----

WORKERPAGE::WORKERPAGE(SETUPDIALOGBOX& wizard, DATADIALOG& page, int placeholderId)
    : Wizard(wizard)
{
    HWND pageWindow = page.GetHwnd();
    if (placeholderId) {
        CONTROL placeholder(pageWindow, placeholderId);
        RECT place = placeholder.GetRect();
        DestroyWindow(placeholder.hWnd);
        ProgressBar = new PROGRESSBAR(pageWindow, placeholderId, place.left, place.top,
                                      place.right - place.left, place.bottom - place.top);
        // The bar belongs to the page like the control it replaces.
        ProgressBar->AutoDestroy = false;
    }
    Link.FrameWindow = wizard.FrameWindow();
    Link.BarWindow = ProgressBar ? ProgressBar->hWnd : nullptr;
    Link.Answered.Set(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}

WORKERPAGE::~WORKERPAGE()
{
    delete ProgressBar;
}

unsigned WORKERPAGE::WorkerMain(void* self)
{
    OMBIXAPP::ThreadInit();
    auto* page = static_cast<WORKERPAGE*>(self);
    page->Link.WorkerThreadId = GetCurrentThreadId();
    (*page->Work)(page->Link);
    PostMessageA(page->Link.FrameWindow, WMU_WORKDONE, 0, 0);
    return 0;
}

void WORKERPAGE::OnMessage(UINT message, WPARAM wParam)
{
    if (message == WMU_WORKPROGRESS) {
        if (ProgressBar)
            ProgressBar->SetPos(int(wParam));
        if (ProgressWindow)
            ProgressWindow->SetPos(int(wParam));
    } else if (message == WMU_WORKQUESTION) {
        std::unique_lock<std::mutex> hold(Link.Lock);
        if (!Link.Pending)
            return;
        const std::function<int()>* call = Link.Pending;
        // The box runs a message loop of its own: the worker waits, nothing else touches the
        // question meanwhile.
        hold.unlock();
        int answer = (*call)();
        hold.lock();
        Link.Answer = answer;
        SetEvent(Link.Answered.Get());
    } else if (message == WMU_WORKDONE && !Done) {
        Finish();
    }
}

void WORKERPAGE::Finish()
{
    Done = true;
    int button = (*End)();
    if (!button)
        return;
    HWND control = Wizard.Control(button).hWnd;
    PostMessageA(Wizard.FrameWindow(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(control));
}

void WORKERPAGE::StopListening()
{
    std::lock_guard<std::mutex> hold(Link.Lock);
    Link.Listening = false;
    // A question that nobody will answer any more gets its fallback.
    SetEvent(Link.Answered.Get());
}

int WORKERPAGE::Run(const WORKFUNC& work, const ENDFUNC& end)
{
    Work = &work;
    End = &end;
    Wizard.Control(IDC_CANCEL).SetFocus();
    for (int id : {IDC_BACK, IDC_NEXT, IDC_CANCEL})
        Wizard.Control(id).Enable(false);

    std::unique_ptr<PROGRESSWINDOW> window;
    if (Wizard.PassiveText().HasBuffer())
        window = std::make_unique<PROGRESSWINDOW>(Wizard.GetText(), Wizard.PassiveText());
    ProgressWindow = window.get();

    gRunningLink = &Link;
    Wizard.SetWorkerPage(this);
    SCOPEDTHREAD worker(OSYS::CreateThread(WorkerMain, this));
    if (!worker.IsValid()) {
        // Without a thread the work runs here; the page shows its end.
        LOGIT("SETUP::WorkerPage no worker thread, working on the wizard's thread\n");
        work(Link);
        Finish();
    }
    int code = Wizard.RunPage();
    // The page may end before the work does (the session ends): the worker must never wait for
    // an answer from a loop that is gone.
    StopListening();
    // An endless wait fails only on a handle that cannot be waited for: the owner lets it go.
    if (worker.IsValid())
        static_cast<void>(OSYS::WaitThread(worker, -1));
    Wizard.SetWorkerPage(nullptr);
    gRunningLink = nullptr;
    ProgressWindow = nullptr;
    SetFocus(Wizard.FrameWindow());
    return code;
}

int OnWizardThread(const std::function<int()>& call, int fallback)
{
    WORKERLINK* link = gRunningLink;
    return link ? link->OnWizardThread(call, fallback) : call();
}
