// The program that the process-start tests run: "exit N" ends with N, "sleep MS" waits,
// "cmdline FILE" writes its own command line into FILE. Started with one file ending in ".ini",
// the way the handheld-device application manager is started, it writes its command line there.
#include "log/win32api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int WriteCommandLine(const char* file)
{
    FILE* f = fopen(file, "wb");
    if (!f)
        return 2;
    fputs(GetCommandLineA(), f);
    fclose(f);
    return 0;
}

bool EndsWith(const char* text, const char* end)
{
    size_t n = strlen(text), m = strlen(end);
    return n >= m && _stricmp(text + n - m, end) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && strcmp(argv[1], "exit") == 0)
        return atoi(argv[2]);
    if (argc > 2 && strcmp(argv[1], "sleep") == 0) {
        Sleep(DWORD(atoi(argv[2])));
        return 0;
    }
    if (argc > 2 && strcmp(argv[1], "cmdline") == 0)
        return WriteCommandLine(argv[2]);
    if (argc == 2 && EndsWith(argv[1], ".ini"))
        return WriteCommandLine(argv[1]);
    return 0;
}
