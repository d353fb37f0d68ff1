#include "tests/e2e/installwalk.h"

#include <algorithm>
#include <cstdio>

#include "lang/langids.h"
#include "tests/e2e/wizardrun.h"
#include "tests/support/screenshot_win32.h"

namespace {

constexpr int PAGEWAITMS = 30000;
// The copy step extracts the whole product before Next comes back.
constexpr int COPYWAITMS = 180000;
constexpr int ENDWAITMS = 60000;
constexpr int POLLMS = 50;
// The message text of a message box.
constexpr int MESSAGETEXT = 0xFFFF;

bool Visible(HWND wizard, int id)
{
    return IsWindowVisible(GetDlgItem(wizard, id)) != FALSE;
}

// Yes where the box asks, else OK.
bool AnswerQuestion(DWORD process, INSTALLWALK& walk)
{
    HWND box = ROBOT::FindBox(process, 0);
    ROBOT::BOX seen;
    if (!box || !GetDlgItem(box, MESSAGETEXT) || !ROBOT::WaitIdle(box) ||
        !ROBOT::ReadBox(box, &seen))
        return false;
    bool yes = std::find(seen.buttons.begin(), seen.buttons.end(), IDYES) != seen.buttons.end();
    walk.questions.push_back(seen);
    return ROBOT::PressButton(box, yes ? IDYES : IDOK);
}

// The page waits for the user once the frame's Next can be pressed, or is gone on the last page.
bool WaitUntilReady(DWORD process, HWND wizard, int timeoutMs, INSTALLWALK& walk)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < DWORD(timeoutMs)) {
        if (!IsWindow(wizard))
            return false;
        if (!ROBOT::IsEnabled(wizard) && AnswerQuestion(process, walk))
            continue;
        bool last = !Visible(wizard, IDC_NEXT);
        if ((last || ROBOT::IsEnabled(GetDlgItem(wizard, IDC_NEXT))) && ROBOT::WaitIdle(wizard))
            return true;
        Sleep(POLLMS);
    }
    return false;
}

// Next, and the page after it: the questions on the way (the folder's, the copying's) answered.
// Only a page that is still there once the wizard waits for the user counts: a step that passes
// itself over shows its page for a moment.
bool LeavePage(DWORD process, HWND wizard, INSTALLWALK& walk)
{
    HWND before = WIZARDRUN::CurrentPage(wizard);
    if (!ROBOT::Click(GetDlgItem(wizard, IDC_NEXT)))
        return false;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < DWORD(PAGEWAITMS)) {
        if (!IsWindow(wizard))
            return false;
        if (!ROBOT::IsEnabled(wizard) && AnswerQuestion(process, walk))
            continue;
        HWND page = WIZARDRUN::CurrentPage(wizard);
        if (page && page != before && ROBOT::WaitIdle(wizard) &&
            WIZARDRUN::CurrentPage(wizard) == page)
            return true;
        Sleep(POLLMS);
    }
    return false;
}

// After Finish: the final box, or the end of the process.
void AnswerFinalBox(DWORD process, INSTALLWALK& walk)
{
    HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    DWORD start = GetTickCount();
    while (GetTickCount() - start < DWORD(ENDWAITMS)) {
        if (ROBOT::AnswerBox(process, IDOK, &walk.finalBox, POLLMS))
            break;
        if (!handle || WaitForSingleObject(handle, 0) == WAIT_OBJECT_0)
            break;
    }
    if (handle)
        CloseHandle(handle);
}

} // namespace

std::string PageName(int pageId)
{
    switch (pageId) {
    case IDD_WELCOME:
        return "welcome";
    case IDD_LICENSE:
        return "licence";
    case IDD_DIR:
        return "folder";
    case IDD_COPY:
        return "copy";
    case IDD_STARTMENU:
        return "startmenu";
    case IDD_ADV:
        return "advertisement";
    case IDD_FINISH:
        return "finish";
    default:
        return "page" + std::to_string(pageId);
    }
}

INSTALLWALK WalkInstallation(DWORD process, const std::filesystem::path& screenshots,
                             const PAGEACTION& onPage)
{
    INSTALLWALK walk;
    std::error_code error;
    if (!screenshots.empty())
        std::filesystem::create_directories(screenshots, error);
    HWND wizard = WIZARDRUN::WaitForWizard(process, PAGEWAITMS);
    if (!wizard) {
        walk.failure = "no wizard";
        return walk;
    }
    for (;;) {
        HWND page = WIZARDRUN::CurrentPage(wizard);
        int id = page ? GetDlgCtrlID(page) : 0;
        // Next waits for the licence to be accepted.
        HWND accept = id == IDD_LICENSE ? GetDlgItem(page, IDC_LICENSE_ACCEPT) : nullptr;
        if (accept && ROBOT::WaitIdle(wizard) && ROBOT::GetCheck(accept) != BST_CHECKED)
            ROBOT::Click(accept);
        int waitMs = id == IDD_COPY ? COPYWAITMS : PAGEWAITMS;
        if (!page || !WaitUntilReady(process, wizard, waitMs, walk)) {
            walk.failure =
                "the page after " +
                (walk.pages.empty() ? std::string("the start") : PageName(walk.pages.back().id)) +
                " did not come or did not wait for the user";
            return walk;
        }
        WALKEDPAGE seen{id, ROBOT::GetText(GetDlgItem(wizard, IDC_BANNER_TITLE)), {}};
        if (!screenshots.empty()) {
            char name[64];
            snprintf(name, sizeof(name), "%02d-%s.png", int(walk.pages.size()) + 1,
                     PageName(id).c_str());
            if (ScreenshotOf(wizard, (screenshots / name).string()))
                seen.screenshot = screenshots / name;
        }
        walk.pages.push_back(seen);
        if (onPage)
            onPage(id, page);
        if (!Visible(wizard, IDC_NEXT))
            break;
        if (walk.pages.size() > 20 || !LeavePage(process, wizard, walk)) {
            walk.failure = "Next on the " + PageName(id) + " page led nowhere";
            return walk;
        }
    }
    ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL));
    AnswerFinalBox(process, walk);
    return walk;
}

void CloseFolderWindow(const std::filesystem::path& folder, int timeoutMs)
{
    HWND window = ROBOT::FindTopWindow(0, folder.filename().string().c_str(), nullptr, timeoutMs);
    if (!window)
        return;
    PostMessageA(window, WM_CLOSE, 0, 0);
    ROBOT::WaitGone(window);
}
