// The send dialog of the real language modules, driven from a thread of the test the way a user
// works it, against a scripted SMTP peer; message boxes are answered in place of the user.
#include "net/email.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "tests/net/smtpscript.h"
#include "tests/robot/robot.h"
#include "tests/support/testsupport.h"
#include "ui/msgbox.h"

namespace {

constexpr const char* TITLE = "Mail test";
constexpr int SENDMS = 60000;

struct BOXSEEN {
    std::string title;
    std::string text;
    unsigned flags;
    bool owned;
};

int RecordBox(const MSGBOXQUESTION& question, void* context)
{
    static_cast<std::vector<BOXSEEN>*>(context)->push_back(
        {question.title ? question.title : "", question.text ? question.text : "", question.flags,
         question.owner != nullptr});
    return MSGBOX::ANSWER_OK;
}

// What the driver saw when the dialog came up.
struct OPENING {
    std::string cancel;
    std::string receiver;
    bool receiverReadOnly = false;
};

// What the driver saw once the dialog had settled after the send button.
struct AFTERSEND {
    std::string status;
    std::string cancel;
    bool sendEnabled = true;
    bool cancelEnabled = false;
};

class MailDialog : public testing::Test {
protected:
    void SetUp() override
    {
        savedModule = gLanguageModule;
        savedLocale = gLocale;
        SetMsgBoxAnswer(RecordBox, &boxes);
    }
    void TearDown() override
    {
        SetMsgBoxAnswer(nullptr, nullptr);
        gLanguageModule = savedModule;
        gLocale = savedLocale;
        if (module)
            FreeLibrary(module);
    }

    void UseModule(const char* name, int locale)
    {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string dir(path);
        dir.resize(dir.find_last_of('\\') + 1);
        module = LoadLibraryA((dir + name).c_str());
        ASSERT_NE(module, nullptr);
        gLanguageModule = module;
        gLocale = locale;
    }

    // Runs the dialog; the driver may edit the fields, presses Send, waits for the cancel
    // button to read done, notes the state and closes the dialog with that button.
    bool Run(EMAIL& mail, const char* done, const std::vector<std::pair<int, std::string>>& edits)
    {
        std::thread driver([&] {
            HWND box = ROBOT::FindTopWindow(GetCurrentProcessId(), TITLE, nullptr);
            if (!box)
                return;
            HWND receiver = ROBOT::FindControl(box, IDC_MAIL_TO);
            opening.cancel = ROBOT::GetText(ROBOT::FindControl(box, IDCANCEL));
            opening.receiver = ROBOT::GetText(receiver);
            opening.receiverReadOnly = (GetWindowLongA(receiver, GWL_STYLE) & ES_READONLY) != 0;
            for (const auto& [id, text] : edits)
                ROBOT::SetText(ROBOT::FindControl(box, id), text.c_str());
            HWND cancel = ROBOT::FindControl(box, IDCANCEL);
            ROBOT::Click(ROBOT::FindControl(box, IDC_MAIL_SEND));
            ROBOT::WaitText(cancel, done, SENDMS);
            ROBOT::WaitIdle(box);
            after.status = ROBOT::GetText(ROBOT::FindControl(box, IDC_MAIL_STATUS));
            after.cancel = ROBOT::GetText(cancel);
            after.sendEnabled = ROBOT::IsEnabled(ROBOT::FindControl(box, IDC_MAIL_SEND));
            after.cancelEnabled = ROBOT::IsEnabled(cancel);
            ROBOT::Click(cancel);
        });
        bool sent = mail.SendDialog(IDD_MAIL, TITLE);
        driver.join();
        return sent;
    }

    HMODULE savedModule = nullptr;
    HMODULE module = nullptr;
    int savedLocale = 9;
    std::vector<BOXSEEN> boxes;
    OPENING opening;
    AFTERSEND after;
};

std::string Server(const SMTPSCRIPT& server)
{
    return "127.0.0.1:" + std::to_string(server.Port());
}

TEST_F(MailDialog, TheEditedMailIsSentAndTheUserThanked)
{
    UseModule("setupenglish.dll", 9);
    SMTPSCRIPT server("220 ready\r\n", {});
    EMAIL mail("anonymous@example.org", "feedback@example.org", "App V1 uninstall",
               "Too slow.\nSorry.", Server(server).c_str());
    bool sent = Run(mail, "Done", {{IDC_MAIL_SUBJECT, "Edited subject"}});
    EXPECT_TRUE(sent);
    EXPECT_EQ(opening.cancel, "Cancel");
    EXPECT_EQ(opening.receiver, "feedback@example.org");
    EXPECT_TRUE(opening.receiverReadOnly);
    EXPECT_EQ(after.status, "Your mail has been sent. Thank you!");
    EXPECT_FALSE(after.sendEnabled);
    EXPECT_TRUE(after.cancelEnabled);

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Internet Connection");
    EXPECT_EQ(boxes[0].text.rfind("Please press OK", 0), 0u) << boxes[0].text;
    EXPECT_FALSE(boxes[0].owned);
    EXPECT_EQ(boxes[1].title, TITLE);
    EXPECT_EQ(boxes[1].text, "Your mail has been sent. Thank you!");
    EXPECT_EQ(boxes[1].flags, MSGBOX::INFOBOX);
    EXPECT_TRUE(boxes[1].owned);

    const auto& data = server.DataLines();
    ASSERT_GE(data.size(), 7u);
    EXPECT_EQ(data[3], "Subject: Edited subject");
    EXPECT_EQ(data[5], "Too slow.");
    EXPECT_EQ(data[6], "Sorry.");
}

TEST_F(MailDialog, AFailureIsShownAndTheSendButtonOffersAnotherTry)
{
    UseModule("setupenglish.dll", 9);
    SMTPSCRIPT server("220 ready\r\n", {{"MAIL", "550 go away\r\n"}});
    EMAIL mail("me@example.org", "feedback@example.org", "App V1 uninstall", "Too slow.",
               Server(server).c_str());
    EXPECT_FALSE(Run(mail, "Done", {}));
    EXPECT_EQ(after.status, "Error: 550 go away");
    EXPECT_TRUE(after.sendEnabled);
    EXPECT_TRUE(after.cancelEnabled);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, TITLE);
    EXPECT_EQ(boxes[1].flags, MSGBOX::ERRORBOX);
    EXPECT_EQ(boxes[1].text.rfind("An error occurred (550 go away)!", 0), 0u) << boxes[1].text;
}

TEST_F(MailDialog, AShortBodySendsNothingInEitherLanguage)
{
    struct {
        const char* module;
        int locale;
        const char* cancel;
        const char* done;
    } const cases[] = {
        {"setupenglish.dll", 9, "Cancel", "Done"},
        {"setupgerman.dll", 7, "Abbruch", "Fertig"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        UseModule(c.module, c.locale);
        EMAIL mail("me@example.org", "feedback@example.org", "Subject", "abc", "127.0.0.1:1");
        EXPECT_FALSE(Run(mail, c.done, {}));
        EXPECT_EQ(opening.cancel, c.cancel);
        EXPECT_EQ(after.cancel, c.done);
        EXPECT_FALSE(after.sendEnabled);
        EXPECT_TRUE(after.cancelEnabled);
        EXPECT_EQ(after.status, "");
        EXPECT_TRUE(boxes.empty());
        FreeLibrary(module);
        module = nullptr;
    }
}

TEST_F(MailDialog, AFeedbackMailNeedsAWellFormedAddress)
{
    UseModule("setupenglish.dll", 9);
    EXPECT_FALSE(
        FeedbackMailDialog("nobody;mail.example.org", "App", "1", "Hello there", IDD_MAIL, TITLE));
    EXPECT_EQ(ROBOT::FindTopWindow(GetCurrentProcessId(), TITLE, nullptr, 500), nullptr);
}

} // namespace
