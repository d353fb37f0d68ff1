#include "tests/e2e/wizardrun.h"

#include <gtest/gtest.h>

#include "lang/langids.h"

namespace WIZARDRUN {

namespace {

constexpr int POLLMS = 50;

bool Elapsed(DWORD start, int timeoutMs)
{
    return GetTickCount() - start >= DWORD(timeoutMs);
}

} // namespace

HWND WaitForWizard(DWORD process, int timeoutMs)
{
    return ROBOT::FindDialog(process, IDC_PAGE_AREA, timeoutMs);
}

HWND CurrentPage(HWND wizard)
{
    HWND page = FindWindowExA(wizard, nullptr, "#32770", nullptr);
    return page && IsWindowVisible(page) ? page : nullptr;
}

int CurrentPageId(HWND wizard)
{
    HWND page = CurrentPage(wizard);
    return page ? GetDlgCtrlID(page) : 0;
}

HWND WaitForPageAfter(HWND wizard, HWND before, int timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (!IsWindow(wizard) || !IsWindowVisible(wizard) || !IsWindowEnabled(wizard))
            return nullptr;
        HWND page = CurrentPage(wizard);
        // A step that passes itself over shows its page for a moment: only the page that is
        // still there once the wizard waits for the user counts.
        if (page && page != before && ROBOT::WaitIdle(wizard) && CurrentPage(wizard) == page)
            return page;
        if (Elapsed(start, timeoutMs))
            return nullptr;
        Sleep(POLLMS);
    }
}

HWND ClickAndWait(HWND wizard, int button, int timeoutMs)
{
    HWND before = CurrentPage(wizard);
    // Wine clicks a disabled button as well, where a user cannot.
    HWND control = GetDlgItem(wizard, button);
    return ROBOT::WaitEnabled(control, timeoutMs) && ROBOT::Click(control)
               ? WaitForPageAfter(wizard, before, timeoutMs)
               : nullptr;
}

bool Cancel(DWORD process, HWND wizard, int answer, ROBOT::BOX* question)
{
    return ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL)) &&
           ROBOT::AnswerBox(process, answer, question);
}

SETUPRUN RunSetupLeavingWizard(const std::filesystem::path& folder, const std::string& arguments,
                               std::initializer_list<const char*> expectedAssertions)
{
    SETUPPROCESS setup(folder, arguments);
    for (const char* condition : expectedAssertions)
        setup.ExpectAssertion(condition);
    HWND wizard = setup.Started() ? WaitForWizard(setup.Id()) : nullptr;
    EXPECT_NE(wizard, nullptr) << "setup.exe " << arguments << " shows no wizard";
    if (wizard) {
        EXPECT_TRUE(Cancel(setup.Id(), wizard, IDNO)) << "no leave question";
    }
    return setup.Finish();
}

} // namespace WIZARDRUN
