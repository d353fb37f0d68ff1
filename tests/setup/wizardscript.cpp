#include "tests/setup/wizardscript.h"

#include <gtest/gtest.h>

#include <deque>

#include "frame/langmodule.h"
#include "frame/ombix_win32.h"
#include "lang/langids.h"

namespace WIZARDSCRIPT {

namespace {

constexpr UINT TICKMS = 1;
constexpr UINT WATCHDOGMS = 30000;

struct RUNNING {
    SETUPDIALOGBOX* wizard = nullptr;
    DATADIALOG* page = nullptr;
    std::deque<USERACTION> actions;
};
RUNNING gRunning;

// WM_TIMER comes only when nothing else waits in the queue: every action sees the messages
// that the one before it posted handled.
void CALLBACK NextAction(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (gRunning.actions.empty()) {
        KillTimer(nullptr, timer);
        return;
    }
    USERACTION action = std::move(gRunning.actions.front());
    gRunning.actions.pop_front();
    action(*gRunning.wizard, *gRunning.page);
}

void CALLBACK Watchdog(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    ADD_FAILURE() << "the page did not end; ended from outside";
    PostMessageA(gRunning.wizard->hWnd, WMU_ENDMODAL, 0, 0);
}

} // namespace

int RunPageWith(SETUPDIALOGBOX& wizard, DATADIALOG& page, std::vector<USERACTION> actions)
{
    STEPFUNC runPage = [](SETUPDIALOGBOX* w, DATADIALOG*) { return w->RunPage(); };
    return RunStepWith(runPage, wizard, page, std::move(actions));
}

int RunStepWith(STEPFUNC step, SETUPDIALOGBOX& wizard, DATADIALOG& page,
                std::vector<USERACTION> actions)
{
    gRunning.wizard = &wizard;
    gRunning.page = &page;
    gRunning.actions.assign(actions.begin(), actions.end());
    UINT_PTR tick = SetTimer(nullptr, 0, TICKMS, NextAction);
    UINT_PTR watchdog = SetTimer(nullptr, 0, WATCHDOGMS, Watchdog);
    int code = step(&wizard, &page);
    KillTimer(nullptr, tick);
    KillTimer(nullptr, watchdog);
    gRunning = RUNNING{};
    return code;
}

USERACTION Click(int frameButton)
{
    return [frameButton](SETUPDIALOGBOX& wizard, DATADIALOG&) {
        PostMessageA(wizard.Control(frameButton).hWnd, BM_CLICK, 0, 0);
    };
}

USERACTION CommandOk()
{
    return [](SETUPDIALOGBOX& wizard, DATADIALOG&) {
        PostMessageA(wizard.hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
}

USERACTION Enter(int pageControl)
{
    return [pageControl](SETUPDIALOGBOX& wizard, DATADIALOG& page) {
        HWND target = pageControl ? GetDlgItem(page.hWnd, pageControl) : wizard.hWnd;
        PostMessageA(target, WM_KEYDOWN, VK_RETURN, 1);
    };
}

USERACTION CloseBox()
{
    return [](SETUPDIALOGBOX& wizard, DATADIALOG&) {
        PostMessageA(wizard.hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
}

USERACTION Type(int pageControl, const char* text)
{
    std::string typed = text;
    return [pageControl, typed](SETUPDIALOGBOX&, DATADIALOG& page) {
        SetWindowTextA(GetDlgItem(page.hWnd, pageControl), typed.c_str());
    };
}

QUESTIONS::QUESTIONS(std::vector<bool> yes) : answers(std::move(yes))
{
    SetMsgBoxAnswer(&QUESTIONS::Answer, this);
}

QUESTIONS::~QUESTIONS()
{
    SetMsgBoxAnswer(nullptr, nullptr);
}

int QUESTIONS::Answer(const MSGBOXQUESTION& question, void* context)
{
    auto* self = static_cast<QUESTIONS*>(context);
    self->asked.push_back({question.title, question.text});
    size_t index = self->asked.size() - 1;
    bool yes = index < self->answers.size() && self->answers[index];
    if (question.flags != MSGBOX::QUESTIONBOX)
        return MSGBOX::ANSWER_OK;
    return yes ? MSGBOX::ANSWER_YES : MSGBOX::ANSWER_NO;
}

std::string Text(int id)
{
    return OSYS::GetStringFromResource(id).Text();
}

SETUPPLACE::SETUPPLACE(const std::string& folder)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string module = path;
    module = module.substr(0, module.find_last_of('\\') + 1) + "setupenglish.dll";
    english = LoadLibraryA(module.c_str());
    savedLanguage = gLanguageModule;
    if (english)
        gLanguageModule = english;
    GetCurrentDirectoryA(MAX_PATH, savedDirectory);
    SetCurrentDirectoryA(folder.c_str());
}

SETUPPLACE::~SETUPPLACE()
{
    SetCurrentDirectoryA(savedDirectory);
    gLanguageModule = savedLanguage;
    if (english)
        FreeLibrary(english);
}

} // namespace WIZARDSCRIPT
