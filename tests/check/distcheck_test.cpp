#include "check/distcheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "check/configtable.h"
#include "base/systemclasses.h"
#include "tests/check/faultyfolder.h"
#include "tests/services/zipbuilder.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string SoundArchive()
{
    ZIPTESTMEMBER readme;
    readme.Name = "readme.txt";
    readme.Data = "Read me.";
    std::vector<uint8_t> bytes = ZIPBUILDER().Add(readme).Build();
    return std::string(bytes.begin(), bytes.end());
}

TEST(DistCheck, FaultyFolderGivesEachFaultOnItsLineAndNothingElse)
{
    SCRATCHDIR folder;
    std::vector<std::string> expected = MakeFaultyFolder(folder.Path());
    CHECKREPORT report = CheckDistribution(folder.Path());
    std::vector<std::string> lines = Lines(report.Text());
    ASSERT_FALSE(lines.empty());
    std::string summary = lines.back();
    lines.pop_back();
    EXPECT_THAT(lines, testing::UnorderedElementsAreArray(expected));
    EXPECT_EQ(summary, std::to_string(report.ErrorCount()) + " errors, " +
                           std::to_string(report.WarningCount()) + " warnings");
    EXPECT_EQ(report.ExitCode(), CHECKEXIT_ERRORS);
}

// The report is sorted the way a compiler's is: setup.cfg by line, then the archives.
TEST(DistCheck, ReportRunsByFileAndLine)
{
    SCRATCHDIR folder;
    MakeFaultyFolder(folder.Path());
    std::vector<CHECKFINDING> findings = CheckDistribution(folder.Path()).Sorted();
    ASSERT_GT(findings.size(), 2u);
    for (size_t i = 1; i < findings.size(); ++i) {
        bool sameFile = findings[i - 1].File == findings[i].File;
        EXPECT_TRUE(!sameFile || findings[i - 1].Line <= findings[i].Line) << findings[i].Text;
        EXPECT_FALSE(findings[i - 1].File == "setup.fil" && findings[i].File == "setup.cfg");
    }
}

struct FOLDERCASE {
    const char* Name;
    const char* Config;    // null: no setup.cfg
    bool SetupArchive;
    const char* Expected;  // the whole report
    int ExitCode;
};

// Small folders for what the faulty folder cannot show at once: a missing setup.cfg or
// setup.fil, a clean folder, warnings only.
TEST(DistCheck, FolderCases)
{
    const char* sound = "AppName=A\nAppVersion=1\nStartmenuName=A\nIniKey=A\n";
    const std::string warned = std::string(sound) + "Colour=blue\n";
    const FOLDERCASE cases[] = {
        {"clean", sound, true, "0 errors, 0 warnings\n", CHECKEXIT_CLEAN},
        {"warnings only", warned.c_str(), true,
         "setup.cfg:5: warning: unknown key \"Colour\": the installation ignores it\n"
         "0 errors, 1 warning\n",
         CHECKEXIT_WARNINGS},
        {"no setup.fil", sound, false,
         "setup.fil: error: the folder has no setup.fil: every installation needs it\n"
         "1 error, 0 warnings\n",
         CHECKEXIT_ERRORS},
        {"no setup.cfg", nullptr, true,
         "setup.cfg: error: the folder has no setup.cfg that can be read\n1 error, 0 warnings\n",
         CHECKEXIT_ERRORS},
        {"terminal product needs no version", "AppName=VOK\nStartmenuName=VOK\nIniKey=VOK6\n",
         true, "0 errors, 0 warnings\n", CHECKEXIT_CLEAN},
    };
    for (const FOLDERCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        SCRATCHDIR folder;
        if (c.Config)
            folder.Write("SETUP.CFG", c.Config);
        if (c.SetupArchive)
            folder.Write("setup.fil", SoundArchive());
        CHECKREPORT report = CheckDistribution(folder.Path());
        EXPECT_EQ(report.Text(), c.Expected);
        EXPECT_EQ(report.ExitCode(), c.ExitCode);
    }
}

TEST(DistCheck, SystemClasses)
{
    for (const char* name : {"CLSID", "exefile", "EXEFILE", "*", "Directory", "http", ".exe", ".TXT"})
        EXPECT_TRUE(IsSystemClass(name)) << name;
    for (const char* name : {".nkn", "Notekeeper.Note", "exe", "", "txtfile2"})
        EXPECT_FALSE(IsSystemClass(name)) << name;
}

TEST(DistCheck, NearestKeyForMistypedKeys)
{
    const struct {
        const char* typed;
        const char* meant;  // null: none is near enough
    } cases[] = {
        {"StartMenuOps", "StartmenuOpts"}, {"FileType", "FileTypes"},
        {"AddToFireWal", "AddToFirewall"}, {"IniKy", "IniKey"},
        {"Colour", nullptr},               {"Id", nullptr},
    };
    for (const auto& c : cases) {
        const CONFIGKEY* nearest = NearestConfigKey(c.typed);
        EXPECT_STREQ(nearest ? nearest->Name : nullptr, c.meant) << c.typed;
    }
}

}  // namespace
