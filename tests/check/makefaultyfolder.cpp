// makefaultyfolder FOLDER: writes the faulty distribution folder of the check's tests into FOLDER
// (which must exist), for the comparison of setupcheck's report with setup.exe /CHECK's.
#include <cstdio>

#include "tests/check/faultyfolder.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: makefaultyfolder FOLDER\n", stderr);
        return 2;
    }
    MakeFaultyFolder(argv[1]);
    return 0;
}
