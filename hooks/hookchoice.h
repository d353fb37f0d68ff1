#pragma once
// Which built-in hook serves which product: the engine asks here and never names a product.

#include "base/hash.h"
#include "base/strings.h"
#include "hooks/producthook.h"
#include "wizard/setuphook.h"

// The terminal product's built-in hooks, by product version.
extern PRODUCTHOOK gProductHookVOK4;
extern PRODUCTHOOK gProductHookVOK5;
extern PRODUCTHOOK gProductHookVOK6;

// A built-in hook for a caller that holds the six words of a hook library's entry: they are
// handed to the typed hook, which answers 1.
template <PRODUCTHOOK& HOOK>
int WINAPI ProductHookWords(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR a5, INT_PTR a6)
{
    return HOOK.Words({event, value, a3, a4, a5, a6});
}
inline constexpr NEWSETUPHOOKPROC NewSetupHookVOK4 = ProductHookWords<gProductHookVOK4>;
inline constexpr NEWSETUPHOOKPROC NewSetupHookVOK5 = ProductHookWords<gProductHookVOK5>;
inline constexpr NEWSETUPHOOKPROC NewSetupHookVOK6 = ProductHookWords<gProductHookVOK6>;

// The built-in hook for a product version of the terminal product.
SETUPHOOK* ProductHookForVersion(double version);

// The built-in hook of the product that config describes (its AppName, then its AppVersion),
// or nullptr for a product without one. The terminal product's version defaults to "4.00" and
// is stored so, as the hook reads it back.
SETUPHOOK* BuiltInHookForProduct(HASH& config);
// The built-in hook that removes the product installed under an uninstall key, or nullptr.
SETUPHOOK* BuiltInHookForUninstallKey(const STRING& key);
// Whether the product starts its own program at the end of an installation, so that the engine
// opens no program group window for it.
bool ProductStartsItself(const STRING& appName);
