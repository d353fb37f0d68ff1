#include "wizard/programgroup.h"

#include <gtest/gtest.h>

#include <string>

#include "base/filename.h"
#include "tests/support/testsupport.h"

namespace {

const char* Name(GROUPREMOVAL removal)
{
    switch (removal) {
    case GROUPREMOVAL::SHORTCUTS: return "shortcuts only";
    case GROUPREMOVAL::EMPTYFOLDERS: return "empty folders";
    case GROUPREMOVAL::EVERYFILE: return "every file";
    }
    return "?";
}

// The start menu below a folder of the test's own; no folder needs to exist for the rule.
class ProgramGroup : public testing::Test {
protected:
    STRING In(const char* relative) const
    {
        return NormalisedPath(STRING((dir.Path() + "\\" + relative).c_str()));
    }
    STARTMENUFOLDERS Menu() const
    {
        return {In("Menu\\Programs") + "\\", In("Menu\\Programs\\Startup") + "\\",
                In("All\\Programs") + "\\", In("All\\Programs\\Startup") + "\\"};
    }
    SCRATCHDIR dir;
};

TEST_F(ProgramGroup, OnlyAFolderOfItsOwnInsideAProgramsMenuLosesEveryFile)
{
    struct CASE {
        const char* group; // below the test's folder
        GROUPREMOVAL removal;
    } cases[] = {
        {"Menu\\Programs\\Product", GROUPREMOVAL::EVERYFILE},
        {"Menu\\Programs\\Product\\", GROUPREMOVAL::EVERYFILE},
        {"Menu/Programs/Maker/Product", GROUPREMOVAL::EVERYFILE},
        {"MENU\\PROGRAMS\\Product", GROUPREMOVAL::EVERYFILE},
        {"All\\Programs\\Product", GROUPREMOVAL::EVERYFILE},
        {"Menu\\Programs", GROUPREMOVAL::SHORTCUTS},
        {"Menu\\Programs\\", GROUPREMOVAL::SHORTCUTS},
        {"menu/programs", GROUPREMOVAL::SHORTCUTS},
        {"Menu\\Programs\\Startup", GROUPREMOVAL::SHORTCUTS},
        {"All\\Programs\\Startup\\", GROUPREMOVAL::SHORTCUTS},
        {"All\\Programs", GROUPREMOVAL::SHORTCUTS},
        {"Elsewhere\\Product", GROUPREMOVAL::EMPTYFOLDERS},
        {"Menu\\ProgramsOld\\Product", GROUPREMOVAL::EMPTYFOLDERS},
        {"Menu\\Programs\\..", GROUPREMOVAL::EMPTYFOLDERS},
        {"Menu\\Programs\\Product\\..\\..", GROUPREMOVAL::EMPTYFOLDERS},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_STREQ(Name(ProgramGroupRemoval(In(c.group), Menu())), Name(c.removal));
    }
}

TEST_F(ProgramGroup, TheTopOfADriveKeepsAllButTheShortcutsAndAnUnknownMenuHoldsNothing)
{
    for (const char* top : {"", "C:\\", "C:"}) {
        SCOPED_TRACE(top);
        EXPECT_STREQ(Name(ProgramGroupRemoval(STRING(top), Menu())), Name(GROUPREMOVAL::SHORTCUTS));
    }
    STARTMENUFOLDERS unknown;
    EXPECT_STREQ(Name(ProgramGroupRemoval(In("Menu\\Programs\\Product"), unknown)),
                 Name(GROUPREMOVAL::EMPTYFOLDERS));
}

}  // namespace
