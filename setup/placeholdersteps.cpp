// Step functions that only show their page, until each step's own file takes its place:
// delete a function here when its real one lands.
#include "setup/setupdialog.h"

int StepStartMenu(SETUPDIALOGBOX* wizard, DATADIALOG*)
{
    return wizard->RunPage();
}
