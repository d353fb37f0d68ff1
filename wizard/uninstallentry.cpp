#include "wizard/uninstallentry.h"

#include "base/registry.h"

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
    {ENTRYVALUE::INSTALLLOCATION, &UNINSTALLENTRY::InstallLocation, COPYSTEP::ALWAYS},
    {ENTRYVALUE::INSTALLDATE, &UNINSTALLENTRY::InstallDate, COPYSTEP::ALWAYS},
    {ENTRYVALUE::QUIETUNINSTALLSTRING, &UNINSTALLENTRY::QuietUninstallString, COPYSTEP::ALWAYS},
};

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

bool DeleteUninstallEntry(const STRING& key, bool withSubkeys)
{
    // An empty name would name the parent, and with it every product's entry.
    if (key.IsEmpty())
        return false;
    return REGISTRY(HKEY_LOCAL_MACHINE, UNINSTALLKEY, "", REGISTRY_WRITE)
        .DeleteKey(key.Buffer, withSubkeys);
}
