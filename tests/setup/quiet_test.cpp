#include "setup/quiet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/filename.h"
#include "frame/approot.h"
#include "ui/msgbox.h"

namespace {

using ARGS = std::vector<std::string>;

const char* const SKIPKEYS[] = {"InstallSkipInstallType", "InstallLicenseAgree",
                                "InstallSkipLicense",     "InstallSkipInstallDir",
                                "InstallSkipCopyComplete", "InstallSkipStartMenu",
                                "InstallSkipAdvertise",   "NoFinalPopup",
                                "InstallSkipVokUsageType", "InstallSkipVokDataFolder"};

class QuietSwitches : public testing::Test {
protected:
    void Use(const ARGS& args)
    {
        gArguments.Clear();
        gArguments.Add(STRING("setup.exe"));
        for (const std::string& a : args)
            gArguments.Add(STRING(a.c_str()));
        SetQuietRun(TestArg("QUIET"));
    }
    void TearDown() override
    {
        gArguments.Clear();
        SetQuietRun(false);
    }
    // The value the run leaves for a key, "-" when it sets none.
    static std::string Value(HASH& config, const char* key)
    {
        STRING value = config[key];
        return value.HasBuffer() ? value.Buffer : "-";
    }
};

TEST_F(QuietSwitches, SwitchesBecomeThePagesPresets)
{
    struct CASE {
        ARGS args;
        bool valid;
        const char *dir, *group, *desktop;
    } cases[] = {
        {{"/QUIET"}, true, "-", "-", "-"},
        {{"/QUIET", "/DIR:C:\\Apps\\Notekeeper"}, true, "C:\\Apps\\Notekeeper", "-", "-"},
        {{"/quiet", "-dir", "D:\\Tools\\Note keeper\\"}, true, "D:\\Tools\\Note keeper", "-", "-"},
        {{"/DIR:C:/Apps/Notekeeper"}, true, "C:\\Apps\\Notekeeper", "-", "-"},
        // Relative to the folder the administrator started in, not the setup folder.
        {{"/QUIET", "/DIR:apps\\nk"}, true, "S:\\start\\apps\\nk", "-", "-"},
        {{"/QUIET", "/DIR:%QUIETTESTAPPS%\\nk"}, true, "A:\\Apps\\nk", "-", "-"},
        {{"/QUIET", "/GROUP:1", "/DESKTOP:0"}, true, "-", "1", "0"},
        {{"/QUIET", "-GROUP", "3", "-DESKTOP", "1"}, true, "-", "3", "1"},
        {{"/GROUP:2"}, true, "-", "2", "-"},
        // Values it cannot take: that switch sets nothing, the others still do.
        {{"/QUIET", "/GROUP:4", "/DESKTOP:1"}, false, "-", "-", "1"},
        {{"/QUIET", "/GROUP:0"}, false, "-", "-", "-"},
        {{"/QUIET", "/DESKTOP:yes", "/GROUP:2"}, false, "-", "2", "-"},
        {{"/QUIET", "/DESKTOP"}, false, "-", "-", "-"},
        {{"/QUIET", "/DIR:"}, false, "-", "-", "-"},
        {{"/QUIET", "/DIR"}, false, "-", "-", "-"},
        {{"/QUIET", "-DIR"}, false, "-", "-", "-"},
        // Another switch that only begins like one of these is none of them.
        {{"/QUIET", "/DIRECTORY:C:\\x", "/GROUPS:2"}, true, "-", "-", "-"},
    };
    ASSERT_TRUE(FILENAME::ShellStringSet("%QUIETTESTAPPS%", "A:\\Apps"));
    for (const CASE& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        Use(c.args);
        HASH config;
        config["InstallDirectory"] = STRING("C:\\FromConfig");
        EXPECT_EQ(ApplyInstallSwitches(config, STRING("S:\\start")), c.valid);
        EXPECT_EQ(Value(config, "InstallDirectory"),
                  std::string(c.dir) == "-" ? "C:\\FromConfig" : c.dir);
        EXPECT_EQ(Value(config, "InstallProgramGroup"), c.group);
        EXPECT_EQ(Value(config, "InstallDesktopIcon"), c.desktop);
    }
}

TEST_F(QuietSwitches, QuietPassesEveryPageOverTheConfiguration)
{
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "interactive");
        Use(quiet ? ARGS{"/QUIET"} : ARGS{});
        HASH config;
        for (const char* key : SKIPKEYS)
            config[key] = STRING("0");
        EXPECT_TRUE(ApplyInstallSwitches(config, STRING("S:\\start")));
        for (const char* key : SKIPKEYS)
            EXPECT_EQ(Value(config, key), quiet ? "1" : "0") << key;
    }
}

int CountBox(const MSGBOXQUESTION&, void* count)
{
    ++*static_cast<int*>(count);
    return MSGBOX::ANSWER_OK;
}

TEST_F(QuietSwitches, TheFirstFailureOfAQuietRunIsItsExitCode)
{
    int boxes = 0;
    SetMsgBoxAnswer(CountBox, &boxes);
    Use({});
    QuietFailure(SETUPEXIT_ARCHIVE);
    EXPECT_EQ(QuietExitCode(), SETUPEXIT_OK) << "an interactive run ends with 0";

    Use({"/QUIET"});
    EXPECT_EQ(QuietExitCode(), SETUPEXIT_OK);
    QuietFailure(SETUPEXIT_WRITE);
    QuietFailure(SETUPEXIT_CANCELLED);
    EXPECT_EQ(QuietExitCode(), SETUPEXIT_WRITE);
    SetupErrorBox(nullptr, "Setup", "later", SETUPEXIT_NOCONFIG);
    EXPECT_EQ(QuietExitCode(), SETUPEXIT_WRITE);

    Use({"/QUIET"});
    SetupErrorBox(nullptr, "Setup", "no setup.cfg", SETUPEXIT_NOCONFIG);
    EXPECT_EQ(QuietExitCode(), SETUPEXIT_NOCONFIG) << "a new run starts without a failure";
    SetMsgBoxAnswer(nullptr, nullptr);
    EXPECT_EQ(boxes, 2) << "the error goes to the box layer, which an unattended run answers";
}

}  // namespace
