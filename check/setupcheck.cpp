// setupcheck: the maker's check of a distribution folder, natively on a build machine.
//   setupcheck [FOLDER]     checks FOLDER (the current folder when none is given)
// The report goes to the standard output; the exit code is 0 clean, 1 warnings, 2 errors.
#include <cstdio>

#include "check/distcheck.h"

int main(int argc, char** argv)
{
    if (argc > 2) {
        fputs("usage: setupcheck [FOLDER]\n", stderr);
        return CHECKEXIT_ERRORS;
    }
    return RunCheck(argc == 2 ? argv[1] : ".", "");
}
