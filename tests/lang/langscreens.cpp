// Shows every dialog template of both language modules, filled with sample texts the way the
// wizard and its pages fill them, and writes one PNG per template and language. The pages are
// shown inside the program's own wizard frame, walked through step by step as a user would.
//
//   langscreens [module folder] [output folder] [sample folder]
//
// (defaults: "." and "screens"). With the folder of a sample distribution the pages that the
// program fills itself (welcome, licence, folder, advertisement, finish) are shot once more, as
// the program's own steps fill them from the sample's setup.cfg: "sample-<language>-<id>.png".
//
// The pictures are taken from the screen, so the program needs a display (Xvfb under Wine).
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "res/resids.h"
#include "wizard/configkeys.h"
#include "wizard/setupdialog.h"
#include "setup/setupmain.h"
#include "tests/support/screenshot_win32.h"

namespace {

struct LANGUAGE {
    const char* file;
    const char* tag;
    bool german;
};

const LANGUAGE kLanguages[] = {
    {"setupenglish.dll", "english", false},
    {"setupgerman.dll", "german", true},
};

struct SCREEN {
    HMODULE module = nullptr;
    bool german = false;
    HWND frame = nullptr;
    HWND page = nullptr;
};

std::string Text(HMODULE module, UINT id)
{
    char buffer[1024];
    int n = LoadStringA(module, id, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, n) : std::string("<STR-ERR>");
}

std::string Pick(const SCREEN& s, const char* english, const char* german)
{
    return s.german ? german : english;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string ItemText(HWND dialog, int id)
{
    char buffer[1024] = "";
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return buffer;
}

void SetItem(HWND dialog, int id, const std::string& text)
{
    SetDlgItemTextA(dialog, id, text.c_str());
}

void Check(HWND dialog, int id)
{
    CheckDlgButton(dialog, id, BST_CHECKED);
}

void Show(HWND dialog, int id, bool show)
{
    ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE);
}

RECT ChildRect(HWND parent, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(parent, id), &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

HFONT ScreenFont(const char* face, int points, bool bold)
{
    HDC dc = GetDC(nullptr);
    int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, dc);
    return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       face);
}

HWND ProgressInPlaceOf(HWND page, int id, int percent)
{
    RECT r = ChildRect(page, id);
    DestroyWindow(GetDlgItem(page, id));
    HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, page,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageA(bar, PBM_SETPOS, percent, 0);
    return bar;
}

void Pump(DWORD milliseconds)
{
    DWORD end = GetTickCount() + milliseconds;
    while (GetTickCount() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
}

bool Capture(HWND window, const std::string& path)
{
    ShowWindow(window, SW_SHOW);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(window);
    Pump(400);
    bool ok = ScreenshotOf(window, path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

const char* kProduct = "VOK";
const char* kProductTitle = "VOK 6.00";

void FillWelcome(SCREEN& s)
{
    SetItem(s.frame, IDC_BANNER_TITLE, ItemText(s.frame, IDC_BANNER_TITLE) + kProductTitle);
    SetItem(s.frame, IDC_BANNER_SUBTITLE,
            Pick(s,
                 "The terminal for mainframe, midrange and Unix hosts, now with SSH and a new "
                 "script editor.",
                 "Das Terminal f\374r Gro\337rechner, Midrange- und Unix-Hosts, jetzt mit SSH und "
                 "neuem Skripteditor."));
    Check(s.page, IDC_WELCOME_NEW);
}

void FillDir(SCREEN& s)
{
    SetItem(s.page, IDC_DIR_EDIT, "C:\\Program Files\\Ombix\\VOK6");
    SetItem(s.page, IDC_DIR_HINT, Text(s.module, IDS_DIR_HINT_V6));
}

void FillLicense(SCREEN& s)
{
    std::string text = Pick(
        s,
        "LICENCE AGREEMENT FOR $PROGRAM\r\n\r\nPlease read this agreement carefully. By installing "
        "the software you agree to be bound by its terms.\r\n\r\n1. Grant of licence. The maker "
        "grants you the right to install and use one copy of the software on one computer.\r\n\r\n"
        "2. Copyright. The software is protected by copyright laws and international treaties.",
        "LIZENZVERTRAG F\334R $PROGRAM\r\n\r\nBitte lesen Sie diesen Vertrag sorgf\344ltig. Mit "
        "der "
        "Installation der Software erkennen Sie seine Bedingungen an.\r\n\r\n1. Lizenz. Der "
        "Hersteller r\344umt Ihnen das Recht ein, eine Kopie der Software auf einem Computer zu "
        "installieren und zu nutzen.\r\n\r\n2. Urheberrecht. Die Software ist urheberrechtlich "
        "gesch\374tzt.");
    ReplaceAll(text, "$PROGRAM", kProductTitle);
    SetItem(s.page, IDC_LICENSE_TEXT, text);
    EnableWindow(GetDlgItem(s.frame, IDC_NEXT), FALSE);
}

void FillCopy(SCREEN& s)
{
    ProgressInPlaceOf(s.page, IDC_COPY_PROGRESS, 45);
    SetItem(s.page, IDC_COPY_STATUS, Text(s.module, IDS_COPY_RUNNING));
    EnableWindow(GetDlgItem(s.frame, IDC_BACK), FALSE);
    EnableWindow(GetDlgItem(s.frame, IDC_NEXT), FALSE);
    EnableWindow(GetDlgItem(s.frame, IDC_CANCEL), FALSE);
}

void FillStartMenu(SCREEN& s)
{
    Check(s.page, IDC_STARTMENU_USER);
    Check(s.page, IDC_STARTMENU_DESKTOP);
    EnableWindow(GetDlgItem(s.frame, IDC_BACK), FALSE);
}

void FillAdv(SCREEN& s)
{
    static HFONT big = ScreenFont("Arial", 12, true);
    static HFONT middle = ScreenFont("Arial", 9, true);
    static HFONT small = ScreenFont("Arial", 8, false);
    const std::string advertised = "Ombix Mail";
    std::string title = ItemText(s.frame, IDC_BANNER_TITLE);
    std::string subtitle = ItemText(s.frame, IDC_BANNER_SUBTITLE);
    ReplaceAll(title, "$PROG", kProduct);
    ReplaceAll(subtitle, "$PROG", advertised);
    SetItem(s.frame, IDC_BANNER_TITLE, title);
    SetItem(s.frame, IDC_BANNER_SUBTITLE, subtitle);
    std::string teaser1 = ItemText(s.page, IDC_ADV_TEASER1);
    std::string teaser2 = ItemText(s.page, IDC_ADV_TEASER2);
    ReplaceAll(teaser1, "$PROG", kProduct);
    ReplaceAll(teaser2, "$PROG", advertised);
    SendDlgItemMessageA(s.page, IDC_ADV_TEASER1, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    SendDlgItemMessageA(s.page, IDC_ADV_TEASER2, WM_SETFONT, reinterpret_cast<WPARAM>(middle),
                        TRUE);
    SendDlgItemMessageA(s.page, IDC_ADV_DESCRIPTION, WM_SETFONT, reinterpret_cast<WPARAM>(small),
                        TRUE);
    SetItem(s.page, IDC_ADV_TEASER1, teaser1);
    SetItem(s.page, IDC_ADV_TEASER2, teaser2);
    SetItem(
        s.page, IDC_ADV_DESCRIPTION,
        Pick(s,
             "Ombix Mail sends and receives your mail from the same desktop as your host sessions. "
             "It reads every common mailbox format and keeps your address book in step with the "
             "host "
             "directory.\r\n\r\nTry it free for 30 days.",
             "Ombix Mail sendet und empf\344ngt Ihre Post auf demselben Desktop wie Ihre "
             "Host-Sitzungen. "
             "Es liest alle g\344ngigen Postfachformate und h\344lt Ihr Adressbuch mit dem "
             "Hostverzeichnis "
             "abgeglichen.\r\n\r\nTesten Sie es 30 Tage kostenlos."));
    SetItem(s.page, IDC_ADV_LINK, "https://www.ombix.example/mail");
    EnableWindow(GetDlgItem(s.frame, IDC_BACK), FALSE);
}

void FillFinish(SCREEN& s)
{
    COLORMAP map = {RGB(255, 0, 0), GetSysColor(COLOR_BTNFACE)};
    HBITMAP picture = CreateMappedBitmap(GetModuleHandleA(nullptr), IDB_FINISH, 0, &map, 1);
    std::string subtitle = ItemText(s.frame, IDC_BANNER_SUBTITLE);
    ReplaceAll(subtitle, "$PROG", kProduct);
    SetItem(s.frame, IDC_BANNER_SUBTITLE, subtitle);
    SetItem(
        s.page, IDC_FINISH_TEXT,
        Pick(s,
             "VOK 6.00 is ready to use. You find it in the Start menu and on your desktop.\r\n\r\n"
             "Thank you for choosing VOK.",
             "VOK 6.00 ist bereit. Sie finden es im Startmen\374 und auf Ihrem Desktop.\r\n\r\n"
             "Vielen Dank, dass Sie sich f\374r VOK entschieden haben."));
    HWND control = GetDlgItem(s.page, IDC_FINISH_PICTURE);
    LONG_PTR style =
        (GetWindowLongPtrA(control, GWL_STYLE) & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | SS_BITMAP;
    SetWindowLongPtrA(control, GWL_STYLE, style);
    SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    EnableWindow(GetDlgItem(s.frame, IDC_BACK), FALSE);
}

void FillDataFolder(SCREEN& s)
{
    std::string profile = ItemText(s.page, IDC_DATAFOLDER_PROFILE);
    ReplaceAll(profile, "$(PATH)", Pick(s, "VOK6 Files", "VOK6 Dateien"));
    SetItem(s.page, IDC_DATAFOLDER_PROFILE, profile);
    SetItem(s.page, IDC_DATAFOLDER_PROGRAM,
            ItemText(s.page, IDC_DATAFOLDER_PROGRAM) + " (C:\\Program Files\\Ombix\\VOK6\\" +
                Pick(s, "Userfiles", "Benutzerdateien") + ")");
    Check(s.page, IDC_DATAFOLDER_PROFILE);
    SetItem(s.page, IDC_DATAFOLDER_EDIT, "C:\\Users\\Public");
    EnableWindow(GetDlgItem(s.page, IDC_DATAFOLDER_ALLUSERS), FALSE);
    EnableWindow(GetDlgItem(s.page, IDC_DATAFOLDER_EDIT), FALSE);
    EnableWindow(GetDlgItem(s.page, IDC_DATAFOLDER_BROWSE), FALSE);
    EnableWindow(GetDlgItem(s.frame, IDC_BACK), FALSE);
}

void FillUsage(SCREEN& s)
{
    Check(s.page, IDC_USAGE_TYPE5);
    std::string list = Text(s.module, IDS_USAGE_LIST) + "|";
    for (size_t start = 0, bar; (bar = list.find('|', start)) != std::string::npos;
         start = bar + 1) {
        SendDlgItemMessageA(s.page, IDC_USAGE_LIST, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(list.substr(start, bar - start).c_str()));
    }
    SendDlgItemMessageA(s.page, IDC_USAGE_LIST, CB_SETCURSEL, 2, 0);
    EnableWindow(GetDlgItem(s.frame, IDC_BACK), FALSE);
}

void FillUninstallWelcome(SCREEN& s)
{
    SetItem(s.page, IDC_UNINST_COMMENT,
            Pick(s, "I only needed the program for a short project.\r\nThank you, it worked well.",
                 "Ich habe das Programm nur f\374r ein kurzes Projekt gebraucht.\r\nDanke, es hat "
                 "gut funktioniert."));
}

void FillUninstallOptions(SCREEN& s)
{
    Check(s.page, IDC_UNINST_KEEP);
}

void FillRemoval(SCREEN& s)
{
    ProgressInPlaceOf(s.page, IDC_REMOVE_PROGRESS, 60);
    EnableWindow(GetDlgItem(s.frame, IDC_CANCEL), FALSE);
}

void FillRemovalDone(SCREEN& s)
{
    ProgressInPlaceOf(s.page, IDC_REMOVE_PROGRESS, 100);
    SetItem(s.frame, IDC_BANNER_TITLE, Text(s.module, IDS_UNINST_DONE_TITLE));
    SetItem(s.frame, IDC_BANNER_SUBTITLE, "");
    SetItem(s.page, IDC_REMOVE_TEXTALL, Text(s.module, IDS_UNINST_DONE_ALL));
    Show(s.page, IDC_REMOVE_TEXTALL, true);
    Show(s.page, IDC_REMOVE_TEXT, false);
}

// A page as one step of its wizard shows it; consecutive entries of one template are one step,
// shot once for each entry.
struct PAGE {
    int id;
    const char* suffix;
    UINT title;
    UINT subtitle;
    bool uninstall;
    void (*fill)(SCREEN&);
};

const PAGE kPages[] = {
    {IDD_WELCOME, "", IDS_WELCOME_TITLE, IDS_WELCOME_SUBTITLE, false, FillWelcome},
    {IDD_LICENSE, "", IDS_LICENSE_TITLE, IDS_LICENSE_SUBTITLE, false, FillLicense},
    {IDD_DIR, "", IDS_DIR_TITLE, IDS_DIR_SUBTITLE, false, FillDir},
    {IDD_COPY, "", IDS_COPY_TITLE, IDS_COPY_SUBTITLE, false, FillCopy},
    {IDD_STARTMENU, "", IDS_STARTMENU_TITLE, IDS_STARTMENU_SUBTITLE, false, FillStartMenu},
    {IDD_USAGE, "", IDS_USAGE_TITLE, IDS_USAGE_SUBTITLE, false, FillUsage},
    {IDD_DATAFOLDER, "", IDS_DATAFOLDER_TITLE, IDS_DATAFOLDER_SUBTITLE, false, FillDataFolder},
    {IDD_ADV, "", IDS_ADV_TITLE, IDS_ADV_SUBTITLE, false, FillAdv},
    {IDD_FINISH, "", IDS_FINISH_TITLE, IDS_FINISH_SUBTITLE, false, FillFinish},
    {IDD_UNINST_WELCOME, "", IDS_UNINST_WELCOME_TITLE, IDS_UNINST_WELCOME_SUBTITLE, true,
     FillUninstallWelcome},
    {IDD_UNINST_OPTIONS, "", IDS_UNINST_OPTIONS_TITLE, IDS_UNINST_OPTIONS_SUBTITLE, true,
     FillUninstallOptions},
    {IDD_UNINST_REMOVE, "", IDS_UNINST_REMOVE_TITLE, IDS_UNINST_REMOVE_SUBTITLE, true, FillRemoval},
    {IDD_UNINST_REMOVE, "-done", IDS_UNINST_REMOVE_TITLE, IDS_UNINST_REMOVE_SUBTITLE, true,
     FillRemovalDone},
};

// The wizard being shot: its pages in step order, and how far the walk has come.
struct SHOOTING {
    SCREEN screen;
    const LANGUAGE* language = nullptr;
    std::string out;
    std::vector<const PAGE*> pages;
    size_t next = 0;
    int icon = 0;
    int failures = 0;
} gShooting;

int ShootStep(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    SHOOTING& g = gShooting;
    int templateId = g.pages[g.next]->id;
    for (; g.next < g.pages.size() && g.pages[g.next]->id == templateId; ++g.next) {
        const PAGE& p = *g.pages[g.next];
        g.screen.frame = wizard->hWnd;
        g.screen.page = page->hWnd;
        // Each picture shows the buttons as its own page leaves them.
        for (int id : {IDC_BACK, IDC_NEXT, IDC_CANCEL})
            EnableWindow(GetDlgItem(wizard->hWnd, id), TRUE);
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(g.icon));
        SendDlgItemMessageA(wizard->hWnd, IDC_BANNER_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(icon), 0);
        p.fill(g.screen);
        bool ok = Capture(wizard->hWnd, g.out + "\\" + g.language->tag + "-" +
                                            std::to_string(p.id) + p.suffix + ".png");
        g.failures += ok ? 0 : 1;
    }
    return g.next < g.pages.size() ? NAV_NEXT : NAV_LEAVE;
}

// The installation or the uninstallation wizard, walked through from its first page to its last.
int ShootWizard(HMODULE module, const LANGUAGE& language, bool uninstall, const std::string& out)
{
    gShooting = SHOOTING{};
    gShooting.screen.module = module;
    gShooting.screen.german = language.german;
    gShooting.language = &language;
    gShooting.out = out;
    gShooting.icon = uninstall ? IDI_UNINSTALL : IDI_TERMINAL;
    std::vector<STEP> steps;
    for (const PAGE& p : kPages) {
        if (p.uninstall != uninstall)
            continue;
        gShooting.pages.push_back(&p);
        if (steps.empty() || steps.back().iddialog != p.id)
            steps.push_back(
                {int(steps.size()) + 1, int(p.title), int(p.subtitle), p.id, 0, ShootStep, 0});
    }
    int lastId = int(steps.size());
    steps.push_back(STEP{});
    std::string caption = Text(module, uninstall ? IDS_UNINSTALL_CAPTION : IDS_SETUP_CAPTION);
    ReplaceAll(caption, "Ombix", kProduct);
    SETUPDIALOGBOX wizard(STRING(caption.c_str()), STRING(""));
    if (!wizard.IsValid()) {
        std::printf("FAILED frame %d of %s\n", IDD_WIZARD, language.file);
        return 1;
    }
    wizard.RunSteps(steps.data(), int(steps.size()), lastId);
    return gShooting.failures + int(gShooting.pages.size() - gShooting.next);
}

// ---- the sample product, through the program's own steps ----

// The steps whose pages come from the engine itself, as the sample product's setup.cfg fills them.
struct SAMPLEWALK {
    std::string out;
    const LANGUAGE* language = nullptr;
    STEP engine[SETUPSTEPCOUNT] = {};
    HWND frame = nullptr;
    UINT_PTR timer = 0;
    int shots = 0;
    int failures = 0;
} gSample;

// Takes the picture of the page as the step left it, then acts as the user: accepts the licence
// and moves on.
void CALLBACK ShootAndGoOn(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    HWND page = FindWindowExA(gSample.frame, nullptr, "#32770", nullptr);
    int id = GetDlgCtrlID(page);
    bool ok = Capture(gSample.frame, gSample.out + "\\sample-" + gSample.language->tag + "-" +
                                         std::to_string(id) + ".png");
    gSample.failures += ok ? 0 : 1;
    ++gSample.shots;
    if (id == IDD_LICENSE) {
        HWND accept = GetDlgItem(page, IDC_LICENSE_ACCEPT);
        SendMessageA(accept, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_LICENSE_ACCEPT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(accept));
    }
    bool last = !IsWindowVisible(GetDlgItem(gSample.frame, IDC_NEXT));
    PostMessageA(GetDlgItem(gSample.frame, last ? IDC_CANCEL : IDC_NEXT), BM_CLICK, 0, 0);
}

int ShootSampleStep(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    gSample.frame = wizard->hWnd;
    if (gSample.timer)
        KillTimer(nullptr, gSample.timer);
    gSample.timer = SetTimer(nullptr, 0, 300, ShootAndGoOn);
    for (const STEP& step : gSample.engine)
        if (step.iddialog == page->Id && step.callback)
            return step.callback(wizard, page);
    return NAV_LEAVE;
}

// Welcome, licence, folder, advertisement and finish of the sample distribution in the folder.
int ShootSample(HMODULE module, const LANGUAGE& language, const std::string& sample,
                const std::string& out)
{
    gSample = SAMPLEWALK{};
    gSample.out = out;
    gSample.language = &language;
    FillSetupSteps(gSample.engine);
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, saved);
    if (!SetCurrentDirectoryA(sample.c_str()) || !gSetupConfig.Load("setup.cfg")) {
        std::printf("FAILED to read %s\\setup.cfg\n", sample.c_str());
        SetCurrentDirectoryA(saved);
        return 1;
    }
    FoldLanguageKeys(gSetupConfig, Text(module, IDS_LANGUAGE_SUFFIX).c_str());
    gProductTitle =
        ConfigText(gSetupConfig, "AppName") + " " + ConfigText(gSetupConfig, "AppVersion");
    gInstallType = STRING();
    gInstallDir = DefaultInstallDir(STRING(), false, ConfigText(gSetupConfig, "InstallPath"),
                                    STRING("C:\\Program Files\\"));
    std::vector<STEP> steps;
    for (const STEP& step : gSample.engine)
        for (int id : {STEPWELCOME, STEPLICENSE, STEPDIR, STEPADV, STEPFINISH})
            if (step.idstep == id) {
                steps.push_back(step);
                steps.back().callback = ShootSampleStep;
            }
    steps.push_back(STEP{});
    std::string caption = Text(module, IDS_SETUP_CAPTION);
    ReplaceAll(caption, "Ombix", ConfigText(gSetupConfig, "AppName").Text());
    {
        SETUPDIALOGBOX wizard(STRING(caption.c_str()), STRING(""));
        wizard.RunSteps(steps.data(), int(steps.size()), STEPFINISH);
    }
    SetCurrentDirectoryA(saved);
    return gSample.failures + (gSample.shots == 5 ? 0 : 1);
}

bool ShootMail(HMODULE module, const LANGUAGE& language, const std::string& out)
{
    HWND box = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_MAIL), nullptr, PlainProc, 0);
    if (!box) {
        std::printf("FAILED mail dialog of %s\n", language.file);
        return false;
    }
    RECT r{};
    GetWindowRect(box, &r);
    SetWindowPos(box, nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    std::string caption = Text(module, IDS_FEEDBACK_CAPTION);
    SetWindowTextA(box, caption.substr(0, caption.find('|')).c_str());
    SetItem(box, IDC_MAIL_TO, "feedback@ombix.example");
    SetItem(box, IDC_MAIL_FROM, "anonymous@ombix.example");
    SetItem(box, IDC_MAIL_SUBJECT, "VOK V6.00 uninstall");
    SetItem(box, IDC_MAIL_BODY,
            language.german
                ? "Ich habe das Programm nur f\374r ein kurzes Projekt gebraucht.\r\nDanke!"
                : "I only needed the program for a short project.\r\nThank you!");
    SetItem(box, IDC_MAIL_STATUS, language.german ? "Sende eMail ..." : "Sending mail ...");
    SetItem(box, IDCANCEL, language.german ? "Abbruch" : "Cancel");
    bool ok = Capture(box, out + "\\" + language.tag + "-" + std::to_string(IDD_MAIL) + ".png");
    DestroyWindow(box);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::string modules = argc > 1 ? argv[1] : ".";
    std::string out = argc > 2 ? argv[2] : "screens";
    std::string sample = argc > 3 ? argv[3] : "";
    CreateDirectoryA(out.c_str(), nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    gInstance = GetModuleHandleA(nullptr);
    int failures = 0;
    for (const LANGUAGE& language : kLanguages) {
        std::string path = modules + "\\" + language.file;
        HMODULE module = LoadLibraryA(path.c_str());
        if (!module) {
            std::printf("FAILED to load %s\n", path.c_str());
            ++failures;
            continue;
        }
        gLanguageModule = module;
        for (bool uninstall : {false, true})
            failures += ShootWizard(module, language, uninstall, out);
        if (!sample.empty())
            failures += ShootSample(module, language, sample, out);
        failures += ShootMail(module, language, out) ? 0 : 1;
        FreeLibrary(module);
    }
    return failures == 0 ? 0 : 1;
}
