#include "hooks/producthook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hooks/hookchoice.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "setup/setupmain.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<int> StepIds(const STEP* steps, int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(steps[i].idstep);
    return ids;
}

INT_PTR TableWord(STEP* steps)
{
    return reinterpret_cast<INT_PTR>(steps);
}

TEST(InsertProductSteps, PutsUsageAndDataFolderBeforeTheAdvertisementOfTheEngineTable)
{
    for (NEWSETUPHOOKPROC hook : {NewSetupHookVOK5, NewSetupHookVOK6}) {
        SCOPED_TRACE(hook == NewSetupHookVOK5 ? "version 5" : "version 6");
        ASSERTCATCHER asserts;
        STEP steps[SETUPSTEPCOUNT];
        FillSetupSteps(steps);
        EXPECT_EQ(hook(HOOK_STEPTABLE, 0, 0, 0, 0, TableWord(steps)), 1);
        EXPECT_EQ(StepIds(steps, SETUPSTEPCOUNT),
                  (std::vector<int>{1, 2, 3, 4, 5, 16, 15, 6, 7, 0, 0, 0, 0, 0, STEPGUARD}));
        const STEP& usage = steps[5];
        const STEP& dataFolder = steps[6];
        EXPECT_EQ(usage.idtitle, IDS_USAGE_TITLE);
        EXPECT_EQ(usage.idsubtitle, IDS_USAGE_SUBTITLE);
        EXPECT_EQ(usage.iddialog, IDD_USAGE);
        EXPECT_EQ(dataFolder.idtitle, IDS_DATAFOLDER_TITLE);
        EXPECT_EQ(dataFolder.idsubtitle, IDS_DATAFOLDER_SUBTITLE);
        EXPECT_EQ(dataFolder.iddialog, IDD_DATAFOLDER);
        for (const STEP* inserted : {&usage, &dataFolder}) {
            EXPECT_EQ(inserted->param, 0);
            EXPECT_EQ(inserted->user, 0);
            EXPECT_NE(inserted->callback, nullptr);
        }
        EXPECT_EQ(steps[7].iddialog, IDD_ADV) << "the moved steps keep their records";
        EXPECT_EQ(steps[8].callback, StepFinish);
        EXPECT_EQ(asserts.Count(), 0u);
    }

    STEP steps[SETUPSTEPCOUNT];
    FillSetupSteps(steps);
    NewSetupHookVOK4(HOOK_STEPTABLE, 0, 0, 0, 0, TableWord(steps));
    EXPECT_EQ(steps[5].idstep, STEPADV) << "version 4 has no pages of its own";
}

TEST(InsertProductSteps, TableWhoseLastStepIsNotTheFinishIsReportedOnce)
{
    ASSERTCATCHER asserts;
    STEP steps[SETUPSTEPCOUNT];
    FillSetupSteps(steps);
    steps[6].idstep = 8;
    NewSetupHookVOK6(HOOK_STEPTABLE, 0, 0, 0, 0, TableWord(steps));
    ASSERT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(asserts.Reports()[0].condition, "steps[idend+1].idstep==STEPFINISH");
    EXPECT_EQ(asserts.Reports()[0].source, "voksetuphook6");
    EXPECT_EQ(StepIds(steps, 10), (std::vector<int>{1, 2, 3, 4, 5, 16, 15, 6, 8, 0}));
}

TEST(InsertProductSteps, TableWithoutAdvertisementOrRoomStaysAsItIs)
{
    struct CASE {
        const char* name;
        std::vector<int> ids; // the steps before the end record
        const char* report;
    };
    const CASE cases[] = {
        {"no advertisement step", {1, 2, 3, 7}, "steps[idadv].idstep==STEPADV"},
        {"one free record", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "steps[idend+2].idstep==0"},
        {"no end record before the guard",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         "steps[idend+2].idstep==0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is followed by records that belong to nobody: they must stay untouched.
        STEP memory[SETUPSTEPCOUNT + 4];
        memset(memory, 0xA5, sizeof(memory));
        STEP* steps = memory;
        for (int i = 0; i < SETUPSTEPCOUNT; ++i)
            steps[i] = STEP{};
        for (size_t i = 0; i < c.ids.size(); ++i)
            steps[i].idstep = c.ids[i];
        steps[SETUPSTEPCOUNT - 1].idstep = STEPGUARD;
        STEP before[SETUPSTEPCOUNT + 4];
        memcpy(before, memory, sizeof(memory));
        ASSERTCATCHER asserts;
        InsertProductSteps(steps, SETUPSTEPCOUNT, StepWelcome, StepDir, "voksetuphook5");
        EXPECT_EQ(memcmp(before, memory, sizeof(memory)), 0);
        ASSERT_EQ(asserts.Count(), 1u);
        EXPECT_EQ(asserts.Reports()[0].condition, c.report);
        EXPECT_EQ(asserts.Reports()[0].source, "voksetuphook5");
    }
}

// Opens the log into a scratch file while it lives.
class LOGCAPTURE {
public:
    LOGCAPTURE() { OMBIXAPP::LogOption(("/LOGIT:" + dir.File("log.txt")).c_str()); }
    ~LOGCAPTURE() { OMBIXAPP::LogOption("/LOGITCLOSE"); }
    std::string CloseAndRead()
    {
        OMBIXAPP::LogOption("/LOGITCLOSE");
        return dir.Read("log.txt");
    }

private:
    SCRATCHDIR dir;
};

// What each event makes the hooks do is seen in their own tests; here only that every event
// reaches them with its numbers.
TEST(ProductHookDispatch, EveryEventIsLoggedWithItsNumbers)
{
    for (NEWSETUPHOOKPROC hook : {NewSetupHookVOK6, NewSetupHookVOK5, NewSetupHookVOK4})
        for (int event :
             {HOOK_CONFIG, HOOK_BEFORESTEP, HOOK_AFTERSTEP, HOOK_BEFORECOPY, HOOK_PROGRAMGROUP,
              HOOK_WIZARDDONE, HOOK_UNINSTALLSTART, HOOK_REMOVEDONE}) {
            SCOPED_TRACE(event);
            LOGCAPTURE log;
            EXPECT_EQ(hook(event, STEPLICENSE, 0, 0, 0, 0), 1);
            std::string text = log.CloseAndRead();
            EXPECT_NE(text.find("SETUP::NewSetupHookVOK " + std::to_string(event) + " " +
                                std::to_string(STEPLICENSE) + " "),
                      std::string::npos)
                << text;
        }
}

} // namespace
