#include "wizard/uninstallentry.h"

#include "base/registry.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Whether the copy step writes a value: always, only when the record holds it (the
// configuration named it), or never (a later step adds it).
enum class COPYSTEP { ALWAYS, WHENHELD, LATER };

struct VALUEFIELD {
    const char* name;
    STRING UNINSTALLENTRY::*field;
    COPYSTEP copyStep;
};

// Every value with its field, the copy step's in the order in which it writes them.
const VALUEFIELD VALUES[] = {
    {ENTRYVALUE::DISPLAYNAME, &UNINSTALLENTRY::DisplayName, COPYSTEP::ALWAYS},
    {ENTRYVALUE::DISPLAYVERSION, &UNINSTALLENTRY::DisplayVersion, COPYSTEP::ALWAYS},
    {ENTRYVALUE::DISPLAYICON, &UNINSTALLENTRY::DisplayIcon, COPYSTEP::WHENHELD},
    {ENTRYVALUE::PUBLISHER, &UNINSTALLENTRY::Publisher, COPYSTEP::ALWAYS},
    {ENTRYVALUE::URLINFOABOUT, &UNINSTALLENTRY::URLInfoAbout, COPYSTEP::ALWAYS},
    {ENTRYVALUE::APPNAME, &UNINSTALLENTRY::AppName, COPYSTEP::ALWAYS},
    {ENTRYVALUE::VERSION, &UNINSTALLENTRY::Version, COPYSTEP::ALWAYS},
    {ENTRYVALUE::UNINSTALLSTRING, &UNINSTALLENTRY::UninstallString, COPYSTEP::ALWAYS},
    {ENTRYVALUE::UNINSTALLFILES, &UNINSTALLENTRY::UninstallFiles, COPYSTEP::ALWAYS},
    {ENTRYVALUE::UNINSTALLPATH, &UNINSTALLENTRY::UninstallPath, COPYSTEP::ALWAYS},
    {ENTRYVALUE::UNINSTALLROOTCLASSES, &UNINSTALLENTRY::UninstallRootClasses, COPYSTEP::ALWAYS},
    {ENTRYVALUE::UNINSTALLPROTECT, &UNINSTALLENTRY::UninstallProtect, COPYSTEP::ALWAYS},
    {ENTRYVALUE::UNINSTALLFIREWALL, &UNINSTALLENTRY::UninstallFirewall, COPYSTEP::WHENHELD},
    {ENTRYVALUE::UNINSTALLEMAIL, &UNINSTALLENTRY::UninstallEmail, COPYSTEP::WHENHELD},
    {ENTRYVALUE::UNINSTALLSTARTMENU, &UNINSTALLENTRY::UninstallStartmenu, COPYSTEP::LATER},
    {ENTRYVALUE::UNINSTALLSTARTMENUFILES, &UNINSTALLENTRY::UninstallStartmenuFiles,
     COPYSTEP::LATER},
    {ENTRYVALUE::UNINSTALLDESKTOPFILES, &UNINSTALLENTRY::UninstallDesktopFiles, COPYSTEP::LATER},
    {ENTRYVALUE::VOKFILES, &UNINSTALLENTRY::VokFiles, COPYSTEP::LATER},
    {ENTRYVALUE::UNINSTALLFILETYPES, &UNINSTALLENTRY::UninstallFileTypes, COPYSTEP::LATER},
    {ENTRYVALUE::INSTALLLOCATION, &UNINSTALLENTRY::InstallLocation, COPYSTEP::ALWAYS},
    {ENTRYVALUE::INSTALLDATE, &UNINSTALLENTRY::InstallDate, COPYSTEP::ALWAYS},
    {ENTRYVALUE::QUIETUNINSTALLSTRING, &UNINSTALLENTRY::QuietUninstallString, COPYSTEP::ALWAYS},
};

const char ESCAPED[] = "%|;";

std::string Escaped(const STRING& text)
{
    std::string out;
    for (const char* p = text.Buffer ? text.Buffer : ""; *p; ++p) {
        if (strchr(ESCAPED, *p)) {
            char code[4];
            snprintf(code, sizeof(code), "%%%02X", unsigned(static_cast<unsigned char>(*p)));
            out += code;
        } else {
            out += *p;
        }
    }
    return out;
}

// Only the three escapes Escaped writes; any other "%" stays as it is.
STRING Unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const char* c = ESCAPED; *c && !replaced && text[i] == '%'; ++c) {
            char code[4];
            snprintf(code, sizeof(code), "%%%02X", unsigned(static_cast<unsigned char>(*c)));
            if (text.compare(i, 3, code) == 0) {
                out += *c;
                i += 2;
                replaced = true;
            }
        }
        if (!replaced)
            out += text[i];
    }
    return STRING(out.c_str());
}

void WriteHeld(REGISTRY& key, const char* name, const STRING& value)
{
    if (value.HasBuffer())
        key.Write(name, value.Buffer);
}

} // namespace

UNINSTALLENTRY ReadUninstallEntry(const STRING& key)
{
    UNINSTALLENTRY entry;
    if (key.IsEmpty())
        return entry;
    REGISTRY registry(HKEY_LOCAL_MACHINE, UNINSTALLKEY, key.Buffer, REGISTRY_READ);
    if (!registry.IsOpen())
        return entry;
    for (const VALUEFIELD& value : VALUES) {
        DWORD* bytes = value.field == &UNINSTALLENTRY::UninstallPath ? &entry.UninstallPathBytes
                                                                      : nullptr;
        registry.Read(value.name, entry.*value.field, bytes);
    }
    return entry;
}

void WriteInstallValues(const STRING& key, const UNINSTALLENTRY& entry)
{
    REGISTRY registry(HKEY_LOCAL_MACHINE, UNINSTALLKEY, key.Buffer, REGISTRY_CREATE);
    for (const VALUEFIELD& value : VALUES) {
        const STRING& text = entry.*value.field;
        if (value.copyStep == COPYSTEP::ALWAYS)
            registry.Write(value.name, text.Buffer);
        else if (value.copyStep == COPYSTEP::WHENHELD)
            WriteHeld(registry, value.name, text);
    }
    // Windows reads these as numbers; the product offers neither a change nor a repair.
    registry.Write(ENTRYVALUE::ESTIMATEDSIZE, unsigned(entry.EstimatedSize));
    registry.Write(ENTRYVALUE::NOMODIFY, 1);
    registry.Write(ENTRYVALUE::NOREPAIR, 1);
}

void WriteShortcutValues(const STRING& key, const UNINSTALLENTRY& entry)
{
    bool group = entry.UninstallStartmenuFiles.HasBuffer();
    bool desktop = entry.UninstallDesktopFiles.HasBuffer();
    if (!group && !desktop)
        return;
    REGISTRY registry(HKEY_LOCAL_MACHINE, UNINSTALLKEY, key.Buffer, REGISTRY_CREATE);
    if (group) {
        registry.Write(ENTRYVALUE::UNINSTALLSTARTMENU, entry.UninstallStartmenu.Buffer);
        registry.Write(ENTRYVALUE::UNINSTALLSTARTMENUFILES, entry.UninstallStartmenuFiles.Buffer);
    }
    WriteHeld(registry, ENTRYVALUE::UNINSTALLDESKTOPFILES, entry.UninstallDesktopFiles);
}

void WriteHookValues(const STRING& key, const UNINSTALLENTRY& entry)
{
    REGISTRY registry(HKEY_LOCAL_MACHINE, UNINSTALLKEY, key.Buffer, REGISTRY_WRITE);
    WriteHeld(registry, ENTRYVALUE::VOKFILES, entry.VokFiles);
}

void WriteFileTypeValues(const STRING& key, const UNINSTALLENTRY& entry)
{
    if (!entry.UninstallFileTypes.HasBuffer())
        return;
    REGISTRY(HKEY_LOCAL_MACHINE, UNINSTALLKEY, key.Buffer, REGISTRY_CREATE)
        .Write(ENTRYVALUE::UNINSTALLFILETYPES, entry.UninstallFileTypes.Buffer);
}

STRING FormatClassKeyChanges(const std::vector<CLASSKEYCHANGE>& changes)
{
    std::string text;
    for (const CLASSKEYCHANGE& change : changes) {
        if (!text.empty())
            text += "|";
        text += change.Kind == CLASSKEYCHANGE::CREATED   ? "+"
                : change.Kind == CLASSKEYCHANGE::CHANGED ? "="
                                                         : "-";
        text += Escaped(change.Key);
        if (change.Kind == CLASSKEYCHANGE::CHANGED)
            text += ";" + Escaped(change.EarlierDefault);
    }
    return STRING(text.c_str());
}

std::vector<CLASSKEYCHANGE> ParseClassKeyChanges(const STRING& record)
{
    std::vector<CLASSKEYCHANGE> changes;
    std::string text = record.Buffer ? record.Buffer : "";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos)
            end = text.size();
        std::string element = text.substr(start, end - start);
        start = end + 1;
        if (element.size() < 2)
            continue;
        size_t semicolon = element.find(';');
        CLASSKEYCHANGE change{CLASSKEYCHANGE::CREATED, STRING(), STRING("")};
        if (element[0] == '=' && semicolon != std::string::npos) {
            change.Kind = CLASSKEYCHANGE::CHANGED;
            change.EarlierDefault = Unescaped(element.substr(semicolon + 1));
        } else if (element[0] == '-' && semicolon == std::string::npos) {
            change.Kind = CLASSKEYCHANGE::HADNODEFAULT;
        } else if (element[0] != '+' || semicolon != std::string::npos) {
            continue;
        }
        change.Key = Unescaped(element.substr(1, semicolon == std::string::npos
                                                     ? std::string::npos
                                                     : semicolon - 1));
        if (!change.Key.IsEmpty())
            changes.push_back(change);
    }
    return changes;
}

bool DeleteUninstallEntry(const STRING& key, bool withSubkeys)
{
    // An empty name would name the parent, and with it every product's entry.
    if (key.IsEmpty())
        return false;
    return REGISTRY(HKEY_LOCAL_MACHINE, UNINSTALLKEY, "", REGISTRY_WRITE)
        .DeleteKey(key.Buffer, withSubkeys);
}
