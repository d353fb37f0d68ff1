#include "setup/uninstall.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/filename.h"
#include "base/filesys.h"
#include "base/osys.h"
#include "base/osysfile.h"
#include "base/registry.h"
#include "base/sysinfo.h"
#include "base/systemclasses.h"
#include "frame/langmodule.h"
#include "wizard/programgroup.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "services/firewall_win32.h"
#include "setup/install.h"
#include "setup/quiet.h"
#include "wizard/setupdialog.h"
#include "wizard/uninstallentry.h"
#include "wizard/workerpage.h"
#include "setup/setupmain.h"
#include "ui/datadialogitems.h"
#include "ui/msgbox.h"
#include "ui/wincontrols.h"

namespace {

constexpr const char* APPPATHS = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr const char* HANDHELDMANAGER = "CEAppMgr.exe";
constexpr const char* VARNOKEYS = "Postwarden";
constexpr int PROGRESSSTEP = 5;
constexpr unsigned PROGRESSPAUSEMS = 50;

// ---- Names ----

// Every non-empty element of a "|" list, in order, in one pass over the text.
template <class VISIT> void ForEachElement(const STRING& list, VISIT visit)
{
    const char* p = list.Buffer;
    if (!p)
        return;
    for (;;) {
        const char* end = strchr(p, '|');
        STRING_SIZE_T length = end ? STRING_SIZE_T(end - p) : STRING_SIZE_T(strlen(p));
        if (length > 0)
            visit(STRING(p, length, 0));
        if (!end)
            return;
        p = end + 1;
    }
}

// The form in which names compare: lower case, "\" between folders.
std::string Comparable(const char* name, size_t length)
{
    std::string key(name, length);
    for (char& c : key) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

// A name's elements joined by "|" on both sides, so that "|name|" finds a whole element.
void AddKey(STRING& keys, const std::string& key)
{
    if (keys.IsEmpty())
        keys = "|";
    keys.Append(key.c_str(), STRING_SIZE_T(key.size()));
    keys.Append("|", 1);
}

bool HasKey(const STRING& keys, const std::string& key)
{
    return !keys.IsEmpty() && keys.Find(("|" + key + "|").c_str());
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A folder name that Windows reads as a way up: "..", and dots only, which it shortens to "..".
bool IsWayUp(const char* component, size_t length)
{
    if (length < 2)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (component[i] != '.' && component[i] != ' ')
            return false;
    return true;
}

// ---- The removal page's worker ----

// What the removal takes from the uninstall entry; a value it does not hold is an empty list.
struct ENTRYVALUES {
    STRING Files, Protect, Startmenu, StartmenuFiles, DesktopFiles, RootClasses, Firewall;
    // Without buffer for an entry of an earlier version, which did not note its file types.
    STRING FileTypes;

    ENTRYVALUES() = default;
    explicit ENTRYVALUES(const UNINSTALLENTRY& entry)
        : Files(entry.UninstallFiles), Protect(entry.UninstallProtect),
          Startmenu(entry.UninstallStartmenu), StartmenuFiles(entry.UninstallStartmenuFiles),
          DesktopFiles(entry.UninstallDesktopFiles), RootClasses(entry.UninstallRootClasses),
          Firewall(entry.UninstallFirewall), FileTypes(entry.UninstallFileTypes)
    {
        for (STRING* value :
             {&Files, &Protect, &Startmenu, &StartmenuFiles, &DesktopFiles, &RootClasses, &Firewall})
            value->MakeNonNull();
    }
};

void CollectFolder(const FILESYS::ENTRY& entry, void* context)
{
    // What a junction or link points to belongs to someone else, and it is never empty to us.
    bool folder = (entry.attributes & FILESYS::ATTR_DIRECTORY) &&
                  !(entry.attributes & FILESYS::ATTR_REPARSE);
    if (folder && strcmp(entry.name, ".") != 0 && strcmp(entry.name, "..") != 0)
        static_cast<std::vector<std::string>*>(context)->push_back(entry.name);
}

// Everything below the folder and the folder itself, unless the guard refuses it: the refusal is
// logged, the user is not asked.
void RemoveTree(const STRING& folder)
{
    OSYS::RemoveTree(folder, "*.*", true);
}

// Deletes the names below the folder, through folders that are no links.
void DeleteBelow(const STRING& folder, const STRING& names, const char* extension)
{
    FILESYS::HELDTREE tree(folder);
    ForEachElement(names, [&](const STRING& name) {
        if (StaysInsideFolder(name))
            tree.DeleteFile(name + extension);
    });
}

// The options page's choice: everything goes, the user's data included.
bool RemoveEverythingChosen()
{
    return !(gRemoveUserData == "0");
}

class REMOVER {
public:
    explicit REMOVER(WORKERLINK& link) : Link(link) {}
    void Run();

private:
    HWND Frame() const { return Link.Frame(); }
    HWND Bar() const { return Link.Bar(); }
    void ReadEntry();
    void StopService();
    void RemoveFiles();
    void RemoveProgramGroup();
    void RemoveDesktopLinks();
    void RemoveEverything();
    void RemoveFileTypes();
    void RemoveFirewallExceptions();
    void RemoveRegistration();
    void ShowDone();

    WORKERLINK& Link;
    ENTRYVALUES Values;
    // The installation folder without a trailing "\"; empty when files must not be touched.
    STRING Folder{""};
};

void REMOVER::ReadEntry()
{
    Values = ENTRYVALUES(ReadUninstallEntry(gUninstallKey));
    // A relative folder would be taken from wherever the uninstaller runs.
    FILENAME folder;
    folder = gUninstallPath;
    if (folder.IsAbsolute() && folder.Buffer[0] != '~')
        Folder = folder;
    else
        LOGIT("SETUP::UninstallWorker installation folder '%s' is not absolute, no files removed\n",
              gUninstallPath.Text());
}

void REMOVER::StopService()
{
    if (Folder.IsEmpty() || !ServiceControllable(Folder))
        return;
    for (const char* command : {"/STOP", "/UNINSTALL"})
        ControlService(Folder, command);
}

void REMOVER::RemoveFiles()
{
    if (Folder.IsEmpty())
        return;
    STRING real;
    OSYS::TREEREFUSAL refusal = OSYS::CheckTreeRemoval(Folder, &real);
    // A product installed straight into a protected folder still loses its own files there;
    // nothing goes from a drive's top or from inside Windows.
    bool filesMayGo = refusal == OSYS::TREEREFUSAL::NONE ||
                      refusal == OSYS::TREEREFUSAL::PROTECTED ||
                      refusal == OSYS::TREEREFUSAL::HOLDSPROTECTED;
    if (!filesMayGo) {
        LOGIT("SETUP::UninstallWorker installation folder %s %s, no files removed\n",
              Folder.Text(), OSYS::TreeRefusalText(refusal));
        return;
    }
    FILESYS::HELDTREE tree(real);
    PROTECTEDNAMES protect(Values.Protect);
    ForEachElement(Values.Files, [&](const STRING& name) {
        if (protect.Covers(name))
            return;
        if (!StaysInsideFolder(name)) {
            LOGIT("SETUP::UninstallWorker '%s' lies outside the installation folder, skipped\n",
                  name.Text());
            return;
        }
        tree.DeleteFile(name);
    });
    // With everything chosen the whole tree goes later anyway.
    if (RemoveEverythingChosen())
        return;
    if (refusal != OSYS::TREEREFUSAL::NONE) {
        LOGIT("SETUP::UninstallWorker %s %s, its folders stay\n", Folder.Text(),
              OSYS::TreeRefusalText(refusal));
        return;
    }
    tree.RemoveEmptyFolders();
}

void REMOVER::RemoveProgramGroup()
{
    STRING group = NormalisedPath(Values.Startmenu);
    if (group.IsEmpty() || !FILENAME(group).IsDirectory())
        return;
    for (const char* extension : {".LNK", ".URL"})
        DeleteBelow(group, Values.StartmenuFiles, extension);
    // A hook may record any folder as the group, the start menu's own among them.
    if (ProgramGroupRemoval(group) == GROUPREMOVAL::SHORTCUTS) {
        LOGIT("SETUP::UninstallWorker program group %s is a folder of the system, kept\n",
              group.Text());
        return;
    }
    std::vector<std::string> subfolders;
    FILESYS::ListDirectory(group.Buffer, "*", CollectFolder, &subfolders);
    for (const std::string& name : subfolders)
        if (name[0] != '.')
            FILESYS::RemoveDir((group + "\\" + name.c_str()).Buffer);
    FILESYS::RemoveDir(group.Buffer);
}

void REMOVER::RemoveDesktopLinks()
{
    STRING desktop = NormalisedPath(OSYS::GetSystemPath(OSYS::DESKTOPFOLDER));
    if (desktop.IsEmpty())
        return;
    DeleteBelow(desktop, Values.DesktopFiles, ".LNK");
}

// The two places where a product's data folder may be removed as a whole.
bool IsOwnDataFolder(const STRING& folder, const STRING& company)
{
    STRING own = company + "\\" + gUninstallKey;
    STRING wanted = NormalisedPath(folder);
    for (int type : {OSYS::APPDATAFOLDER, OSYS::COMMONAPPDATAFOLDER}) {
        STRING base = OSYS::GetSystemPath(type);
        if (!base.IsEmpty() && NormalisedPath(base + own) == wanted)
            return true;
    }
    return false;
}

void REMOVER::RemoveEverything()
{
    if (!Folder.IsEmpty())
        RemoveTree(Folder);
    STRING company(gUninstallKey.Left(STRING_SIZE_T(strlen(VARNOKEYS))) == VARNOKEYS ? "Varno"
                                                                                   : "Ombix");
    STRING companyKey = "Software\\" + company;
    STRING dataFolder;
    // Opened to read only: a product that kept nothing there must not get an empty key.
    REGISTRY product(HKEY_CURRENT_USER, companyKey.Buffer, gUninstallKey.Buffer, REGISTRY_READ);
    if (product.Read("ApplicationDataDir", dataFolder) && FILENAME(dataFolder).IsDirectory()) {
        if (IsOwnDataFolder(dataFolder, company))
            RemoveTree(dataFolder);
        else
            LOGIT("SETUP::UninstallWorker data folder %s is not the product's own, kept\n",
                  dataFolder.Text());
    }
    product.Close();
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        REGISTRY(root, companyKey.Buffer, "", REGISTRY_WRITE).DeleteKey(gUninstallKey.Buffer, false);
}

// The guard of the keys below HKEY_CLASSES_ROOT that the removal deletes: nothing in a class of
// the system's own, and no key that a shell extension or a COM class has come to hang on (the
// installation writes neither "CLSID" nor "shellex").
bool MayDeleteClass(HKEY classes, const STRING& name)
{
    const char* refusal = nullptr;
    STRING top = name.Token(0, "\\", STRING_TOKEN_NONNULL);
    if (name.Find("/") || top.IsEmpty() || name.Find("\\\\") || name.Right(1) == "\\")
        refusal = "is no key name";
    else if (IsSystemClass(top.Buffer))
        refusal = "is a class of the system";
    else {
        for (const char* handler : {"CLSID", "shellex"}) {
            REGISTRY sub(classes, name.Buffer, handler, REGISTRY_READ);
            if (sub.IsOpen())
                refusal = "holds a handler it did not write";
        }
    }
    if (refusal)
        LOGIT("SETUP::UninstallWorker file type '%s' %s, kept\n", name.Text(), refusal);
    return !refusal;
}

// The earlier default value back, into a key that is still there.
void RestoreDefault(const CLASSKEYCHANGE& change)
{
    REGISTRY key(HKEY_CLASSES_ROOT, change.Key.Buffer, "", REGISTRY_WRITE);
    if (!key.IsOpen())
        return;
    if (change.Kind == CLASSKEYCHANGE::CHANGED)
        key.Write("", change.EarlierDefault.Buffer);
    else
        key.DeleteValue("");
}

void REMOVER::RemoveFileTypes()
{
    REGISTRY classes(HKEY_CLASSES_ROOT, "", "", REGISTRY_WRITE);
    if (Values.FileTypes.HasBuffer()) {
        std::vector<CLASSKEYCHANGE> changes = ParseClassKeyChanges(Values.FileTypes);
        // Backwards: the later changes of a key are undone before the earlier ones.
        for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
            if (change->Kind != CLASSKEYCHANGE::CREATED)
                RestoreDefault(*change);
            else if (MayDeleteClass(classes.hKey.Get(), change->Key))
                classes.DeleteKey(change->Key.Buffer, true);
        }
        return;
    }
    ForEachElement(Values.RootClasses, [&](const STRING& name) {
        // A key name, never a path to someone else's key.
        if (name.Find("\\"))
            LOGIT("SETUP::UninstallWorker file type '%s' is no key name, skipped\n", name.Text());
        else if (MayDeleteClass(classes.hKey.Get(), name))
            classes.DeleteKey(name.Buffer, true);
    });
}

void REMOVER::RemoveFirewallExceptions()
{
    if (Values.Firewall.IsEmpty())
        return;
    FIREWALL firewall(OSYS::GetWindowsVersion());
    if (!firewall.boolUpAndRunning)
        return;
    // Formed as the installation formed it when it added the program.
    ForEachElement(Values.Firewall, [&](const STRING& name) {
        firewall.RemoveApplication((gUninstallPath + "\\" + name).Buffer);
    });
}

void REMOVER::RemoveRegistration()
{
    DeleteUninstallEntry(gUninstallKey, false);
    OSYS::SetAutostart(gUninstallKey.Buffer, nullptr);
}

void REMOVER::ShowDone()
{
    for (int position = 0; position <= 100; position += PROGRESSSTEP) {
        Link.Progress(position);
        OSYS::Sleep(PROGRESSPAUSEMS);
    }
}

// The removal page's end on the wizard's thread: the user ends the page.
int EndRemovalPage(SETUPDIALOGBOX& wizard, HWND page)
{
    wizard.Control(IDC_BANNER_TITLE).SetText(OSYS::GetStringFromResource(IDS_UNINST_DONE_TITLE));
    wizard.Control(IDC_BANNER_SUBTITLE).SetText(STRING(""));
    if (RemoveEverythingChosen()) {
        CONTROL all(page, IDC_REMOVE_TEXTALL);
        all.SetText(OSYS::GetStringFromResource(IDS_UNINST_DONE_ALL));
        all.Show(SW_SHOW);
        CONTROL(page, IDC_REMOVE_TEXT).Show(SW_HIDE);
    }
    PostMessageA(wizard.FrameWindow(), WMU_FOCUSCHILD, IDC_CANCEL, 0);
    wizard.Control(IDC_BACK).Enable(true);
    wizard.Control(IDC_CANCEL).Enable(true);
    return 0;
}

void REMOVER::Run()
{
    ChosenHook().RemoveStart(Frame(), Bar(),
                             STRING(gRemoveUserData).MakeNonNull().AsInt() != 0);
    ReadEntry();
    CallSetupHook(HOOK_UNINSTALLSTART, gUninstallPath.Text());
    ChosenHook().UninstallPath(Frame(), Bar(), gUninstallPath.Buffer);
    StopService();
    RemoveFiles();
    RemoveProgramGroup();
    RemoveDesktopLinks();
    if (RemoveEverythingChosen())
        RemoveEverything();
    RemoveFileTypes();
    RemoveFirewallExceptions();
    RemoveRegistration();
    CallSetupHook(HOOK_UNINSTALLDONE, nullptr);
    ChosenHook().RemoveDone(Frame(), Bar());
    ShowDone();
}

// ---- The options page ----

// A product installed for a handheld device is removed by the device's application manager: it
// runs instead of the page, and everything goes. True when it ran.
bool RanHandheldManager(SETUPDIALOGBOX* wizard)
{
    STRING manager;
    REGISTRY(HKEY_LOCAL_MACHINE, APPPATHS, HANDHELDMANAGER, REGISTRY_READ).Read("", manager);
    if (manager.IsEmpty())
        return false;
    // Only a folder of the manager's own: a manager without one, or at the top of a drive,
    // would make every product there a handheld one, removed as a whole without a question.
    STRING folder = WithoutTrailingSeparators(NormalisedPath(FILENAME(manager).GetPath()));
    if (folder.IsEmpty() || folder == "." || OSYS::IsFileSystemTop(folder) ||
        !OSYS::IsSameOrBelow(WithoutTrailingSeparators(NormalisedPath(gUninstallPath)), folder))
        return false;
    // The wizard waits, answering its messages, and takes no clicks meanwhile.
    HWND frame = wizard->FrameWindow();
    EnableWindow(frame, FALSE);
    OSYS::StartProgram(manager.Buffer, nullptr, nullptr,
                       OSYS::GetStringFromResource(IDS_UNINSTALL_CAPTION).Text(),
                       STARTPROGRAM_WAIT | STARTPROGRAM_PROCESSMESSAGES);
    EnableWindow(frame, TRUE);
    return true;
}

STRING RemoveAllQuestion()
{
    STRING text = OSYS::GetStringFromResource(IDS_REMOVEALL_CONFIRM1) +
                  OSYS::GetStringFromResource(IDS_REMOVEALL_CONFIRM2);
    text.Replace("$PROGRAM", gUninstallAppName.Text());
    text.Replace("$DIR", gUninstallPath.Text());
    return text;
}

} // namespace

PROTECTEDNAMES::PROTECTEDNAMES(const STRING& list)
{
    ForEachElement(list, [&](const STRING& name) {
        bool hasFolder = name.Find("\\") || name.Find("/");
        AddKey(hasFolder ? Paths : BareNames, Comparable(name.Buffer, size_t(name.Length())));
    });
}

bool PROTECTEDNAMES::Covers(const STRING& relativeName) const
{
    const char* text = relativeName.Buffer ? relativeName.Buffer : "";
    size_t length = strlen(text);
    size_t nameStart = length;
    while (nameStart > 0 && !IsSeparator(text[nameStart - 1]))
        --nameStart;
    return HasKey(BareNames, Comparable(text + nameStart, length - nameStart)) ||
           HasKey(Paths, Comparable(text, length));
}

bool StaysInsideFolder(const STRING& relativeName)
{
    const char* text = relativeName.Buffer;
    if (!text || !*text || IsSeparator(text[0]) || strchr(text, ':'))
        return false;
    const char* component = text;
    for (const char* p = text;; ++p) {
        if (*p && !IsSeparator(*p))
            continue;
        if (IsWayUp(component, size_t(p - component)))
            return false;
        if (!*p)
            return true;
        component = p + 1;
    }
}

void UninstallWorker(WORKERLINK& link)
{
    REMOVER(link).Run();
}

int StepUninstOptions(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    gRemoveUserData = PurgeRequested() ? "1" : "0";
    if (RanHandheldManager(wizard)) {
        gRemoveUserData = "1";
        return NAV_NEXT;
    }
    page->AddItem(new RADIOITEM(IDC_UNINST_KEEP, &gRemoveUserData, 0));
    page->AddItem(new RADIOITEM(IDC_UNINST_REMOVEALL, &gRemoveUserData, 1));
    for (;;) {
        int code = wizard->RunPage();
        // The administrator's switch has confirmed it.
        if (code == NAV_LEAVE || gRemoveUserData == "0" || wizard->IsUnattended())
            return code;
        if (YesNoMsgBox(wizard->FrameWindow(),
                        OSYS::GetStringFromResource(IDS_UNINSTALL_CAPTION).Text(),
                        RemoveAllQuestion().Text()))
            return code;
    }
}

int StepUninstRemove(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    HWND pageWindow = page->GetHwnd();
    WORKERPAGE worker(*wizard, *page, IDC_REMOVE_PROGRESS);
    return worker.Run(UninstallWorker, [&] { return EndRemovalPage(*wizard, pageWindow); });
}
