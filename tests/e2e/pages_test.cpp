// The wizard's first pages in the real setup.exe, driven with the robot: what an installed copy
// of the product makes of the welcome, licence and folder pages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lang/langids.h"
#include "tests/e2e/setuprun.h"
#include "tests/e2e/wizardrun.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace WIZARDRUN;

namespace {

constexpr const char* UNINSTALLKEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class PagesRun : public testing::Test {
protected:
    void SetUp() override
    {
        static int run = 0;
        folder = dir.Path();
        MakeDistribution(folder);
        earlier = folder / "earlier";
        fresh = folder / "fresh";
        fs::create_directories(earlier);
        iniKey =
            "OmbixPagesRun" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++run);
    }
    void TearDown() override { RegDeleteKeyA(HKEY_LOCAL_MACHINE, (UNINSTALLKEY + iniKey).c_str()); }

    void WriteConfig(const std::string& extra)
    {
        std::ofstream(folder / "setup.cfg")
            << "AppName=Notekeeper\nAppVersion=6.0\nIniKey=" << iniKey << "\nInstallPath=*"
            << ConfigValue(fresh.string()) << "\n"
            << extra;
    }
    // An uninstall entry as an earlier installation leaves it.
    void Install(const char* version)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (UNINSTALLKEY + iniKey).c_str(), 0, nullptr,
                                  0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        std::string path = earlier.string();
        RegSetValueExA(key, "UninstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       DWORD(path.size() + 1));
        RegSetValueExA(key, "DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       DWORD(strlen(version) + 1));
        RegCloseKey(key);
    }

    SCRATCHDIR dir;
    fs::path folder, earlier, fresh;
    std::string iniKey;
};

int CheckedOption(HWND page)
{
    for (int id : {IDC_WELCOME_NEW, IDC_WELCOME_SAME, IDC_WELCOME_UPDATE})
        if (ROBOT::GetCheck(GetDlgItem(page, id)) == BST_CHECKED)
            return id;
    return 0;
}

TEST_F(PagesRun, InstalledCopySteersTheLicenceAndFolderPages)
{
    struct CASE {
        const char* name;
        const char* installed; // null: no uninstall entry
        const char* extra;
        int checked;
        bool sameOffered, updateOffered;
        bool licence;    // the licence page comes between welcome and folder
        bool earlierDir; // the folder page shows the earlier installation's folder
        bool fixedDir;   // and the user cannot change it
    } cases[] = {
        {"nothing installed", nullptr, "", IDC_WELCOME_NEW, false, false, true, false, false},
        {"the same version", "6.00", "", IDC_WELCOME_SAME, true, false, false, true, true},
        {"an older version", "5.0", "", IDC_WELCOME_UPDATE, false, true, true, true, true},
        {"InstallType 3", nullptr, "InstallType=3\n", IDC_WELCOME_UPDATE, false, false, true, false,
         true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (UNINSTALLKEY + iniKey).c_str());
        if (c.installed)
            Install(c.installed);
        WriteConfig(c.extra);
        SETUPPROCESS setup(folder, "");
        HWND wizard = WaitForWizard(setup.Id());
        ASSERT_NE(wizard, nullptr);
        HWND welcome = CurrentPage(wizard);
        ASSERT_EQ(GetDlgCtrlID(welcome), IDD_WELCOME);
        EXPECT_EQ(CheckedOption(welcome), c.checked);
        EXPECT_EQ(ROBOT::IsEnabled(GetDlgItem(welcome, IDC_WELCOME_SAME)), c.sameOffered);
        EXPECT_EQ(ROBOT::IsEnabled(GetDlgItem(welcome, IDC_WELCOME_UPDATE)), c.updateOffered);

        HWND page = ClickAndWait(wizard, IDC_NEXT);
        if (c.licence) {
            ASSERT_EQ(GetDlgCtrlID(page), IDD_LICENSE);
            EXPECT_FALSE(ROBOT::IsEnabled(GetDlgItem(wizard, IDC_NEXT))) << "not accepted yet";
            ASSERT_TRUE(ROBOT::SetCheck(GetDlgItem(page, IDC_LICENSE_ACCEPT), BST_CHECKED));
            EXPECT_TRUE(ROBOT::IsEnabled(GetDlgItem(wizard, IDC_NEXT)));
            page = ClickAndWait(wizard, IDC_NEXT);
        }
        ASSERT_EQ(GetDlgCtrlID(page), IDD_DIR) << "the licence is passed over forwards";
        HWND edit = GetDlgItem(page, IDC_DIR_EDIT);
        EXPECT_EQ(ROBOT::GetText(edit), (c.earlierDir ? earlier : fresh).string());
        EXPECT_EQ(ROBOT::IsEnabled(edit), !c.fixedDir);
        EXPECT_EQ(ROBOT::IsEnabled(GetDlgItem(page, IDC_DIR_BROWSE)), !c.fixedDir);

        page = ClickAndWait(wizard, IDC_BACK);
        EXPECT_EQ(GetDlgCtrlID(page), c.licence ? IDD_LICENSE : IDD_WELCOME) << "and backwards";
        ASSERT_TRUE(Cancel(setup.Id(), wizard, IDNO));
        EXPECT_EQ(setup.Finish().exitCode, 0u);
    }
}

} // namespace
