// The terminal product's hooks in the real setup.exe, driven with the robot.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lang/langids.h"
#include "tests/e2e/setuprun.h"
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
            << ConfigValue(install.string()) << "\n" << extra;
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
        WriteConfig(c.version, "InstallSkipInstallType=1\nInstallLicenseAgree=1\nInstallSkipLicense=1\n");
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

} // namespace
