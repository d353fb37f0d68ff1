#pragma once
// Drives wizards in the test's own process: what the user does while a page runs is queued and
// done one action at a time from the page's own message loop, and the questions the wizard asks
// are answered from a list.

#include <functional>
#include <string>
#include <vector>

#include "wizard/setupdialog.h"
#include "ui/msgbox.h"

namespace WIZARDSCRIPT {

// One thing the user does on a page; each sees what the ones before it caused.
using USERACTION = std::function<void(SETUPDIALOGBOX& wizard, DATADIALOG& page)>;

// Shows the page and lets the user act on it; ends with the page's code.
int RunPageWith(SETUPDIALOGBOX& wizard, DATADIALOG& page, std::vector<USERACTION> actions);
// Runs a step function on its page, the user acting while the step shows the page; ends with
// the step's code. Actions left when the step returns without showing its page are dropped.
int RunStepWith(STEPFUNC step, SETUPDIALOGBOX& wizard, DATADIALOG& page,
                std::vector<USERACTION> actions);

USERACTION Click(int frameButton);
// A WM_COMMAND to the frame as the dialog manager sends it for Enter without a default button.
USERACTION CommandOk();
// The Enter key pressed in the page control with this id (0: the frame itself).
USERACTION Enter(int pageControl = 0);
USERACTION CloseBox();
USERACTION Type(int pageControl, const char* text);

// The questions asked while it lives, and the answers (Yes or No, in order; No when none is left).
class QUESTIONS {
public:
    struct ASKED {
        std::string title, text;
    };
    explicit QUESTIONS(std::vector<bool> yes = {});
    ~QUESTIONS();
    QUESTIONS(const QUESTIONS&) = delete;
    QUESTIONS& operator=(const QUESTIONS&) = delete;
    const std::vector<ASKED>& Asked() const { return asked; }

private:
    static int Answer(const MSGBOXQUESTION& question, void* context);
    std::vector<bool> answers;
    std::vector<ASKED> asked;
};

// The language module's text, as the wizard reads it.
std::string Text(int id);

// While it lives, the program stands where setup.exe would: the English module beside the test
// program is the language module and the folder is the current directory.
class SETUPPLACE {
public:
    explicit SETUPPLACE(const std::string& folder);
    ~SETUPPLACE();
    SETUPPLACE(const SETUPPLACE&) = delete;
    SETUPPLACE& operator=(const SETUPPLACE&) = delete;
    bool Ready() const { return english != nullptr; }

private:
    HMODULE english = nullptr;
    HMODULE savedLanguage = nullptr;
    char savedDirectory[MAX_PATH] = {};
};

} // namespace WIZARDSCRIPT
