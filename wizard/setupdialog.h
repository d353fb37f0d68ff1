#pragma once
// The wizard: a frame with a white banner, a page area, two separator lines and the buttons
// Back, Next and Cancel. It runs a table of steps; each step gets a fresh page made from a
// template of the language module and a step function that fills it and waits for the user.

#include "base/strings.h"
#include "wizard/setuphook.h"
#include "wizard/steps.h"
#include "ui/datadialogs.h"

// The 3-D separator line: a button-shadow row above a button-highlight row.
class HLINE3D : public WINDOW {
public:
    // A hidden child, 100 by 2 pixels at (0, 0); placed and shown by its owner.
    HLINE3D(HWND parent, int id);
    ~HLINE3D() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
};

class WORKERPAGE;

class SETUPDIALOGBOX : public DATADIALOGBOX {
public:
    // The bitmap id is accepted for the callers' sake and not used. A subtitle font size of -1
    // leaves the subtitle in the template's font.
    SETUPDIALOGBOX(const STRING& caption, const STRING& leaveQuestion, int bitmapId = 0,
                   int subtitleFontSize = -1);
    ~SETUPDIALOGBOX() override;

    // Runs the steps from the first one; 1 when the user left on the step whose id is lastId,
    // else 0. The walk never reads beyond count records nor beyond the first empty one.
    int RunSteps(STEP* steps, int count, int lastId);
    template <int N> int RunSteps(STEP (&steps)[N], int lastId)
    {
        return RunSteps(steps, N, lastId);
    }

    // What the step functions use: the page's items are put, the user acts, the items are
    // read back; the result is the navigation code (149 Next, 148 Back, 0 Cancel or close).
    int RunPage();
    DATADIALOG* Page() const { return pSubDlg; }
    HWND FrameWindow() const { return hWnd; }
    // A control of the frame: Back 148, Next 149, Cancel 2, the banner's 666, 667 and 916.
    CONTROL Control(int id) const { return CONTROL(hWnd, id); }
    // Sets or clears the default-button look of Back, Next or Cancel and repaints it.
    void SetButtonDefault(int id, bool isDefault);
    // The hook told before and after every step; nullptr tells none.
    SETUPHOOK* Hook() const { return pStepHook; }
    void SetHook(SETUPHOOK* hook) { pStepHook = hook; }
    // An unattended wizard never shows itself: a page that waits for the user passes with Next,
    // the last one finishes, a page whose Next is disabled waits for the work behind it to end
    // the page, and leaving asks nothing. It moves only once the page has nothing left to handle,
    // as a user would click only on a page that has settled.
    void SetUnattended(bool unattended) { Unattended = unattended; }
    bool IsUnattended() const { return Unattended; }
    // A passive wizard is unattended as well, but its worker pages show their progress in a
    // small window of their own, with this text (the product's name) and the wizard's caption.
    void SetPassive(const STRING& text)
    {
        Unattended = true;
        ProgressText = text;
    }
    const STRING& PassiveText() const { return ProgressText; }
    // The worker page whose worker's messages the frame hands on; nullptr when none runs.
    void SetWorkerPage(WORKERPAGE* page) { WorkerPage = page; }

    // The Enter key's IDOK becomes a click on Next; message 1033 moves the focus.
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DATADIALOG* CreatePage(int templateId, int param, const STRING& title, const STRING& subtitle);
    void DestroyPage();
    void SetButtonStates(bool first, bool last);
    void PlaceLines();
    void SendStepEvent(int event, const STEP& step, INT_PTR last);
    bool AskToLeave();
    bool NextShown() const;
    bool UnattendedMove(int& code);
    bool Idle() const;

    HFONT TitleFont = nullptr;
    HFONT SubtitleFont = nullptr;
    DATADIALOG* pSubDlg = nullptr;
    int SubtitleFontSize;
    STRING LeaveQuestion;
    SETUPHOOK* pStepHook = nullptr;
    bool Unattended = false;
    STRING ProgressText;
    WORKERPAGE* WorkerPage = nullptr;
    STRING CancelText;
    HLINE3D BannerLine;
    HLINE3D ButtonLine;
};

// Sent or posted to the frame: the focus goes to the frame's child whose id is wParam.
constexpr UINT WMU_FOCUSCHILD = WM_USER + 9;
