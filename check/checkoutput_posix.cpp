#include "check/checkoutput.h"

#include <cstdio>

bool WriteCheckConsole(const std::string& text)
{
    return fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0;
}
