#pragma once
// The uninstallation wizard's options and removal pages, and the worker that removes the product
// by what its installation recorded in the uninstall entry.

#include "base/strings.h"
#include "log/win32api.h"
#include "wizard/steps.h"

class WORKERLINK;

// Step function of STEPUNINSTOPTIONS: keep the user's data or remove everything.
int StepUninstOptions(SETUPDIALOGBOX* wizard, DATADIALOG* page);
// Step function of the uninstallation's STEPFINISH: runs the worker while the page shows its
// progress; the user ends the page once the worker is done.
int StepUninstRemove(SETUPDIALOGBOX* wizard, DATADIALOG* page);

// The worker of the removal page: removes what the uninstall entry records, in its fixed order.
// It reaches the wizard only through its link.
void UninstallWorker(WORKERLINK& link);

// Names of "UninstallProtect": a bare name protects every file of that name in any folder, a name
// with a folder ("/" or "\") that one file below the installation folder. Case is ignored; "*"
// and "?" are plain characters.
class PROTECTEDNAMES {
public:
    explicit PROTECTEDNAMES(const STRING& list);
    // relativeName: an "UninstallFiles" element, relative to the installation folder.
    bool Covers(const STRING& relativeName) const;

private:
    STRING BareNames;
    STRING Paths;
};

// True for an "UninstallFiles" element that names something inside the installation folder: not
// absolute, no drive or other ":", no ".." component.
bool StaysInsideFolder(const STRING& relativeName);
