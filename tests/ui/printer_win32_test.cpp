#include "ui/printer_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/metafiletext_win32.h"
#include "tests/support/testsupport.h"

namespace {

// A document on the metafile as the licence page prints it, up to the text.
class PrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(page.Dc(), nullptr);
        printer.UseDeviceContext(page.Dc());
        printer.SetFont("Courier New", 12, false, false, true, 1252);
        printer.SetMargins(25, 25, 15, 20);
        printer.StartDoc(STRING("ORDER"), false);
        ASSERT_TRUE(printer.NewPage());
        cell = printer.CellSize;
        ASSERT_GT(cell.cx, 0);
        ASSERT_GT(cell.cy, 0);
        area = printer.Margins;
        linesPerPage = (area.bottom - area.top) / cell.cy;
        cellsPerLine = (area.right - area.left) / cell.cx;
    }
    std::vector<PRINTEDTEXT> Print(const std::wstring& text)
    {
        EXPECT_TRUE(printer.WriteText(text.c_str(), int(text.size())));
        printer.EndDoc();
        return page.Close();
    }
    int Cells(int x) const { return (x - area.left) / cell.cx; }
    int Line(int y) const { return (y - area.top) / cell.cy; }

    METAFILETEXT page;
    PRINTER printer;
    SIZE cell{};
    RECT area{};
    int linesPerPage = 0;
    int cellsPerLine = 0;
};

TEST_F(PrinterTest, MarginsInDeviceUnitsOfThePrinter)
{
    HDC dc = page.Dc();
    int perInchX = GetDeviceCaps(dc, LOGPIXELSX);
    int perInchY = GetDeviceCaps(dc, LOGPIXELSY);
    EXPECT_EQ(area.left, 25 * perInchX * 10 / 254);
    EXPECT_EQ(area.top, 25 * perInchY * 10 / 254);
    EXPECT_EQ(area.right, GetDeviceCaps(dc, HORZRES) - 15 * perInchX * 10 / 254);
    EXPECT_EQ(area.bottom, GetDeviceCaps(dc, VERTRES) - 20 * perInchY * 10 / 254);
    EXPECT_EQ(printer.Position.x, area.left);
    EXPECT_EQ(printer.Position.y, area.top);
    EXPECT_EQ(printer.PageCount, 1);
}

TEST_F(PrinterTest, ThreePagesWithTabsLineFeedsAndAFormFeed)
{
    // Page 1: numbered lines until it is full; the next one begins page 2. Page 2: tab stops,
    // a line longer than the print width, a backspace and a carriage return, then a form feed.
    std::wstring text;
    for (int i = 0; i <= linesPerPage; ++i)
        text += L"line " + std::to_wstring(i) + L"\n";
    text += L"\tA\nXXX\tB\nXXXXXXXX\tC\n";
    std::wstring longLine(size_t(cellsPerLine) * 2 + 5, L'L');
    text += longLine + L"\n";
    text += L"\bD\nXXXXXX\rE\n\x01skipped\f";
    text += L"last page\n";
    std::vector<PRINTEDTEXT> out = Print(text);

    std::wstring printable;
    for (wchar_t c : text)
        if (c >= 32)
            printable += c;
    EXPECT_EQ(METAFILETEXT::Joined(out), printable) << "every character, in order";

    // A page starts where a text goes back up.
    int pageNumber = 1;
    std::vector<std::pair<int, PRINTEDTEXT>> placed;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0 && out[i].at.y < out[i - 1].at.y)
            ++pageNumber;
        placed.push_back({pageNumber, out[i]});
        const PRINTEDTEXT& t = out[i];
        SCOPED_TRACE(std::string(t.text.begin(), t.text.end()));
        EXPECT_GE(t.at.x, area.left);
        EXPECT_LE(t.at.x + cell.cx * LONG(t.text.size()), area.right);
        EXPECT_GE(t.at.y, area.top);
        EXPECT_LE(t.at.y + cell.cy, area.bottom);
        EXPECT_EQ((t.at.y - area.top) % cell.cy, 0) << "on a line";
    }
    EXPECT_EQ(pageNumber, 3);
    EXPECT_EQ(printer.PageCount, 3);

    auto find = [&](const std::wstring& text) {
        for (const auto& p : placed)
            if (p.second.text == text)
                return p;
        ADD_FAILURE() << "not printed: " << std::string(text.begin(), text.end());
        return std::pair<int, PRINTEDTEXT>{};
    };
    EXPECT_EQ(find(L"line 0").first, 1);
    EXPECT_EQ(Line(find(L"line 0").second.at.y), 0);
    auto lastOnFirst = find(L"line " + std::to_wstring(linesPerPage - 1));
    EXPECT_EQ(lastOnFirst.first, 1);
    EXPECT_EQ(Line(lastOnFirst.second.at.y), linesPerPage - 1);
    auto firstOnSecond = find(L"line " + std::to_wstring(linesPerPage));
    EXPECT_EQ(firstOnSecond.first, 2);
    EXPECT_EQ(Line(firstOnSecond.second.at.y), 0);
    EXPECT_EQ(Cells(firstOnSecond.second.at.x), 0);

    struct PLACE {
        const wchar_t* text;
        int cells, line;
    } places[] = {
        {L"A", 8, 1}, {L"B", 8, 2}, {L"C", 16, 3}, {L"D", 0, 7}, {L"E", 0, 8},
    };
    for (const PLACE& p : places) {
        SCOPED_TRACE(std::string(1, char(p.text[0])));
        auto found = find(p.text);
        EXPECT_EQ(found.first, 2);
        EXPECT_EQ(Cells(found.second.at.x), p.cells);
        EXPECT_EQ(Line(found.second.at.y), p.line);
    }
    // The long line is broken at the character that no longer fits, not at a word.
    std::vector<size_t> pieces;
    for (const auto& p : placed)
        if (p.second.text.find_first_not_of(L'L') == std::wstring::npos)
            pieces.push_back(p.second.text.size());
    std::vector<size_t> expected = {size_t(cellsPerLine), size_t(cellsPerLine), 5};
    EXPECT_EQ(pieces, expected);
    auto last = find(L"last page");
    EXPECT_EQ(last.first, 3);
    EXPECT_EQ(Line(last.second.at.y), 0);
    EXPECT_EQ(Cells(last.second.at.x), 0);
}

TEST_F(PrinterTest, AFormFeedAtTheEndStartsAnEmptyPage)
{
    Print(L"one\ftwo\f");
    EXPECT_EQ(printer.PageCount, 3);
    EXPECT_EQ(printer.hDC, nullptr) << "the document is ended";
}

TEST(Printer, CallsWithoutADeviceContextOrAPrintAreaAreReported)
{
    ASSERTCATCHER asserts;
    PRINTER printer;
    EXPECT_FALSE(printer.NewPage());
    EXPECT_FALSE(printer.WriteTextA("text"));
    printer.SetMargins(1, 1, 1, 1);
    printer.EndDoc();
    EXPECT_EQ(asserts.Count(), 4u);
    for (const auto& report : asserts.Reports())
        EXPECT_EQ(report.condition, "this->hDC");

    asserts.Clear();
    METAFILETEXT page;
    printer.UseDeviceContext(page.Dc());
    EXPECT_FALSE(printer.WriteTextA("no margins"));
    EXPECT_TRUE(asserts.Saw("this->Margins.bottom>0"));
    EXPECT_TRUE(page.Close().empty());
}

} // namespace
