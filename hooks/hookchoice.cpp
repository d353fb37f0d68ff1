#include "hooks/hookchoice.h"

#include "wizard/configkeys.h"

namespace {

constexpr const char* TERMINALPRODUCT = "VOK";
constexpr const char* TERMINALVERSION = "4.00";

bool IsTerminalProduct(const STRING& appName)
{
    return appName == TERMINALPRODUCT;
}

} // namespace

SETUPHOOK* ProductHookForVersion(double version)
{
    if (version < 4.8)
        return &gProductHookVOK4;
    if (version < 5.6)
        return &gProductHookVOK5;
    return &gProductHookVOK6;
}

SETUPHOOK* BuiltInHookForProduct(HASH& config)
{
    if (!IsTerminalProduct(ConfigText(config, "AppName")))
        return nullptr;
    // The title, the licence and the uninstall entry name the version that chose the hook.
    ConfigDefault(config, "AppVersion", TERMINALVERSION);
    return ProductHookForVersion(ConfigText(config, "AppVersion").AsDouble());
}

SETUPHOOK* BuiltInHookForUninstallKey(const STRING& key)
{
    if (key == "VOK5")
        return &gProductHookVOK5;
    if (key == "VOK6")
        return &gProductHookVOK6;
    return nullptr;
}

bool ProductStartsItself(const STRING& appName)
{
    return IsTerminalProduct(appName);
}
