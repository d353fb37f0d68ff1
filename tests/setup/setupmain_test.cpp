// The installation run in the test's own process: the start, the wizard over the engine's
// table, and what follows the wizard.

#include "setup/setupmain.h"

#include <gtest/gtest.h>

#include "log/win32api.h"

#include <shlobj.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "frame/ombix_win32.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "tests/robot/robot.h"
#include "tests/services/zipbuilder.h"
#include "tests/setup/wizardscript.h"
#include "tests/support/testsupport.h"

using namespace WIZARDSCRIPT;
namespace fs = std::filesystem;

namespace {

struct EVENT {
    int event, value;
    std::string detail;
};

// What the hooks heard, and how the new-style hook drives the wizard: Next on every step, or
// Cancel on the step whose id is cancelAt (Cancel is Finish on the last step).
struct HOOKRUN {
    std::vector<EVENT> events;
    int cancelAt = STEPFINISH;
    const QUESTIONS* questions = nullptr;
} gRun;

int WINAPI DrivingHook(int event, int value, INT_PTR a3, INT_PTR, INT_PTR, INT_PTR)
{
    std::string detail;
    if (event == HOOK_BEFORESTEP) {
        HWND frame = reinterpret_cast<HWND>(a3);
        char caption[100] = "";
        GetWindowTextA(frame, caption, sizeof(caption));
        detail = caption;
        int button = value == gRun.cancelAt ? IDC_CANCEL : IDC_NEXT;
        // The copy page moves on by itself once its work is done (InstallSkipCopyComplete).
        if (value != STEPCOPY)
            PostMessageA(GetDlgItem(frame, button), BM_CLICK, 0, 0);
    }
    if (event == HOOK_AFTERSTEP) {
        // A step that passes over its page leaves the click meant for it behind.
        MSG stale;
        while (PeekMessageA(&stale, nullptr, BM_CLICK, BM_CLICK, PM_REMOVE)) {
        }
    }
    if (event == HOOK_FINISHED)
        detail = "boxes " + std::to_string(gRun.questions->Asked().size());
    gRun.events.push_back({event, value, detail});
    return 1;
}

int WINAPI RecordingSetupHook(int event, const char* text)
{
    gRun.events.push_back({-event, 0, text ? text : "(null)"});
    return 1;
}

std::string Events()
{
    std::string all;
    for (const EVENT& e : gRun.events)
        all += (all.empty() ? "" : " ") + std::to_string(e.event) + ":" + std::to_string(e.value);
    return all;
}

// A top-level window of any process whose title names the folder.
HWND FolderWindow(const std::string& name, int timeoutMs)
{
    return ROBOT::FindTopWindow(0, name.c_str(), nullptr, timeoutMs);
}

class SetupRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        place.emplace(dir.Path());
        ASSERT_TRUE(place->Ready()) << "setupenglish.dll beside the test program";
        install = fs::path(dir.Path()) / "installed";
        fs::create_directories(install);
        gRun = HOOKRUN{};
        fpSetupHook = RecordingSetupHook;
        fpNewSetupHook = DrivingHook;
    }
    void TearDown() override
    {
        fpSetupHook = SetupHookDefault;
        fpNewSetupHook = NewSetupHookDummy;
        gProgramGroupDir = STRING();
        std::error_code error;
        for (const fs::path& group : groups)
            EXPECT_TRUE(fs::remove_all(group, error) != static_cast<std::uintmax_t>(-1))
                << group << ": " << error.message();
        place.reset();
    }
    void WriteConfig(const std::string& extra)
    {
        std::ofstream(fs::path(dir.Path()) / "setup.cfg")
            << "AppName=Notekeeper\nAppVersion=2.10\nInstallPath=*" << ConfigValue(install.string())
            << "\nDeleteAfterExtract=a.txt||b.txt\nInstallSkipCopyComplete=1\nInstallLicenseAgree=1\n"
            << extra;
        std::vector<uint8_t> archive = ZIPBUILDER().Add({"readme.txt", "Notekeeper"}).Build();
        std::ofstream(fs::path(dir.Path()) / "setup.fil", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
        for (const char* name : {"a.txt", "b.txt", "keep.txt"})
            std::ofstream(install / name) << name;
    }
    bool Exists(const char* name) const { return fs::exists(install / name); }
    // A program group of the current user that the run makes, removed when the test ends.
    fs::path ProgramGroup(const std::string& product)
    {
        char programs[MAX_PATH] = "";
        SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs);
        groups.push_back(fs::path(programs) /
                         (product + " SetupMain Test " + std::to_string(GetCurrentProcessId())));
        return groups.back();
    }

    SCRATCHDIR dir;
    fs::path install;
    std::vector<fs::path> groups;
    ASSERTCATCHER asserts;
    std::optional<SETUPPLACE> place;
};

const char* const COMPLETED = "-1:0 0:0 1:9 5:1 6:1 5:2 6:2 5:3 6:3 5:4 7:0 -8:0 8:0 6:4 5:5 9:0 "
                              "10:0 6:5 5:6 6:6 5:7 6:7 -2:0 2:1 13:1";

TEST_F(SetupRunTest, CompletedRunShowsTheFinalBoxDeletesTheNamedFilesAndOpensTheGroup)
{
    fs::path group = ProgramGroup("Notekeeper");
    WriteConfig("StartmenuName=" + group.filename().string() + "\n");
    QUESTIONS boxes;
    gRun.questions = &boxes;
    EXPECT_EQ(SetupMain(), 0);

    EXPECT_EQ(Events(), COMPLETED);
    EXPECT_EQ(gRun.events[3].detail, "Notekeeper Setup") << "the maker's name replaced";
    EXPECT_EQ(gRun.events[22].detail, install.string()) << "old-style event 2: the folder";
    EXPECT_EQ(gRun.events.back().detail, "boxes 1") << "event 13 after the final box";
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].title, Text(IDS_SETUP_CAPTION) + " Notekeeper");
    EXPECT_EQ(boxes.Asked()[0].text, "Notekeeper has been installed successfully.");
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_FALSE(Exists("b.txt"));
    EXPECT_TRUE(Exists("keep.txt"));
    HWND opened = FolderWindow(group.filename().string(), 20000);
    EXPECT_NE(opened, nullptr) << "the program group in a window";
    // Closed before the test removes the folder that it shows.
    if (opened) {
        PostMessageA(opened, WM_CLOSE, 0, 0);
        EXPECT_TRUE(ROBOT::WaitGone(opened));
    }
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(SetupRunTest, CancelledRunSendsEventTwoWithZeroAndStillDeletes)
{
    WriteConfig("");
    gRun.cancelAt = STEPLICENSE;
    QUESTIONS answers({false});
    gRun.questions = &answers;
    EXPECT_EQ(SetupMain(), 0);
    EXPECT_EQ(Events(), "-1:0 0:0 1:9 5:1 6:1 5:2 6:2 2:0");
    ASSERT_EQ(answers.Asked().size(), 1u) << "only the leave question";
    EXPECT_EQ(answers.Asked()[0].title, "Notekeeper Setup");
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_FALSE(Exists("b.txt"));
    EXPECT_TRUE(Exists("keep.txt"));
}

TEST_F(SetupRunTest, NoFinalPopupAndTheTerminalProductOpenNothing)
{
    WriteConfig("NoFinalPopup=1\n");
    QUESTIONS boxes;
    gRun.questions = &boxes;
    EXPECT_EQ(SetupMain(), 0);
    EXPECT_EQ(Events(), COMPLETED);
    EXPECT_TRUE(boxes.Asked().empty());

    fs::path group = ProgramGroup("VOK");
    std::ofstream(fs::path(dir.Path()) / "setup.cfg")
        << "AppName=vok\nAppVersion=6.00\nInstallPath=*" << ConfigValue(install.string())
        << "\nNoFinalPopup=1\nInstallSkipCopyComplete=1\nInstallLicenseAgree=1\nStartmenuName="
        << group.filename().string() << "\n";
    gRun.events.clear();
    EXPECT_EQ(SetupMain(), 0);
    EXPECT_EQ(gRun.events.back().event, HOOK_FINISHED);
    EXPECT_TRUE(fs::is_directory(group));
    EXPECT_EQ(FolderWindow(group.filename().string(), 3000), nullptr)
        << "the terminal product starts itself instead";
}

} // namespace
