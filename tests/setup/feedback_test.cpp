// The uninstallation wizard's welcome page, run as the first step of a wizard of its own in the
// test's process. A thread of the test works the page and the send dialog as a user does; the
// uninstall entry is the test's own; mails go to the SMTP server that the test suite starts.

#include "setup/feedback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/registry.h"
#include "frame/langmodule.h"
#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "wizard/setupdialog.h"
#include "setup/setupmain.h"
#include "wizard/uninstallentry.h"
#include "tests/net/smtpfolder.h"
#include "tests/robot/robot.h"
#include "tests/support/testsupport.h"
#include "ui/msgbox.h"

namespace {

constexpr const char* CAPTION = "Feedback test";
constexpr const char* APPNAME = "ProductX";
constexpr int SENDMS = 60000;
constexpr int NOTSHOWNMS = 500;

struct LANGUAGE {
    const char* file;
    int locale;
    const char* cancel; // the send dialog's cancel button before and after a send
    const char* done;
};
const LANGUAGE ENGLISH = {"setupenglish.dll", 9, "Cancel", "Done"};
const LANGUAGE GERMAN = {"setupgerman.dll", 7, "Abbruch", "Fertig"};

// The page as the user's thread finds it.
struct PAGEVIEW {
    HWND frame = nullptr;
    HWND page = nullptr;
    HWND comment = nullptr;
    HWND send = nullptr;
};
// What the user does on one visit of the page; Next follows.
using VISIT = std::function<void(const PAGEVIEW& view)>;

// The send dialog as the user's thread saw it.
struct MAILVIEW {
    HWND box = nullptr;
    std::string to, from, subject, body, cancel;
    bool toReadOnly = false;
};

struct BOXSEEN {
    std::string title, text;
    unsigned flags;
};

int RecordBox(const MSGBOXQUESTION& question, void* context)
{
    static_cast<std::vector<BOXSEEN>*>(context)->push_back(
        {question.title ? question.title : "", question.text ? question.text : "",
         question.flags});
    return MSGBOX::ANSWER_OK;
}

// The step behind the page: sends the wizard back to it while visits are left, else ends it.
int gBacksLeft = 0;
int StepBehind(SETUPDIALOGBOX*, DATADIALOG*)
{
    return gBacksLeft-- > 0 ? NAV_BACK : NAV_LEAVE;
}

std::string MailCaption()
{
    std::string caption = OSYS::GetStringFromResource(IDS_FEEDBACK_CAPTION).Text();
    return caption.substr(0, caption.find('|'));
}

// Presses the page's Send and reads the send dialog that opens; false when none does.
bool OpenMail(const PAGEVIEW& view, MAILVIEW* mail, int timeoutMs = ROBOT::DEFAULTWAIT)
{
    ROBOT::Click(view.send);
    mail->box = ROBOT::FindTopWindow(GetCurrentProcessId(), MailCaption().c_str(), nullptr,
                                     timeoutMs);
    if (!mail->box)
        return false;
    ROBOT::WaitIdle(mail->box);
    auto text = [&](int id) { return ROBOT::GetText(ROBOT::FindControl(mail->box, id)); };
    mail->to = text(IDC_MAIL_TO);
    mail->from = text(IDC_MAIL_FROM);
    mail->subject = text(IDC_MAIL_SUBJECT);
    mail->body = text(IDC_MAIL_BODY);
    mail->cancel = text(IDCANCEL);
    mail->toReadOnly =
        (GetWindowLongA(ROBOT::FindControl(mail->box, IDC_MAIL_TO), GWL_STYLE) & ES_READONLY) != 0;
    return true;
}

// Presses Send in the dialog, waits for the cancel button to read done and closes the dialog
// with it; the button's text at that moment.
std::string SendAndClose(const MAILVIEW& mail, const char* done)
{
    HWND cancel = ROBOT::FindControl(mail.box, IDCANCEL);
    ROBOT::Click(ROBOT::FindControl(mail.box, IDC_MAIL_SEND));
    ROBOT::WaitText(cancel, done, SENDMS);
    ROBOT::WaitIdle(mail.box);
    std::string text = ROBOT::GetText(cancel);
    ROBOT::Click(cancel);
    ROBOT::WaitGone(mail.box);
    return text;
}

void Close(const MAILVIEW& mail)
{
    ROBOT::Click(ROBOT::FindControl(mail.box, IDCANCEL));
    ROBOT::WaitGone(mail.box);
}

class FeedbackPage : public testing::Test {
protected:
    void SetUp() override
    {
        savedModule = gLanguageModule;
        savedLocale = gLocale;
        savedInstance = gInstance;
        // The banner icon comes from the program's own resources, linked into the test.
        gInstance = GetModuleHandleA(nullptr);
        key = "OmbixFeedbackTest-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount());
        gUninstallKey = STRING(key.c_str());
        gUninstallAppName = STRING(APPNAME);
        SetMsgBoxAnswer(RecordBox, &boxes);
    }
    void TearDown() override
    {
        SetMsgBoxAnswer(nullptr, nullptr);
        wizard.reset();
        RemoveEntry();
        gUninstallKey = STRING();
        gUninstallAppName = STRING();
        gInstance = savedInstance;
        gLanguageModule = savedModule;
        gLocale = savedLocale;
        if (module)
            FreeLibrary(module);
    }

    void UseLanguage(const LANGUAGE& language)
    {
        wizard.reset();
        if (module)
            FreeLibrary(module);
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string dir(path);
        dir.resize(dir.find_last_of('\\') + 1);
        module = LoadLibraryA((dir + language.file).c_str());
        ASSERT_NE(module, nullptr) << language.file << " beside the test program";
        gLanguageModule = module;
        gLocale = language.locale;
        // One wizard for the runs of a language: under Wine without a window manager every
        // hide of a window waits two seconds.
        wizard = std::make_unique<SETUPDIALOGBOX>(STRING(CAPTION), STRING("Leave the test?"));
    }

    // The test's uninstall entry with exactly these values.
    void WriteEntry(const std::vector<std::pair<const char*, std::string>>& values)
    {
        RemoveEntry();
        REGISTRY entry(HKEY_LOCAL_MACHINE, UNINSTALLKEY, key.c_str(), REGISTRY_CREATE);
        ASSERT_TRUE(entry.IsOpen());
        for (const auto& [name, value] : values)
            ASSERT_TRUE(entry.Write(name, value.c_str()));
    }
    void RemoveEntry()
    {
        REGISTRY parent(HKEY_LOCAL_MACHINE, UNINSTALLKEY, "", REGISTRY_WRITE);
        parent.DeleteKey(key.c_str(), true);
    }
    bool EntryExists()
    {
        return REGISTRY(HKEY_LOCAL_MACHINE, UNINSTALLKEY, key.c_str(), REGISTRY_READ).IsOpen();
    }

    // Runs the wizard: the page, and a step behind it that sends the wizard back to the page
    // until every visit has been made. The user leaves each visit with Next. The wizard's result.
    int Run(std::vector<VISIT> visits)
    {
        if (!wizard) {
            ADD_FAILURE() << "no language chosen";
            return -1;
        }
        boxes.clear();
        gBacksLeft = int(visits.size()) - 1;
        STEP steps[] = {
            {STEPUNINSTWELCOME, IDS_UNINST_WELCOME_TITLE, IDS_UNINST_WELCOME_SUBTITLE,
             IDD_UNINST_WELCOME, 0, StepUninstWelcome, 0},
            {STEPFINISH, IDS_UNINST_REMOVE_TITLE, IDS_UNINST_REMOVE_SUBTITLE, IDD_UNINST_REMOVE,
             0, StepBehind, 0},
            {},
        };
        pageThread = GetCurrentThreadId();
        HWND frame = wizard->hWnd;
        std::thread user([&] {
            for (const VISIT& visit : visits) {
                PAGEVIEW view = FindPage(frame);
                if (view.comment)
                    visit(view);
                ROBOT::Click(GetDlgItem(frame, IDC_NEXT));
                ROBOT::WaitGone(view.comment);
            }
        });
        int result = wizard->RunSteps(steps, STEPFINISH);
        user.join();
        return result;
    }

    static PAGEVIEW FindPage(HWND frame)
    {
        PAGEVIEW view;
        if (!ROBOT::FindTopWindow(GetCurrentProcessId(), CAPTION, nullptr))
            return view;
        view.frame = frame;
        view.comment = ROBOT::FindControl(frame, IDC_UNINST_COMMENT);
        view.page = GetParent(view.comment);
        view.send = GetDlgItem(view.page, IDC_UNINST_SEND);
        ROBOT::WaitIdle(frame);
        return view;
    }

    HWND Focus() const { return PageThreadInfo().hwndFocus; }
    HWND Active() const { return PageThreadInfo().hwndActive; }
    GUITHREADINFO PageThreadInfo() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(pageThread, &info);
        return info;
    }

    std::string key;
    std::vector<BOXSEEN> boxes;
    ASSERTCATCHER asserts;

private:
    std::unique_ptr<SETUPDIALOGBOX> wizard;
    HMODULE module = nullptr;
    HMODULE savedModule = nullptr;
    HINSTANCE savedInstance = nullptr;
    int savedLocale = 9;
    DWORD pageThread = 0;
};

TEST_F(FeedbackPage, SendIsEnabledOnlyWhileTheCommentHasText)
{
    for (const LANGUAGE& language : {ENGLISH, GERMAN}) {
        SCOPED_TRACE(language.file);
        UseLanguage(language);
        WriteEntry({{"Version", "6.01"}});
        struct {
            bool disabledAtFirst = false, enabledTyped = false, disabledCleared = false;
            bool focused = false, icon = false;
            std::string revisited = "(not seen)";
        } seen;
        int result = Run({
            [&](const PAGEVIEW& view) {
                seen.focused = Focus() == view.comment;
                seen.icon = SendMessageA(GetDlgItem(view.frame, IDC_BANNER_ICON), STM_GETICON,
                                         0, 0) != 0;
                seen.disabledAtFirst = !ROBOT::IsEnabled(view.send);
                ROBOT::Type(view.comment, "No");
                ROBOT::WaitIdle(view.page);
                seen.enabledTyped = ROBOT::IsEnabled(view.send);
                // Select all and delete: a multi-line edit tells no change that WM_SETTEXT made.
                SendMessageA(view.comment, EM_SETSEL, 0, -1);
                ROBOT::Type(view.comment, "\b");
                ROBOT::WaitIdle(view.page);
                seen.disabledCleared = !ROBOT::IsEnabled(view.send);
                ROBOT::Type(view.comment, "Gone for good");
            },
            [&](const PAGEVIEW& view) {
                seen.revisited = ROBOT::GetText(view.comment);
                seen.disabledAtFirst = seen.disabledAtFirst && !ROBOT::IsEnabled(view.send);
            },
        });
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(seen.disabledAtFirst) << "an empty comment, on both visits";
        EXPECT_TRUE(seen.enabledTyped);
        EXPECT_TRUE(seen.disabledCleared);
        EXPECT_TRUE(seen.focused) << "the comment field has the focus";
        EXPECT_TRUE(seen.icon) << "the uninstaller's icon in the banner";
        EXPECT_EQ(seen.revisited, "") << "a new visit starts with an empty comment";
        EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(FeedbackPage, TheMailIsMadeFromTheUninstallEntry)
{
    UseLanguage(ENGLISH);
    struct {
        const char* name;
        std::vector<std::pair<const char*, std::string>> entry;
        const char* to;
        const char* from;
        const char* subject;
    } const cases[] = {
        {"version and address",
         {{"Version", "6.01"}, {"UninstallEmail", "feedback@example.org;mail.example.org"}},
         "feedback@example.org",
         "anonymous@example.org",
         "ProductX V6.01 uninstall"},
        {"neither: the defaults", {}, "feedback@ombix.example", "anonymous@ombix.example",
         "ProductX V0.00 uninstall"},
        {"empty values: the defaults",
         {{"Version", ""}, {"UninstallEmail", ""}},
         "feedback@ombix.example",
         "anonymous@ombix.example",
         "ProductX V0.00 uninstall"},
        {"line breaks become blanks",
         {{"Version", "6.01\r\nBcc: evil@example.com"},
          {"UninstallEmail", "feedback@example.org;mail.example.org"}},
         "feedback@example.org",
         "anonymous@example.org",
         "ProductX V6.01  Bcc: evil@example.com uninstall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteEntry(c.entry);
        MAILVIEW mail;
        bool opened = false, wizardEnabled = true, wizardBack = false;
        EXPECT_EQ(Run({[&](const PAGEVIEW& view) {
                      ROBOT::Type(view.comment, "Too slow.\r\rBye.");
                      opened = OpenMail(view, &mail);
                      if (!opened)
                          return;
                      wizardEnabled = ROBOT::IsEnabled(view.frame);
                      Close(mail);
                      ROBOT::WaitIdle(view.frame);
                      wizardBack = ROBOT::IsEnabled(view.frame) && Active() == view.frame;
                  }}),
                  1);
        ASSERT_TRUE(opened);
        EXPECT_FALSE(wizardEnabled) << "the wizard waits while the mail is open";
        EXPECT_TRUE(wizardBack) << "and is the active window again after it";
        EXPECT_EQ(mail.to, c.to);
        EXPECT_TRUE(mail.toReadOnly);
        EXPECT_EQ(mail.from, c.from);
        EXPECT_EQ(mail.subject, c.subject);
        EXPECT_EQ(mail.body, "Too slow.\r\n\r\nBye.");
        EXPECT_EQ(mail.cancel, "Cancel");
        EXPECT_TRUE(boxes.empty()) << "closed without sending";
    }
    RemoveEntry();
    MAILVIEW mail;
    Run({[&](const PAGEVIEW& view) {
        ROBOT::Type(view.comment, "Gone");
        if (OpenMail(view, &mail))
            Close(mail);
    }});
    EXPECT_EQ(mail.subject, "ProductX V0.00 uninstall") << "no entry at all";
    EXPECT_FALSE(EntryExists()) << "the page only reads the entry";
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(FeedbackPage, SendDeliversTheMailAndThanksTheUser)
{
    SMTPFOLDER server;
    if (!server.Available())
        GTEST_SKIP() << "run by the test suite, which starts the SMTP server";
    ASSERT_GT(server.Port(4), 0);
    UseLanguage(ENGLISH);
    std::string address = "feedback@example.org;127.0.0.1:" + std::to_string(server.Port(4));
    struct {
        const char* version;
        const char* subjectVersion;
    } const cases[] = {
        {"6.01", "6.01"},
        {"6.01\r\nBcc: evil@example.com", "6.01  Bcc: evil@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A name of its own finds this run's mail among the server's.
        std::string app = "Feedback" + std::to_string(GetTickCount());
        gUninstallAppName = STRING(app.c_str());
        WriteEntry({{"Version", c.version}, {"UninstallEmail", address}});
        std::string cancel;
        EXPECT_EQ(Run({[&](const PAGEVIEW& view) {
                      MAILVIEW mail;
                      ROBOT::Type(view.comment, "Too slow for me.\r.\rBye.");
                      if (OpenMail(view, &mail))
                          cancel = SendAndClose(mail, "Done");
                  }}),
                  1);
        EXPECT_EQ(cancel, "Done");
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].title, "Internet Connection");
        EXPECT_EQ(boxes[1].title, MailCaption());
        EXPECT_EQ(boxes[1].text, "Your mail has been sent. Thank you!");
        EXPECT_EQ(boxes[1].flags, MSGBOX::INFOBOX);

        std::string subject = app + " V" + c.subjectVersion + " uninstall";
        std::vector<std::string> lines = MailLines(server.Stored(subject));
        ASSERT_EQ(lines.size(), 14u) << server.Stored(subject);
        EXPECT_EQ(lines[0], "MAIL FROM:<anonymous@example.org>");
        EXPECT_EQ(lines[1], "RCPT TO:<feedback@example.org>");
        EXPECT_EQ(lines[2], "HELO example.org");
        EXPECT_EQ(lines[4], "From: anonymous@example.org");
        EXPECT_EQ(lines[5], "To: feedback@example.org");
        EXPECT_EQ(lines[6].rfind("Date: ", 0), 0u);
        EXPECT_EQ(lines[7], "Subject: " + subject);
        const std::vector<std::string> body(lines.begin() + 8, lines.end());
        EXPECT_EQ(body, (std::vector<std::string>{"", "Too slow for me.", ". ", "Bye.", "", ""}));
    }
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(FeedbackPage, AShortCommentSendsNothing)
{
    for (const LANGUAGE& language : {ENGLISH, GERMAN}) {
        SCOPED_TRACE(language.file);
        UseLanguage(language);
        // Nothing listens there: a send would end in an error box.
        WriteEntry({{"UninstallEmail", "feedback@example.org;127.0.0.1:1"}});
        MAILVIEW mail;
        std::string cancel;
        bool sendEnabled = true;
        Run({[&](const PAGEVIEW& view) {
            ROBOT::Type(view.comment, "abc");
            if (!OpenMail(view, &mail))
                return;
            HWND send = ROBOT::FindControl(mail.box, IDC_MAIL_SEND);
            HWND cancelButton = ROBOT::FindControl(mail.box, IDCANCEL);
            ROBOT::Click(send);
            ROBOT::WaitText(cancelButton, language.done);
            ROBOT::WaitIdle(mail.box);
            sendEnabled = ROBOT::IsEnabled(send);
            cancel = SendAndClose(mail, language.done);
        }});
        EXPECT_EQ(mail.cancel, language.cancel);
        EXPECT_EQ(cancel, language.done);
        EXPECT_FALSE(sendEnabled);
        EXPECT_TRUE(boxes.empty()) << "no connection was asked for";
    }
}

TEST_F(FeedbackPage, AMalformedAddressMakesTheButtonDoNothing)
{
    UseLanguage(ENGLISH);
    for (const char* address :
         {"nobody;mail.example.org", "feedback@example.org;localhost", "feedback@example.org",
          "feedback@example.org;", ";mail.example.org"}) {
        SCOPED_TRACE(address);
        WriteEntry({{"Version", "6.01"}, {"UninstallEmail", address}});
        MAILVIEW mail;
        bool opened = true;
        Run({[&](const PAGEVIEW& view) {
            ROBOT::Type(view.comment, "Too slow.");
            opened = OpenMail(view, &mail, NOTSHOWNMS);
            if (opened)
                Close(mail);
        }});
        EXPECT_FALSE(opened);
        EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(asserts.Count(), 0u);
}

} // namespace
