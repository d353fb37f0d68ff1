#pragma once
// Drives the wizard of a running setup.exe the way a user does: finds it, reads the page it
// shows, clicks its buttons and waits for the page that follows.

#include <string>

#include "tests/e2e/setuprun.h"
#include "tests/robot/robot.h"

namespace WIZARDRUN {

// The wizard of the process once it shows, or null.
HWND WaitForWizard(DWORD process, int timeoutMs = 30000);
// The page the wizard shows now; its control id is its template's id. Null between pages.
HWND CurrentPage(HWND wizard);
int CurrentPageId(HWND wizard);
// Clicks a button of the frame once it is enabled, as a user would, and waits until another page
// shows, or until something else takes over: a box (the wizard is disabled) or the end of the
// wizard. The new page or null.
HWND ClickAndWait(HWND wizard, int button, int timeoutMs = 30000);
// Waits, as ClickAndWait does after its click, for a page other than before.
HWND WaitForPageAfter(HWND wizard, HWND before, int timeoutMs = 30000);
// Cancel on the current page, and the answer to the leave question; false when none came.
bool Cancel(DWORD process, HWND wizard, int answer, ROBOT::BOX* question = nullptr);
// Starts setup.exe, leaves its wizard on the first page, and finishes the run.
SETUPRUN RunSetupLeavingWizard(const std::filesystem::path& folder, const std::string& arguments,
                               std::initializer_list<const char*> expectedAssertions = {});

} // namespace WIZARDRUN
