#include "setup/pages.h"

#include <string>
#include <cstring>

namespace {

constexpr const char* SHOWONLY = "ShowOnly=";
constexpr STRING_SIZE_T SHOWONLYLENGTH = 9;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One dotted component: its digits without leading zeros, and what follows them.
struct COMPONENT {
    std::string number;
    std::string rest;
};

COMPONENT NextComponent(const char*& at)
{
    COMPONENT component;
    while (*at == '0' && IsDigit(at[1]))
        ++at;
    while (IsDigit(*at))
        component.number += *at++;
    if (component.number == "0")
        component.number.clear();
    while (*at && *at != '.')
        component.rest += *at++;
    if (*at == '.')
        ++at;
    return component;
}

// Digit strings of any length, without leading zeros: the longer is the greater.
int CompareNumbers(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

STRING Trimmed(STRING text)
{
    text.MakeNonNull();
    text.Strip('B', " \t\r");
    return text;
}

} // namespace

int CompareVersions(const STRING& a, const STRING& b)
{
    STRING left = Trimmed(a);
    STRING right = Trimmed(b);
    const char* x = left.Buffer;
    const char* y = right.Buffer;
    while (*x || *y) {
        COMPONENT cx = NextComponent(x);
        COMPONENT cy = NextComponent(y);
        int order = CompareNumbers(cx.number, cy.number);
        if (order == 0)
            order = ombix_stricmp(cx.rest.c_str(), cy.rest.c_str());
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

EARLIER EarlierInstallation(const STRING& uninstallPath, const STRING& installedVersion,
                            const STRING& appVersion)
{
    if (uninstallPath.IsEmpty())
        return EARLIER::NONE;
    int order = CompareVersions(installedVersion, appVersion);
    if (order < 0)
        return EARLIER::OLDER;
    return order == 0 ? EARLIER::SAME : EARLIER::NEWER;
}

STRING WelcomeWarningFor(const STRING& value, const STRING& today)
{
    if (value.IsEmpty())
        return STRING("");
    if (ombix_strnicmp(value.Buffer, SHOWONLY, SHOWONLYLENGTH) != 0)
        return value;
    STRING_SIZE_T lineEnd = value.Pos("\n");
    STRING condition = lineEnd == -1 ? value : value.Left(lineEnd);
    STRING warning = lineEnd == -1 ? STRING("") : value.Mid(lineEnd + 1);
    char op = condition.Length() > SHOWONLYLENGTH ? condition.Buffer[SHOWONLYLENGTH] : 0;
    STRING date = Trimmed(condition.Mid(SHOWONLYLENGTH + 1));
    int order = ombix_stricmp(Trimmed(today).Buffer, date.Buffer);
    bool past = order > 0;
    if ((op == '<' && past) || (op == '>' && !past))
        return STRING("");
    warning.MakeNonNull();
    return warning;
}

STRING FirstLine(const STRING& text)
{
    STRING line = text;
    line.MakeNonNull();
    STRING_SIZE_T end = STRING_SIZE_T(strcspn(line.Buffer, "\r\n"));
    line.SetLength(end);
    return line;
}

int LicenseLanguage(int moduleLanguage, int userNation)
{
    const int germanSpeaking[] = {94, 14, 223};
    for (int nation : germanSpeaking)
        if (userNation == nation)
            return 49;
    return moduleLanguage;
}

const char* LicenseFileName(int language)
{
    if (language == 49)
        return "LIZENZ.TXT";
    if (language == 12)
        return "LICENSEFR.TXT";
    return "LICENSE.TXT";
}

STRING PrepareLicenseText(STRING text, const STRING& productTitle)
{
    text.MakeNonNull();
    text.Replace("$PROGRAM", productTitle.Text());
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\r\n");
    return text;
}

STRING CompleteInstallDir(STRING folder, const STRING& appName)
{
    folder.MakeNonNull();
    if (folder.Length() > 0 && folder.Buffer[folder.Length() - 1] == '\\')
        folder.CutRight(1);
    if (folder.Length() < 5)
        folder.Append("\\").Append(appName.Text());
    return folder;
}
