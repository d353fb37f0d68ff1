#include "check/configtable.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/strings.h"

namespace {

constexpr CONFIGKIND T = CONFIGKIND::TEXT;
constexpr CONFIGKIND N = CONFIGKIND::NUMBER;
constexpr CONFIGKIND F = CONFIGKIND::FLAG;
constexpr CONFIGKIND L = CONFIGKIND::LIST;
constexpr CONFIGKIND P = CONFIGKIND::PATH;
constexpr CONFIGNAMES NONE = CONFIGNAMES::NOTHING;
constexpr uint32_t REQ = CONFIGKEY_REQUIRED;
constexpr uint32_t INI = CONFIGKEY_NEEDSINIKEY;

const CONFIGKEY KEYS[] = {
    {"AppName", T, 0, 0, 0, 0, NONE, REQ, nullptr},
    {"AppVersion", T, 0, 0, 0, 0, NONE, REQ, nullptr},
    {"IniKey", T, 0, 0, 0, 0, NONE, 0, nullptr},
    {"InstallPath", P, 0, 0, 0, 0, NONE, 0, nullptr},
    {"InstallDirectory", P, 0, 0, 0, 0, NONE, 0, nullptr},
    {"CheckDll", L, 1, 1, 0, 0, NONE, 0, "component"},
    {"ActiveSyncInstall", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"WelcomeMsg", T, 0, 0, 0, 0, NONE, 0, nullptr},
    {"WelcomeWarning", T, 0, 0, 0, 0, NONE, 0, nullptr},
    {"IdIcon", N, 0, 0, 0, INT_MAX, NONE, 0, nullptr},
    {"InstallType", N, 0, 0, 1, 3, NONE, 0, nullptr},
    {"InstallSkipInstallType", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"InstallLicenseAgree", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"InstallSkipLicense", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"InstallSkipInstallDir", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"AskOverwrite", L, 1, 2, 0, 0, CONFIGNAMES::SETUPMEMBER, 0, "member;shown name"},
    {"ProtectedFiles", L, 1, 2, 0, 0, CONFIGNAMES::SETUPPATTERN, 0, "member or pattern"},
    {"CopyToDest", L, 1, 1, 0, 0, CONFIGNAMES::FOLDERFILE, 0, "file"},
    {"FileTypes", L, 4, 5, 0, 0, CONFIGNAMES::FILETYPES, INI,
     "extension;class=description;command;icon;options"},
    {"NoCopyComplete", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"InstallSkipCopyComplete", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"UninstallIcon", T, 0, 0, 0, 0, CONFIGNAMES::ICON, INI, nullptr},
    {"UninstallEmail", T, 2, 2, 0, 0, NONE, INI, "address;host"},
    {"Publisher", T, 0, 0, 0, 0, NONE, INI, nullptr},
    {"PublisherUrl", T, 0, 0, 0, 0, NONE, INI, nullptr},
    {"StartmenuName", T, 0, 0, 0, 0, NONE, REQ, nullptr},
    {"StartmenuOpts", L, 2, 4, 0, 0, CONFIGNAMES::SHORTCUTS, 0, "name;target;arguments;icon"},
    {"StartmenuUninstall", F, 0, 0, 0, 1, NONE, INI, nullptr},
    {"DesktopIcon", N, 0, 0, 0, 2, NONE, 0, nullptr},
    {"InstallProgramGroup", N, 0, 0, 1, 3, NONE, 0, nullptr},
    {"InstallDesktopIcon", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"InstallSkipStartMenu", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"AddToFirewall", L, 1, 1, 0, 0, CONFIGNAMES::INSTALLED, INI, "program"},
    {"Advertise", P, 0, 0, 0, 0, CONFIGNAMES::FOLDERFILE, 0, nullptr},
    {"InstallSkipAdvertise", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"FinishMsg", T, 0, 0, 0, 0, NONE, 0, nullptr},
    {"NoFinalPopup", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"DeleteAfterExtract", L, 1, 1, 0, 0, CONFIGNAMES::INSTALLED, 0, "file"},
    // The terminal product's hooks.
    {"InstallVokUsageType", N, 0, 0, 1, 5, NONE, 0, nullptr},
    {"InstallVokUsageTypeMisc", N, 0, 0, 1, 3, NONE, 0, nullptr},
    {"InstallSkipVokUsageType", F, 0, 0, 0, 1, NONE, 0, nullptr},
    {"InstallVokDataFolderType", N, 0, 0, 1, 5, NONE, 0, nullptr},
    {"InstallVokCustomDirectory", P, 0, 0, 0, 0, NONE, 0, nullptr},
    {"InstallSkipVokDataFolder", F, 0, 0, 0, 1, NONE, 0, nullptr},
};

const CONFIGLANGUAGE LANGUAGES[] = {
    {".en", "English", "LICENSE.TXT"},
    {".de", "German", "LIZENZ.TXT"},
};

char Folded(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// Edits (insert, delete, replace) between two names, case ignored.
size_t Distance(const char* a, const char* b)
{
    size_t n = strlen(b);
    std::vector<size_t> row(n + 1);
    for (size_t j = 0; j <= n; ++j)
        row[j] = j;
    for (size_t i = 1; a[i - 1]; ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= n; ++j) {
            size_t above = row[j];
            size_t replace = diagonal + (Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, replace});
            diagonal = above;
        }
    }
    return row[n];
}

}  // namespace

const CONFIGKEY* ConfigKeys(int* count)
{
    *count = int(sizeof(KEYS) / sizeof(KEYS[0]));
    return KEYS;
}

const CONFIGLANGUAGE* ConfigLanguages(int* count)
{
    *count = int(sizeof(LANGUAGES) / sizeof(LANGUAGES[0]));
    return LANGUAGES;
}

const CONFIGKEY* FindConfigKey(const char* name)
{
    for (const CONFIGKEY& key : KEYS)
        if (ombix_stricmp(key.Name, name) == 0)
            return &key;
    return nullptr;
}

const CONFIGKEY* NearestConfigKey(const char* name)
{
    const CONFIGKEY* nearest = nullptr;
    size_t best = SIZE_MAX;
    for (const CONFIGKEY& key : KEYS) {
        size_t d = Distance(name, key.Name);
        if (d < best) {
            best = d;
            nearest = &key;
        }
    }
    // A third of the name may be mistyped, and never more than three letters.
    size_t allowed = std::min<size_t>(3, std::max<size_t>(1, strlen(name) / 3));
    return best <= allowed ? nearest : nullptr;
}
