#pragma once
// The wizard's step records and step ids.

#include <cstdint>

#include "base/osysfile.h"

class SETUPDIALOGBOX;
class DATADIALOG;

// A step function fills its page, waits for the user and returns a navigation code.
using STEPFUNC = int (*)(SETUPDIALOGBOX* wizard, DATADIALOG* page);

struct STEP {
    int idstep;
    int idtitle;
    int idsubtitle;
    int iddialog;
    int param;
    STEPFUNC callback;
    // Handed to the hook with the step; pointer-sized so a hook may keep a pointer in it.
    intptr_t user;
};

enum STEPID {
    STEPEND = 0,
    STEPWELCOME = 1,
    STEPLICENSE = 2,
    STEPDIR = 3,
    STEPCOPY = 4,
    STEPSTARTMENU = 5,
    STEPADV = 6,
    STEPFINISH = 7,
    STEPGUARD = 9,
    STEPUNINSTWELCOME = 11,
    STEPUNINSTOPTIONS = 12,
    STEPDATAFOLDER = 15,
    STEPUSAGE = 16,
};

enum NAVIGATION { NAV_NEXT = 149, NAV_BACK = 148, NAV_LEAVE = 0, NAV_REPEATMOVE = -1 };

// Every folder field of the wizard takes folders up to the file layer's path limit.
constexpr int FOLDERFIELDMAX = OSYS::MAXPATH - 1;

constexpr int SETUPSTEPCOUNT = 15;
constexpr int UNINSTALLSTEPCOUNT = 7;

// The engine's step functions, one per step of the installation table.
int StepWelcome(SETUPDIALOGBOX* wizard, DATADIALOG* page);
int StepLicense(SETUPDIALOGBOX* wizard, DATADIALOG* page);
int StepDir(SETUPDIALOGBOX* wizard, DATADIALOG* page);
int StepCopy(SETUPDIALOGBOX* wizard, DATADIALOG* page);
int StepStartMenu(SETUPDIALOGBOX* wizard, DATADIALOG* page);
int StepAdv(SETUPDIALOGBOX* wizard, DATADIALOG* page);
int StepFinish(SETUPDIALOGBOX* wizard, DATADIALOG* page);
