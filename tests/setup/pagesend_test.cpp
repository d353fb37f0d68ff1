// The advertisement and finish pages in the test's own process.

#include <string>
#include <vector>

#include "frame/ombix_win32.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "setup/setupmain.h"
#include "tests/setup/pagetest.h"

using namespace WIZARDSCRIPT;

namespace {

// ---- advertisement ----

// A text of a page as its template gives it, before a step fills it in.
std::string TemplateText(HWND parent, HMODULE module, int templateId, int id)
{
    DIALOG plain(templateId, parent, module);
    return ItemText(plain.hWnd, id);
}

TEST_F(PageTest, AdvertisementInTheModulesLanguageWithItsFallbacks)
{
    const char* file = "Product=Ombix Mail\n"
                       "Teaser1.en=Mail for everyone\n"
                       "Teaser1.de=Post f\xFCr alle\n"
                       "Teaser2.fr=Courrier\n"
                       "Description=Reads every mailbox.\n"
                       "Url=https://mail.example.invalid/\n";
    struct CASE {
        const char* name;
        bool germanModule;
        const char* teaser1; // null: the page's own text
    } cases[] = {
        {"English", false, "Mail for everyone"},
        {"German", true, "Post f\xFCr alle"},
    };
    dir.Write("advert.txt", file);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        HMODULE module = c.germanModule ? german : english;
        gLanguageModule = module;
        Configure("Advertise=advert.txt\n");
        std::vector<std::string> texts;
        LOGFONTA headline{};
        LOOK look = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
            for (int id : {IDC_ADV_TEASER1, IDC_ADV_TEASER2, IDC_ADV_DESCRIPTION, IDC_ADV_LINK})
                texts.push_back(ItemText(page.hWnd, id));
            texts.push_back(ItemText(w.hWnd, IDC_BANNER_TITLE));
            texts.push_back(ItemText(w.hWnd, IDC_BANNER_SUBTITLE));
            HFONT font = HFONT(SendDlgItemMessageA(page.hWnd, IDC_ADV_TEASER1, WM_GETFONT, 0, 0));
            GetObjectA(font, sizeof(headline), &headline);
        };
        EXPECT_EQ(Visit(STEPADV, {Look(look), Click(IDC_NEXT)}), NAV_NEXT);
        std::vector<std::string> expected = {
            c.teaser1,
            Replaced(TemplateText(wizard->hWnd, module, IDD_ADV, IDC_ADV_TEASER2), "$PROG",
                     "Ombix Mail"),
            "Reads every mailbox.",
            "https://mail.example.invalid/",
            Replaced(Text(IDS_ADV_TITLE), "$PROG", "Notekeeper"),
            Replaced(Text(IDS_ADV_SUBTITLE), "$PROG", "Ombix Mail"),
        };
        EXPECT_EQ(texts, expected);
        EXPECT_STREQ(headline.lfFaceName, "Arial");
        EXPECT_EQ(headline.lfWeight, FW_BOLD);
    }
    dir.Write("advert.txt", "Teaser1.fr=Courrier\nProduct=Ombix Mail\n");
    gLanguageModule = english;
    Configure("Advertise=advert.txt\n");
    std::string teaser1;
    Visit(STEPADV, {Look([&](SETUPDIALOGBOX&, DATADIALOG& page) {
                        teaser1 = ItemText(page.hWnd, IDC_ADV_TEASER1);
                    }),
                    Click(IDC_NEXT)});
    EXPECT_EQ(teaser1, Replaced(TemplateText(wizard->hWnd, english, IDD_ADV, IDC_ADV_TEASER1),
                                "$PROG", "Notekeeper"))
        << "a foreign key is dropped: the page's own text with the product being installed";
}

TEST_F(PageTest, AdvertisementPassedOverWithoutAFileOrWhenSkipped)
{
    dir.Write("advert.txt", "Product=Ombix Mail\n");
    for (const char* extra :
         {"", "Advertise=missing.txt\n", "Advertise=advert.txt\nInstallSkipAdvertise=1\n"}) {
        SCOPED_TRACE(extra);
        Configure(extra);
        EXPECT_EQ(Visit(STEPADV, {}), NAV_NEXT);
        EXPECT_FALSE(gVisit.shown);
    }
}

// The fonts of the advertisement's texts when its step has ended and its page is still there.
struct FONTSAFTER {
    HFONT page = nullptr;
    std::vector<HFONT> texts;
} gFontsAfter;

int WINAPI NoteFontsAfterStep(int event, int value, INT_PTR, INT_PTR page, INT_PTR, INT_PTR)
{
    if (event != HOOK_AFTERSTEP || value != STEPADV)
        return 0;
    HWND window = reinterpret_cast<HWND>(page);
    gFontsAfter.page = HFONT(SendMessageA(window, WM_GETFONT, 0, 0));
    gFontsAfter.texts.clear();
    for (int id : {IDC_ADV_TEASER1, IDC_ADV_TEASER2, IDC_ADV_DESCRIPTION})
        gFontsAfter.texts.push_back(HFONT(SendDlgItemMessageA(window, id, WM_GETFONT, 0, 0)));
    return 0;
}

TEST_F(PageTest, AdvertisementGivesItsFontsBackAndDeletesThem)
{
    dir.Write("advert.txt", "Product=Ombix Mail\nTeaser1=Mail\n");
    Configure("Advertise=advert.txt\n");
    std::vector<HFONT> lent;
    LOOK look = [&](SETUPDIALOGBOX&, DATADIALOG& page) {
        for (int id : {IDC_ADV_TEASER1, IDC_ADV_TEASER2, IDC_ADV_DESCRIPTION})
            lent.push_back(HFONT(SendDlgItemMessageA(page.hWnd, id, WM_GETFONT, 0, 0)));
    };
    NEWSETUPHOOKPROC entry = NoteFontsAfterStep;
    LIBRARYHOOK hook(entry);
    wizard->SetHook(&hook);
    Visit(STEPADV, {Look(look), Click(IDC_NEXT)});
    wizard->SetHook(nullptr);
    ASSERT_EQ(lent.size(), 3u);
    EXPECT_EQ(gFontsAfter.texts, std::vector<HFONT>(3, gFontsAfter.page)) << "given back";
    for (HFONT font : lent) {
        EXPECT_NE(font, gFontsAfter.page);
        EXPECT_EQ(GetObjectType(font), 0u) << "deleted";
    }

    // Where the system counts a process's objects (Wine answers 0), visits leave none behind.
    DWORD afterOne = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 20; ++i)
        Visit(STEPADV, {Click(IDC_NEXT)});
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), afterOne);
}

// ---- finish ----

TEST_F(PageTest, FinishShowsThePictureAndTheMessageAndCancelCompletes)
{
    Configure("FinishMsg=Notekeeper is ready.\n");
    std::string message, subtitle, cancel;
    bool nextShown = true;
    COLORREF corner = 0, middle = 0;
    SIZE size{};
    LOOK look = [&](SETUPDIALOGBOX& w, DATADIALOG& page) {
        message = ItemText(page.hWnd, IDC_FINISH_TEXT);
        subtitle = ItemText(w.hWnd, IDC_BANNER_SUBTITLE);
        cancel = ItemText(w.hWnd, IDC_CANCEL);
        nextShown = IsWindowVisible(w.Control(IDC_NEXT).hWnd) != FALSE;
        auto picture = HBITMAP(
            SendDlgItemMessageA(page.hWnd, IDC_FINISH_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP described{};
        GetObjectA(picture, sizeof(described), &described);
        size = SIZE{described.bmWidth, described.bmHeight};
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, picture);
        corner = GetPixel(memory, 0, 0);
        middle = GetPixel(memory, described.bmWidth / 2, described.bmHeight / 2);
        SelectObject(memory, old);
        DeleteDC(memory);
    };
    EXPECT_EQ(Visit(STEPFINISH, {Look(look), Click(IDC_CANCEL)}, true), NAV_LEAVE);
    EXPECT_EQ(result, 1) << "Cancel on the last step completes the wizard";
    EXPECT_EQ(message, "Notekeeper is ready.");
    EXPECT_EQ(subtitle, Replaced(Text(IDS_FINISH_SUBTITLE), "$PROG", "Notekeeper"));
    EXPECT_EQ(cancel, Text(IDS_FINISH_BUTTON));
    EXPECT_FALSE(nextShown);
    EXPECT_EQ(size.cx, 108);
    EXPECT_EQ(size.cy, 180);
    EXPECT_EQ(corner, GetSysColor(COLOR_BTNFACE)) << "pure red is the button face";
    EXPECT_NE(middle, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(asserts.Count(), 0u);
}

} // namespace
