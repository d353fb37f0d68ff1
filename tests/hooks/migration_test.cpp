// Carrying an earlier version's settings over, on folder trees made by the test.

#include "hooks/migration.h"

#include <gtest/gtest.h>

#include "hooks/vokhook.h"
#include "tests/hooks/vokhooktest.h"
#include "tests/support/testsupport.h"

using namespace VOKTEST;

namespace {

using TREE = std::map<std::string, std::string>;

class Migration : public testing::Test {
protected:
    void SetUp() override
    {
        earlier = fs::path(dir.Path()) / "VOK4";
        target = fs::path(dir.Path()) / "VOK6 Files";
        fs::create_directories(target);
    }
    void TearDown() override
    {
        gPrevHomePath = STRING("");
        gPrevWorkPath = STRING("");
        gPrevVersionTag = STRING("");
    }
    void Earlier(const char* tag, const fs::path& home, const fs::path& work)
    {
        gPrevVersionTag = STRING(tag);
        gPrevHomePath = STRING(home.string().c_str());
        gPrevWorkPath = STRING(work.empty() ? "" : work.string().c_str());
    }
    void Migrate(int answer, const fs::path& into)
    {
        MigratePreviousFiles(STRING(into.string().c_str()), answer);
    }
    long InterpreterSetting() { return ReadNumber(HKEY_CURRENT_USER, INTERPRETER, "GlobalSCBs"); }

    PRODUCTKEYS keys;
    SCRATCHDIR dir;
    fs::path earlier, target;
};

// What versions 3 and 4 kept: settings with their paths, scripts, keys, the colour table, and
// the oldest host list.
TREE Version4Files(const std::string& folder)
{
    std::string upper = folder;
    for (char& c : upper)
        c = char(toupper(static_cast<unsigned char>(c)));
    return {
        {"Options/standard.cfg", "[Paths]\r\nScripts=x\r\nPath=\"" + upper + "\\SCRIPT\"\r\n"},
        {"Options/Colortable.cfg", "colours 4"},
        {"Script/logon.vks", "logon"},
        {"SSH/id_rsa", "key"},
        {"PHONEBK", "host1 script=\"" + folder + "\\Script\\logon.vks\"\r\n"},
        {"vok.exe", "program"},
    };
}

TEST_F(Migration, Version4WithADataFolderOfItsOwnCopiesFromThereAndRewritesItsPaths)
{
    fs::path work = fs::path(dir.Path()) / "VOK4 data";
    MakeTree(earlier, {{"Options/standard.cfg", "from the program folder"}});
    MakeTree(work, Version4Files(work.string()));
    MakeTree(target, {{"Options/own.cfg", "own"}});
    Earlier("V4", earlier, work);
    Migrate(1, target);

    std::string placeholder = "%VOKFILES%";
    TREE expected = {
        {"Options/standard.cfg",
         "[Paths]\r\nScripts=x\r\nPath=\"" + placeholder + "\\SCRIPT\"\r\n"},
        {"Options/Colortable.cfg.old", "colours 4"},
        {"Options/Colortable.vokini", "colours 4"},
        {"Options/VOKHOSTS.INI", "host1 script=\"" + placeholder + "\\Script\\logon.vks\"\r\n"},
        {"Options/own.cfg", "own"},
        {"Script/logon.vks", "logon"},
        {"SSH/id_rsa", "key"},
    };
    // The backup holds the earlier folders as they were.
    TREE earlierFiles = Version4Files(work.string());
    for (const char* name :
         {"Options/standard.cfg", "Options/Colortable.cfg", "Script/logon.vks", "SSH/id_rsa"})
        expected["Previous Version Files (Backup)/" + std::string(name)] = earlierFiles[name];
    EXPECT_EQ(ReadTree(target), expected);
    EXPECT_EQ(ReadTree(work), earlierFiles) << "the earlier version keeps its files";
    EXPECT_EQ(InterpreterSetting(), 0);
}

TEST_F(Migration, Version3HostListFromItsOwnWhenPresentAndNothingElseWithoutAnswer)
{
    TREE files = Version4Files(earlier.string());
    files["Options/VOKHOSTS.INI"] = "hosts script=\"" + earlier.string() + "\\a.vks\"";
    MakeTree(earlier, files);
    Earlier("V3", earlier, "");
    Migrate(0, target);
    EXPECT_TRUE(ReadTree(target).empty());
    EXPECT_EQ(InterpreterSetting(), 0) << "written whatever the answer";

    Migrate(1, target);
    EXPECT_EQ(ReadFile(target / "Options" / "VOKHOSTS.INI"), "hosts script=\"%VOKFILES%\\a.vks\"");
    EXPECT_EQ(ReadFile(target / "Options" / "Colortable.vokini"), "colours 4");
}

TEST_F(Migration, NewDataFolderInsideTheEarlierFolderCopiesNothing)
{
    MakeTree(earlier, Version4Files(earlier.string()));
    struct CASE {
        const char* name;
        fs::path into;
    } cases[] = {
        {"the earlier folder itself, with a trailing separator", earlier / ""},
        {"a folder inside it, in another case", fs::path(dir.Path()) / "vok4" / "Userfiles"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteTreeA(HKEY_CURRENT_USER, INTERPRETER);
        Earlier("V4", earlier, "");
        TREE before = ReadTree(earlier);
        Migrate(1, c.into);
        EXPECT_EQ(ReadTree(earlier), before);
        EXPECT_EQ(InterpreterSetting(), 0);
    }
}

TEST_F(Migration, Version5CopiesItsDataFolderWithoutLogsAndRenamesTheColourTable)
{
    fs::path work = fs::path(dir.Path()) / "VOK Files";
    MakeTree(work, {{"options/colortable.ini", "colours 5"},
                    {"options/standard.cfg", "Path=\"x\""},
                    {"Script/run.vks", "run"},
                    {"trace.log", "1"},
                    {"Session.LOG", "2"},
                    {"Script/debug.Log", "3"},
                    {"help.hlp", "4"},
                    {"index.gid", "5"},
                    {"x.fee", "6"},
                    {"y.zph", "7"},
                    {"logbook.txt", "kept"}});
    Earlier("V5", fs::path(dir.Path()) / "VOK5", work);
    Migrate(1, target);
    TREE expected = {
        {"options/ColorTable.vokini", "colours 5"},
        {"options/standard.cfg", "Path=\"x\""},
        {"Script/run.vks", "run"},
        {"logbook.txt", "kept"},
        {"VOK Files V5 Backup/options/colortable.ini", "colours 5"},
        {"VOK Files V5 Backup/options/standard.cfg", "Path=\"x\""},
        {"VOK Files V5 Backup/Script/run.vks", "run"},
        {"VOK Files V5 Backup/logbook.txt", "kept"},
    };
    EXPECT_EQ(ReadTree(target), expected);
    EXPECT_EQ(InterpreterSetting(), 0);
}

TEST_F(Migration, FromVersion5sProgramFolder)
{
    std::string home = earlier.string();
    MakeTree(earlier, {{"Options/standard.cfg", "Path=\"" + home + "\\Script\"\r\n"},
                       {"Options/VOKHOSTS.INI", "a script=\"" + home + "\\x.vks\""},
                       {"Script/a.vks", "a"},
                       {"Colortable.cfg", "colours"},
                       {"PHONEBK", "old hosts"}});
    MigrateFromProgramFolder(STRING(home.c_str()), STRING(target.string().c_str()), 1);
    TREE expected = {
        {"Options/standard.cfg", "Path=\"%VOKFILES%\\Script\"\r\n"},
        {"Options/VOKHOSTS.INI", "a script=\"%VOKFILES%\\x.vks\""},
        {"Options/Colortable.ini", "colours"},
        {"Script/a.vks", "a"},
    };
    EXPECT_EQ(ReadTree(target), expected);
    EXPECT_EQ(ReadFile(earlier / "OptionsV4.bak" / "VOKHOSTS.INI"),
              "a script=\"" + home + "\\x.vks\"");
    EXPECT_EQ(InterpreterSetting(), 0);

    // Without a host list of its own the oldest one takes its place.
    fs::remove(earlier / "Options" / "VOKHOSTS.INI");
    fs::remove_all(target);
    MigrateFromProgramFolder(STRING(home.c_str()), STRING(target.string().c_str()), 1);
    EXPECT_EQ(ReadFile(target / "Options" / "VOKHOSTS.INI"), "old hosts");
}

} // namespace
