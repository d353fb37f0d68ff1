// The program that the crash-report tests make fail: an application of the framework named by
// "/NAME:" and "/VERSION:", which writes through a null pointer, or with "/ASSERT" ends itself
// through the assertion box. It writes the report form's address into the file "/FORM:" names
// instead of opening a browser.
#include "frame/approot.h"
#include "frame/crashreport_win32.h"

#include <cstdio>

namespace {

STRING gFormFile;

bool WriteAddress(const char* address)
{
    FILE* f = fopen(gFormFile.Buffer, "wb");
    if (!f)
        return false;
    fputs(address, f);
    fclose(f);
    return true;
}

int AppMain(int, char**, char**)
{
    OMBIXAPP::SetApplication(GetArgValue("NAME").Text(), GetArgValue("VERSION").Text());
    gFormFile = GetArgValue("FORM");
    CRASHREPORT::gOpenReportForm = WriteAddress;
    if (TestArg("ASSERT"))
        ASSERT(false, "crashprogram ends", __FILE__, __LINE__);
    // Read through volatile, so that the compiler cannot see the null and put a trap there.
    int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return OMBIXAPP::Run(instance, AppMain);
}
