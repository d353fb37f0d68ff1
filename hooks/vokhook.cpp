#include "hooks/vokhook.h"

#include <shellapi.h>

#include "base/binary.h"
#include "base/filename.h"
#include "base/osysfile.h"
#include "base/registry.h"
#include "base/sysinfo.h"
#include "frame/langmodule.h"
#include "log/ombix.h"
#include "hooks/migration.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "wizard/configkeys.h"
#include "wizard/programgroup.h"
#include "wizard/setupdialog.h"
#include "wizard/workerpage.h"
#include "wizard/setupstate.h"
#include "wizard/uninstallentry.h"
#include "ui/datadialogitems.h"
#include "ui/msgbox.h"

int gHookLanguage = 0;
HASH* gHookConfig = nullptr;
STRING gPrevHomePath("");
STRING gPrevWorkPath("");
STRING gPrevVersionTag("");
int gTargetHasData = 0;
STRING gUsageType("5");
STRING gSubsystemsA("111");
STRING gSubsystemsB("111");
STRING gPrevProgramGroup("");

namespace {

constexpr const char* ADMININI = "admin.ini";
constexpr const char* ADMININIBACKUP = "admin.ini.bak";
constexpr int MAXUSAGEENTRIES = 64;
constexpr int GERMAN = 7;
constexpr int WINDOWSVISTA = 5;

// A key of the setup configuration as it stands: no buffer when it is not set.
STRING Setting(const char* key)
{
    return gHookConfig ? ConfigText(*gHookConfig, key) : STRING();
}

bool SettingOn(const char* key)
{
    return gHookConfig && ConfigNumber(*gHookConfig, key, "0") != 0;
}

bool FolderPageShown()
{
    return !SettingOn("InstallSkipInstallDir") && !SettingOn("ActiveSyncInstall");
}

FILENAME AdminIni()
{
    return FILENAME(gInstallDir, STRING(ADMININI));
}

// The pages belong to a new installation into a folder without the product's data.
bool PagesPassedOver()
{
    return gInstallType.AsInt() != 0 || gTargetHasData != 0 || AdminIni().Exists();
}

// The earlier "admin.ini" stays beside the new one, unless an earlier copy is kept there.
void SaveAdminIni(const STRING& text)
{
    FILENAME admin = AdminIni();
    if (admin.Exists())
        admin.Copy(FILENAME(gInstallDir, STRING(ADMININIBACKUP)).Text(), false);
    // Text mode: every line ends in CR LF, as the product reads it.
    BINARY(text).Save(admin.Text(), "w");
}

void SetForceWorkdir(const char* key, int value)
{
    // The product's own key: written only once the product or the page made it.
    REGISTRY product(HKEY_CURRENT_USER, OMBIXKEY, key, REGISTRY_WRITE);
    product.Write("SetupForceWorkdir", value);
}

void SetSubsystems(int selection)
{
    int type = gUsageType.AsInt();
    gSubsystemsA = STRING(type >= 1 && type <= 3 ? "12#" : type == 4 ? "21#" : "11#");
    gSubsystemsB = STRING("11#");
    char digit = selection == 0 ? '0' : selection == 2 ? '2' : '1';
    gSubsystemsA.At(2) = digit;
    gSubsystemsB.At(2) = digit;
}

STRINGARRAY UsageEntries()
{
    STRING list = OSYS::GetStringFromResource(IDS_USAGE_LIST);
    STRINGARRAY entries;
    for (int i = 0; i < MAXUSAGEENTRIES; ++i) {
        STRING entry = list.Token(i, "|");
        if (!entry.HasBuffer())
            break;
        entries.Add(entry);
    }
    return entries;
}

// The data-folder template's radio button for each kind of folder.
int RadioFor(DATAFOLDERKIND kind)
{
    switch (kind) {
    case DATAFOLDERKIND::PROGRAM:
        return IDC_DATAFOLDER_PROGRAM;
    case DATAFOLDERKIND::ALLUSERS:
        return IDC_DATAFOLDER_ALLUSERS;
    case DATAFOLDERKIND::CUSTOM:
        return IDC_DATAFOLDER_CUSTOM;
    case DATAFOLDERKIND::APPDATA:
        return IDC_DATAFOLDER_APPDATA;
    case DATAFOLDERKIND::PROFILE:
        break;
    }
    return IDC_DATAFOLDER_PROFILE;
}

struct DATAFOLDER {
    DATAFOLDERKIND kind;
    STRING folder;
    // What "admin.ini" names as the data folder.
    STRING value;
};

DATAFOLDER ChosenDataFolder(const DATAFOLDERVERSION& version, int type, const STRING& custom,
                            const STRING& product, const STRING& subfolder)
{
    DATAFOLDERKIND kind =
        type >= 1 && type <= 5 ? version.kinds[type - 1] : DATAFOLDERKIND::PROFILE;
    DATAFOLDER chosen{kind, STRING(), STRING()};
    switch (kind) {
    case DATAFOLDERKIND::PROGRAM:
        chosen.folder = gInstallDir + "\\" + subfolder;
        chosen.value = version.programAsPlaceholder ? "%VOK%\\" + subfolder : chosen.folder;
        return chosen;
    case DATAFOLDERKIND::ALLUSERS:
        chosen.folder = STRING(version.allUsersFolder);
        break;
    case DATAFOLDERKIND::CUSTOM:
        chosen.folder = custom;
        break;
    case DATAFOLDERKIND::APPDATA:
        chosen.folder = STRING(version.appDataFolder);
        break;
    case DATAFOLDERKIND::PROFILE:
        chosen.folder = "%USERPROFILE%\\" + product;
        break;
    }
    chosen.value = chosen.folder;
    return chosen;
}

void PrepareDataFolderTexts(DATADIALOG* page, const STRING& product, const STRING& subfolder)
{
    CONTROL profile(page->hWnd, IDC_DATAFOLDER_PROFILE);
    STRING text = profile.GetText();
    text.Replace("$(PATH)", product.Text());
    profile.SetText(text);
    CONTROL program(page->hWnd, IDC_DATAFOLDER_PROGRAM);
    program.SetText(program.GetText() + " (" + gInstallDir + "\\" + subfolder + ")");
    CONTROL(page->hWnd, IDC_DATAFOLDER_ALLUSERS).Enable(gAllUsersGroup.AsInt() != 0);
    // From Windows Vista on a user cannot write below Program Files.
    if (OSYS::GetWindowsVersion() >= WINDOWSVISTA)
        program.Enable(false);
}

// The old group is deleted file by file, not only its recorded shortcuts.
void RemoveOlderProgramGroup(const STRING& group)
{
    if (ProgramGroupRemoval(group) != GROUPREMOVAL::EVERYFILE) {
        LOGIT("SETUP::TidyOlderEntries program group %s left: not a folder inside a programs "
              "menu\n",
              group.Text());
        return;
    }
    OSYS::DeleteTree(group, "*", false);
}

// In an unattended run the hook takes its documented default instead of asking: logged, true.
bool UnattendedDefault(const char* outcome)
{
    if (SetupUnattended() == 0)
        return false;
    LOGIT("SETUP::VokHook unattended run: %s\n", outcome);
    return true;
}

} // namespace

void KeepHookStart(int language, HASH* config)
{
    gHookLanguage = language;
    gHookConfig = config;
}

bool ReadProductValue(const char* version, const char* value, STRING& data)
{
    REGISTRY key(HKEY_CURRENT_USER, OMBIXKEY, version, REGISTRY_READ);
    return key.IsOpen() && key.Read(value, data);
}

STRING ChosenFolder(HWND folderPage)
{
    if (!FolderPageShown())
        return gInstallDir;
    return CONTROL(folderPage, IDC_DIR_EDIT).GetText();
}

void ShowFolderHint(HWND folderPage, int textId)
{
    if (!gPrevHomePath.IsEmpty() && gInstallType.AsInt() == 0)
        CONTROL(folderPage, IDC_DIR_HINT).SetText(OSYS::GetStringFromResource(textId));
}

int CheckTargetFolder(HWND folderPage, const char* const* markers)
{
    STRING folder = ChosenFolder(folderPage);
    if (folder.IsEmpty())
        return gTargetHasData = 1;
    FILENAME admin(folder, STRING(ADMININI));
    if (gInstallType.AsInt() == 0 && admin.IsFile()) {
        admin.Copy(FILENAME(folder, STRING(ADMININIBACKUP)).Text(), false);
        admin.Delete();
    }
    gTargetHasData = 0;
    for (const char* const* marker = markers; *marker; ++marker)
        if (FILENAME(folder, STRING(*marker)).Exists())
            gTargetHasData = 1;
    return gTargetHasData;
}

bool AskTransfer(HWND owner)
{
    // The module's text takes the folder where a format would: placed by hand, so that a
    // translation with another "%" in it cannot read beyond the one argument.
    STRING question = OSYS::GetStringFromResource(IDS_TRANSFER_QUESTION);
    question.Replace("%s", gPrevHomePath.Text());
    if (UnattendedDefault("the earlier settings are not carried over"))
        return false;
    // Asked from the copy's worker too: the box belongs to the wizard's thread.
    return OnWizardThread([&] {
        return int(YesNoMsgBox(owner, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(),
                               question.Text()));
    });
}

int RunUsagePage(SETUPDIALOGBOX* wizard, DATADIALOG* page, bool readsConfig)
{
    if (PagesPassedOver())
        return NAV_REPEATMOVE;
    STRING selection("2");
    STRINGARRAY entries = UsageEntries();
    for (int type = 1; type <= 5; ++type)
        page->AddItem(new RADIOITEM(IDC_USAGE_TYPE1 + type - 1, &gUsageType, type));
    page->AddItem(new LISTITEM(IDC_USAGE_LIST, &selection, &entries));
    bool skip = false;
    if (readsConfig) {
        STRING type = Setting("InstallVokUsageType");
        if (!type.IsEmpty())
            gUsageType = STRING(type.AsInt());
        STRING misc = Setting("InstallVokUsageTypeMisc");
        if (!misc.IsEmpty())
            selection = STRING(misc.AsInt() - 1);
        skip = SettingOn("InstallSkipVokUsageType");
    }
    int code = skip ? NAV_NEXT : wizard->RunPage();
    if (code != NAV_LEAVE)
        SetSubsystems(selection.AsInt());
    return code;
}

int RunDataFolderPage(SETUPDIALOGBOX* wizard, DATADIALOG* page, const DATAFOLDERVERSION& version)
{
    bool german = gHookLanguage == GERMAN;
    STRING subfolder(german ? "Benutzerdateien" : "Userfiles");
    STRING product(version.productFolder[german ? 1 : 0]);
    if (PagesPassedOver()) {
        if (!AdminIni().Exists()) {
            SaveAdminIni(STRING("ConfigDataFolder=\"%VOK%\"\nInstallerConfig=yes\n"));
            SetForceWorkdir(version.key, 1);
        }
        return NAV_REPEATMOVE;
    }

    STRING folderType("1");
    STRING custom = FILENAME::ExpandShellString(STRING("%USERPROFILE%"));
    STRING prompt("");
    PrepareDataFolderTexts(page, product, subfolder);
    for (int type = 1; type <= 5; ++type)
        page->AddItem(new RADIOITEM(RadioFor(version.kinds[type - 1]), &folderType, type));
    page->AddItem(new ENTRYITEM(IDC_DATAFOLDER_EDIT, &custom, FOLDERFIELDMAX));
    page->AddItem(
        new PUSHITEM(IDC_DATAFOLDER_BROWSE, &prompt, BrowseIntoEntry, 0, IDC_DATAFOLDER_EDIT));
    int customRadio = RadioFor(DATAFOLDERKIND::CUSTOM);
    for (int target : {IDC_DATAFOLDER_EDIT, IDC_DATAFOLDER_BROWSE})
        page->AddDisableItem(nullptr, target, nullptr, customRadio, DEPEND::UNCHECKED);

    bool skip = false;
    if (version.readsConfig) {
        STRING type = Setting("InstallVokDataFolderType");
        if (!type.IsEmpty())
            folderType = STRING(type.AsInt());
        STRING directory = Setting("InstallVokCustomDirectory");
        if (!directory.IsEmpty())
            custom = directory;
        skip = SettingOn("InstallSkipVokDataFolder");
    }
    int code = skip ? NAV_NEXT : wizard->RunPage();
    if (code == NAV_LEAVE)
        return code;

    int type = folderType.AsInt();
    DATAFOLDER chosen = ChosenDataFolder(version, type, custom, product, subfolder);
    if (type != 5) {
        UNINSTALLENTRY entry;
        entry.VokFiles = chosen.folder.Text();
        WriteHookValues(version.key, entry);
    }
    bool shared = version.sharedInstallLine && chosen.kind == DATAFOLDERKIND::ALLUSERS;
    SaveAdminIni(AdminIniText(chosen.value, gInstallDir, shared));
    FILENAME expanded(chosen.folder);
    OSYS::CreateDirectoryPath(expanded);
    STRING iniKey = Setting("IniKey");
    if (!iniKey.IsEmpty()) {
        REGISTRY settings(HKEY_CURRENT_USER, OMBIXKEY, iniKey.Text(), REGISTRY_CREATE);
        settings.DeleteValue("UserConfigFolder");
    }

    int answer = version.offersTransfer() && AskTransfer(wizard->FrameWindow()) ? 1 : 0;
    version.transfer(expanded, answer);
    SetForceWorkdir(version.key, answer ? 1 : 2);
    return code;
}

STRING AdminIniText(const STRING& configDataFolder, const STRING& installDir, bool sharedInstall)
{
    STRING text;
    text.Format("ConfigDataFolder=\"%s\"\n", configDataFolder.Text());
    STRING scripts = installDir + "\\Script";
    if (configDataFolder == installDir && FILENAME(scripts).IsDirectory())
        text.AppendFormat("DefaultScriptFolder=\"%s\"\n", scripts.Text());
    if (sharedInstall)
        text += "SharedInstall=yes\n";
    text += "SetupCreatedConfig=yes\n";
    text.AppendFormat("SetupDefaultConfig=\"%s\"\n", gUsageType.Text());
    text.AppendFormat("SetupSubsystems=\"%.3s00000.%.3s00000\"", gSubsystemsA.Text(),
                      gSubsystemsB.Text());
    return text;
}

void TidyOlderEntries(int event, const OLDERENTRY* entries, int count)
{
    bool groupGoes = false;
    bool matched = false;
    for (int i = 0; i < count; ++i) {
        UNINSTALLENTRY older = ReadUninstallEntry(entries[i].name);
        const STRING& path = older.UninstallPath;
        if (!path.HasBuffer() || !(path == gInstallDir))
            continue;
        if (event == HOOK_PROGRAMGROUP && !matched)
            gPrevProgramGroup = older.UninstallStartmenu;
        matched = true;
        if (event == HOOK_SHORTCUTS && DeleteUninstallEntry(entries[i].name, true))
            groupGoes = groupGoes || entries[i].groupCounts;
    }
    if (groupGoes && !gPrevProgramGroup.IsEmpty())
        RemoveOlderProgramGroup(gPrevProgramGroup);
}

void OfferDataRemoval(HWND owner, int removeAll, const char* key)
{
    if (!removeAll)
        return;
    STRING recorded;
    {
        REGISTRY product(HKEY_CURRENT_USER, OMBIXKEY, key, REGISTRY_READ);
        product.Read("%VOKFILES%", recorded);
    }
    if (recorded.IsEmpty())
        return;
    FILENAME folder(recorded);
    if (!folder.IsDirectory() || !folder.GetName().iFind("VOK"))
        return;
    STRING question = OSYS::GetStringFromResource(IDS_REMOVEDATA_CONFIRM1) +
                      OSYS::GetStringFromResource(IDS_REMOVEDATA_CONFIRM2);
    question.Replace("$PROGRAM", "VOK");
    question.Replace("$DIR", folder.Text());
    if (UnattendedDefault("the data folder is kept"))
        return;
    // Asked from the removal's worker: the box belongs to the wizard's thread.
    bool remove = OnWizardThread([&] {
        return int(YesNoMsgBox(owner, OSYS::GetStringFromResource(IDS_UNINSTALL_CAPTION).Text(),
                               question.Text()));
    });
    if (remove)
        OSYS::DeleteTree(folder, "*", true);
}

void StartProduct()
{
    // Nobody is there to use it, and a deployment tool waits for setup.exe alone.
    if (UnattendedDefault("the product is not started"))
        return;
    STRING program = gInstallDir + "\\vok.exe";
    // The shell would answer a missing program with a box of its own, after the final one.
    if (!FILENAME(program).IsFile()) {
        LOGIT("SETUP::StartProduct %s is missing\n", program.Text());
        return;
    }
    HINSTANCE started =
        ShellExecuteA(nullptr, "open", program.Text(), nullptr, gInstallDir.Text(), SW_SHOWNORMAL);
    LOGIT("SETUP::StartProduct %s returns %d\n", program.Text(),
          int(reinterpret_cast<INT_PTR>(started)));
}
