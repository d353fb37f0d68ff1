#pragma once
// A whole installation as a user makes it: every page of the wizard of a running setup.exe is
// looked at, shot and left with Next (the licence accepted first, the copying waited for, its
// questions answered with Yes), the finish page with Finish, and the box that follows answered
// with OK.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/robot/robot.h"

struct WALKEDPAGE {
    // The page's template id, and the banner's title while it showed.
    int id = 0;
    std::string title;
    // The screenshot written for it; empty when none was asked for or it failed.
    std::filesystem::path screenshot;
};

struct INSTALLWALK {
    std::vector<WALKEDPAGE> pages;
    // The questions on the way (the copy step's, whether to replace a file), answered with Yes.
    std::vector<ROBOT::BOX> questions;
    // The box after Finish; an empty title when none came.
    ROBOT::BOX finalBox;
    // Empty when the walk reached the end of the wizard; else what stopped it.
    std::string failure;
};

// What the user does on a page before leaving it, after the walk's own look at it.
using PAGEACTION = std::function<void(int pageId, HWND page)>;

// Walks the wizard of the process. With a folder, each page is shot into it as
// "NN-name.png" (01-welcome.png, 02-licence.png ...), the folder made when it is missing.
INSTALLWALK WalkInstallation(DWORD process, const std::filesystem::path& screenshots = {},
                             const PAGEACTION& onPage = nullptr);

// A file name's part for a page of the installation wizard ("welcome", "startmenu" ...).
std::string PageName(int pageId);
// Closes a folder window that Explorer shows for the folder (any process), and waits until
// it is gone: the folder can be removed then, and Wine's server can end.
void CloseFolderWindow(const std::filesystem::path& folder, int timeoutMs = 20000);
