#include "hooks/producthook.h"

#include <cstring>

#include "log/ombix.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"

void PRODUCTHOOK::Heard(const HOOKWORDS& words)
{
    LOGIT("SETUP::NewSetupHookVOK %d %d %p\n", words.event, words.value,
          reinterpret_cast<void*>(words.a6));
}

void PRODUCTHOOK::OnStepTable(STEP* steps)
{
    if (steps && Routines.usagePage && Routines.dataFolderPage)
        InsertProductSteps(steps, SETUPSTEPCOUNT, Routines.usagePage, Routines.dataFolderPage,
                           Routines.source);
}

void PRODUCTHOOK::OnConfiguration(int language, HASH* config)
{
    if (Routines.start)
        Routines.start(language, config);
}

void PRODUCTHOOK::OnBeforeStep(HWND, HWND page, int stepId, STEPFUNC, intptr_t)
{
    if (stepId == STEPDIR && Routines.folderHint)
        Routines.folderHint(page);
}

void PRODUCTHOOK::OnAfterStep(HWND, HWND page, int stepId, STEPFUNC, int)
{
    if (stepId == STEPDIR && Routines.checkTargetFolder)
        Routines.checkTargetFolder(page);
}

void PRODUCTHOOK::OnAfterCopy(HWND, HWND)
{
    if (Routines.afterCopy)
        Routines.afterCopy();
}

void PRODUCTHOOK::OnProgramGroup(STRING*)
{
    if (Routines.tidyOlderEntries)
        Routines.tidyOlderEntries(HOOK_PROGRAMGROUP);
}

void PRODUCTHOOK::OnShortcutsWritten(const char*)
{
    if (Routines.tidyOlderEntries)
        Routines.tidyOlderEntries(HOOK_SHORTCUTS);
}

void PRODUCTHOOK::OnRemoveStart(HWND wizard, HWND, bool removeAll)
{
    if (Routines.offerDataRemoval)
        Routines.offerDataRemoval(wizard, removeAll ? 1 : 0);
}

void PRODUCTHOOK::OnFinished(int)
{
    if (Routines.startProduct)
        Routines.startProduct();
}

void InsertProductSteps(STEP* steps, int count, STEPFUNC usagePage, STEPFUNC dataFolderPage,
                        const char* source)
{
    // The last record is the guard: neither read as a step nor written.
    int usable = count - 1;
    int idend = 0;
    while (idend < usable && steps[idend].idstep != STEPEND)
        ++idend;
    int idadv = -1;
    for (int i = 0; i < idend; ++i)
        if (steps[i].idstep == STEPADV)
            idadv = i;
    bool hasAdv = idadv >= 0;
    if (!ASSERT(hasAdv, "steps[idadv].idstep==STEPADV", source, __LINE__) || !hasAdv)
        return;
    bool hasRoom = idend + 2 < usable && steps[idend + 1].idstep == STEPEND &&
                   steps[idend + 2].idstep == STEPEND;
    if (!ASSERT(hasRoom, "steps[idend+2].idstep==0", source, __LINE__) || !hasRoom)
        return;

    memmove(&steps[idadv + 2], &steps[idadv], sizeof(STEP) * size_t(idend - idadv));
    ASSERT(steps[idend + 1].idstep == STEPFINISH, "steps[idend+1].idstep==STEPFINISH", source,
           __LINE__);
    steps[idadv] = STEP{STEPUSAGE, IDS_USAGE_TITLE, IDS_USAGE_SUBTITLE, IDD_USAGE, 0, usagePage, 0};
    steps[idadv + 1] = STEP{STEPDATAFOLDER,
                            IDS_DATAFOLDER_TITLE,
                            IDS_DATAFOLDER_SUBTITLE,
                            IDD_DATAFOLDER,
                            0,
                            dataFolderPage,
                            0};
}
