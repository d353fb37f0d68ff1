// A stand-in for the terminal program: it notes each start in "vok-started.txt" beside itself
// (the working folder and the command line, one line per start) and ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    char record[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, record, MAX_PATH);
    char* slash = strrchr(record, '\\');
    if (length == 0 || length >= MAX_PATH || !slash)
        return 1;
    strcpy(slash + 1, "vok-started.txt");
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    FILE* out = fopen(record, "ab");
    if (!out)
        return 1;
    fprintf(out, "started in %s with '%s'\n", folder, commandLine ? commandLine : "");
    fclose(out);
    return 0;
}
