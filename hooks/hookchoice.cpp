#include "hooks/hookchoice.h"

#include "wizard/configkeys.h"

namespace {

constexpr const char* TERMINALPRODUCT = "VOK";

bool IsTerminalProduct(const STRING& appName)
{
    return appName == TERMINALPRODUCT;
}

} // namespace

NEWSETUPHOOKPROC ProductHookForVersion(double version)
{
    if (version < 4.8)
        return NewSetupHookVOK4;
    if (version < 5.6)
        return NewSetupHookVOK5;
    return NewSetupHookVOK6;
}

NEWSETUPHOOKPROC BuiltInHookForProduct(HASH& config)
{
    if (!IsTerminalProduct(ConfigText(config, "AppName")))
        return nullptr;
    return ProductHookForVersion(ConfigText(config, "AppVersion", "4.00").AsDouble());
}

NEWSETUPHOOKPROC BuiltInHookForUninstallKey(const STRING& key)
{
    if (key == "VOK5")
        return NewSetupHookVOK5;
    if (key == "VOK6")
        return NewSetupHookVOK6;
    return nullptr;
}

bool ProductStartsItself(const STRING& appName)
{
    return IsTerminalProduct(appName);
}
