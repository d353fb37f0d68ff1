#pragma once
// The one window of a passive run ("/PASSIVE"): the product's name and a progress bar, no button
// and no close box, so that a stray click or key cannot end the work behind it.

#include "base/strings.h"
#include "ui/wincontrols.h"
#include "ui/windows.h"

class PROGRESSWINDOW : public WINDOW {
public:
    // Shown at once in the middle of the screen, caption and text as given.
    PROGRESSWINDOW(const STRING& caption, const STRING& text);
    ~PROGRESSWINDOW() override;
    PROGRESSWINDOW(const PROGRESSWINDOW&) = delete;
    PROGRESSWINDOW& operator=(const PROGRESSWINDOW&) = delete;

    void SetPos(int position);

    // Closing is refused: the work ends the window.
    int OnClose() override { return 1; }
    int OnPaint() override;

private:
    CONTROL* Text = nullptr;
    PROGRESSBAR* Bar = nullptr;
};
