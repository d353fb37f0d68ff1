#pragma once
// The rules behind the wizard's own pages (welcome, licence, folder, advertisement, finish):
// what they decide from the configuration, the registry and the files, apart from the windows.

#include "base/strings.h"
#include "wizard/steps.h"

class PRINTER;


// Version texts as dotted numbers: component by component, numerically, a missing component
// counting as 0; what follows a component's digits is compared as text ignoring case.
// Negative when a is older than b, 0 when equal ("6.0" and "6.00"), positive when newer.
int CompareVersions(const STRING& a, const STRING& b);

// What the welcome page offers for an installed copy of the product.
enum class EARLIER { NONE, SAME, OLDER, NEWER };
EARLIER EarlierInstallation(const STRING& uninstallPath, const STRING& installedVersion,
                            const STRING& appVersion);

// The warning left to show of a WelcomeWarning value on this day (today as "YYYY-MM-DD"): an
// empty string when there is none. A first line "ShowOnly=<date" keeps it up to that day,
// "ShowOnly=>date" shows it only after that day.
STRING WelcomeWarningFor(const STRING& value, const STRING& today);

// The subtitle of the welcome page: the first line of WelcomeMsg.
STRING FirstLine(const STRING& text);

// The licence's language: the module's, or German (49) for a user in Germany, Austria or
// Switzerland (nations 94, 14, 223 of the system's geographical ids).
int LicenseLanguage(int moduleLanguage, int userNation);
// "LIZENZ.TXT" for 49, "LICENSEFR.TXT" for 12, "LICENSE.TXT" for any other language.
const char* LicenseFileName(int language);
// The product's name and version in place of "$PROGRAM", every line ending in CR LF.
STRING PrepareLicenseText(STRING text, const STRING& productTitle);

// The folder as the folder page leaves it: without one trailing backslash, and a bare drive
// (anything shorter than 5 characters) continued with the product's folder.
STRING CompleteInstallDir(STRING folder, const STRING& appName);

// ---- Windows only ----

// The licence text built into the program, German or English, in code page 1252.
STRING BuiltInLicenseText(bool german);
// The licence as the licence page shows it: the file of the language from the current
// directory, else the built-in text; placeholders and line ends done.
STRING LoadLicenseText(int language, const STRING& productTitle);
// The licence page's print job on a printer that has its device context: font, margins, one
// document "ORDER" holding the text.
void PrintLicense(PRINTER& printer, const STRING& text);
