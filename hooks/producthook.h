#pragma once
// What the terminal product's built-in hooks share: one hook that answers the engine's events
// with the routines of a product version, and the insertion of the product's two wizard pages.

#include "log/win32api.h"
#include "wizard/setuphook.h"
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

// The built-in hook of one product version: its routines answer the events, and every event is
// logged with its numbers first.
class PRODUCTHOOK final : public SETUPHOOK {
public:
    explicit PRODUCTHOOK(const PRODUCTROUTINES& routines) : Routines(routines) {}

protected:
    void Heard(const HOOKWORDS& words) override;
    void OnStepTable(STEP* steps) override;
    void OnConfiguration(int language, HASH* config) override;
    void OnBeforeStep(HWND wizard, HWND page, int stepId, STEPFUNC callback,
                      intptr_t user) override;
    void OnAfterStep(HWND wizard, HWND page, int stepId, STEPFUNC callback, int code) override;
    void OnAfterCopy(HWND wizard, HWND progress) override;
    void OnProgramGroup(STRING* folder) override;
    void OnShortcutsWritten(const char* iniKey) override;
    void OnRemoveStart(HWND wizard, HWND progress, bool removeAll) override;
    void OnFinished(int result) override;

private:
    const PRODUCTROUTINES& Routines;
};

// Puts the usage-type and the data-folder step before the last advertisement step, moving it
// and what follows two records on. count is the number of records of the table; its last one is
// the guard that nobody changes. A table without an advertisement step or without two free
// records after its end record is reported and left as it is.
void InsertProductSteps(STEP* steps, int count, STEPFUNC usagePage, STEPFUNC dataFolderPage,
                        const char* source);
