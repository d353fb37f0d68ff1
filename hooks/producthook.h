#pragma once
// What the terminal product's built-in hooks share: the dispatch of the engine's events to the
// routines of one product version, and the insertion of the product's two wizard pages.

#include "log/win32api.h"
#include "wizard/steps.h"

class HASH;

// The routines of one product version; a null routine leaves its event alone.
struct PRODUCTROUTINES {
    // Source name of the reports that the page insertion makes.
    const char* source;
    // The pages' step functions; without them no pages are inserted.
    STEPFUNC usagePage;
    STEPFUNC dataFolderPage;
    // Event 1: the language number and the setup configuration.
    void (*start)(int language, HASH* config);
    // Before and after the folder step, with its page.
    void (*folderHint)(HWND page);
    void (*checkTargetFolder)(HWND page);
    // Event 8, on the copy worker.
    void (*afterCopy)();
    // Events 9 and 10, with the event number.
    void (*tidyOlderEntries)(int event);
    // Event 11, on the uninstall worker: the wizard as owner, and the remove-everything flag.
    void (*offerDataRemoval)(HWND owner, int removeAll);
    // Event 13.
    void (*startProduct)();
};

// Writes the hook's log line, calls the routine of the event and answers 1.
int DispatchProductHook(const PRODUCTROUTINES& routines, int event, int value, INT_PTR a3,
                        INT_PTR a4, INT_PTR a6);

// Puts the usage-type and the data-folder step before the last advertisement step, moving it
// and what follows two records on. count is the number of records of the table; its last one is
// the guard that nobody changes. A table without an advertisement step or without two free
// records after its end record is reported and left as it is.
void InsertProductSteps(STEP* steps, int count, STEPFUNC usagePage, STEPFUNC dataFolderPage,
                        const char* source);
