// The installation wizard of the real setup.exe, driven with the robot.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lang/langids.h"
#include "setup/setupmain.h"
#include "wizard/uninstallentry.h"
#include "wizard/steps.h"
#include "tests/e2e/setuprun.h"
#include "tests/e2e/wizardrun.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace WIZARDRUN;

namespace {

constexpr const char* ENTRY = "OmbixWizardE2E";

// The pages of the engine's steps, in the order of the step table.
const std::vector<int> ENGINEPAGES = {IDD_WELCOME,   IDD_LICENSE, IDD_DIR,   IDD_COPY,
                                      IDD_STARTMENU, IDD_ADV,     IDD_FINISH};
// What the user sees of them without an advertisement.
const std::vector<int> WITHOUTADVERT = {IDD_WELCOME, IDD_LICENSE,   IDD_DIR,
                                        IDD_COPY,    IDD_STARTMENU, IDD_FINISH};

class WizardRun : public testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.Path();
        MakeDistribution(folder);
        install = folder / "installed";
        fs::create_directories(install);
        for (const char* name : {"a.txt", "b.txt", "keep.txt"})
            std::ofstream(install / name) << name;
        // The copy page needs a product archive: the sample's small one does.
        fs::copy_file(Sample() / "custom.fil", folder / "setup.fil");
    }
    static fs::path Sample() { return BinDir().parent_path() / "dist" / "sample"; }
    void TearDown() override
    {
        _putenv("OMBIX_HOOKLOG=");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALLKEY) + ENTRY).c_str());
    }
    void UseHook()
    {
        fs::copy_file(BinDir() / "testhook.dll", folder / "SETUPHOOK.dll");
        hookLog = folder / "hook.log";
        _putenv(("OMBIX_HOOKLOG=" + hookLog.string()).c_str());
    }
    void WriteConfig()
    {
        std::ofstream(folder / "setup.cfg")
            << "AppName=Hooked\nAppVersion=1.0\nInstallPath=*" << ConfigValue(install.string())
            << "\nDeleteAfterExtract=a.txt||b.txt\n";
    }
    // Next from the first page to the last; the pages seen on the way.
    std::vector<int> WalkToTheLastPage(HWND wizard)
    {
        std::vector<int> pages = {CurrentPageId(wizard)};
        while (IsWindowVisible(GetDlgItem(wizard, IDC_NEXT)) && pages.size() < 20) {
            // Next waits for the licence to be accepted.
            if (pages.back() == IDD_LICENSE)
                ROBOT::SetCheck(ROBOT::FindControl(CurrentPage(wizard), IDC_LICENSE_ACCEPT),
                                BST_CHECKED);
            HWND page = ClickAndWait(wizard, IDC_NEXT);
            if (!page)
                break;
            pages.push_back(GetDlgCtrlID(page));
        }
        return pages;
    }

    SCRATCHDIR dir;
    fs::path folder, install, hookLog;
};

// The events of a step; the copy step's worker sends its own between them, and the start-menu
// step tells of the program group and of the shortcuts when the user leaves it with Next.
std::string StepEvents(int step, int page, int code, const fs::path& install)
{
    std::string s = std::to_string(step) + " 'Hooked Setup' page " + std::to_string(page);
    std::string copy = "NewSetupHook 7 0 0\nSetupHook 8 " + install.string() +
                       "\nNewSetupHook 8 0 0\n";
    std::string shortcuts = "NewSetupHook 9 0 table\nNewSetupHook 10 0 table\n";
    return "NewSetupHook 5 " + s + " callback 0\n" + (page == IDD_COPY ? copy : "") +
           (page == IDD_STARTMENU && code == NAV_NEXT ? shortcuts : "") + "NewSetupHook 6 " + s +
           " callback " + std::to_string(code) + "\n";
}

TEST_F(WizardRun, CompletedRunWithAHookLibrary)
{
    WriteConfig();
    UseHook();
    SETUPPROCESS setup(folder, "");
    HWND wizard = WaitForWizard(setup.Id());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(ROBOT::GetText(wizard), "Hooked Setup");
    EXPECT_EQ(WalkToTheLastPage(wizard), WITHOUTADVERT);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(wizard, IDC_BACK)));
    EXPECT_EQ(ROBOT::GetText(GetDlgItem(wizard, IDC_CANCEL)),
              ModuleString("setupenglish.dll", IDS_FINISH_BUTTON));

    ASSERT_TRUE(ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL)));
    ROBOT::BOX final;
    ASSERT_TRUE(ROBOT::FindBox(setup.Id(), 30000));
    std::string beforeAnswer = ReadText(hookLog);
    ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDOK, &final));
    SETUPRUN run = setup.Finish();
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(final.title, ModuleString("setupenglish.dll", IDS_SETUP_CAPTION) + " Hooked");
    EXPECT_EQ(final.text, "Hooked has been installed successfully.");
    EXPECT_EQ(beforeAnswer.find("NewSetupHook 13"), std::string::npos) << "13 follows the box";

    std::string expected = "SetupHook 1 (null)\nNewSetupHook 0 0 table\nNewSetupHook 1 9 table\n";
    for (size_t i = 0; i < ENGINEPAGES.size(); ++i)
        expected += StepEvents(int(i) + 1, ENGINEPAGES[i], i + 1 < ENGINEPAGES.size() ? 149 : 0,
                               install);
    expected += "SetupHook 2 " + install.string() + "\nNewSetupHook 2 1 0\nNewSetupHook 13 1 0\n";
    EXPECT_EQ(ReadText(hookLog), expected);
    EXPECT_FALSE(fs::exists(install / "a.txt"));
    EXPECT_FALSE(fs::exists(install / "b.txt"));
    EXPECT_TRUE(fs::exists(install / "keep.txt"));
}

TEST_F(WizardRun, CancelOnTheWelcomePageAsksAndYesStays)
{
    WriteConfig();
    const char* entry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OmbixE2ECancel";
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, entry);
    std::ofstream(folder / "setup.cfg", std::ios::app) << "IniKey=OmbixE2ECancel\n";
    UseHook();
    SETUPPROCESS setup(folder, "");
    HWND wizard = WaitForWizard(setup.Id());
    ASSERT_NE(wizard, nullptr);
    HWND welcome = CurrentPage(wizard);
    ROBOT::BOX question;
    ASSERT_TRUE(Cancel(setup.Id(), wizard, IDYES, &question));
    EXPECT_EQ(question.title, "Hooked Setup");
    EXPECT_EQ(Flat(question.text), Flat(ModuleString("setupenglish.dll", IDS_LEAVE_SETUP)));
    // The welcome page again, made afresh.
    // The box gives the wizard back before the page is made again.
    HWND again = ROBOT::WaitIdle(wizard) ? WaitForPageAfter(wizard, welcome) : nullptr;
    EXPECT_EQ(GetDlgCtrlID(again), IDD_WELCOME);
    EXPECT_NE(again, welcome);
    ASSERT_TRUE(Cancel(setup.Id(), wizard, IDNO));
    SETUPRUN run = setup.Finish();
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadText(hookLog), "SetupHook 1 (null)\nNewSetupHook 0 0 table\nNewSetupHook 1 9 "
                                 "table\n" +
                                     StepEvents(1, IDD_WELCOME, 0, install) +
                                     StepEvents(1, IDD_WELCOME, 0, install) +
                                     "NewSetupHook 2 0 0\n");
    EXPECT_FALSE(fs::exists(install / "a.txt")) << "deleted after a cancelled wizard too";
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, entry, 0, KEY_READ, &key), ERROR_SUCCESS)
        << "a cancelled installation leaves no uninstall key behind";
    if (key)
        RegCloseKey(key);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, entry);
}

TEST_F(WizardRun, SampleDistributionInGermanWalksThroughEveryPage)
{
    // The sample as it is, installed into this test's folder under a name of its own, without
    // shortcuts (the start-menu page comes preset to none); the first of two equal keys wins.
    std::ofstream(folder / "setup.cfg")
        << "IniKey=" << ENTRY << "\nInstallPath=*" << ConfigValue(install.string())
        << "\nFileTypes=\nStartmenuName=Notekeeper Wizard E2E\nInstallProgramGroup=3\n"
        << "InstallDesktopIcon=0\n"
        << ReadText(Sample() / "setup.cfg");
    fs::copy_file(Sample() / "setup.fil", folder / "setup.fil", fs::copy_options::overwrite_existing);
    fs::copy_file(Sample() / "custom.fil", folder / "custom.fil");
    fs::copy_file(Sample() / "advert.txt", folder / "advert.txt");
    SETUPPROCESS setup(folder, "-LANG ger");
    HWND wizard = WaitForWizard(setup.Id());
    ASSERT_NE(wizard, nullptr);
    std::string caption = ModuleString("setupgerman.dll", IDS_SETUP_CAPTION);
    EXPECT_EQ(ROBOT::GetText(wizard), caption.replace(caption.find("Ombix"), 5, "Notekeeper"));
    EXPECT_EQ(WalkToTheLastPage(wizard), ENGINEPAGES);
    EXPECT_EQ(ROBOT::GetText(GetDlgItem(wizard, IDC_CANCEL)),
              ModuleString("setupgerman.dll", IDS_FINISH_BUTTON));
    EXPECT_EQ(ROBOT::GetText(GetDlgItem(CurrentPage(wizard), IDC_FINISH_TEXT)),
              "Notekeeper ist bereit. Starten Sie es aus der Programmgruppe oder vom Desktop.");
    ASSERT_TRUE(ROBOT::Click(GetDlgItem(wizard, IDC_CANCEL)));
    ROBOT::BOX final;
    ASSERT_TRUE(ROBOT::AnswerBox(setup.Id(), IDOK, &final, 30000));
    EXPECT_EQ(final.text, "Notekeeper wurde erfolgreich installiert.");
    EXPECT_EQ(setup.Finish().exitCode, 0u);
    EXPECT_TRUE(fs::exists(install / "notekeeper.exe"));
}

} // namespace
