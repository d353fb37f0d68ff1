// The pages before the copying: welcome and installation type, licence agreement, folder.

#include "setup/pages.h"

#include <string>

#include "base/binary.h"
#include "base/filename.h"
#include "base/registry.h"
#include "frame/langmodule.h"
#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "res/resids.h"
#include "wizard/configkeys.h"
#include "wizard/setupdialog.h"
#include "wizard/uninstallentry.h"
#include "setup/rollback.h"
#include "setup/setupmain.h"
#include "ui/datadialogitems.h"
#include "ui/msgbox.h"
#include "ui/printer_win32.h"
#include "ui/wincontrols.h"

namespace {

constexpr int GEOCLASSNATION = 16;
constexpr int RCDATA = 10;

STRING Config(const char* key)
{
    return ConfigText(gSetupConfig, key);
}

STRING Today()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    STRING date;
    date.Format("%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return date;
}

// A missing icon leaves the banner as it is; a shown one stays for the following steps.
void ShowBannerIcon(SETUPDIALOGBOX& wizard, const STRING& idIcon)
{
    if (idIcon.IsEmpty())
        return;
    HICON icon = LoadIconA(gInstance, MAKEINTRESOURCEA(idIcon.AsInt()));
    if (icon)
        SendMessageA(wizard.Control(IDC_BANNER_ICON).hWnd, STM_SETICON, WPARAM(icon), 0);
}

// ---- licence ----

// The nation the user has chosen in the regional settings, or -1.
int UserNation()
{
    using GETUSERGEOID = LONG(WINAPI*)(DWORD geoClass);
    DLLINTERFACE kernel("kernel32", "GetUserGeoID");
    auto getUserGeoId =
        reinterpret_cast<GETUSERGEOID>(reinterpret_cast<void*>(kernel.GetFunction()));
    return getUserGeoId ? int(getUserGeoId(GEOCLASSNATION)) : -1;
}

// Every command on the page may have changed the acceptance box; the message goes on as usual.
LRESULT CALLBACK LicenseAcceptance(HWND page, UINT message, WPARAM, LPARAM)
{
    if (message == WM_COMMAND) {
        bool accepted = IsDlgButtonChecked(page, IDC_LICENSE_ACCEPT) == BST_CHECKED;
        EnableWindow(GetDlgItem(GetParent(page), IDC_NEXT), accepted);
    }
    return 0;
}

int PrintLicenseButton(INT_PTR, int, HWND page, STRING* text)
{
    PRINTER printer;
    if (printer.PrinterDialog(page) && text)
        PrintLicense(printer, *text);
    return 0;
}

} // namespace

STRING BuiltInLicenseText(bool german)
{
    int id = german ? IDR_LICENSE_GERMAN : IDR_LICENSE_ENGLISH;
    HRSRC found = FindResourceA(gInstance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(RCDATA));
    HGLOBAL loaded = found ? LoadResource(gInstance, found) : nullptr;
    const char* utf8 = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    int size = found ? int(SizeofResource(gInstance, found)) : 0;
    if (!ASSERTF(utf8 && size > 0, "utf8 && size>0", "pagesstart", __LINE__, "%d", id) || !utf8)
        return STRING("");
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, size, nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, size, wide.data(), length);
    return STRING(wide.c_str(), STRING_SIZE_T(wide.size()), 1252);
}

STRING LoadLicenseText(int language, const STRING& productTitle)
{
    BINARY file;
    STRING text =
        file.Load(LicenseFileName(language)) ? STRING(file) : BuiltInLicenseText(language == 49);
    return PrepareLicenseText(text, productTitle);
}

void PrintLicense(PRINTER& printer, const STRING& text)
{
    // Asked for as a fixed pitch: where Courier New is missing the font mapper then takes another
    // typewriter font, and the character cells of the layout stay true.
    printer.SetFont("Courier New", 12, false, false, true, 1252);
    printer.SetMargins(25, 25, 15, 20);
    printer.StartDoc(STRING("ORDER"), false);
    printer.NewPage();
    printer.WriteTextA(text.Buffer, -1);
    printer.EndDoc();
}

// ---- the steps ----

int StepWelcome(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    STRING warning = Config("WelcomeWarning");
    STRING welcome = Config("WelcomeMsg");
    STRING appVersion = Config("AppVersion");
    ShowBannerIcon(*wizard, Config("IdIcon"));

    UNINSTALLENTRY installed = ReadUninstallEntry(Config("IniKey"));
    bool sameOffered = true;
    bool updateOffered = true;
    switch (EarlierInstallation(installed.UninstallPath, installed.DisplayVersion, appVersion)) {
    case EARLIER::NONE:
        sameOffered = updateOffered = false;
        break;
    case EARLIER::OLDER:
        gInstallType = STRING("2");
        sameOffered = false;
        break;
    case EARLIER::SAME:
        gInstallType = STRING("1");
        updateOffered = false;
        break;
    case EARLIER::NEWER:
        break;
    }

    STRING shown = WelcomeWarningFor(warning, Today());
    if (!shown.IsEmpty())
        InfoMsgBox(page->hWnd, AppName().Text(), shown.Text());

    CONTROL title = wizard->Control(IDC_BANNER_TITLE);
    title.SetText(title.GetText() + gProductTitle);
    wizard->Control(IDC_BANNER_SUBTITLE).SetText(FirstLine(welcome));

    page->AddItem(new RADIOITEM(IDC_WELCOME_NEW, &gInstallType, 0));
    page->AddItem(new RADIOITEM(IDC_WELCOME_SAME, &gInstallType, 1));
    page->AddItem(new RADIOITEM(IDC_WELCOME_UPDATE, &gInstallType, 2));
    if (UnfinishedCopyUndone()) {
        STRING undone = OSYS::GetStringFromResource(IDS_ROLLBACK_DONE);
        undone.Replace("$PROGRAM", AppName().Buffer);
        CONTROL(page->hWnd, IDC_WELCOME_ROLLBACK).SetText(undone);
    }
    CONTROL(page->hWnd, IDC_WELCOME_SAME).Enable(sameOffered);
    CONTROL(page->hWnd, IDC_WELCOME_UPDATE).Enable(updateOffered);

    STRING installType = Config("InstallType");
    if (!installType.IsEmpty())
        gInstallType = STRING(installType.AsInt() - 1);
    // The licence page leaves Next disabled when the user goes back without accepting.
    wizard->Control(IDC_NEXT).Enable(true);
    if (ConfigNumber(gSetupConfig, "InstallSkipInstallType", "0") != 0)
        return NAV_NEXT;
    return wizard->RunPage();
}

int StepLicense(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    // A reinstallation of the same version was agreed to before.
    if (gInstallType.AsInt() == 1)
        return NAV_REPEATMOVE;
    int moduleLanguage = OSYS::GetStringFromResource(IDS_LICENSE_LANGUAGE).AsInt();
    int language = LicenseLanguage(moduleLanguage, UserNation());
    STRING text = LoadLicenseText(language, AppName() + " " + Config("AppVersion"));

    STRING printed = text;
    page->AddItem(new PUSHITEM(IDC_LICENSE_PRINT, &printed, PrintLicenseButton));
    ENTRYFIELD shown(page->hWnd, IDC_LICENSE_TEXT);
    shown.SetText(text);
    shown.SelectText(0, 1);
    page->pfnHook = LicenseAcceptance;

    CONTROL next = wizard->Control(IDC_NEXT);
    wizard->SetButtonDefault(IDC_NEXT, false);
    next.Enable(false);
    next.Invalidate();

    CHECKBOX accept(page->hWnd, IDC_LICENSE_ACCEPT);
    STRING agree = Config("InstallLicenseAgree");
    if (!agree.IsEmpty())
        accept.SetCheck(agree.AsInt() != 0 ? BST_CHECKED : BST_UNCHECKED);
    bool skip = ConfigNumber(gSetupConfig, "InstallSkipLicense", "0") != 0;
    if (skip && accept.GetCheck() == BST_CHECKED)
        return NAV_NEXT;
    return wizard->RunPage();
}

int StepDir(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    STRING appName = AppName();
    if (ConfigNumber(gSetupConfig, "ActiveSyncInstall") != 0) {
        gInstallDir = FILENAME(gActiveSyncManager).GetPath() + "\\" + appName;
        return NAV_NEXT;
    }
    page->AddItem(new ENTRYITEM(IDC_DIR_EDIT, &gInstallDir, FOLDERFIELDMAX));
    STRING browse = OSYS::GetStringFromResource(IDS_DIR_TITLE) + "|*";
    page->AddItem(new PUSHITEM(IDC_DIR_BROWSE, &browse, BrowseIntoEntry, 0, IDC_DIR_EDIT));
    if (gInstallType.AsInt() > 0) {
        // A reinstallation or an update goes where the earlier installation is.
        CONTROL(page->hWnd, IDC_DIR_EDIT).Enable(false);
        CONTROL(page->hWnd, IDC_DIR_BROWSE).Enable(false);
    } else if (!Config("InstallDirectory").IsEmpty()) {
        gInstallDir = Config("InstallDirectory");
    }
    int code = ConfigNumber(gSetupConfig, "InstallSkipInstallDir", "0") != 0 ? NAV_NEXT
                                                                             : wizard->RunPage();
    gInstallDir = CompleteInstallDir(gInstallDir, appName);
    return code;
}
