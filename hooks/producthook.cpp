#include "hooks/producthook.h"

#include <cstring>

#include "log/ombix.h"
#include "hooks/hookchoice.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"

int DispatchProductHook(const PRODUCTROUTINES& routines, int event, int value, INT_PTR a3,
                        INT_PTR a4, INT_PTR a6)
{
    LOGIT("SETUP::NewSetupHookVOK %d %d %p\n", event, value, reinterpret_cast<void*>(a6));
    HWND page = reinterpret_cast<HWND>(a4);
    switch (event) {
    case HOOK_STEPTABLE:
        if (routines.usagePage && routines.dataFolderPage)
            InsertProductSteps(reinterpret_cast<STEP*>(a6), SETUPSTEPCOUNT, routines.usagePage,
                               routines.dataFolderPage, routines.source);
        break;
    case HOOK_CONFIG:
        if (routines.start)
            routines.start(value, reinterpret_cast<HASH*>(a6));
        break;
    case HOOK_BEFORESTEP:
        if (value == STEPDIR && routines.folderHint)
            routines.folderHint(page);
        break;
    case HOOK_AFTERSTEP:
        if (value == STEPDIR && routines.checkTargetFolder)
            routines.checkTargetFolder(page);
        break;
    case HOOK_AFTERCOPY:
        if (routines.afterCopy)
            routines.afterCopy();
        break;
    case HOOK_PROGRAMGROUP:
    case HOOK_SHORTCUTS:
        if (routines.tidyOlderEntries)
            routines.tidyOlderEntries(event);
        break;
    case HOOK_REMOVESTART:
        if (routines.offerDataRemoval)
            routines.offerDataRemoval(reinterpret_cast<HWND>(a3), int(a6));
        break;
    case HOOK_FINISHED:
        if (routines.startProduct)
            routines.startProduct();
        break;
    default:
        break;
    }
    return 1;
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
