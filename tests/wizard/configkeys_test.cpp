#include "wizard/configkeys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using ENTRIES = std::map<std::string, std::string>;

HASH Table(const ENTRIES& entries)
{
    HASH table;
    for (const auto& [key, value] : entries)
        table[key.c_str()] = value.c_str();
    return table;
}

// Keys compare without regard to case, so the map's keys are given in their stored form.
ENTRIES Entries(const HASH& table)
{
    ENTRIES out;
    STRINGARRAY keys = table.GetKeys();
    for (int i = 0; i < keys.Count(); ++i)
        out[keys[i].Text()] = const_cast<HASH&>(table)[keys[i]].Text();
    return out;
}

TEST(FoldLanguageKeys, Cases)
{
    struct CASE {
        const char* name;
        const char* suffix;
        ENTRIES before, after;
    } cases[] = {
        {"own language wins over the plain key", ".DE",
         {{"WelcomeMsg", "Welcome"}, {"WelcomeMsg.de", "Willkommen"}},
         {{"WelcomeMsg", "Willkommen"}}},
        {"a foreign language form is removed", ".DE",
         {{"WelcomeMsg", "Welcome"}, {"WelcomeMsg.FR", "Bienvenue"}},
         {{"WelcomeMsg", "Welcome"}}},
        {"a dotted key that is no language form is removed", ".DE",
         {{"Setup.Mode", "x"}, {"Plain", "y"}},
         {{"Plain", "y"}}},
        {"the suffix alone folds into the empty key", ".DE", {{".DE", "v"}}, {{"", "v"}}},
        {"a missing suffix text removes every dotted key", "<STR-ERR>",
         {{"A.DE", "1"}, {"B.<STR-ERR>", "2"}, {"C", "3"}},
         {{"B.", "2"}, {"C", "3"}}},
        {"continuations after a gap are appended in index order", ".DE",
         {{"FinishMsg", "a"}, {"FinishMsg_0", "b"}, {"FinishMsg_2", "c"}, {"FinishMsg_24", "z"}},
         {{"FinishMsg", "abc"}, {"FinishMsg_24", "z"}}},
        {"continuations without their base key stay", ".DE",
         {{"Lonely_0", "x"}},
         {{"Lonely_0", "x"}}},
        {"a key holding _ is never extended", ".DE",
         {{"My_Key", "a"}, {"My_Key_0", "b"}},
         {{"My_Key", "a"}, {"My_Key_0", "b"}}},
        {"a folded language form takes its continuations", ".DE",
         {{"FinishMsg.DE", "x"}, {"FinishMsg_0", "y"}},
         {{"FinishMsg", "xy"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HASH table = Table(c.before);
        FoldLanguageKeys(table, c.suffix);
        EXPECT_EQ(Entries(table), c.after);
    }
}

TEST(ConfigReaders, DefaultsAreStoredAndKindsRead)
{
    HASH table = Table({{"Number", "-12abc"}, {"Empty", ""}, {"List", "a||b|"}, {"Flag", "2"}});
    EXPECT_EQ(ConfigNumber(table, "Number"), -12);
    EXPECT_EQ(ConfigNumber(table, "Empty", "7"), 0);
    // Reading stores nothing: the defaults that later readers rely on are stored explicitly.
    ConfigDefault(table, "Absent", "7");
    EXPECT_EQ(ConfigNumber(table, "Absent", "7"), 7);
    EXPECT_STREQ(table["Absent"].Text(), "7");
    EXPECT_TRUE(ConfigFlag(table, "Flag"));
    EXPECT_FALSE(ConfigFlag(table, "NoFlag", "0"));
    ConfigDefault(table, "Missing", nullptr);
    EXPECT_FALSE(ConfigText(table, "Missing").HasBuffer());
    EXPECT_TRUE(table.Exists("Missing"));

    STRINGARRAY list = ConfigList(table, "List");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_STREQ(list[1].Text(), "b");
    EXPECT_EQ(ConfigList(table, "List", true).Count(), 4);
    EXPECT_EQ(ConfigList(table, "Nothing").Count(), 0);

    STRING fields("Test|Name");
    EXPECT_STREQ(ListField(fields, 1).Text(), "Name");
    EXPECT_TRUE(ListField(fields, 2).HasBuffer());
    EXPECT_EQ(ListField(fields, 2).Length(), 0);
}

TEST(ConfigReaders, ReadingNeverAddsAKeyAndOnlyTheExplicitDefaultDoes)
{
    const ENTRIES stored = {{"Text", "a"}, {"Empty", ""}, {"Number", "12"}, {"List", "x||y"}};
    struct CASE {
        const char* name;
        STRING (*read)(const HASH& table);
        const char* seen; // null: a text without buffer
    } cases[] = {
        {"absent text", [](const HASH& t) { return ConfigText(t, "Absent"); }, nullptr},
        {"absent text with default",
         [](const HASH& t) { return ConfigText(t, "Absent", "d"); }, "d"},
        {"present text ignores the default",
         [](const HASH& t) { return ConfigText(t, "Text", "d"); }, "a"},
        {"an empty value is no absent one",
         [](const HASH& t) { return ConfigText(t, "Empty", "d"); }, ""},
        {"absent number", [](const HASH& t) { return STRING(ConfigNumber(t, "Absent", "5")); },
         "5"},
        {"absent flag", [](const HASH& t) { return STRING(int(ConfigFlag(t, "Absent"))); }, "0"},
        {"absent list",
         [](const HASH& t) { return STRING(ConfigList(t, "Absent", true).Count()); }, "0"},
        {"present list", [](const HASH& t) { return STRING(ConfigList(t, "List").Count()); }, "2"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        HASH table = Table(stored);
        STRING seen = c.read(table);
        if (c.seen)
            EXPECT_STREQ(seen.Text(), c.seen);
        else
            EXPECT_FALSE(seen.HasBuffer());
        EXPECT_EQ(Entries(table), stored);
    }

    struct DEFAULTCASE {
        const char *name, *key, *value;
        ENTRIES after;
    } defaults[] = {
        {"an absent key takes the default", "Absent", "d",
         {{"Absent", "d"}, {"Empty", ""}, {"Text", "a"}}},
        {"a present key keeps its value", "Text", "d", {{"Empty", ""}, {"Text", "a"}}},
        {"an empty value stays empty", "Empty", "d", {{"Empty", ""}, {"Text", "a"}}},
    };
    for (const DEFAULTCASE& c : defaults) {
        SCOPED_TRACE(c.name);
        HASH table = Table({{"Text", "a"}, {"Empty", ""}});
        ConfigDefault(table, c.key, c.value);
        EXPECT_EQ(Entries(table), c.after);
        EXPECT_STREQ(ConfigText(table, c.key).Text(), c.after.at(c.key).c_str());
    }
    HASH table = Table({{"Text", "a"}});
    ConfigDefault(table, "Declared", nullptr);
    EXPECT_TRUE(table.Exists("Declared"));
    EXPECT_FALSE(ConfigText(table, "Declared").HasBuffer());
    ConfigDefault(table, "Declared", "later");
    EXPECT_STREQ(ConfigText(table, "Declared").Text(), "later") << "a key without value takes one";
}

TEST(DefaultInstallDir, EarlierFolderThenStarFormThenProgramFiles)
{
    STRING programFiles("C:\\Program Files\\");
    EXPECT_STREQ(DefaultInstallDir("D:\\Old", true, "Maker\\Product", programFiles).Text(), "D:\\Old");
    EXPECT_STREQ(DefaultInstallDir("D:\\Gone", false, "Maker\\Product", programFiles).Text(),
                 "C:\\Program Files\\Maker\\Product");
    EXPECT_STREQ(DefaultInstallDir(STRING(), false, "*C:\\Apps\\X", programFiles).Text(), "C:\\Apps\\X");
    EXPECT_STREQ(DefaultInstallDir(STRING(), false, STRING(), programFiles).Text(), "C:\\Program Files\\");
}

}  // namespace
