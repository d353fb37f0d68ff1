// The terminal product's hooks in the real setup.exe, driven with the robot.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "lang/langids.h"

#include <shlobj.h>
#include "tests/e2e/setuprun.h"
#include "tests/e2e/uninstallrun.h"
#include "tests/e2e/wizardrun.h"
#include "tests/hooks/vokhooktest.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace WIZARDRUN;
using namespace VOKTEST;

namespace {

class TerminalRun : public testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.Path();
        MakeDistribution(folder);
        earlier = folder / "VOK4";
        install = folder / "VOK";
        MakeTree(earlier, {{"Options/standard.cfg", "settings"}, {"PHONEBK", "hosts"}});
        WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK4", "HomePath", earlier.string());
    }
    void WriteConfig(const std::string& version, const std::string& extra)
    {
        std::ofstream(folder / "setup.cfg")
            << "AppName=VOK\nAppVersion=" << version << "\nInstallPath=*"
            << ConfigValue(install.string()) << "\n"
            << extra;
    }

    PRODUCTKEYS keys;
    SCRATCHDIR dir;
    fs::path folder, earlier, install;
};

// The hooks differ in what they make of an earlier version 4 on the folder page: version 6 and
// version 5 each show their own hint, version 4 asks on leaving the page whether its settings
// go along.
TEST_F(TerminalRun, ProductVersionChoosesTheHook)
{
    struct CASE {
        const char* version;
        int hint; // 0: the page's own text
    } cases[] = {{"4.79", 0},
                 {"4.8", IDS_DIR_HINT_V5},
                 {"5.55", IDS_DIR_HINT_V5},
                 {"5.6", IDS_DIR_HINT_V6},
                 {"6.00", IDS_DIR_HINT_V6}};
    std::string hint5 = ModuleString("setupenglish.dll", IDS_DIR_HINT_V5);
    std::string hint6 = ModuleString("setupenglish.dll", IDS_DIR_HINT_V6);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.version);
        WriteConfig(c.version,
                    "InstallSkipInstallType=1\nInstallLicenseAgree=1\nInstallSkipLicense=1\n");
        SETUPPROCESS setup(folder, "");
        HWND wizard = WaitForWizard(setup.Id());
        ASSERT_NE(wizard, nullptr);
        HWND page = CurrentPage(wizard);
        ASSERT_EQ(GetDlgCtrlID(page), IDD_DIR);
        std::string hint = ROBOT::GetText(GetDlgItem(page, IDC_DIR_HINT));
        if (c.hint)
            EXPECT_EQ(hint, ModuleString("setupenglish.dll", c.hint));
        else
            EXPECT_TRUE(hint != hint5 && hint != hint6) << hint;

        ASSERT_TRUE(ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL)));
        ROBOT::BOX first;
        ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDNO, &first));
        bool asked = first.text.find(earlier.string()) != std::string::npos;
        EXPECT_EQ(asked, c.hint == 0) << first.text;
        if (asked) {
            EXPECT_TRUE(ROBOT::WaitGone(first.window));
            EXPECT_TRUE(ROBOT::AnswerBox(setup.Id(), IDNO, nullptr)) << "then the leave question";
        }
        EXPECT_EQ(setup.Finish().exitCode, 0u);
    }
}

// ---- the sample distribution of the terminal product ----

fs::path Terminal()
{
    return BinDir().parent_path() / "dist" / "terminal";
}

std::string Text(int id)
{
    return ModuleString("setupenglish.dll", id);
}

class TerminalInstall : public TerminalRun {
protected:
    void SetUp() override
    {
        TerminalRun::SetUp();
        data = fs::path(dir.Path()) / "VOK data";
        fs::copy_file(Terminal() / "setup.fil", folder / "setup.fil");
        // The sample's description behind keys of this test: of two equal keys the first wins.
        std::ofstream(folder / "setup.cfg")
            << "InstallPath=*" << ConfigValue(install.string())
            << "\nInstallLicenseAgree=1\nInstallProgramGroup=3\nDesktopIcon=0\n"
            << ReadText(Terminal() / "setup.cfg");
    }
    // Next until the page with this template shows; the copy page is waited for.
    HWND NextUntil(HWND wizard, int pageId)
    {
        for (int i = 0; i < 8 && CurrentPageId(wizard) != pageId; ++i) {
            if (CurrentPageId(wizard) == IDD_COPY)
                ROBOT::WaitText(GetDlgItem(CurrentPage(wizard), IDC_COPY_STATUS),
                                Text(IDS_COPY_DONE).c_str(), 60000);
            ClickAndWait(wizard, IDC_NEXT);
        }
        EXPECT_EQ(CurrentPageId(wizard), pageId);
        return CurrentPage(wizard);
    }
    std::string Started()
    {
        fs::path record = install / "vok-started.txt";
        for (int waited = 0; waited < 100 && !fs::exists(record); ++waited)
            Sleep(100);
        Sleep(300);
        return ReadText(record);
    }

    fs::path data;
};

fs::path ProgramsMenu()
{
    char folder[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, 0, folder);
    return folder;
}

TEST_F(TerminalInstall, PagesWriteAdminIniCarryTheEarlierSettingsOverAndStartTheProduct)
{
    // Version 4 was installed into the same folder, with a program group of its own.
    fs::path oldGroup =
        ProgramsMenu() / ("OmbixTerminalE2E" + std::to_string(GetCurrentProcessId()));
    MakeTree(oldGroup, {{"VOK.lnk", "link"}});
    std::string version4 = std::string(UNINSTALL) + "VOK4";
    WriteText(HKEY_LOCAL_MACHINE, version4, "UninstallPath", install.string());
    WriteText(HKEY_LOCAL_MACHINE, version4, "UninstallStartmenu", oldGroup.string());

    SETUPPROCESS setup(folder, "");
    HWND wizard = WaitForWizard(setup.Id());
    ASSERT_NE(wizard, nullptr);
    HWND page = NextUntil(wizard, IDD_USAGE);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ROBOT::GetCheck(GetDlgItem(page, IDC_USAGE_TYPE5)), BST_CHECKED);
    ASSERT_TRUE(ROBOT::SetCheck(GetDlgItem(page, IDC_USAGE_TYPE4), BST_CHECKED));
    ASSERT_TRUE(ROBOT::Select(GetDlgItem(page, IDC_USAGE_LIST), 0));

    page = ClickAndWait(wizard, IDC_NEXT);
    ASSERT_EQ(GetDlgCtrlID(page), IDD_DATAFOLDER);
    EXPECT_NE(ROBOT::GetText(GetDlgItem(page, IDC_DATAFOLDER_PROFILE)).find("VOK6 Files"),
              std::string::npos);
    EXPECT_FALSE(ROBOT::IsEnabled(GetDlgItem(page, IDC_DATAFOLDER_EDIT)));
    ASSERT_TRUE(ROBOT::SetCheck(GetDlgItem(page, IDC_DATAFOLDER_CUSTOM), BST_CHECKED));
    EXPECT_TRUE(ROBOT::IsEnabled(GetDlgItem(page, IDC_DATAFOLDER_EDIT)));
    ASSERT_TRUE(ROBOT::SetText(GetDlgItem(page, IDC_DATAFOLDER_EDIT), data.string().c_str()));

    ASSERT_TRUE(ROBOT::Click(GetDlgItem(wizard, IDC_NEXT)));
    ROBOT::BOX question;
    ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDYES, &question, 30000));
    EXPECT_NE(question.text.find(earlier.string()), std::string::npos) << question.text;
    ROBOT::WaitGone(question.window);
    for (int i = 0; i < 100 && CurrentPageId(wizard) != IDD_FINISH; ++i)
        Sleep(100);
    ASSERT_EQ(CurrentPageId(wizard), IDD_FINISH);
    ASSERT_TRUE(ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL)));
    EXPECT_EQ(setup.Finish().exitCode, 0u);

    EXPECT_EQ(ReadText(install / "admin.ini"),
              "ConfigDataFolder=\"" + data.string() +
                  "\"\r\nSetupCreatedConfig=yes\r\nSetupDefaultConfig=\"4\"\r\n"
                  "SetupSubsystems=\"21000000.11000000\"");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, std::string(UNINSTALL) + "VOK6", "%VOKFILES%"),
              data.string());
    EXPECT_EQ(ReadFile(data / "Options" / "standard.cfg"), "settings");
    EXPECT_EQ(ReadFile(data / "Previous Version Files (Backup)" / "Options" / "standard.cfg"),
              "settings");
    EXPECT_EQ(ReadFile(data / "Options" / "VOKHOSTS.INI"), "hosts");
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK6", "SetupForceWorkdir"), 1);
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, INTERPRETER, "GlobalSCBs"), 0);
    EXPECT_EQ(Started(), "started in " + install.string() + " with ''\n");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, version4)) << "the older entry in the folder goes";
    EXPECT_FALSE(fs::exists(oldGroup)) << "and with it its program group";
    fs::remove_all(oldGroup);

    // Installed again over itself: the pages pass, the first configuration stays.
    std::string adminIni = ReadText(install / "admin.ini");
    fs::remove(install / "vok-started.txt");
    SETUPPROCESS again(folder, "");
    wizard = WaitForWizard(again.Id());
    ASSERT_NE(wizard, nullptr);
    NextUntil(wizard, IDD_FINISH);
    ASSERT_TRUE(ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL)));
    EXPECT_EQ(again.Finish().exitCode, 0u);
    EXPECT_EQ(ReadText(install / "admin.ini"), adminIni);
    EXPECT_EQ(Started(), "started in " + install.string() + " with ''\n");
}

TEST_F(TerminalInstall, Version4TakesTheEarlierSettingsAtTheEndOfTheCopy)
{
    std::string description = ReadText(folder / "setup.cfg");
    std::ofstream(folder / "setup.cfg") << "AppVersion=4.79\n" << description;
    SETUPPROCESS setup(folder, "");
    HWND wizard = WaitForWizard(setup.Id());
    ASSERT_NE(wizard, nullptr);
    HWND folderPage = NextUntil(wizard, IDD_DIR);
    ASSERT_TRUE(ROBOT::Click(GetDlgItem(wizard, IDC_NEXT)));
    ROBOT::BOX question;
    ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDYES, &question, 30000));
    EXPECT_NE(question.text.find(earlier.string()), std::string::npos) << question.text;
    ROBOT::WaitGone(question.window);
    // The next click belongs to the copy page: one that reached the folder page as it ended
    // would land on the copy page's disabled Next, which Wine passes on.
    WaitForPageAfter(wizard, folderPage);
    NextUntil(wizard, IDD_FINISH);
    ASSERT_TRUE(ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL)));
    EXPECT_EQ(setup.Finish().exitCode, 0u);

    EXPECT_EQ(ReadFile(install / "OPTIONS" / "standard.cfg"), "settings");
    EXPECT_EQ(ReadFile(install / "PHONEBK"), "hosts");
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, INTERPRETER, "GlobalSCBs"), 0);
    EXPECT_FALSE(fs::exists(install / "admin.ini")) << "version 4 has no pages";
    EXPECT_FALSE(fs::exists(install / "vok-started.txt")) << "nor does it start the product";
}

// An unattended installation: the hook takes its defaults and the product is not started.
TEST_F(TerminalInstall, AQuietInstallationDoesNotStartTheProduct)
{
    fs::path log = fs::path(dir.Path()) / "quiet.log";
    SETUPRUN run = RunSetup(folder, "/QUIET \"/LOGIT:" + log.string() + "\"");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.boxes.empty());
    ASSERT_TRUE(fs::exists(install / "vok.exe"));
    // Long enough for a started program to have noted its start.
    Sleep(2000);
    EXPECT_FALSE(fs::exists(install / "vok-started.txt"));
    std::string logged = ReadText(log);
    EXPECT_NE(logged.find("unattended run: the product is not started"), std::string::npos);
    EXPECT_NE(logged.find("unattended run: the earlier settings are not carried over"),
              std::string::npos);
}

// ---- removal ----

struct BOXSEARCH {
    DWORD process;
    const std::string* text;
    HWND found;
};

BOOL CALLBACK FindBoxNaming(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<BOXSEARCH*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HWND text = GetDlgItem(window, 0xFFFF);
    if (process != search->process || !text ||
        ROBOT::GetText(text).find(*search->text) == std::string::npos)
        return TRUE;
    search->found = window;
    return FALSE;
}

// Answers, on a thread of its own, the message box of the process whose text names what it is
// given; the other boxes of the run are left to the wizard's driver.
class BOXNAMING {
public:
    BOXNAMING(DWORD process, std::string text, int button)
        : worker([this, process, text, button] {
              for (int waited = 0; waited < 600 && !answered; ++waited) {
                  BOXSEARCH search{process, &text, nullptr};
                  EnumWindows(FindBoxNaming, reinterpret_cast<LPARAM>(&search));
                  if (search.found) {
                      ROBOT::WaitIdle(search.found);
                      answered = ROBOT::ReadBox(search.found, &box) &&
                                 ROBOT::PressButton(search.found, button);
                  }
                  Sleep(100);
              }
          })
    {
    }
    ~BOXNAMING() { Wait(); }
    bool Wait()
    {
        if (worker.joinable())
            worker.join();
        return answered;
    }
    ROBOT::BOX box;

private:
    std::atomic<bool> answered{false};
    std::thread worker;
};

// The uninstall key chooses the hook: each offers the data folder that its own version recorded.
TEST_F(TerminalRun, UninstallKeyChoosesTheHookThatOffersItsDataFolder)
{
    fs::path data5 = folder / "VOK5 data", data6 = folder / "VOK6 data";
    struct CASE {
        const char* key;
        fs::path offered, kept;
    } cases[] = {{"vok5", data5, data6}, {"VOK6", data6, data5}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.key);
        MakeTree(data5, {{"Options/standard.cfg", "5"}});
        MakeTree(data6, {{"Options/standard.cfg", "6"}});
        WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK5", "%VOKFILES%", data5.string());
        WriteText(HKEY_CURRENT_USER, std::string(OMBIX) + "VOK6", "%VOKFILES%", data6.string());
        fs::create_directories(install);
        MakeDistribution(install);
        WriteText(HKEY_LOCAL_MACHINE, std::string(UNINSTALL) + c.key, "UninstallPath",
                  install.string());
        SETUPPROCESS setup(install, std::string("-remove ") + c.key + " -final");
        BOXNAMING question(setup.Id(), c.offered.filename().string(), IDYES);
        UNINSTALLRUN::WIZARDSEEN seen =
            UNINSTALLRUN::DriveWizard(setup.Id(), {IDC_UNINST_REMOVEALL, {IDYES}});
        EXPECT_TRUE(question.Wait()) << "no question for " << c.offered;
        EXPECT_TRUE(seen.finished);
        EXPECT_EQ(setup.Finish().exitCode, 0u);
        EXPECT_FALSE(fs::exists(c.offered));
        EXPECT_EQ(ReadFile(c.kept / "Options" / "standard.cfg"), c.key[3] == '5' ? "6" : "5");
        UNINSTALLRUN::ForgetPendingDeletes(install);
        PRODUCTKEYS::Clear();
    }
}

} // namespace
