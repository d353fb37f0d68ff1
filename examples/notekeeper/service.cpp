// The sample product's service control program. Setup runs it with "/STOP" before it replaces
// the product's files and with "/START" afterwards; the uninstaller adds "/UNINSTALL". This one
// only records each switch in "service.log" beside itself and reports success.

#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string log = self;
    log = log.substr(0, log.find_last_of('\\') + 1) + "service.log";
    FILE* f = fopen(log.c_str(), "ab");
    if (!f)
        return 1;
    std::string line = commandLine ? commandLine : "";
    fprintf(f, "%s\n", line.c_str());
    fclose(f);
    return 0;
}
