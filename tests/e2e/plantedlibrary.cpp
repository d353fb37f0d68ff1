// A library planted beside setup.exe under the name of one the program loads at run time: it
// notes every load in the file that OMBIX_PLANTEDLOG names.

#include <cstdio>
#include <cstdlib>

#include "log/win32api.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char name[MAX_PATH] = "";
    GetModuleFileNameA(instance, name, sizeof(name));
    const char* log = getenv("OMBIX_PLANTEDLOG");
    if (FILE* f = log ? fopen(log, "ab") : nullptr) {
        fprintf(f, "loaded %s\n", name);
        fclose(f);
    }
    return TRUE;
}
