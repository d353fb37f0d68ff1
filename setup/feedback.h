#pragma once
// The first page of the uninstallation wizard: it greets the user and lets them tell the maker
// in a mail why the product goes.

#include "base/strings.h"
#include "log/win32api.h"
#include "wizard/steps.h"

// Step function of STEPUNINSTWELCOME; the navigation code of the page.
int StepUninstWelcome(SETUPDIALOGBOX* wizard, DATADIALOG* page);

// Push-item callback of the page's send button: the text of the edit field editId becomes the
// body of a mail to the receiver that the uninstall entry names, shown in the send dialog.
// Does nothing when the entry's address is malformed. The result is not used.
int SendFeedbackMail(INT_PTR user, int editId, HWND page, STRING* parameter);
