#include "wizard/setupdialog.h"
#include "wizard/workerpage.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "tests/setup/wizardscript.h"
#include "tests/support/testsupport.h"
#include "ui/datadialogitems.h"
#include "ui/msgtext.h"

using namespace WIZARDSCRIPT;

namespace {

constexpr int LASTID = 4;
constexpr int CANARYID = 5;
constexpr int MAXVISITS = 40;

// What a step function does on one visit.
using ACTION = std::function<int(SETUPDIALOGBOX& wizard, DATADIALOG& page)>;

ACTION Return(int code)
{
    return [code](SETUPDIALOGBOX&, DATADIALOG&) { return code; };
}

ACTION Page(std::vector<USERACTION> actions)
{
    return [actions](SETUPDIALOGBOX& wizard, DATADIALOG& page) {
        return RunPageWith(wizard, page, actions);
    };
}

// The step functions of the test tables play a script, one action per visit, and note which
// step each visit was.
struct SCRIPT {
    std::vector<ACTION> actions;
    size_t next = 0;
    std::string visits;
} gScript;

int StepOfPage(int templateId)
{
    const int pages[] = {IDD_WELCOME, IDD_LICENSE, IDD_DIR, IDD_FINISH};
    for (int i = 0; i < 4; ++i)
        if (pages[i] == templateId)
            return i + 1;
    return 0;
}

int ScriptedStep(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    gScript.visits += (gScript.visits.empty() ? "" : " ") + std::to_string(StepOfPage(page->Id));
    if (gScript.next >= gScript.actions.size() || gScript.visits.size() > 2 * MAXVISITS) {
        ADD_FAILURE() << "the script ran out at " << gScript.visits;
        return NAV_LEAVE;
    }
    return gScript.actions[gScript.next++](*wizard, *page);
}

int CanaryStep(SETUPDIALOGBOX*, DATADIALOG*)
{
    gScript.visits += " canary";
    return NAV_LEAVE;
}

// Four steps, the end record, and a step behind it that must never run.
std::vector<STEP> TestTable()
{
    return {
        {1, IDS_WELCOME_TITLE, IDS_WELCOME_SUBTITLE, IDD_WELCOME, 0, ScriptedStep, 11},
        {2, IDS_LICENSE_TITLE, IDS_LICENSE_SUBTITLE, IDD_LICENSE, 0, ScriptedStep, 12},
        {3, IDS_DIR_TITLE, IDS_DIR_SUBTITLE, IDD_DIR, 0, ScriptedStep, 13},
        {LASTID, IDS_FINISH_TITLE, IDS_FINISH_SUBTITLE, IDD_FINISH, 0, ScriptedStep, 14},
        {0, 0, 0, 0, 0, nullptr, 0},
        {CANARYID, IDS_ADV_TITLE, IDS_ADV_SUBTITLE, IDD_ADV, 0, CanaryStep, 0},
    };
}

struct HOOKCALL {
    int event, value;
    INT_PTR a3, a4, a5, a6;
};
std::vector<HOOKCALL> gHookCalls;

int WINAPI RecordingHook(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR a5, INT_PTR a6)
{
    gHookCalls.push_back({event, value, a3, a4, a5, a6});
    return 0;
}

// The wizards of these tests come from the real English language module.
class WizardTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string dir(path);
        dir.resize(dir.find_last_of('\\') + 1);
        english = LoadLibraryA((dir + "setupenglish.dll").c_str());
    }
    void SetUp() override
    {
        ASSERT_NE(english, nullptr) << "setupenglish.dll beside the test program";
        savedLanguage = gLanguageModule;
        gLanguageModule = english;
        gScript = SCRIPT{};
        gHookCalls.clear();
    }
    void TearDown() override { gLanguageModule = savedLanguage; }

    // Runs the test table. A wizard that several runs share saves the hide of each: under Wine
    // without a window manager every hide waits two seconds.
    int Run(std::vector<ACTION> actions, NEWSETUPHOOKPROC hook = nullptr, int count = -1,
            SETUPDIALOGBOX* shared = nullptr)
    {
        gScript = SCRIPT{};
        gScript.actions = std::move(actions);
        std::vector<STEP> table = TestTable();
        std::unique_ptr<SETUPDIALOGBOX> own;
        if (!shared) {
            own = std::make_unique<SETUPDIALOGBOX>(STRING("Test Setup"), STRING("Leave the test?"));
            own->SetText(STRING("Product Setup"));
        }
        SETUPDIALOGBOX& wizard = shared ? *shared : *own;
        LIBRARYHOOK library(hook);
        wizard.SetHook(&library);
        frame = wizard.hWnd;
        return wizard.RunSteps(table.data(), count == -1 ? int(table.size()) : count, LASTID);
    }

    ASSERTCATCHER asserts;
    HWND frame = nullptr;

private:
    static HMODULE english;
    HMODULE savedLanguage = nullptr;
};
HMODULE WizardTest::english = nullptr;

TEST_F(WizardTest, NavigationByCode)
{
    // A page that disables Next, as the licence page does until it is accepted.
    USERACTION disableNext = [](SETUPDIALOGBOX& w, DATADIALOG&) {
        w.Control(IDC_NEXT).Enable(false);
    };
    ACTION enableNextAndGoOn = [](SETUPDIALOGBOX& w, DATADIALOG&) {
        w.Control(IDC_NEXT).Enable(true);
        return NAV_NEXT;
    };
    USERACTION pageEndsItself = [](SETUPDIALOGBOX&, DATADIALOG& p) { p.EndModal(5); };
    USERACTION anyOtherCode = [](SETUPDIALOGBOX& w, DATADIALOG&) {
        PostMessageA(w.hWnd, WMU_ENDMODAL, 77, 0);
    };
    struct CASE {
        const char* name;
        std::vector<ACTION> script;
        std::vector<bool> answers;
        const char* visits;
        int result;
        size_t questions;
        const char* report;
    };
    const CASE cases[] = {
        {"Next moves on, Back moves back, Cancel on the last step completes",
         {Page({Click(IDC_NEXT)}), Page({Click(IDC_NEXT)}), Page({Click(IDC_BACK)}),
          Page({Click(IDC_NEXT)}), Page({Click(IDC_NEXT)}), Page({Click(IDC_CANCEL)})},
         {},
         "1 2 3 2 3 4",
         1,
         0,
         nullptr},
        {"Cancel asks, No leaves", {Page({Click(IDC_CANCEL)})}, {false}, "1", 0, 1, nullptr},
        {"Cancel asks, Yes shows the step again",
         {Return(NAV_NEXT), Page({Click(IDC_CANCEL)}), Return(NAV_NEXT), Return(NAV_NEXT),
          Return(NAV_LEAVE)},
         {true},
         "1 2 2 3 4",
         1,
         1,
         nullptr},
        {"the close box asks as Cancel does", {Page({CloseBox()})}, {false}, "1", 0, 1, nullptr},
        {"-1 repeats Back, then Next",
         {Return(NAV_NEXT), Return(NAV_NEXT), Return(NAV_BACK), Return(NAV_REPEATMOVE),
          Return(NAV_NEXT), Return(NAV_REPEATMOVE), Return(NAV_NEXT), Return(NAV_LEAVE)},
         {},
         "1 2 3 2 1 2 3 4",
         1,
         0,
         nullptr},
        {"any other code shows the step again",
         {Return(5), Return(NAV_NEXT), Page({anyOtherCode}), Return(NAV_NEXT), Return(NAV_NEXT),
          Return(NAV_LEAVE)},
         {},
         "1 1 2 2 3 4",
         1,
         0,
         nullptr},
        {"Enter: IDOK, in a page's edit field, and Finish on the last step",
         {Page({CommandOk()}), Return(NAV_NEXT), Page({Enter(IDC_DIR_EDIT)}), Page({Enter()})},
         {},
         "1 2 3 4",
         1,
         0,
         nullptr},
        {"Enter passes no disabled Next",
         {Return(NAV_NEXT), Page({disableNext, CommandOk(), Click(IDC_BACK)}), enableNextAndGoOn,
          Page({CommandOk()}), Return(NAV_NEXT), Return(NAV_LEAVE)},
         {},
         "1 2 1 2 3 4",
         1,
         0,
         nullptr},
        {"a page that ends itself does not end its step",
         {Page({pageEndsItself, Click(IDC_NEXT)}), Return(NAV_NEXT), Return(NAV_NEXT),
          Return(NAV_LEAVE)},
         {},
         "1 2 3 4",
         1,
         0,
         nullptr},
        {"Back on the first step stays",
         {Return(NAV_BACK), Return(NAV_NEXT), Return(NAV_NEXT), Return(NAV_NEXT),
          Return(NAV_LEAVE)},
         {},
         "1 1 2 3 4",
         1,
         0,
         "FALSE"},
        {"-1 on the first step has no move to repeat",
         {Return(NAV_REPEATMOVE)},
         {},
         "1",
         0,
         0,
         "previous!=-1"},
        {"Next on the last step reaches the end record",
         {Return(NAV_NEXT), Return(NAV_NEXT), Return(NAV_NEXT), Return(NAV_NEXT)},
         {},
         "1 2 3 4",
         0,
         0,
         "steps[step].idstep!=0"},
    };
    SETUPDIALOGBOX wizard(STRING("Test Setup"), STRING("Leave the test?"));
    wizard.SetText(STRING("Product Setup"));
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        for (NEWSETUPHOOKPROC hook : {static_cast<NEWSETUPHOOKPROC>(nullptr), RecordingHook}) {
            SCOPED_TRACE(hook ? "with a hook" : "without a hook");
            asserts.Clear();
            gHookCalls.clear();
            QUESTIONS questions(c.answers);
            int result = Run(c.script, hook, -1, &wizard);
            EXPECT_EQ(gScript.visits, c.visits);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(gScript.next, c.script.size()) << "every action was played";
            ASSERT_EQ(questions.Asked().size(), c.questions);
            for (const auto& asked : questions.Asked()) {
                EXPECT_EQ(asked.title, "Product Setup") << "the caption as shown";
                EXPECT_STREQ(asked.text.c_str(),
                             LayoutMessageText(STRING("Leave the test?"), 55, false).Text());
            }
            if (c.report) {
                ASSERT_EQ(asserts.Count(), 1u);
                EXPECT_EQ(asserts.Reports()[0].condition, c.report);
                EXPECT_EQ(asserts.Reports()[0].source, "setupdialog");
            } else {
                EXPECT_EQ(asserts.Count(), 0u);
            }
            // One event before and one after every visit, and nothing else.
            size_t visits = (std::string(c.visits).size() + 1) / 2;
            EXPECT_EQ(gHookCalls.size(), hook ? 2 * visits : 0u);
        }
    }
}

TEST_F(WizardTest, YesToTheLeaveQuestionShowsTheStepWithAFreshPage)
{
    QUESTIONS questions({true});
    std::vector<UINT> accepted;
    ACTION acceptThenCancel = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
        accepted.push_back(IsDlgButtonChecked(page.hWnd, IDC_LICENSE_ACCEPT));
        USERACTION accept = [](SETUPDIALOGBOX&, DATADIALOG& p) {
            CheckDlgButton(p.hWnd, IDC_LICENSE_ACCEPT, BST_CHECKED);
        };
        return RunPageWith(w, page, {accept, Click(IDC_CANCEL)});
    };
    ACTION look = [&](SETUPDIALOGBOX&, DATADIALOG& page) {
        accepted.push_back(IsDlgButtonChecked(page.hWnd, IDC_LICENSE_ACCEPT));
        return NAV_NEXT;
    };
    EXPECT_EQ(Run({Return(NAV_NEXT), acceptThenCancel, look, Return(NAV_NEXT), Return(NAV_LEAVE)}),
              1);
    EXPECT_EQ(gScript.visits, "1 2 2 3 4");
    EXPECT_EQ(questions.Asked().size(), 1u);
    EXPECT_EQ(accepted, (std::vector<UINT>{BST_UNCHECKED, BST_UNCHECKED}));
}

TEST_F(WizardTest, AWorkersProgressAndQuestionsAreHandledOnTheWizardsThreadAndItsEndMovesOn)
{
    constexpr int PLACEHOLDER = 4711;
    QUESTIONS leave({false});
    const DWORD wizardThread = GetCurrentThreadId();
    int answer = 0;
    int barAtEnd = -1;
    bool buttonsHeldBack = false;
    ACTION working = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
        CreateWindowExA(0, "STATIC", "", WS_CHILD, 10, 10, 200, 12, page.hWnd,
                        reinterpret_cast<HMENU>(INT_PTR(PLACEHOLDER)), nullptr, nullptr);
        WORKERPAGE worker(w, page, PLACEHOLDER);
        return worker.Run(
            [&](WORKERLINK& link) {
                buttonsHeldBack = !IsWindowEnabled(GetDlgItem(w.hWnd, IDC_NEXT)) &&
                                  !IsWindowEnabled(GetDlgItem(w.hWnd, IDC_CANCEL));
                link.Progress(40);
                answer = link.OnWizardThread(
                    [&] { return GetCurrentThreadId() == wizardThread ? 7 : -1; });
                link.Progress(60);
            },
            [&] {
                barAtEnd = int(SendMessageA(worker.Bar()->hWnd, PBM_GETPOS, 0, 0));
                w.Control(IDC_NEXT).Enable(true);
                w.Control(IDC_CANCEL).Enable(true);
                return IDC_NEXT;
            });
    };
    EXPECT_EQ(Run({working, Return(NAV_LEAVE)}), 0);
    EXPECT_EQ(gScript.visits, "1 2") << "the end's Next moved on";
    EXPECT_TRUE(buttonsHeldBack) << "the wizard's buttons wait for the work";
    EXPECT_EQ(answer, 7) << "the question was answered on the wizard's thread";
    EXPECT_EQ(barAtEnd, 60) << "every progress message was handled before the end";
}

TEST_F(WizardTest, AnUnattendedWizardNeverShowsItselfAndWaitsOnlyForTheWorkBehindAPage)
{
    QUESTIONS questions;
    std::string seen;
    // A page that waits for the user passes with Next, whatever the user would have done.
    ACTION waits = [&](SETUPDIALOGBOX& w, DATADIALOG&) {
        seen += IsWindowVisible(w.hWnd) ? "shown " : "hidden ";
        return w.RunPage();
    };
    // Next disabled: the page waits until the work behind it is done and its end enables Next.
    // The worker's end comes as a posted message, which wakes the page's loop.
    ACTION working = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
        DWORD start = GetTickCount();
        WORKERPAGE worker(w, page, 0);
        int code = worker.Run([](WORKERLINK&) { Sleep(300); },
                              [&w] {
                                  // As the copy's end does: the buttons the work held back.
                                  w.Control(IDC_NEXT).Enable(true);
                                  w.Control(IDC_CANCEL).Enable(true);
                                  return 0;
                              });
        seen += std::to_string(code) + (GetTickCount() - start >= 300 ? " after the work " : " early ");
        return code;
    };
    SETUPDIALOGBOX wizard(STRING("Test Setup"), STRING("Leave the test?"));
    wizard.SetUnattended(true);
    EXPECT_EQ(Run({working, waits, waits, waits}, nullptr, -1, &wizard), 1)
        << "the last page finishes the wizard";
    EXPECT_EQ(seen, "149 after the work hidden hidden hidden ");
    EXPECT_EQ(gScript.visits, "1 2 3 4");

    // Leaving on the way asks nothing.
    EXPECT_EQ(Run({waits, Return(NAV_LEAVE)}, nullptr, -1, &wizard), 0);
    EXPECT_EQ(gScript.visits, "1 2");
    EXPECT_TRUE(questions.Asked().empty());
    EXPECT_FALSE(IsWindowVisible(wizard.hWnd));
}

TEST_F(WizardTest, TableWithoutEndRecordIsNotReadBeyondItsCount)
{
    int result = Run({Return(NAV_NEXT), Return(NAV_NEXT)}, nullptr, 2);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gScript.visits, "1 2");
    EXPECT_TRUE(asserts.Saw("steps[step].idstep!=0"));
}

TEST_F(WizardTest, HookHearsOfEveryStepWithFramePageCallbackAndUserOrCode)
{
    std::vector<HWND> pages;
    ACTION notePage = [&](SETUPDIALOGBOX&, DATADIALOG& page) {
        pages.push_back(page.hWnd);
        return NAV_NEXT;
    };
    ACTION back = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
        pages.push_back(page.hWnd);
        return RunPageWith(w, page, {Click(IDC_BACK)});
    };
    ACTION leave = [&](SETUPDIALOGBOX&, DATADIALOG& page) {
        pages.push_back(page.hWnd);
        return NAV_LEAVE;
    };
    EXPECT_EQ(Run({notePage, back, notePage, notePage, notePage, leave}, RecordingHook), 1);
    EXPECT_EQ(gScript.visits, "1 2 1 2 3 4");
    const int steps[] = {1, 2, 1, 2, 3, 4};
    const int codes[] = {NAV_NEXT, NAV_BACK, NAV_NEXT, NAV_NEXT, NAV_NEXT, NAV_LEAVE};
    ASSERT_EQ(gHookCalls.size(), 12u);
    ASSERT_EQ(pages.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const HOOKCALL& before = gHookCalls[2 * i];
        const HOOKCALL& after = gHookCalls[2 * i + 1];
        EXPECT_EQ(before.event, HOOK_BEFORESTEP);
        EXPECT_EQ(after.event, HOOK_AFTERSTEP);
        for (const HOOKCALL* call : {&before, &after}) {
            EXPECT_EQ(call->value, steps[i]);
            EXPECT_EQ(call->a3, reinterpret_cast<INT_PTR>(frame));
            EXPECT_EQ(call->a4, reinterpret_cast<INT_PTR>(pages[i])) << "the step's own page";
            EXPECT_EQ(call->a5, reinterpret_cast<INT_PTR>(ScriptedStep));
        }
        EXPECT_EQ(before.a6, 10 + steps[i]) << "the step's user value";
        EXPECT_EQ(after.a6, codes[i]);
    }
    EXPECT_NE(pages[0], nullptr);
}

// Which buttons the user sees, and which of them is the default.
std::string ButtonState(SETUPDIALOGBOX& wizard)
{
    std::string state;
    for (int id : {IDC_BACK, IDC_NEXT, IDC_CANCEL}) {
        CONTROL button = wizard.Control(id);
        LONG_PTR style = GetWindowLongPtrA(button.hWnd, GWL_STYLE);
        state += state.empty() ? "" : " ";
        state += std::to_string(id) + ":";
        state += (style & WS_VISIBLE) ? "shown" : "hidden";
        if ((style & 0xF) == BS_DEFPUSHBUTTON)
            state += ",default";
        if (!button.IsEnabled())
            state += ",disabled";
        if (GetFocus() == button.hWnd)
            state += ",focus";
    }
    LRESULT defId = SendMessageA(wizard.hWnd, DM_GETDEFID, 0, 0);
    return state + " id:" + std::to_string(LOWORD(defId)) + " '" +
           wizard.Control(IDC_CANCEL).GetText().Text() + "'";
}

TEST_F(WizardTest, ButtonStatesOfFirstMiddleAndLastStepAndTheEnabledStateCarriesOver)
{
    std::vector<std::string> seen;
    auto note = [&](int code) -> ACTION {
        return [&seen, code](SETUPDIALOGBOX& w, DATADIALOG&) {
            seen.push_back(ButtonState(w));
            return code;
        };
    };
    ACTION disableBoth = [&](SETUPDIALOGBOX& w, DATADIALOG&) {
        seen.push_back(ButtonState(w));
        w.Control(IDC_BACK).Enable(false);
        w.Control(IDC_NEXT).Enable(false);
        return NAV_NEXT;
    };
    ACTION enableBoth = [&](SETUPDIALOGBOX& w, DATADIALOG&) {
        seen.push_back(ButtonState(w));
        w.Control(IDC_BACK).Enable(true);
        w.Control(IDC_NEXT).Enable(true);
        return NAV_NEXT;
    };
    EXPECT_EQ(Run({disableBoth, enableBoth, note(NAV_NEXT), note(NAV_BACK), note(NAV_NEXT),
                   note(NAV_LEAVE)}),
              1);
    EXPECT_EQ(gScript.visits, "1 2 3 4 3 4");
    const std::string cancel = " '" + Text(IDS_FINISH_BUTTON) + "'";
    const std::vector<std::string> expected = {
        "148:hidden 149:shown,default,focus 2:shown id:149 'Cancel'",
        "148:shown,disabled 149:shown,default,disabled 2:shown id:149 'Cancel'",
        "148:shown 149:shown,default,focus 2:shown id:149 'Cancel'",
        "148:hidden 149:hidden 2:shown,default,focus id:2" + cancel,
        "148:shown 149:shown,default,focus 2:shown id:149 'Cancel'",
        "148:hidden 149:hidden 2:shown,default,focus id:2" + cancel,
    };
    EXPECT_EQ(seen, expected);
}

RECT RectIn(HWND frame, int id)
{
    return CONTROL(frame, id).GetRect();
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(WizardTest, FrameAndPageAreLaidOutFromTheTemplate)
{
    DIALOG plain(IDD_WIZARD, nullptr);
    SETUPDIALOGBOX wizard(STRING("Laid out"), STRING("?"));
    HWND w = wizard.hWnd;
    EXPECT_EQ(wizard.GetText(), STRING("Laid out"));

    RECT subtitle = RectIn(w, IDC_BANNER_SUBTITLE);
    RECT original = RectIn(plain.hWnd, IDC_BANNER_SUBTITLE);
    OffsetRect(&original, 0, 1);
    EXPECT_TRUE(SameRect(subtitle, original)) << "one pixel lower";
    EXPECT_FALSE(GetWindowLongPtrA(GetDlgItem(w, IDC_FRAME_BRAND), GWL_STYLE) & WS_VISIBLE);

    RECT banner = RectIn(w, IDC_BANNER_AREA);
    RECT area = RectIn(w, IDC_PAGE_AREA);
    RECT back = RectIn(w, IDC_BACK);
    struct LINE {
        int id;
        RECT expected;
    } lines[] = {
        {100, {0, banner.bottom - 1, banner.right, banner.bottom + 1}},
        {101,
         {0, area.bottom + (back.top - area.bottom) / 4, banner.right,
          area.bottom + (back.top - area.bottom) / 4 + 2}},
    };
    for (const LINE& line : lines) {
        SCOPED_TRACE(line.id);
        CONTROL control(w, line.id);
        ASSERT_TRUE(control.IsValid());
        EXPECT_EQ(control.GetClassName(), STRING("OmbixWinClassHline3D"));
        EXPECT_TRUE(SameRect(control.GetRect(), line.expected));
        EXPECT_TRUE(GetWindowLongPtrA(control.hWnd, GWL_STYLE) & WS_VISIBLE);
    }

    bool checked = false;
    ACTION look = [&](SETUPDIALOGBOX& wz, DATADIALOG& page) {
        checked = true;
        EXPECT_EQ(GetParent(page.hWnd), wz.hWnd);
        EXPECT_EQ(wz.Page(), &page);
        EXPECT_TRUE(SameRect(page.GetRect(), area));
        EXPECT_TRUE(GetWindowLongPtrA(page.hWnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
        EXPECT_FALSE(GetWindowLongPtrA(page.hWnd, GWL_STYLE) & WS_BORDER);
        EXPECT_TRUE(GetWindowLongPtrA(page.hWnd, GWL_STYLE) & WS_VISIBLE);
        EXPECT_EQ(wz.Control(IDC_BANNER_TITLE).GetText(), STRING(Text(IDS_DIR_TITLE).c_str()));
        EXPECT_EQ(wz.Control(IDC_BANNER_SUBTITLE).GetText(),
                  STRING(Text(IDS_DIR_SUBTITLE).c_str()));
        auto font = reinterpret_cast<HFONT>(
            SendMessageA(wz.Control(IDC_BANNER_TITLE).hWnd, WM_GETFONT, 0, 0));
        LOGFONTA described{};
        GetObjectA(font, sizeof(described), &described);
        EXPECT_STREQ(described.lfFaceName, "Arial");
        EXPECT_EQ(described.lfWeight, FW_BOLD);
        return NAV_LEAVE;
    };
    STEP table[] = {{3, IDS_DIR_TITLE, IDS_DIR_SUBTITLE, IDD_DIR, 0, ScriptedStep, 0},
                    {0, 0, 0, 0, 0, nullptr, 0}};
    gScript.actions = {look};
    EXPECT_EQ(wizard.RunSteps(table, 3), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(wizard.Page(), nullptr) << "no page between steps";
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(WizardTest, BannerIsWhiteAndTheBrushGoesWithTheWizard)
{
    HBRUSH white = nullptr;
    {
        SETUPDIALOGBOX wizard(STRING("Brush"), STRING("?"));
        HDC dc = GetDC(wizard.hWnd);
        for (int id : {IDC_BANNER_TITLE, IDC_BANNER_SUBTITLE, IDC_BANNER_ICON, IDC_FRAME_BRAND}) {
            SCOPED_TRACE(id);
            auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
                wizard.hWnd, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(wizard.hWnd, id))));
            LOGBRUSH described{};
            GetObjectA(brush, sizeof(described), &described);
            bool isWhite = brush && described.lbColor == RGB(255, 255, 255);
            EXPECT_EQ(isWhite, id != IDC_FRAME_BRAND);
            if (id == IDC_BANNER_TITLE) {
                white = brush;
            } else if (id != IDC_FRAME_BRAND) {
                EXPECT_EQ(brush, white) << "one brush";
            }
        }
        ReleaseDC(wizard.hWnd, dc);
        ASSERT_NE(white, nullptr);
        EXPECT_NE(GetObjectType(white), 0u);
    }
    EXPECT_EQ(GetObjectType(white), 0u) << "deleted with the wizard window";
}

TEST_F(WizardTest, SeparatorLinesPaintShadowOverHighlight)
{
    SETUPDIALOGBOX wizard(STRING("Lines"), STRING("?"));
    ShowWindow(wizard.hWnd, SW_SHOWNA);
    for (int id : {100, 101}) {
        SCOPED_TRACE(id);
        HWND line = GetDlgItem(wizard.hWnd, id);
        RedrawWindow(line, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        HDC dc = GetDC(line);
        for (int x : {0, 200}) {
            EXPECT_EQ(GetPixel(dc, x, 0), GetSysColor(COLOR_BTNSHADOW));
            EXPECT_EQ(GetPixel(dc, x, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
        }
        ReleaseDC(line, dc);
    }
}

TEST_F(WizardTest, RunPagePutsAndReadsBackThePageItems)
{
    STRING folder("C:\\Before");
    std::string shown;
    ACTION dirStep = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
        page.AddItem(new ENTRYITEM(IDC_DIR_EDIT, &folder, 64));
        USERACTION look = [&](SETUPDIALOGBOX&, DATADIALOG& p) {
            char text[100] = "";
            GetDlgItemTextA(p.hWnd, IDC_DIR_EDIT, text, sizeof(text));
            shown = text;
        };
        return RunPageWith(w, page, {look, Type(IDC_DIR_EDIT, "C:\\After"), Click(IDC_NEXT)});
    };
    EXPECT_EQ(Run({Return(NAV_NEXT), Return(NAV_NEXT), dirStep, Return(NAV_LEAVE)}), 1);
    EXPECT_EQ(shown, "C:\\Before");
    EXPECT_STREQ(folder.Text(), "C:\\After");
}

TEST_F(WizardTest, FocusMessageMovesTheFocusToTheNamedChild)
{
    bool focused = false;
    ACTION step = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
        USERACTION focus = [](SETUPDIALOGBOX& wz, DATADIALOG&) {
            SendMessageA(wz.hWnd, WMU_FOCUSCHILD, IDC_CANCEL, 0);
        };
        USERACTION look = [&](SETUPDIALOGBOX& wz, DATADIALOG&) {
            focused = GetFocus() == wz.Control(IDC_CANCEL).hWnd;
        };
        return RunPageWith(w, page, {focus, look, Click(IDC_NEXT)});
    };
    EXPECT_EQ(Run({step, Return(NAV_NEXT), Return(NAV_NEXT), Return(NAV_LEAVE)}), 1);
    EXPECT_TRUE(focused);
}

TEST_F(WizardTest, MissingPageTemplateIsReportedAndTheStepStillRuns)
{
    std::vector<STEP> table = TestTable();
    table[1].iddialog = 4711;
    gScript.actions = {Return(NAV_NEXT), Page({Click(IDC_NEXT)}), Return(NAV_NEXT),
                       Return(NAV_LEAVE)};
    SETUPDIALOGBOX wizard(STRING("Missing"), STRING("?"));
    EXPECT_EQ(wizard.RunSteps(table.data(), int(table.size()), LASTID), 1);
    EXPECT_EQ(gScript.visits, "1 0 3 4");
    EXPECT_TRUE(asserts.Saw("this->pSubDlg"));
    EXPECT_TRUE(asserts.Saw("this->hWnd"));
}

} // namespace
