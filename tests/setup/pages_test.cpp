#include "setup/pages.h"

#include <gtest/gtest.h>

namespace {

TEST(Pages, VersionsCompareAsDottedNumbers)
{
    struct CASE {
        const char *a, *b;
        int order;
    } cases[] = {
        {"9.0", "10.0", -1},
        {"10.0", "9.0", 1},
        {"6.0", "6.00", 0},
        {"6", "6.0.0", 0},
        {"5.0", "6.0", -1},
        {"2.10", "2.9", 1},
        {"2.09", "2.9", 0},
        {"4.8", "4.79", -1},
        {"6.0b", "6.0a", 1},
        {"6.0B", "6.0b", 0},
        {"6.0", "6.0 beta", -1},
        {" 6.0 ", "6.0", 0},
        {"", "1.0", -1},
        {"", "", 0},
        {"123456789012345678901", "99", 1},
        {"V6.0", "V5.9", 1},
        {"1.2.3", "1.2.4", -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersions(STRING(c.a), STRING(c.b)), c.order);
        EXPECT_EQ(CompareVersions(STRING(c.b), STRING(c.a)), -c.order);
    }
    EXPECT_EQ(CompareVersions(STRING(), STRING("0")), 0)
        << "a string without buffer reads as empty";
}

TEST(Pages, AnInstalledCopyIsTheSameOlderOrNewer)
{
    struct CASE {
        const char *path, *installed, *app;
        EARLIER earlier;
    } cases[] = {
        {"", "6.0", "6.0", EARLIER::NONE},
        {"C:\\Apps\\X", "6.00", "6.0", EARLIER::SAME},
        {"C:\\Apps\\X", "5.0", "6.0", EARLIER::OLDER},
        {"C:\\Apps\\X", "", "6.0", EARLIER::OLDER},
        {"C:\\Apps\\X", "10.0", "9.0", EARLIER::NEWER},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.installed);
        EXPECT_EQ(EarlierInstallation(STRING(c.path), STRING(c.installed), STRING(c.app)),
                  c.earlier);
    }
}

TEST(Pages, WelcomeWarningByDate)
{
    const char* today = "2024-06-15";
    struct CASE {
        const char* value;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"Close the old version first.", "Close the old version first."},
        {"ShowOnly=<2024-06-14\nUntil yesterday", ""},
        {"ShowOnly=<2024-06-15\nUntil today", "Until today"},
        {"ShowOnly=<2024-06-16\nUntil tomorrow", "Until tomorrow"},
        {"ShowOnly=>2024-06-14\nAfter yesterday", "After yesterday"},
        {"ShowOnly=>2024-06-15\nAfter today", ""},
        {"ShowOnly=>2024-06-16\nAfter tomorrow", ""},
        {"showonly=<2024-06-16\r\nAny case, CR LF", "Any case, CR LF"},
        {"ShowOnly=?2000-01-01\nOther operator", "Other operator"},
        {"ShowOnly=<2099-01-01", ""},
        {"ShowOnly=<2099-01-01\nTwo\nlines", "Two\nlines"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(WelcomeWarningFor(STRING(c.value), STRING(today)).Text(), c.shown);
    }
}

TEST(Pages, FirstLineOfTheWelcomeMessage)
{
    EXPECT_STREQ(FirstLine(STRING("One\nTwo")).Text(), "One");
    EXPECT_STREQ(FirstLine(STRING("One\r\nTwo")).Text(), "One");
    EXPECT_STREQ(FirstLine(STRING("One\rTwo")).Text(), "One");
    EXPECT_STREQ(FirstLine(STRING()).Text(), "");
}

TEST(Pages, LicenceFileByLanguageAndNation)
{
    struct CASE {
        int module, nation;
        const char* file;
    } cases[] = {
        {9, 244, "LICENSE.TXT"}, {49, 244, "LIZENZ.TXT"}, {12, 84, "LICENSEFR.TXT"},
        {9, 14, "LIZENZ.TXT"},   {12, 223, "LIZENZ.TXT"}, {9, 94, "LIZENZ.TXT"},
        {49, -1, "LIZENZ.TXT"},  {0, -1, "LICENSE.TXT"},  {31, 176, "LICENSE.TXT"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + " in " + std::to_string(c.nation));
        EXPECT_STREQ(LicenseFileName(LicenseLanguage(c.module, c.nation)), c.file);
    }
}

TEST(Pages, LicenceTextNamesTheProductAndEndsLinesInCrLf)
{
    STRING text = PrepareLicenseText(STRING("$PROGRAM\nA\r\nB\n\n$PROGRAM and $program\r\n"),
                                     STRING("Notekeeper 2.10"));
    EXPECT_STREQ(text.Text(), "Notekeeper 2.10\r\nA\r\nB\r\n\r\nNotekeeper 2.10 and $program\r\n");
}

TEST(Pages, FolderAsThePageLeavesIt)
{
    struct CASE {
        const char *typed, *left;
    } cases[] = {
        {"C:\\Apps\\Notes", "C:\\Apps\\Notes"},
        {"C:\\Apps\\Notes\\", "C:\\Apps\\Notes"},
        {"C:\\Apps\\Notes\\\\", "C:\\Apps\\Notes\\"},
        {"D:\\", "D:\\Notes"},
        {"D:", "D:\\Notes"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_STREQ(CompleteInstallDir(STRING(c.typed), STRING("Notes")).Text(), c.left);
    }
}

} // namespace
