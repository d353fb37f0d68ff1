#include "net/email.h"

#include "log/ombix.h"
#include "log/win32api.h"
#include "ui/datadialogitems.h"
#include "ui/datadialogs.h"
#include "ui/msgbox.h"
#include "lang/langids.h"

namespace {

constexpr int MAXFIELD = 128;
constexpr int MAXBODY = 8192;

const char* const SENDTEXTS_GERMAN =
    "Internet Verbindung|Bitte klicken Sie auf OK, wenn Sie eine Internetverbindung hergestellt "
    "haben.|Sende eMail ...|Die eMail wurde verschickt. Vielen Dank!|Fehler: |Es ist ein Fehler "
    "aufgetreten ($error).\r\rBitte versuchen Sie es noch einmal oder schicken Sie den Text per "
    "Post, Fax oder mit Ihrem eigenen eMail Programm.|Fertig";
const char* const SENDTEXTS_ENGLISH =
    "Internet Connection|Please press OK when an Internet connection is available|Sending mail "
    "...|Your mail has been sent. Thank you!|Error: |An error occurred ($error)!\r\rPlease try "
    "the send button again or use fax/mail or your own email program to send the text.|Done";

enum { CONNECT_TITLE, CONNECT_TEXT, SENDING, SENT, ERROR_PREFIX, ERROR_TEXT, DONE };

STRING SendText(int item)
{
    STRING texts(OMBIXAPP::IsGerman() ? SENDTEXTS_GERMAN : SENDTEXTS_ENGLISH);
    return texts.Token(item, "|", STRING_TOKEN_NONNULL);
}

STRING ControlText(HWND dialog, int id)
{
    return WINDOW(GetDlgItem(dialog, id)).GetText();
}

void SetControlText(HWND dialog, int id, const STRING& text)
{
    SetDlgItemTextA(dialog, id, text.Text());
}

void EnableControl(HWND dialog, int id, bool on)
{
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// An edit control breaks lines only at CR LF.
STRING EditLineEnds(const STRING& text)
{
    STRING shown(text);
    shown.MakeNonNull();
    shown.Replace("\r\n", "\n");
    shown.Replace("\n", "\r\n");
    return shown;
}

// The mail is read straight from the dialog's fields, so that what the user sees is sent.
int SendButton(INT_PTR user, int, HWND dialog, STRING*)
{
    EMAIL* mail = reinterpret_cast<EMAIL*>(user);
    STRING receiver = ControlText(dialog, IDC_MAIL_TO);
    if (mail->Receivers.Count() > 0)
        mail->Receivers[0] = receiver;
    else
        mail->Receivers.Add(receiver);
    mail->Sender = ControlText(dialog, IDC_MAIL_FROM);
    mail->Subject = ControlText(dialog, IDC_MAIL_SUBJECT);
    mail->Body = ControlText(dialog, IDC_MAIL_BODY);
    EnableControl(dialog, IDC_MAIL_SEND, false);
    EnableControl(dialog, IDCANCEL, false);

    if (mail->Body.Length() > 3) {
        InfoMsgBox(nullptr, SendText(CONNECT_TITLE).Text(), SendText(CONNECT_TEXT).Text());
        SetControlText(dialog, IDC_MAIL_STATUS, SendText(SENDING));
        char error[256] = "";
        STRING title = WINDOW(dialog).GetText();
        if (mail->SendWithErrorText(error)) {
            SetControlText(dialog, IDC_MAIL_STATUS, SendText(SENT));
            InfoMsgBox(dialog, title.Text(), SendText(SENT).Text());
            mail->Sent = 1;
        } else {
            SetControlText(dialog, IDC_MAIL_STATUS, SendText(ERROR_PREFIX) + error);
            STRING text = SendText(ERROR_TEXT);
            text.Replace("$error", error);
            ErrorMsgBox(dialog, title.Text(), text.Text());
            EnableControl(dialog, IDC_MAIL_SEND, true);
        }
    }
    EnableControl(dialog, IDCANCEL, true);
    SetControlText(dialog, IDCANCEL, SendText(DONE));
    return 0;
}

} // namespace

MAILCLOCK EMAIL::LocalClock()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    TIME_ZONE_INFORMATION zone{};
    DWORD id = GetTimeZoneInformation(&zone);
    MAILCLOCK clock;
    clock.Year = local.wYear;
    clock.Month = local.wMonth;
    clock.Day = local.wDay;
    clock.Hour = local.wHour;
    clock.Minute = local.wMinute;
    clock.Second = local.wSecond;
    clock.Weekday = local.wDayOfWeek;
    clock.Zone = id == TIME_ZONE_ID_INVALID ? 0 : int(id);
    clock.Bias = zone.Bias;
    clock.DaylightBias = zone.DaylightBias;
    return clock;
}

bool EMAIL::SendDialog(int templateId, const char* title)
{
    STRING sender(Sender), receiver(Receivers.Count() > 0 ? Receivers[0] : STRING(""));
    STRING subject(Subject), body(EditLineEnds(Body)), parameter("");
    DATADIALOGBOX box(templateId, HWND(nullptr));
    if (!box.IsValid())
        return false;
    box.SetText(STRING(title ? title : ""));
    box.AddItem(new ENTRYITEM(IDC_MAIL_TO, &receiver, MAXFIELD));
    box.AddItem(new ENTRYITEM(IDC_MAIL_FROM, &sender, MAXFIELD));
    box.AddItem(new ENTRYITEM(IDC_MAIL_SUBJECT, &subject, MAXFIELD));
    box.AddItem(new ENTRYITEM(IDC_MAIL_BODY, &body, MAXBODY));
    box.AddItem(
        new PUSHITEM(IDC_MAIL_SEND, &parameter, SendButton, reinterpret_cast<INT_PTR>(this)));
    HWND dialog = box.Hwnd();
    SendDlgItemMessageA(dialog, IDC_MAIL_TO, EM_SETREADONLY, TRUE, 0);
    HWND edit = GetDlgItem(dialog, IDC_MAIL_BODY);
    SetWindowLongPtrA(edit, GWL_STYLE, GetWindowLongPtrA(edit, GWL_STYLE) | ES_WANTRETURN);
    SetControlText(dialog, IDCANCEL, STRING(OMBIXAPP::IsGerman() ? "Abbruch" : "Cancel"));
    Sent = 0;
    box.RunModal(false);
    return Sent != 0;
}

bool FeedbackMailDialog(const STRING& receiverAndServer, const STRING& appName,
                        const STRING& version, const STRING& comment, int templateId,
                        const char* title)
{
    FEEDBACKMAIL fields;
    if (!MakeFeedbackMail(receiverAndServer, appName, version, &fields))
        return false;
    auto text = [](const STRING& s) { return s.Buffer ? s.Buffer : ""; };
    EMAIL mail(text(fields.Sender), text(fields.Receiver), text(fields.Subject), text(comment),
               text(fields.Server));
    return mail.SendDialog(templateId, title);
}
