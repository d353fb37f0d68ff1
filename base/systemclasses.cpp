#include "base/systemclasses.h"

#include "base/strings.h"

namespace {

const char* const SYSTEMCLASSES[] = {
    // The registry's own structure and the shell's objects.
    "CLSID", "Interface", "TypeLib", "AppID", "*", "AllFilesystemObjects", "Directory", "Drive",
    "Folder", "Network", "Printers", "Unknown", "SystemFileAssociations", "Applications", "MIME",
    "DesktopBackground", "LibraryFolder", "InternetShortcut", "CompressedFolder",
    // The classes of the system's own file types.
    "exefile", "batfile", "cmdfile", "comfile", "lnkfile", "txtfile", "dllfile", "inifile",
    "inffile", "regfile", "scrfile", "piffile", "sysfile", "htmlfile", "htafile", "cplfile",
    "mscfile", "Msi.Package", "VBSFile", "JSFile", "WSFFile", "Microsoft.PowerShellScript.1",
    // URL protocols.
    "http", "https", "ftp", "file", "mailto",
    // The system's own extensions.
    ".exe", ".com", ".bat", ".cmd", ".lnk", ".url", ".pif", ".scr", ".dll", ".sys", ".drv",
    ".ocx", ".cpl", ".msc", ".msi", ".txt", ".ini", ".inf", ".reg", ".htm", ".html", ".hta",
    ".vbs", ".js", ".wsf", ".ps1", ".zip",
};

}  // namespace

bool IsSystemClass(const char* name)
{
    if (!name)
        return false;
    for (const char* system : SYSTEMCLASSES)
        if (ombix_stricmp(system, name) == 0)
            return true;
    return false;
}
