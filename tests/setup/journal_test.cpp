#include "setup/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string FOLDER = "C:\\Program Files\\Maker\\Product";
const std::string UNINSTALL =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Product";

JOURNALSCOPE Scope()
{
    return {FOLDER, {UNINSTALL, "HKCR\\.prd", "HKCR\\Maker.Document"}};
}

std::string In(const std::string& relative)
{
    return FOLDER + "\\" + relative;
}

// A journal as a run writes it: the folder above made, files created and replaced, a key.
std::string Written()
{
    return JournalHeader(FOLDER) + JournalLine(JOURNALOP::FOLDER, {FOLDER}) +
           JournalLine(JOURNALOP::FOLDER, {In("help")}) +
           JournalLine(JOURNALOP::FILE, {In("help\\page\t1.html")}) +
           JournalLine(JOURNALOP::FILE, {In("readme.txt.~1n")}) +
           JournalLine(JOURNALOP::REPLACED, {In("readme.txt"), In("readme.txt.~1o"), "33"}) +
           JournalLine(JOURNALOP::FOLDER, {In("gone")}) + JournalLine(JOURNALOP::WITHDRAWN, {}) +
           JournalLine(JOURNALOP::KEYBEGIN, {"HKCR", ".prd"}) +
           JournalLine(JOURNALOP::KEY, {"HKCR", ".prd"}) +
           JournalLine(JOURNALOP::VALUE, {"HKCR", ".prd", "", "1", JournalHex("Maker.Doc%\n")}) +
           JournalLine(JOURNALOP::KEYEND, {"HKCR", ".prd"});
}

std::vector<std::string> Kinds(const std::vector<UNDOSTEP>& steps)
{
    std::vector<std::string> kinds;
    for (const UNDOSTEP& step : steps) {
        static const char* const NAMES[] = {"delete ", "rmdir ", "restore ", "dropbackup ", "key "};
        kinds.push_back(NAMES[int(step.Kind)] +
                        (step.Kind == UNDO::RESTOREKEY ? step.Key : step.Path));
    }
    return kinds;
}

TEST(Journal, IsUndoneInReverseOrderWithoutWhatWasWithdrawn)
{
    JOURNAL journal;
    ASSERT_TRUE(JournalRead(Written(), journal));
    EXPECT_EQ(journal.Folder, FOLDER);
    EXPECT_FALSE(journal.Torn);
    EXPECT_FALSE(journal.Complete);
    std::vector<std::string> refused;
    std::vector<UNDOSTEP> steps = JournalUndo(journal, Scope(), &refused);
    EXPECT_TRUE(refused.empty());
    std::vector<std::string> expected = {"key .prd",
                                         "restore " + In("readme.txt"),
                                         "delete " + In("readme.txt.~1n"),
                                         "delete " + In("help\\page\t1.html"),
                                         "rmdir " + In("help"),
                                         "rmdir " + FOLDER};
    EXPECT_EQ(Kinds(steps), expected);
    EXPECT_EQ(steps[1].Backup, In("readme.txt.~1o"));
    EXPECT_EQ(steps[1].Attributes, 33u);
    ASSERT_EQ(steps[0].Values.size(), 1u);
    EXPECT_EQ(steps[0].Values[0].Data, "Maker.Doc%\n");
    EXPECT_EQ(steps[0].Values[0].Type, 1u);
    EXPECT_EQ(steps[0].Keys, std::vector<std::string>{".prd"});
}

TEST(Journal, ACompletedJournalOnlyLetsTheBackupsGo)
{
    JOURNAL journal;
    ASSERT_TRUE(JournalRead(Written() + JournalLine(JOURNALOP::COMPLETE, {}), journal));
    EXPECT_TRUE(journal.Complete);
    EXPECT_EQ(Kinds(JournalUndo(journal, Scope())),
              std::vector<std::string>{"dropbackup " + In("readme.txt")});
}

TEST(Journal, ATornOrDamagedLineEndsIt)
{
    std::string text = Written();
    std::string last = JournalLine(JOURNALOP::FILE, {In("late.txt")});
    const struct {
        const char* name;
        std::string tail;
    } cases[] = {
        {"without its line break", last.substr(0, last.size() - 1)},
        {"cut in the middle", last.substr(0, last.size() / 2)},
        {"a changed byte", "F\t" + In("lade.txt") + last.substr(last.find('\t', 2))},
        {"garbage", std::string("\x01\x02zz\tqq\n", 8)},
        {"an operation of another version", JournalLine('Z', {In("x")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JOURNAL journal;
        ASSERT_TRUE(JournalRead(text + c.tail + last, journal));
        EXPECT_TRUE(journal.Torn);
        EXPECT_EQ(JournalUndo(journal, Scope()).size(), 6u) << "late.txt is never reached";
    }
    // A key's snapshot without its end: the key was not changed yet and stays as it is.
    std::string open = text.substr(0, text.rfind("E\t"));
    JOURNAL journal;
    ASSERT_TRUE(JournalRead(open, journal));
    EXPECT_EQ(Kinds(JournalUndo(journal, Scope()))[0], "restore " + In("readme.txt"));
    EXPECT_FALSE(JournalRead("OMBIX-COPY-JOURNAL 2\n" + text.substr(text.find('\n') + 1), journal))
        << "another version";
    EXPECT_FALSE(JournalRead(std::string(JOURNALMAGIC) + "\n", journal)) << "no folder";
}

TEST(Journal, HostileRecordsAreRefused)
{
    const struct {
        const char* name;
        std::string record;
    } cases[] = {
        {"a file outside", JournalLine(JOURNALOP::FILE, {"C:\\Windows\\system.ini"})},
        {"a way out", JournalLine(JOURNALOP::FILE, {In("..\\..\\other.txt")})},
        {"dots Windows drops", JournalLine(JOURNALOP::FILE, {In("...\\x")})},
        {"a trailing dot", JournalLine(JOURNALOP::FILE, {In("help.")})},
        {"a stream", JournalLine(JOURNALOP::FILE, {In("readme.txt:secret")})},
        {"a look-alike folder", JournalLine(JOURNALOP::FILE, {FOLDER + "2\\x.txt"})},
        {"the device form", JournalLine(JOURNALOP::FILE, {"\\\\?\\" + In("x")})},
        {"a relative path", JournalLine(JOURNALOP::FILE, {"x.txt"})},
        {"the drive", JournalLine(JOURNALOP::FOLDER, {"C:\\"})},
        {"a folder beside", JournalLine(JOURNALOP::FOLDER, {"C:\\Program Files\\Other"})},
        {"a backup elsewhere",
         JournalLine(JOURNALOP::REPLACED, {In("a.txt"), In("help\\a.txt.~1o"), "0"})},
        {"a backup of another name",
         JournalLine(JOURNALOP::REPLACED, {In("a.txt"), In("b.txt"), "0"})},
        {"a system class", JournalLine(JOURNALOP::KEYBEGIN, {"HKCR", "exefile"}) +
                               JournalLine(JOURNALOP::KEYEND, {"HKCR", "exefile"})},
        {"another product's entry",
         JournalLine(JOURNALOP::KEYBEGIN,
                     {"HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other"}) +
             JournalLine(
                 JOURNALOP::KEYEND,
                 {"HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other"})},
        {"a value smuggled into another key",
         JournalLine(JOURNALOP::KEYBEGIN, {"HKCR", ".prd"}) +
             JournalLine(JOURNALOP::VALUE, {"HKCR", "exefile", "", "1", "00"}) +
             JournalLine(JOURNALOP::KEYEND, {"HKCR", ".prd"})},
        {"an unknown root", JournalLine(JOURNALOP::KEYBEGIN, {"HKCU", ".prd"}) +
                                JournalLine(JOURNALOP::KEYEND, {"HKCU", ".prd"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JOURNAL journal;
        ASSERT_TRUE(JournalRead(JournalHeader(FOLDER) + c.record, journal));
        std::vector<std::string> refused;
        EXPECT_TRUE(JournalUndo(journal, Scope(), &refused).empty());
        EXPECT_EQ(refused.size(), 1u);
    }
    // The scope is where the journal was found, never the folder its header claims.
    JOURNAL journal;
    ASSERT_TRUE(JournalRead(JournalHeader("C:\\Windows") +
                                JournalLine(JOURNALOP::FILE, {"C:\\Windows\\win.ini"}),
                            journal));
    EXPECT_TRUE(JournalUndo(journal, Scope()).empty());
}

TEST(Journal, PathsInsideTheFolder)
{
    EXPECT_TRUE(JournalPathInside(FOLDER, In("a\\b c.txt")));
    EXPECT_TRUE(JournalPathInside(FOLDER + "\\", In("a")));
    EXPECT_TRUE(JournalPathInside("c:\\program files\\maker\\PRODUCT", In("a")));
    EXPECT_FALSE(JournalPathInside(FOLDER, FOLDER));
    EXPECT_FALSE(JournalPathInside(FOLDER, In("")));
    EXPECT_FALSE(JournalPathInside(FOLDER, In("a\\\\b")));
    EXPECT_FALSE(JournalPathInside("C:\\", "C:\\a"));
    std::string bytes("\x00\xff\x10z", 4);
    std::string back;
    ASSERT_TRUE(JournalUnhex(JournalHex(bytes), back));
    EXPECT_EQ(back, bytes);
    EXPECT_FALSE(JournalUnhex("abc", back));
    EXPECT_FALSE(JournalUnhex("zz", back));
}

} // namespace
