#include "setup/shortcutitems.h"

#include <cstring>

#include "base/osysfile.h"

namespace {

constexpr const char* BLANKS = " \t";
constexpr const char* SEARCHPATH = "%PATH%\\";

STRING Field(const STRING& element, int index)
{
    return element.Token(index, ";", STRING_TOKEN_NONNULL);
}

bool StartsWith(const STRING& text, const char* prefix)
{
    size_t length = strlen(prefix);
    return text.Length() >= STRING_SIZE_T(length) &&
           ombix_strnicmp(text.Buffer, prefix, length) == 0;
}

bool AllDigits(const char* text)
{
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// Each element of a "|" list with blanks and tabs removed around it; empty ones are passed over.
template <class VISIT> void ForEachItem(const STRING& list, VISIT visit)
{
    for (int i = 0;; ++i) {
        STRING element = list.Token(i, "|");
        if (!element.HasBuffer())
            return;
        element.Strip('B', BLANKS);
        if (!element.IsEmpty())
            visit(ParseShortcutItem(element));
    }
}

} // namespace

SHORTCUTITEM ParseShortcutItem(const STRING& element)
{
    STRING trimmed = element;
    trimmed.MakeNonNull();
    trimmed.Strip('B', BLANKS);
    SHORTCUTITEM item;
    item.Name = Field(trimmed, 0);
    item.Target = Field(trimmed, 1);
    item.Arguments = Field(trimmed, 2);
    STRING icon = trimmed.Token(3, ";");
    item.HasIcon = icon.HasBuffer();
    if (!item.HasIcon)
        return item;
    item.IconFile = icon;
    // The index follows the last colon; a colon with no digits after it belongs to the file.
    const char* colon = strrchr(icon.Buffer, ':');
    if (colon && AllDigits(colon + 1)) {
        item.IconFile = icon.Left(STRING_SIZE_T(colon - icon.Buffer));
        item.IconIndex = STRING(colon + 1).AsInt();
    }
    return item;
}

bool IsInternetAddress(const STRING& target)
{
    return StartsWith(target, "http://") || StartsWith(target, "https://");
}

STRING SearchPathFile(const STRING& target)
{
    if (!StartsWith(target, SEARCHPATH))
        return STRING();
    return target.Mid(STRING_SIZE_T(strlen(SEARCHPATH)));
}

STRING DesktopItem(const STRING& startmenuOpts)
{
    STRING found("");
    ForEachItem(startmenuOpts, [&](const SHORTCUTITEM& item) {
        if (item.Target.Length() > 0 && item.Target.Buffer[0] == '*')
            found = item.Name + ";#" + item.Target.Mid(1) + ";" + item.Arguments;
    });
    return found;
}

STRING UninstallItem(const STRING& name, const STRING& iniKey)
{
    STRING key = iniKey;
    key.MakeNonNull();
    if (strpbrk(key.Buffer, BLANKS))
        key = "\"" + key + "\"";
    return name + ";setup.exe;-remove " + key + ";setup.exe:1";
}

STRING AppendElement(const STRING& list, const STRING& element)
{
    if (list.IsEmpty())
        return element;
    return list + "|" + element;
}

STRING FirewallName(const STRING& startmenuOpts, const STRING& program, const STRING& appName)
{
    STRING name;
    ForEachItem(startmenuOpts, [&](const SHORTCUTITEM& item) {
        STRING target = item.Target;
        if (target.Length() > 0 && target.Buffer[0] == '*')
            target.CutLeft(1);
        if (!name.HasBuffer() && target == program)
            name = item.Name;
    });
    if (name.HasBuffer())
        return name;
    name = appName;
    name.MakeNonNull();
    return name;
}

STRING ShortcutFile(const STRING& folder, const STRING& name, const char* extension)
{
    STRING file = folder + "\\" + name + extension;
    if (file.Length() >= OSYS::MAXPATH)
        return STRING();
    return file;
}

STARTMENUCHOICE FirstStartMenuChoice(const STRING& installType, int desktopIcon,
                                     bool allUsersOffered, const STRING& installProgramGroup,
                                     const STRING& installDesktopIcon)
{
    STARTMENUCHOICE choice;
    bool sameAgain = installType == "1";
    choice.Group = sameAgain ? GROUPNONE : GROUPUSER;
    choice.DesktopShown = desktopIcon != 0;
    choice.DesktopChecked = desktopIcon > 1 && !sameAgain;
    if (!installProgramGroup.IsEmpty()) {
        int preselected = installProgramGroup.AsInt();
        if (preselected >= 1 && preselected <= 3)
            choice.Group = GROUPCHOICE(preselected - 1);
        if (choice.Group == GROUPALLUSERS && !allUsersOffered)
            choice.Group = GROUPUSER;
    }
    if (!installDesktopIcon.IsEmpty())
        choice.DesktopChecked = installDesktopIcon.AsInt() != 0;
    return choice;
}
