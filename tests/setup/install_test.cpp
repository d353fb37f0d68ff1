// The copy step in the test's own process: its pieces, and whole installation runs whose hooks
// pass every page but the copy page and look at that page when it is left.

#include "setup/install.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "frame/ombix_win32.h"
#include "log/win32api.h"

#include <commctrl.h>

#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "setup/registration.h"
#include "setup/setupmain.h"
#include "wizard/uninstallentry.h"
#include "tests/services/zipbuilder.h"
#include "tests/setup/wizardscript.h"
#include "tests/support/testsupport.h"

using namespace WIZARDSCRIPT;
namespace fs = std::filesystem;

namespace {

constexpr const char* ENTRY = "OmbixInstallTest";

TEST(CopyProgress, ExactForEverySize)
{
    constexpr uint64_t MB = 1 << 20;
    constexpr uint64_t GB = 1 << 30;
    struct CASE {
        uint64_t done, total;
        int position;
    } const cases[] = {
        {0, 0, 0},
        {0, 100, 0},
        {99, 100, 99},
        {100, 100, 100},
        {1, 3, 33},
        // Past 21 MB, done times 100 no longer fits 32 bits.
        {30 * MB, 60 * MB, 50},
        {3 * GB, 4 * GB, 75},
        {5 * GB - 1, 5 * GB, 99},
        {UINT64_MAX / 100 - 1, UINT64_MAX / 100, 99},
        {UINT64_MAX, UINT64_MAX, 100},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(CopyProgress(c.done, c.total), c.position) << c.done << " of " << c.total;
}

TEST(InstalledFiles, ProbeFilesAndTheList)
{
    for (const char* probe : {"dummy.tmp", "DUMMY.TMP", "sub/dummy.tmp", "mydummy.tmp"})
        EXPECT_TRUE(IsProbeFile(probe)) << probe;
    for (const char* other : {"dummy.tmp.bak", "dummy.tm", "", "sub/"})
        EXPECT_FALSE(IsProbeFile(other)) << other;

    INSTALLEDFILES files;
    EXPECT_EQ(std::string(files.Text().Text()), "");
    for (const char* name : {"a.exe", "sub/", "sub/b.txt"})
        files.Add(name);
    EXPECT_EQ(std::string(files.Text().Text()), "a.exe|sub/|sub/b.txt");
}

// What the hooks saw of a run.
struct COPYRUN {
    std::string events;
    // Of the copy page as it was left; the bar at event 8; event 7's words.
    std::string status;
    bool back = false, next = false, cancel = false;
    int position = -1, code = -1;
    std::string progressClass;
    INT_PTR installType = -1;
} gCopy;

void Event(const std::string& text)
{
    gCopy.events += (gCopy.events.empty() ? "" : " ") + text;
}

bool Enabled(HWND frame, int id)
{
    return IsWindowEnabled(GetDlgItem(frame, id)) != FALSE;
}

int WINAPI CopyHook(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR, INT_PTR a6)
{
    HWND frame = reinterpret_cast<HWND>(a3);
    if (event == HOOK_BEFORESTEP && value != STEPCOPY) {
        int button = value == STEPFINISH ? IDC_CANCEL : IDC_NEXT;
        PostMessageA(GetDlgItem(frame, button), BM_CLICK, 0, 0);
    }
    if (event == HOOK_AFTERSTEP) {
        // A step that passes over its page leaves the click meant for it behind.
        MSG stale;
        while (PeekMessageA(&stale, nullptr, BM_CLICK, BM_CLICK, PM_REMOVE)) {
        }
    }
    if (event == HOOK_BEFORECOPY) {
        char name[64] = "";
        GetClassNameA(reinterpret_cast<HWND>(a4), name, sizeof(name));
        gCopy.progressClass = name;
        gCopy.installType = a6;
    }
    if (event == HOOK_AFTERCOPY)
        gCopy.position = int(SendMessageA(reinterpret_cast<HWND>(a4), PBM_GETPOS, 0, 0));
    if (event == HOOK_AFTERSTEP && value == STEPCOPY) {
        HWND page = reinterpret_cast<HWND>(a4);
        char text[512] = "";
        GetDlgItemTextA(page, IDC_COPY_STATUS, text, sizeof(text));
        gCopy.status = text;
        gCopy.back = Enabled(frame, IDC_BACK);
        gCopy.next = Enabled(frame, IDC_NEXT);
        gCopy.cancel = Enabled(frame, IDC_CANCEL);
        gCopy.code = int(a6);
    }
    if (event == HOOK_BEFORECOPY || event == HOOK_AFTERCOPY ||
        ((event == HOOK_BEFORESTEP || event == HOOK_AFTERSTEP) && value == STEPCOPY))
        Event(std::to_string(event) + ":" + std::to_string(value));
    return 1;
}

int WINAPI OldStyleHook(int event, const char*)
{
    if (event == HOOK_AFTERCOPY)
        Event("old 8");
    return 1;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string EntryValue(const char* name)
{
    char data[1024] = "";
    DWORD size = sizeof(data) - 1;
    std::string key = std::string(UNINSTALLKEY) + ENTRY;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return "<none>";
    return data;
}

std::vector<uint8_t> Archive(const std::vector<std::pair<std::string, std::string>>& members)
{
    ZIPBUILDER builder;
    for (const auto& [name, data] : members)
        builder.Add({name, data, 8});
    return builder.Build();
}

class CopyStepRun : public testing::Test {
protected:
    void SetUp() override
    {
        place.emplace(dir.Path());
        ASSERT_TRUE(place->Ready()) << "setupenglish.dll beside the test program";
        install = fs::path(dir.Path()) / "installed";
        gCopy = COPYRUN{};
        fpSetupHook = OldStyleHook;
        fpNewSetupHook = CopyHook;
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALLKEY) + ENTRY).c_str());
    }
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALLKEY) + ENTRY).c_str());
        fpSetupHook = SetupHookDefault;
        fpNewSetupHook = NewSetupHookDummy;
        place.reset();
    }
    void Run(const std::string& extra)
    {
        std::ofstream(fs::path(dir.Path()) / "setup.cfg")
            << "AppName=Notes\nAppVersion=1.0\nNoFinalPopup=1\nInstallLicenseAgree=1\nIniKey=" << ENTRY
            << "\nInstallPath=*" << ConfigValue(install.string()) << "\n"
            << extra;
        EXPECT_EQ(SetupMain(), 0);
    }
    void Archives(const std::vector<uint8_t>& setup, const std::vector<uint8_t>& custom = {})
    {
        WriteFile(fs::path(dir.Path()) / "setup.fil", setup);
        if (!custom.empty())
            WriteFile(fs::path(dir.Path()) / "custom.fil", custom);
    }

    SCRATCHDIR dir;
    fs::path install;
    ASSERTCATCHER asserts;
    std::optional<SETUPPLACE> place;
};

// The assertions reported, one "condition (source) info" line each.
std::string Reported(const ASSERTCATCHER& asserts)
{
    std::string text;
    for (const auto& report : asserts.Reports())
        text += report.condition + " (" + report.source + ") " + report.info + "\n";
    return text;
}

const std::vector<std::pair<std::string, std::string>> PRODUCT = {
    {"dummy.tmp", ""}, {"a.txt", "first"}, {"sub/", ""}, {"sub/b.txt", std::string(5000, 'b')}};

TEST_F(CopyStepRun, NoCopyCompleteMovesOnWithoutTheCompletionText)
{
    Archives(Archive(PRODUCT));
    QUESTIONS boxes;
    Run("NoCopyComplete=1\n");
    EXPECT_EQ(gCopy.events, "5:4 7:0 old 8 8:0 6:4");
    EXPECT_EQ(gCopy.progressClass, "msctls_progress32");
    EXPECT_EQ(gCopy.installType, 0);
    EXPECT_EQ(gCopy.status, Text(IDS_COPY_RUNNING));
    EXPECT_EQ(gCopy.code, NAV_NEXT);
    EXPECT_FALSE(gCopy.back);
    EXPECT_TRUE(gCopy.next);
    EXPECT_TRUE(gCopy.cancel);
    EXPECT_EQ(gCopy.position, 100);
    EXPECT_EQ(Read(install / "sub" / "b.txt"), std::string(5000, 'b'));
    EXPECT_FALSE(fs::exists(install / "dummy.tmp"));
    EXPECT_EQ(EntryValue("UninstallFiles"), "a.txt|sub/|sub/b.txt");
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(Reported(asserts), "");
}

TEST_F(CopyStepRun, InstallSkipCopyCompleteShowsTheTextAndMovesOnWithCustomAndLooseFilesLast)
{
    Archives(Archive(PRODUCT), Archive({{"custom/c.ini", "custom"}, {"dummy.tmp", "x"}}));
    std::ofstream(fs::path(dir.Path()) / "loose.txt") << "loose";
    QUESTIONS boxes;
    // A loose file that is not there is not installed, and so not recorded.
    Run("InstallSkipCopyComplete=1\nCopyToDest=loose.txt||missing.txt\n");
    EXPECT_EQ(gCopy.status, Text(IDS_COPY_DONE));
    EXPECT_EQ(gCopy.code, NAV_NEXT);
    EXPECT_TRUE(gCopy.next);
    EXPECT_EQ(Read(install / "custom" / "c.ini"), "custom");
    EXPECT_EQ(Read(install / "loose.txt"), "loose");
    EXPECT_FALSE(fs::exists(install / "dummy.tmp"));
    EXPECT_EQ(EntryValue("UninstallFiles"), "a.txt|sub/|sub/b.txt|custom/c.ini|loose.txt");
    EXPECT_EQ(Reported(asserts), "");
}

TEST_F(CopyStepRun, AnUnreadableArchiveInstallsAndRegistersNothing)
{
    std::ofstream(fs::path(dir.Path()) / "setup.fil") << "this is no archive";
    QUESTIONS boxes;
    // Even so the wizard moves on by itself; the page shows how it was left.
    Run("InstallSkipCopyComplete=1\n");
    EXPECT_TRUE(asserts.Saw("error==FALSE"));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].title, Text(IDS_SETUP_CAPTION));
    std::string text = Text(IDS_ERR_ARCHIVE);
    text.replace(text.find("$FILE"), 5, "setup.fil");
    text.replace(text.find("$PROGRAM"), 8, "Notes");
    EXPECT_EQ(Flat(boxes.Asked()[0].text), Flat(text));
    EXPECT_EQ(gCopy.events, "5:4 7:0 6:4");
    EXPECT_EQ(gCopy.status, Text(IDS_COPY_RUNNING));
    EXPECT_TRUE(gCopy.back);
    EXPECT_FALSE(gCopy.next);
    EXPECT_TRUE(gCopy.cancel);
    EXPECT_EQ(EntryValue("UninstallPath"), "<none>");
}

TEST_F(CopyStepRun, AnArchiveWithoutMembersIsReportedAndTheRestRuns)
{
    Archives(ZIPBUILDER().Build());
    QUESTIONS boxes;
    Run("InstallSkipCopyComplete=1\n");
    EXPECT_TRUE(asserts.Saw("total>0"));
    EXPECT_TRUE(boxes.Asked().empty());
    EXPECT_EQ(gCopy.events, "5:4 7:0 old 8 8:0 6:4");
    EXPECT_EQ(EntryValue("UninstallFiles"), "");
    EXPECT_EQ(EntryValue("UninstallPath"), install.string());
}

} // namespace
