// The runner itself: a hang and an unexpected assertion report must fail the test that sees them.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/setuprun.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

class Runner : public testing::Test {
protected:
    void SetUp() override { folder = dir.Path(); }
    // A library without the "SetupHook" export: the program reports "fpSetupHook" at its start.
    void WithIncompleteHook()
    {
        MakeDistribution(folder);
        fs::copy_file(BinDir() / "testhook_newonly.dll", folder / "SETUPHOOK.dll");
    }
    SCRATCHDIR dir;
    fs::path folder;
};

TEST_F(Runner, AHangIsFlaggedAndFails)
{
    // A program that waits far longer than the runner does, standing in for setup.exe.
    fs::copy_file(BinDir() / "childprogram.exe", folder / "setup.exe");
    SETUPRUN run;
    EXPECT_NONFATAL_FAILURE(
        {
            SETUPPROCESS setup(folder, "sleep 600000");
            run = setup.Finish(1000);
        },
        "did not end within 1000 ms");
    EXPECT_TRUE(run.hung);
}

TEST_F(Runner, AnUnexpectedAssertionBoxFailsAndTheRunGoesOn)
{
    WithIncompleteHook();
    SETUPRUN run;
    EXPECT_NONFATAL_FAILURE(run = RunSetup(folder, "/ORDER:1"), "Condition: fpSetupHook");
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.assertions.size(), 1u) << "the box and assert.log tell of one report";
    EXPECT_TRUE(run.Asserted("fpSetupHook"));
    EXPECT_TRUE(run.boxes.empty()) << "assertion boxes are not the test's boxes";
}

TEST_F(Runner, AnExpectedAssertionPassesAlsoFromAssertLogAlone)
{
    WithIncompleteHook();
    SETUPRUN shown = RunSetup(folder, "/ORDER:1", IDOK, {"fpSetupHook"});
    EXPECT_TRUE(shown.Asserted("fpSetupHook"));

    // Without the box only "assert.log" tells; the report from the first run is not counted again.
    SETUPRUN logged = RunSetup(folder, "/ORDER:1 /NOASSERT", IDOK, {"fpSetupHook"});
    ASSERT_EQ(logged.assertions.size(), 1u);
    EXPECT_TRUE(logged.Asserted("fpSetupHook"));
    EXPECT_NONFATAL_FAILURE(RunSetup(folder, "/ORDER:1 /NOASSERT"), "Condition: fpSetupHook");
}

}  // namespace
