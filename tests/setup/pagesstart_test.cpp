// The welcome, licence and folder pages in the test's own process.

#include "setup/pages.h"

#include "log/win32api.h"

#include <commctrl.h>
#include <winspool.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/registry.h"
#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "res/resids.h"
#include "setup/setupmain.h"
#include "tests/robot/robot.h"
#include "tests/setup/pagetest.h"
#include "tests/support/metafiletext_win32.h"
#include "ui/printer_win32.h"

using namespace WIZARDSCRIPT;
namespace fs = std::filesystem;

namespace {

// The printer list of the system's print dialog.
constexpr int PRINTERLIST = 1139;

int CheckedOf(HWND page, std::initializer_list<int> ids)
{
    for (int id : ids)
        if (IsDlgButtonChecked(page, id) == BST_CHECKED)
            return id;
    return 0;
}

// A day from today in the form of the warning's condition.
std::string Day(int offset)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    ULARGE_INTEGER value{{time.dwLowDateTime, time.dwHighDateTime}};
    value.QuadPart += LONGLONG(offset) * 24 * 60 * 60 * 10000000LL;
    time = FILETIME{value.LowPart, value.HighPart};
    FileTimeToSystemTime(&time, &now);
    char text[16];
    snprintf(text, sizeof(text), "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

// The user's nation in the regional settings, put back when the test ends.
class USERNATION {
public:
    explicit USERNATION(int nation)
    {
        REGISTRY geo(HKEY_CURRENT_USER, "Control Panel\\International\\Geo", "", REGISTRY_CREATE);
        hadValue = geo.Read("Nation", saved);
        geo.Write("Nation", std::to_string(nation).c_str());
    }
    ~USERNATION()
    {
        REGISTRY geo(HKEY_CURRENT_USER, "Control Panel\\International\\Geo", "", REGISTRY_CREATE);
        if (hadValue)
            geo.Write("Nation", saved.Text());
        else
            geo.DeleteValue("Nation");
    }

private:
    STRING saved;
    bool hadValue = false;
};

// A printer of the Wine prefix for the duration of a test: the print dialog shows its full form
// only when a printer is installed.
class TESTPRINTER {
public:
    TESTPRINTER()
    {
        DRIVER_INFO_3A driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<char*>(DRIVER);
        driver.pDriverPath = const_cast<char*>("wineps.drv");
        driver.pDataFile = const_cast<char*>("generic.ppd");
        driver.pConfigFile = const_cast<char*>("wineps.drv");
        AddPrinterDriverA(nullptr, 3, reinterpret_cast<BYTE*>(&driver));
        name = "Ombix Test Printer " + std::to_string(GetCurrentProcessId());
        PRINTER_INFO_2A info{};
        info.pPrinterName = name.data();
        info.pPortName = const_cast<char*>("FILE:");
        info.pDriverName = const_cast<char*>(DRIVER);
        info.pPrintProcessor = const_cast<char*>("WinPrint");
        info.pDatatype = const_cast<char*>("RAW");
        DWORD size = sizeof(savedDefault);
        if (!GetDefaultPrinterA(savedDefault, &size))
            savedDefault[0] = 0;
        printer = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
        SetDefaultPrinterA(name.c_str());
    }
    ~TESTPRINTER()
    {
        if (printer) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
        DeletePrinterDriverA(nullptr, nullptr, const_cast<char*>(DRIVER));
        if (savedDefault[0])
            SetDefaultPrinterA(savedDefault);
    }
    TESTPRINTER(const TESTPRINTER&) = delete;
    TESTPRINTER& operator=(const TESTPRINTER&) = delete;
    bool Installed() const { return printer != nullptr; }
    DWORD Jobs() const
    {
        DWORD needed = 0, count = 0;
        EnumJobsA(printer, 0, 100, 1, nullptr, 0, &needed, &count);
        return count;
    }

private:
    static constexpr const char* DRIVER = "Wine PostScript Driver";
    std::string name;
    HANDLE printer = nullptr;
    char savedDefault[256] = {};
};

// ---- welcome ----

TEST_F(PageTest, WelcomeOffersTheTypeThatFitsTheInstalledCopy)
{
    struct CASE {
        const char* name;
        const char* installed; // null: no uninstall entry
        const char* appVersion;
        const char* extra;
        int checked;
        bool sameOffered, updateOffered;
        const char* type;
    } cases[] = {
        {"nothing installed", nullptr, "6.0", "", IDC_WELCOME_NEW, false, false, "0"},
        {"the same version", "6.00", "6.0", "", IDC_WELCOME_SAME, true, false, "1"},
        {"an older version", "5.0", "6.0", "", IDC_WELCOME_UPDATE, false, true, "2"},
        {"9.0 over an installed 10.0", "10.0", "9.0", "", IDC_WELCOME_NEW, true, true, "0"},
        {"10.0 over an installed 9.0", "9.0", "10.0", "", IDC_WELCOME_UPDATE, false, true, "2"},
        {"InstallType 3 without an earlier installation", nullptr, "6.0", "InstallType=3\n",
         IDC_WELCOME_UPDATE, false, false, "2"},
        {"InstallType 1 over an older version", "5.0", "6.0", "InstallType=1\n", IDC_WELCOME_NEW,
         false, true, "0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(std::string("WelcomeMsg=Notes for everyone\\nSecond line\n") + c.extra,
                  c.appVersion);
        Uninstall();
        if (c.installed)
            Install("C:\\Earlier\\Notekeeper", c.installed);
        gInstallType = STRING();
        // As the licence page leaves it when the user goes back without accepting.
        wizard->Control(IDC_NEXT).Enable(false);
        int checked = -1;
        bool same = false, update = false, next = false;
        std::string title, subtitle;
        LOOK look = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
            checked = CheckedOf(page.hWnd, {IDC_WELCOME_NEW, IDC_WELCOME_SAME, IDC_WELCOME_UPDATE});
            same = Enabled(page.hWnd, IDC_WELCOME_SAME);
            update = Enabled(page.hWnd, IDC_WELCOME_UPDATE);
            next = w.Control(IDC_NEXT).IsEnabled();
            title = ItemText(w.hWnd, IDC_BANNER_TITLE);
            subtitle = ItemText(w.hWnd, IDC_BANNER_SUBTITLE);
        };
        EXPECT_EQ(Visit(STEPWELCOME, {Look(look), Click(IDC_NEXT)}), NAV_NEXT);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(same, c.sameOffered);
        EXPECT_EQ(update, c.updateOffered);
        EXPECT_TRUE(next);
        EXPECT_STREQ(gInstallType.Text(), c.type) << "the choice read back";
        EXPECT_EQ(title, Text(IDS_WELCOME_TITLE) + "Notekeeper " + c.appVersion);
        EXPECT_EQ(subtitle, "Notes for everyone");
    }
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(PageTest, WelcomeSkippedStillDecidesTheType)
{
    Configure("InstallSkipInstallType=1\n");
    Install("C:\\Earlier\\Notekeeper", "5.0");
    EXPECT_EQ(Visit(STEPWELCOME, {}), NAV_NEXT);
    EXPECT_FALSE(gVisit.shown);
    EXPECT_STREQ(gInstallType.Text(), "2");
}

TEST_F(PageTest, WelcomeWarningBeforeThePageByDate)
{
    struct CASE {
        const char* name;
        std::string condition;
        bool shown;
    } cases[] = {
        {"always", "", true},
        {"until yesterday", "ShowOnly=<" + Day(-1) + "\\n", false},
        {"until tomorrow", "ShowOnly=<" + Day(1) + "\\n", true},
        {"after yesterday", "ShowOnly=>" + Day(-1) + "\\n", true},
        {"after tomorrow", "ShowOnly=>" + Day(1) + "\\n", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        Configure("InstallSkipInstallType=1\nWelcomeWarning=" + c.condition +
                  "Please close Notekeeper first.\n");
        QUESTIONS boxes;
        EXPECT_EQ(Visit(STEPWELCOME, {}), NAV_NEXT);
        ASSERT_EQ(boxes.Asked().size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(boxes.Asked()[0].title, "Notekeeper");
            EXPECT_EQ(boxes.Asked()[0].text, "Please close Notekeeper first.");
        }
    }
}

TEST_F(PageTest, WelcomeIconStaysInTheBannerAndAMissingOneChangesNothing)
{
    HICON terminal = LoadIconA(gInstance, MAKEINTRESOURCEA(IDI_TERMINAL));
    ASSERT_NE(terminal, nullptr);
    auto bannerIcon = [] {
        return HICON(SendMessageA(wizard->Control(IDC_BANNER_ICON).hWnd, STM_GETICON, 0, 0));
    };
    SendMessageA(wizard->Control(IDC_BANNER_ICON).hWnd, STM_SETICON, 0, 0);
    Configure("InstallSkipInstallType=1\nIdIcon=" + std::to_string(IDI_TERMINAL) + "\n");
    HICON onTheNextPage = nullptr;
    Visit(STEPWELCOME, {});
    EXPECT_EQ(bannerIcon(), terminal);
    Configure("IdIcon=" + std::to_string(IDI_TERMINAL) + "\n");
    Visit(STEPLICENSE, {Look([&](SETUPDIALOGBOX&, DATADIALOG&) { onTheNextPage = bannerIcon(); }),
                        Click(IDC_CANCEL)});
    EXPECT_EQ(onTheNextPage, terminal) << "the following steps keep it";
    Configure("InstallSkipInstallType=1\nIdIcon=9999\n");
    Visit(STEPWELCOME, {});
    EXPECT_EQ(bannerIcon(), terminal);
}

// ---- licence ----

TEST_F(PageTest, LicenceFileOfTheLanguageOrTheBuiltInText)
{
    struct CASE {
        const char* name;
        bool germanModule;
        int nation;
        bool files;
        std::string shown;
    } cases[] = {
        {"English", false, 244, true, "LICENSE of Notekeeper 6.0\r\nline two\r\nline three\r\n"},
        {"German", true, 244, true, "LIZENZ f\xFCr Notekeeper 6.0\r\n"},
        {"Austria with the English module", false, 14, true, "LIZENZ f\xFCr Notekeeper 6.0\r\n"},
        {"Switzerland with the English module", false, 223, true,
         "LIZENZ f\xFCr Notekeeper 6.0\r\n"},
        {"English without a file", false, 244, false,
         "END-USER LICENCE AGREEMENT FOR Notekeeper 6.0"},
        {"German without a file", true, 244, false,
         "ENDBENUTZER-LIZENZVERTRAG F\xDCR Notekeeper 6.0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        USERNATION nation(c.nation);
        gLanguageModule = c.germanModule ? german : english;
        fs::remove(fs::path(dir.Path()) / "LICENSE.TXT");
        fs::remove(fs::path(dir.Path()) / "LIZENZ.TXT");
        if (c.files) {
            dir.Write("LICENSE.TXT", "LICENSE of $PROGRAM\nline two\r\nline three\n");
            dir.Write("LIZENZ.TXT", "LIZENZ f\xFCr $PROGRAM\n");
        }
        std::string text;
        Visit(STEPLICENSE, {Look([&](SETUPDIALOGBOX&, DATADIALOG& page) {
                                text = ItemText(page.hWnd, IDC_LICENSE_TEXT);
                            }),
                            Click(IDC_CANCEL)});
        if (c.files) {
            EXPECT_EQ(text, c.shown);
        } else {
            EXPECT_EQ(text.substr(0, c.shown.size()), c.shown);
            EXPECT_EQ(text.find("$PROGRAM"), std::string::npos);
            EXPECT_EQ(Replaced(text, "\r\n", "").find_first_of("\r\n"), std::string::npos)
                << "every line ends in CR LF";
        }
    }
}

TEST_F(PageTest, LicenceAcceptanceEnablesNext)
{
    std::vector<std::string> seen;
    LOOK next = [&](SETUPDIALOGBOX& w, DATADIALOG&) {
        LONG_PTR style = GetWindowLongPtrA(w.Control(IDC_NEXT).hWnd, GWL_STYLE);
        seen.push_back(std::string(w.Control(IDC_NEXT).IsEnabled() ? "enabled" : "disabled") +
                       ((style & 0xF) == BS_DEFPUSHBUTTON ? ",default" : ""));
    };
    int code = Visit(STEPLICENSE, {Look(next), ClickOnPage(IDC_LICENSE_ACCEPT), Look(next),
                                   ClickOnPage(IDC_LICENSE_ACCEPT), Look(next),
                                   ClickOnPage(IDC_LICENSE_ACCEPT), Click(IDC_NEXT)});
    EXPECT_EQ(code, NAV_NEXT);
    EXPECT_EQ(seen, (std::vector<std::string>{"disabled", "enabled", "disabled"}));
}

TEST_F(PageTest, LicenceAgreedOrSkippedByTheConfiguration)
{
    struct CASE {
        const char* extra;
        const char* installType;
        bool shown;
        int checked;
        int code;
    } cases[] = {
        {"", "0", true, BST_UNCHECKED, 0},
        {"InstallLicenseAgree=1\n", "0", true, BST_CHECKED, 0},
        {"InstallLicenseAgree=0\n", "0", true, BST_UNCHECKED, 0},
        {"InstallSkipLicense=1\n", "0", true, BST_UNCHECKED, 0},
        {"InstallSkipLicense=1\nInstallLicenseAgree=1\n", "0", false, 0, NAV_NEXT},
        {"", "1", false, 0, NAV_REPEATMOVE},
        {"", "2", true, BST_UNCHECKED, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.extra) + " type " + c.installType);
        Configure(c.extra);
        gInstallType = STRING(c.installType);
        int checked = -1;
        bool next = false;
        LOOK look = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
            checked = int(IsDlgButtonChecked(page.hWnd, IDC_LICENSE_ACCEPT));
            next = w.Control(IDC_NEXT).IsEnabled();
        };
        EXPECT_EQ(Visit(STEPLICENSE, {Look(look), Click(IDC_CANCEL)}), c.code);
        EXPECT_EQ(gVisit.shown, c.shown);
        if (c.shown) {
            EXPECT_EQ(checked, c.checked);
            EXPECT_EQ(next, c.checked == BST_CHECKED);
        }
    }
}

TEST_F(PageTest, BuiltInLicencesAreCompleteAgreements)
{
    struct CASE {
        bool german;
        size_t about;
        int placeholders;
        const char* heading;
    } cases[] = {
        {false, 9100, 1, "END-USER LICENCE AGREEMENT FOR $PROGRAM"},
        {true, 9300, 3, "ENDBENUTZER-LIZENZVERTRAG F\xDCR $PROGRAM"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.heading);
        std::string text = BuiltInLicenseText(c.german).Text();
        EXPECT_NEAR(double(text.size()), double(c.about), c.about * 0.05);
        int placeholders = 0;
        for (size_t at = text.find("$PROGRAM"); at != std::string::npos;
             at = text.find("$PROGRAM", at + 1))
            ++placeholders;
        EXPECT_EQ(placeholders, c.placeholders);
        EXPECT_EQ(text.rfind(c.heading, 0), 0u);
        EXPECT_EQ(text.find('?'), std::string::npos) << "every character in code page 1252";
    }
}

TEST_F(PageTest, LicencePrintedInCourierWithinTheMargins)
{
    STRING text = LoadLicenseText(9, STRING("Notekeeper 6.0"));
    METAFILETEXT paper;
    PRINTER printer;
    printer.UseDeviceContext(paper.Dc());
    PrintLicense(printer, text);
    int perInch = GetDeviceCaps(paper.Dc(), LOGPIXELSY);
    std::vector<PRINTEDTEXT> printed = paper.Close();

    std::wstring expected;
    for (const char* c = text.Buffer; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 32)
            expected += wchar_t(static_cast<unsigned char>(*c));
    EXPECT_EQ(METAFILETEXT::Joined(printed), expected) << "every character, in order";
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed[0].face, L"Courier New");
    EXPECT_EQ(printed[0].height, 12 * perInch / 72);
    EXPECT_GT(printer.PageCount, 1);
    for (const PRINTEDTEXT& line : printed) {
        EXPECT_GE(line.at.x, printer.Margins.left);
        EXPECT_GE(line.at.y, printer.Margins.top);
        EXPECT_LE(line.at.x + printer.CellSize.cx * LONG(line.text.size()), printer.Margins.right);
        EXPECT_LE(line.at.y + printer.CellSize.cy, printer.Margins.bottom);
    }
}

TEST_F(PageTest, LicencePrintButtonOpensThePrintDialogAndCancelPrintsNothing)
{
    TESTPRINTER testPrinter;
    ASSERT_TRUE(testPrinter.Installed());
    bool dialogSeen = false;
    bool frameDisabled = false;
    // The print dialog runs its own loop inside the click: the whole user's part is one action.
    USERACTION printAndCancel = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
        std::thread user([&] {
            HWND dialog = ROBOT::FindDialog(GetCurrentProcessId(), PRINTERLIST, 30000);
            dialogSeen = dialog != nullptr;
            frameDisabled = dialog && !IsWindowEnabled(w.hWnd);
            if (dialog)
                ROBOT::PressButton(dialog, IDCANCEL);
        });
        HWND button = GetDlgItem(page.hWnd, IDC_LICENSE_PRINT);
        SendMessageA(page.hWnd, WM_COMMAND, MAKEWPARAM(IDC_LICENSE_PRINT, BN_CLICKED),
                     LPARAM(button));
        user.join();
        PostMessageA(w.Control(IDC_CANCEL).hWnd, BM_CLICK, 0, 0);
    };
    Visit(STEPLICENSE, {printAndCancel});
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(frameDisabled) << "the whole wizard waits for the dialog";
    EXPECT_EQ(testPrinter.Jobs(), 0u);
    EXPECT_EQ(asserts.Count(), 0u);
}

// ---- folder ----

TEST_F(PageTest, FolderOfANewInstallationIsTheConfiguredOneOnEveryVisit)
{
    Configure("InstallDirectory=C:\\\\Configured\\\\Notekeeper\n");
    gInstallDir = STRING("C:\\Default");
    std::vector<std::string> shown;
    LOOK look = [&](SETUPDIALOGBOX&, DATADIALOG& page) {
        shown.push_back(ItemText(page.hWnd, IDC_DIR_EDIT));
    };
    EXPECT_EQ(Visit(STEPDIR, {Look(look), Type(IDC_DIR_EDIT, "D:\\Mine\\"), Click(IDC_NEXT)}),
              NAV_NEXT);
    EXPECT_STREQ(gInstallDir.Text(), "D:\\Mine");
    Visit(STEPDIR, {Look(look), Click(IDC_NEXT)});
    EXPECT_EQ(shown, (std::vector<std::string>{"C:\\Configured\\Notekeeper",
                                               "C:\\Configured\\Notekeeper"}));
}

TEST_F(PageTest, FolderAsTypedIsCompletedAndNeverCut)
{
    std::string deep = "C:\\Program Files";
    while (deep.size() < 240)
        deep += "\\A rather long folder name";
    struct CASE {
        std::string typed, left;
    } cases[] = {
        {"D:\\Apps\\Notekeeper\\\\", "D:\\Apps\\Notekeeper\\"},
        {"E:\\", "E:\\Notekeeper"},
        {"E:", "E:\\Notekeeper"},
        {deep, deep},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.typed);
        LRESULT limit = 0;
        LOOK look = [&](SETUPDIALOGBOX&, DATADIALOG& page) {
            limit = SendDlgItemMessageA(page.hWnd, IDC_DIR_EDIT, EM_GETLIMITTEXT, 0, 0);
        };
        Visit(STEPDIR, {Look(look), Type(IDC_DIR_EDIT, c.typed.c_str()), Click(IDC_NEXT)});
        EXPECT_EQ(gInstallDir.Text(), c.left);
        EXPECT_EQ(limit, OSYS::MAXPATH - 1);
    }
}

TEST_F(PageTest, FolderOfAReinstallationOrUpdateIsTheEarlierOne)
{
    for (const char* type : {"1", "2"}) {
        SCOPED_TRACE(type);
        Configure("InstallDirectory=C:\\\\Configured\n");
        gInstallType = STRING(type);
        gInstallDir = STRING("C:\\Earlier\\Notekeeper");
        std::string shown;
        bool edit = true, browse = true;
        LOOK look = [&](SETUPDIALOGBOX&, DATADIALOG& page) {
            shown = ItemText(page.hWnd, IDC_DIR_EDIT);
            edit = Enabled(page.hWnd, IDC_DIR_EDIT);
            browse = Enabled(page.hWnd, IDC_DIR_BROWSE);
        };
        EXPECT_EQ(Visit(STEPDIR, {Look(look), Click(IDC_NEXT)}), NAV_NEXT);
        EXPECT_EQ(shown, "C:\\Earlier\\Notekeeper");
        EXPECT_FALSE(edit);
        EXPECT_FALSE(browse);
        EXPECT_STREQ(gInstallDir.Text(), "C:\\Earlier\\Notekeeper");
    }
}

TEST_F(PageTest, FolderPagePassedOverWhenSkippedOrForAHandheld)
{
    Configure("InstallSkipInstallDir=1\n");
    gInstallDir = STRING("F:\\");
    EXPECT_EQ(Visit(STEPDIR, {}), NAV_NEXT);
    EXPECT_FALSE(gVisit.shown);
    EXPECT_STREQ(gInstallDir.Text(), "F:\\Notekeeper") << "completed all the same";

    Configure("ActiveSyncInstall=1\n");
    gActiveSyncManager = STRING("C:\\Sync\\CEAppMgr.exe");
    EXPECT_EQ(Visit(STEPDIR, {}), NAV_NEXT);
    EXPECT_FALSE(gVisit.shown);
    EXPECT_STREQ(gInstallDir.Text(), "C:\\Sync\\Notekeeper");
    gActiveSyncManager = STRING();
}

// The user moves the folder picker's selection from the child folder one folder up. The picker
// may still be busy selecting its initial folder and take the selection back down: the move is
// made again until the parent stays selected.
bool SelectParentFolder(HWND picker, const std::string& child, const std::string& parentName)
{
    HWND tree = FindWindowExA(picker, nullptr, "SysTreeView32", nullptr);
    for (DWORD start = GetTickCount(); tree && GetTickCount() - start < 30000; Sleep(50)) {
        std::string selected = ROBOT::SelectedFolderName(picker);
        if (_stricmp(selected.c_str(), parentName.c_str()) == 0) {
            if (ROBOT::WaitIdle(picker) &&
                _stricmp(ROBOT::SelectedFolderName(picker).c_str(), parentName.c_str()) == 0)
                return true;
            continue;
        }
        if (_stricmp(selected.c_str(), child.c_str()) != 0)
            continue;
        LRESULT current = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
        LRESULT parent = current ? SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT, current) : 0;
        if (parent)
            SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, parent);
    }
    return false;
}

HWND OwnedDialog(HWND owner, int timeoutMs)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(timeoutMs); Sleep(50))
        for (HWND top = FindWindowExA(nullptr, nullptr, "#32770", nullptr); top;
             top = FindWindowExA(nullptr, top, "#32770", nullptr))
            if (GetWindow(top, GW_OWNER) == owner && IsWindowVisible(top))
                return top;
    return nullptr;
}

TEST_F(PageTest, FolderBrowsePutsTheChosenFolderIntoTheField)
{
    SHALLOWFOLDER shallow;
    fs::path target = fs::path(shallow.Path()) / "Chosen target";
    fs::create_directories(target);
    const std::string& parent = shallow.Path();
    gInstallDir = STRING(target.string().c_str());
    bool picked = false;
    std::string shown, seen;
    // The picker runs its own loop inside the click: the whole user's part is one action.
    USERACTION browse = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
        // Wine's picker now and then never reaches the folder it was asked to select at its
        // start; a user would cancel and browse again, and so does the test, once.
        bool initial = false;
        for (int attempt = 0; attempt < 2 && !initial; ++attempt) {
            std::thread user([&] {
                HWND picker = OwnedDialog(w.hWnd, 30000);
                initial = picker && ROBOT::WaitFolderSelection(picker, "Chosen target", 20000);
                picked = initial && SelectParentFolder(picker, "Chosen target", shallow.Name()) &&
                         ROBOT::PressButton(picker, IDOK);
                if (picker && !picked) {
                    seen += (initial ? "went up to " : "started at ") +
                            ROBOT::SelectedFolderName(picker) + "; ";
                    ROBOT::PressButton(picker, IDCANCEL);
                }
            });
            HWND button = GetDlgItem(page.hWnd, IDC_DIR_BROWSE);
            SendMessageA(page.hWnd, WM_COMMAND, MAKEWPARAM(IDC_DIR_BROWSE, BN_CLICKED),
                         LPARAM(button));
            user.join();
        }
        shown = ItemText(page.hWnd, IDC_DIR_EDIT);
        PostMessageA(w.Control(IDC_NEXT).hWnd, BM_CLICK, 0, 0);
    };
    EXPECT_EQ(Visit(STEPDIR, {browse}), NAV_NEXT);
    EXPECT_TRUE(picked) << "the picker should start at the field's folder and go one up; it " << seen;
    EXPECT_EQ(ombix_stricmp(shown.c_str(), parent.c_str()), 0) << shown;
    EXPECT_EQ(ombix_stricmp(gInstallDir.Text(), parent.c_str()), 0) << gInstallDir.Text();
}

} // namespace
