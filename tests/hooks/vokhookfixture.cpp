#include "tests/hooks/vokhookfixture.h"

#include "wizard/setuphook.h"
#include "hooks/vokhook.h"
#include "setup/setupmain.h"

void VokHook::SetUp()
{
    PageTest::SetUp();
    install = VOKTEST::fs::path(dir.Path()) / "VOK6";
    VOKTEST::fs::create_directories(install);
    gInstallDir = STRING(install.string().c_str());
    gInstallType = STRING("0");
    gAllUsersGroup = STRING();
    gPrevHomePath = gPrevWorkPath = gPrevVersionTag = gPrevProgramGroup = STRING("");
    gTargetHasData = 0;
    gUsageType = STRING("5");
    gSubsystemsA = gSubsystemsB = STRING("111");
    KeepHookStart(9, &gSetupConfig);
}

void VokHook::TearDown()
{
    EXPECT_EQ(asserts.Count(), 0u);
    KeepHookStart(0, nullptr);
    PageTest::TearDown();
}

void VokHook::StartHook(NEWSETUPHOOKPROC hook, const std::string& config, int language)
{
    Configure(config);
    hook(HOOK_CONFIG, language, 0, 0, 0, reinterpret_cast<INT_PTR>(&gSetupConfig));
}

STEP VokHook::HookStep(NEWSETUPHOOKPROC hook, int stepId)
{
    STEP steps[SETUPSTEPCOUNT];
    FillSetupSteps(steps);
    hook(HOOK_STEPTABLE, 0, 0, 0, 0, reinterpret_cast<INT_PTR>(steps));
    for (const STEP& step : steps)
        if (step.idstep == stepId)
            return step;
    return STEP{};
}
