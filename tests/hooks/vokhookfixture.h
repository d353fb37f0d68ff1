#pragma once
// The terminal product's hooks in the test's own process: the pages' wizard and language
// modules, the product's keys cleared, an installation folder of the test's own, and the hook's
// state as a fresh run has it.

#include "tests/hooks/vokhooktest.h"
#include "tests/setup/pagetest.h"

class VokHook : public PageTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Event 1 of the hook with this configuration and language number.
    void StartHook(NEWSETUPHOOKPROC hook, const std::string& config = "", int language = 9);
    // The hook's step of this id, as it inserts it into the engine's table.
    static STEP HookStep(NEWSETUPHOOKPROC hook, int stepId);

    VOKTEST::PRODUCTKEYS keys;
    VOKTEST::fs::path install;
};
