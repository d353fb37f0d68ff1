#include "setup/shortcuts.h"

#include "log/win32api.h"

// The interface macros that intshcut.h uses come with shobjidl.h.
#include <shobjidl.h>
#include <intshcut.h>

#include <string>

#include "base/filename.h"
#include "base/osysfile.h"
#include "base/registry.h"
#include "base/scopedhandle_win32.h"
#include "base/sysinfo.h"
#include "frame/langmodule.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "services/firewall_win32.h"
#include "wizard/configkeys.h"
#include "wizard/programgroup.h"
#include "wizard/setupdialog.h"
#include "wizard/uninstallentry.h"
#include "setup/setupmain.h"
#include "setup/shortcutitems.h"
#include "ui/wincontrols.h"

namespace {

// The source that the shortcut assertions name.
constexpr const char* SOURCE = "install";

// A key's value as text; an absent key is empty, never the null text.
STRING Value(const char* key)
{
    return ConfigText(gSetupConfig, key, "");
}

// COM for the calling thread while it lives: every way out of the step gives it back.
class COMSCOPE {
public:
    COMSCOPE() : result(CoInitialize(nullptr)) {}
    ~COMSCOPE()
    {
        if (SUCCEEDED(result))
            CoUninitialize();
    }
    COMSCOPE(const COMSCOPE&) = delete;
    COMSCOPE& operator=(const COMSCOPE&) = delete;

private:
    HRESULT result;
};

// The full name of a file that loads as a library from the system's search path; empty when
// it does not load. An executable loads too: its entry point is not run.
STRING LibraryFile(const STRING& name)
{
    SCOPEDMODULE library(name.IsEmpty() ? nullptr : LoadLibraryA(name.Buffer));
    if (!library.IsValid())
        return STRING("");
    char path[MAX_PATH] = "";
    DWORD length = GetModuleFileNameA(library.Get(), path, sizeof(path));
    return length > 0 && length < sizeof(path) ? STRING(path) : STRING("");
}

// A folder of the shell without its trailing backslash; no buffer when it is not known.
STRING ShellFolder(int type)
{
    return WithoutTrailingSeparators(OSYS::GetSystemPath(type));
}

// A file can be made in the folder: the probe goes again when its handle closes.
bool FolderWritable(const STRING& folder)
{
    if (folder.IsEmpty() || !FILENAME(folder).IsDirectory())
        return false;
    STRING probe;
    probe.Format("%s\\~setup%lu.tmp", folder.Text(), GetCurrentProcessId());
    SCOPEDFILE file(CreateFileA(probe.Buffer, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return file.IsValid();
}

struct PROGRAMFOLDERS {
    STRING AllUsers;
    STRING User;
    bool AllUsersOffered = false;
};

PROGRAMFOLDERS ProgramFolders()
{
    PROGRAMFOLDERS folders;
    folders.AllUsers = ShellFolder(OSYS::COMMONPROGRAMSFOLDER);
    folders.User = ShellFolder(OSYS::PROGRAMSFOLDER);
    folders.AllUsersOffered = FolderWritable(folders.AllUsers);
    if (!folders.AllUsersOffered)
        folders.AllUsers = folders.User;
    LOGIT("SETUP::StepStartMenu all users '%s' (%s), current user '%s'\n", folders.AllUsers.Text(),
          folders.AllUsersOffered ? "offered" : "not offered", folders.User.Text());
    return folders;
}

// The handheld device's application manager installs from the description in the folder.
void RunDeviceManager()
{
    STRING description = "\"" + gInstallDir + "\\pcinstall.ini\"";
    STRING title = OSYS::GetStringFromResource(IDS_SETUP_CAPTION);
    OSYS::StartProgram(gActiveSyncManager.Text(), description.Buffer, nullptr, title.Buffer,
                       STARTPROGRAM_WAIT);
}

// ---- the page ----

void ShowChoice(HWND page, const STARTMENUCHOICE& choice, bool allUsersOffered, bool groupOffered)
{
    for (int group = GROUPUSER; group <= GROUPNONE; ++group)
        RADIOBUTTON(page, IDC_STARTMENU_USER + group)
            .SetCheck(group == choice.Group ? BST_CHECKED : BST_UNCHECKED);
    CONTROL(page, IDC_STARTMENU_USER).Enable(groupOffered);
    CONTROL(page, IDC_STARTMENU_ALLUSERS).Enable(groupOffered && allUsersOffered);
    CHECKBOX desktop(page, IDC_STARTMENU_DESKTOP);
    desktop.Show(choice.DesktopShown ? SW_SHOWNA : SW_HIDE);
    desktop.SetCheck(choice.DesktopChecked ? BST_CHECKED : BST_UNCHECKED);
    CONTROL(page, IDC_STARTMENU_USER + choice.Group).SetFocus();
}

struct WANTED {
    bool Group = false;
    bool AllUsers = false;
    bool Desktop = false;
};

WANTED ReadChoice(HWND page, int desktopIcon, bool groupOffered)
{
    auto checked = [page](int id) { return CONTROL(page, id).GetCheck() == BST_CHECKED; };
    WANTED wanted;
    wanted.Group = groupOffered && !checked(IDC_STARTMENU_NONE);
    wanted.AllUsers = !checked(IDC_STARTMENU_USER) && checked(IDC_STARTMENU_ALLUSERS);
    // Without a desktop offer the box is hidden, whatever a preselection did to it.
    wanted.Desktop = desktopIcon != 0 && checked(IDC_STARTMENU_DESKTOP);
    return wanted;
}

// ---- the shortcuts ----

// What was saved, by name without extension, for the uninstaller.
struct SAVED {
    STRING GroupFiles{""};
    STRING DesktopFiles{""};
};

class SHORTCUTMAKER {
public:
    SHORTCUTMAKER(bool groupWanted)
        : GroupWanted(groupWanted), Desktop(ShellFolder(OSYS::DESKTOPFOLDER))
    {
    }

    void Make(const STRING& items)
    {
        for (int i = 0;; ++i) {
            STRING element = items.Token(i, "|");
            if (!element.HasBuffer())
                return;
            element.Strip('B', " \t");
            if (!element.IsEmpty())
                MakeItem(ParseShortcutItem(element));
        }
    }

    SAVED Saved;

private:
    void MakeItem(const SHORTCUTITEM& item)
    {
        if (item.Name.IsEmpty() || item.Target.IsEmpty()) {
            LOGIT("SETUP::StepStartMenu item '%s' without name or target skipped\n",
                  item.Name.Text());
            return;
        }
        if (IsInternetAddress(item.Target))
            MakeInternetShortcut(item);
        else
            MakeShellLink(item);
    }

    void MakeInternetShortcut(const SHORTCUTITEM& item)
    {
        if (!GroupWanted)
            return;
        STRING file = FileFor(gProgramGroupDir, item.Name, ".URL");
        if (file.HasBuffer() && SaveInternetShortcut(file, item.Target))
            Saved.GroupFiles = AppendElement(Saved.GroupFiles, item.Name);
    }

    void MakeShellLink(const SHORTCUTITEM& item)
    {
        STRING target = item.Target;
        bool onDesktop = target.Buffer[0] == '#';
        STRING searched = SearchPathFile(target);
        if (!onDesktop && searched.HasBuffer()) {
            STRING found = LibraryFile(searched);
            if (!found.IsEmpty())
                target = found;
        }
        target.Strip('L', "*#");
        if (!onDesktop && !GroupWanted)
            return;

        SHELLLINK link;
        link.Path = FILENAME(gInstallDir, target);
        link.Arguments = item.Arguments;
        link.WorkingFolder = gInstallDir;
        if (item.HasIcon) {
            STRING icon = FILENAME(gInstallDir, item.IconFile);
            if (!FILENAME(icon).Exists()) {
                STRING library = LibraryFile(item.IconFile);
                if (!library.IsEmpty())
                    icon = library;
            }
            link.IconPath = icon;
            link.IconIndex = item.IconIndex;
        }
        STRING file = FileFor(onDesktop ? Desktop : gProgramGroupDir, item.Name, ".LNK");
        if (!file.HasBuffer())
            return;
        OSYS::CreateDirectoryPath(FILENAME(file).GetPath());
        if (!SaveShellLink(file, link))
            return;
        STRING& saved = onDesktop ? Saved.DesktopFiles : Saved.GroupFiles;
        saved = AppendElement(saved, item.Name);
    }

    static STRING FileFor(const STRING& folder, const STRING& name, const char* extension)
    {
        STRING file = ShortcutFile(folder, name, extension);
        if (!file.HasBuffer())
            LOGIT("SETUP::StepStartMenu %s%s in '%s' skipped: the path is too long\n", name.Text(),
                  extension, folder.Text());
        return file;
    }

    bool GroupWanted;
    STRING Desktop;
};

STRING ItemList(const WANTED& wanted, const STRING& options, const STRING& desktopItem)
{
    STRING items("");
    if (wanted.Group) {
        OSYS::CreateDirectoryPath(gProgramGroupDir);
        items = options;
        STRING iniKey = Value("IniKey");
        // Without an uninstall entry there is nothing for the shortcut to remove.
        if (ConfigNumber(gSetupConfig, "StartmenuUninstall", "0") != 0 && !iniKey.IsEmpty()) {
            STRING name = OSYS::GetStringFromResource(IDS_UNINSTALL_SHORTCUT);
            name.Replace("$PROGRAM", AppName().Buffer);
            items = AppendElement(items, UninstallItem(name, iniKey));
        }
    }
    if (wanted.Desktop)
        items = AppendElement(items, desktopItem);
    return items;
}

// An earlier installation's group elsewhere takes the new group's name where it is: only a group
// of its own inside a programs menu, the one kind the removal deletes as a whole, never a folder
// the entry may name anywhere else.
void RenameEarlierGroup()
{
    STRING earlier = ReadUninstallEntry(Value("IniKey")).UninstallStartmenu;
    if (earlier.IsEmpty() || earlier == gProgramGroupDir)
        return;
    if (ProgramGroupRemoval(earlier) != GROUPREMOVAL::EVERYFILE) {
        LOGIT("SETUP::StepStartMenu earlier group '%s' is no group of its own, kept\n",
              earlier.Text());
        return;
    }
    FILENAME folder(earlier);
    STRING name = FILENAME(gProgramGroupDir).GetName();
    if (!folder.IsDirectory() || strcmp(folder.GetName().Text(), name.Text()) == 0)
        return;
    bool renamed = folder.Rename(name.Buffer, false);
    LOGIT("SETUP::StepStartMenu earlier group '%s' renamed to '%s': %d\n", earlier.Text(),
          name.Text(), int(renamed));
}

void WriteUninstallValues(SAVED saved)
{
    STRING iniKey = Value("IniKey");
    saved.GroupFiles.Strip('B', "|");
    saved.DesktopFiles.Strip('B', "|");
    if (iniKey.IsEmpty())
        return;
    UNINSTALLENTRY entry;
    if (!saved.GroupFiles.IsEmpty()) {
        entry.UninstallStartmenu = gProgramGroupDir;
        entry.UninstallStartmenuFiles = saved.GroupFiles;
    }
    if (!saved.DesktopFiles.IsEmpty())
        entry.UninstallDesktopFiles = saved.DesktopFiles;
    WriteShortcutValues(iniKey, entry);
}

void AddFirewallExceptions(const STRING& options)
{
    if (!ConfigPresent(gSetupConfig, "AddToFirewall"))
        return;
    FIREWALL firewall;
    if (!firewall.boolUpAndRunning)
        return;
    STRINGARRAY programs = ConfigList(gSetupConfig, "AddToFirewall");
    for (int i = 0; i < programs.Count(); ++i) {
        STRING name = FirewallName(options, programs[i], AppName());
        firewall.AddApplication((gInstallDir + "\\" + programs[i]).Buffer, name.Buffer);
    }
}

void MakeStartMenu(const WANTED& wanted, const PROGRAMFOLDERS& folders, const STRING& options,
                   const STRING& desktopItem)
{
    STRING groupName = Value("StartmenuName");
    SAVED saved;
    {
        COMSCOPE com;
        gProgramGroupDir =
            groupName.IsEmpty()
                ? STRING("")
                : (wanted.AllUsers ? folders.AllUsers : folders.User) + "\\" + groupName;
        gAllUsersGroup = wanted.AllUsers ? STRING("1") : STRING();
        LOGIT("SETUP::StepStartMenu group '%s' (%s), desktop %d\n", gProgramGroupDir.Text(),
              wanted.Group ? "wanted" : "not wanted", int(wanted.Desktop));
        if (wanted.Group)
            RenameEarlierGroup();
        ChosenHook().ProgramGroup(&gProgramGroupDir);
        SHORTCUTMAKER maker(wanted.Group);
        maker.Make(ItemList(wanted, options, desktopItem));
        saved = maker.Saved;
    }
    WriteUninstallValues(saved);
    ChosenHook().ShortcutsWritten(Value("IniKey").Buffer);
    AddFirewallExceptions(options);
}

} // namespace

bool SaveShellLink(const STRING& file, const SHELLLINK& link)
{
    SCOPEDCOM<IShellLinkA> shellLink;
    HRESULT hres = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(shellLink.Receive()));
    if (!ASSERT(SUCCEEDED(hres), "SUCCEEDED(hres)", SOURCE, 796) || FAILED(hres))
        return false;
    shellLink->SetPath(link.Path.Text());
    shellLink->SetArguments(link.Arguments.HasBuffer() ? link.Arguments.Buffer : "");
    shellLink->SetWorkingDirectory(link.WorkingFolder.Text());
    if (!link.IconPath.IsEmpty())
        shellLink->SetIconLocation(link.IconPath.Buffer, link.IconIndex);
    SCOPEDCOM<IPersistFile> persist;
    hres = shellLink->QueryInterface(IID_IPersistFile,
                                     reinterpret_cast<void**>(persist.Receive()));
    if (!ASSERT(SUCCEEDED(hres), "SUCCEEDED(hres)", SOURCE, 849,
                "Programgroup entry or desktop icon") ||
        FAILED(hres))
        return false;
    std::wstring wide = WidenAnsi(file.Text());
    hres = persist->Save(wide.c_str(), TRUE);
    LOGIT("SETUP::SaveShellLink '%s' to '%s': 0x%08lx\n", file.Text(), link.Path.Text(),
          static_cast<unsigned long>(hres));
    return SUCCEEDED(hres);
}

bool SaveInternetShortcut(const STRING& file, const STRING& address)
{
    SCOPEDCOM<IUniformResourceLocatorA> locator;
    HRESULT hres = CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IUniformResourceLocatorA,
                                    reinterpret_cast<void**>(locator.Receive()));
    if (FAILED(hres))
        return false;
    locator->SetURL(address.Text(), IURL_SETURL_FL_GUESS_PROTOCOL);
    SCOPEDCOM<IPersistFile> persist;
    hres =
        locator->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(persist.Receive()));
    if (FAILED(hres))
        return false;
    std::wstring wide = WidenAnsi(file.Text());
    hres = persist->Save(wide.c_str(), TRUE);
    if (SUCCEEDED(hres))
        persist->SaveCompleted(wide.c_str());
    LOGIT("SETUP::SaveInternetShortcut '%s' to '%s': 0x%08lx\n", file.Text(), address.Text(),
          static_cast<unsigned long>(hres));
    return SUCCEEDED(hres);
}

int StepStartMenu(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    if (ConfigNumber(gSetupConfig, "ActiveSyncInstall") != 0) {
        RunDeviceManager();
        return NAV_NEXT;
    }
    STRING options = Value("StartmenuOpts");
    STRING desktopItem = DesktopItem(options);
    int desktopIcon = desktopItem.IsEmpty() ? 0 : ConfigNumber(gSetupConfig, "DesktopIcon", "1");
    PROGRAMFOLDERS folders = ProgramFolders();
    // Without a name there is no group: its shortcuts would land in the programs menu itself.
    bool groupOffered = !Value("StartmenuName").IsEmpty();
    STARTMENUCHOICE choice =
        FirstStartMenuChoice(gInstallType, desktopIcon, folders.AllUsersOffered,
                             Value("InstallProgramGroup"), Value("InstallDesktopIcon"));
    if (!groupOffered)
        choice.Group = GROUPNONE;
    ShowChoice(page->hWnd, choice, folders.AllUsersOffered, groupOffered);

    int code =
        ConfigNumber(gSetupConfig, "InstallSkipStartMenu", "0") != 0 ? NAV_NEXT : wizard->RunPage();
    // Nothing is made when the user goes back or leaves.
    if (code != NAV_NEXT)
        return code;
    MakeStartMenu(ReadChoice(page->hWnd, desktopIcon, groupOffered), folders, options, desktopItem);
    return NAV_NEXT;
}
