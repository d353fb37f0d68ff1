#pragma once
// Which built-in hook serves which product: the engine asks here and never names a product.

#include "base/hash.h"
#include "base/strings.h"
#include "wizard/setuphook.h"

// The terminal product's built-in hooks, by product version.
int WINAPI NewSetupHookVOK4(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR a5, INT_PTR a6);
int WINAPI NewSetupHookVOK5(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR a5, INT_PTR a6);
int WINAPI NewSetupHookVOK6(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR a5, INT_PTR a6);

// The built-in hook for a product version of the terminal product.
NEWSETUPHOOKPROC ProductHookForVersion(double version);

// The built-in hook of the product that config describes (its AppName, then its AppVersion),
// or nullptr for a product without one. The terminal product's version defaults to "4.00" and
// is stored so, as the hook reads it back.
NEWSETUPHOOKPROC BuiltInHookForProduct(HASH& config);
// The built-in hook that removes the product installed under an uninstall key, or nullptr.
NEWSETUPHOOKPROC BuiltInHookForUninstallKey(const STRING& key);
// Whether the product starts its own program at the end of an installation, so that the engine
// opens no program group window for it.
bool ProductStartsItself(const STRING& appName);
