// FIREWALL in a process of its own, as setup.exe uses it: "add PATH NAME" or "remove PATH";
// exits 1 when the operation returned true, 0 when false, 2 when the firewall was not ready.
#include "services/firewall_win32.h"

#include <cstring>

int main(int argc, char** argv)
{
    FIREWALL firewall;
    if (!firewall.boolUpAndRunning)
        return 2;
    if (argc == 4 && strcmp(argv[1], "add") == 0)
        return firewall.AddApplication(argv[2], argv[3]) ? 1 : 0;
    if (argc == 3 && strcmp(argv[1], "remove") == 0)
        return firewall.RemoveApplication(argv[2]) ? 1 : 0;
    return 3;
}
