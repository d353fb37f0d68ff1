#pragma once
// The wizard's own pages in the test's own process: the engine's step functions run on their
// pages from the real language modules, in one shared wizard, while a script plays the user.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wizard/setupdialog.h"
#include "tests/setup/wizardscript.h"
#include "tests/support/testsupport.h"

// One visit of a step: the real step function, what the user does while its page shows, and
// what came of it.
struct VISIT {
    STEPFUNC step = nullptr;
    std::vector<WIZARDSCRIPT::USERACTION> actions;
    bool passCode = false;
    int code = 12345;
    bool shown = false;
};
extern VISIT gVisit;

// What the user sees on a page while it runs.
using LOOK = std::function<void(SETUPDIALOGBOX& wizard, DATADIALOG& page)>;
WIZARDSCRIPT::USERACTION Look(LOOK look);
WIZARDSCRIPT::USERACTION ClickOnPage(int id);
std::string ItemText(HWND window, int id);
bool Enabled(HWND window, int id);
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// The pages share one wizard: under Wine without a window manager every hide of a top-level
// window waits two seconds, and a wizard hides when it goes. Each test starts with the English
// module, a configuration of "Notekeeper 6.0" with an uninstall entry name of its own, no
// installation type and a scratch folder as the current directory.
class PageTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    void Configure(const std::string& extra, const char* appVersion = "6.0");
    // The uninstall entry as an earlier installation leaves it, and its removal.
    void Install(const char* folder, const char* version);
    void Uninstall();
    // One visit of the engine's step with this id, on its page of the step table, followed by
    // a step that ends the wizard. As the last step the step is the wizard's only one.
    int Visit(int stepId, std::vector<WIZARDSCRIPT::USERACTION> actions, bool last = false);
    // The same for a step of another table (a hook's page).
    int Visit(const STEP& step, std::vector<WIZARDSCRIPT::USERACTION> actions, bool last = false);

    static HMODULE english;
    static HMODULE german;
    static SETUPDIALOGBOX* wizard;
    SCRATCHDIR dir;
    ASSERTCATCHER asserts;
    std::string iniKey;
    int result = -1;

private:
    char savedDirectory[MAX_PATH] = {};
};
