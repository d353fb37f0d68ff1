#include "setup/script.h"

#include <cctype>

#include "base/filename.h"
#include "base/registry.h"
#include "frame/approot.h"
#include "frame/langmodule.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "wizard/configkeys.h"
#include "ui/msgbox.h"

namespace {

constexpr const char* SCRIPTKEY = "Software\\Ombix\\";

STRING Caption() { return OSYS::GetStringFromResource(IDS_SETUP_CAPTION); }

void Info(int textId) { InfoMsgBox(nullptr, Caption().Text(), OSYS::GetStringFromResource(textId).Text()); }
void Error(int textId) { ErrorMsgBox(nullptr, Caption().Text(), OSYS::GetStringFromResource(textId).Text()); }

void ReportWrite(bool written)
{
    if (written)
        Info(IDS_REG_WRITE_DONE);
    else
        Error(IDS_REG_WRITE_FAILED);
}

bool WriteBinary(const STRING& fields, const STRING& bytes)
{
    REGISTRY key(HKEY_LOCAL_MACHINE, SCRIPTKEY, ListField(fields, 0).Text(), REGISTRY_CREATE);
    return key.Write(ListField(fields, 1).Text(), bytes.Buffer, DWORD(bytes.Length()));
}

// Pairs of hexadecimal digits; a last single digit is ignored. A pair that is not hexadecimal
// makes the whole text invalid, so that a mistyped command writes nothing.
bool DecodeHexPairs(const STRING& text, STRING& bytes)
{
    bytes.Make(0);
    for (STRING_SIZE_T i = 0; i + 1 < text.Length(); i += 2) {
        unsigned char high = (unsigned char)text.Buffer[i], low = (unsigned char)text.Buffer[i + 1];
        if (!isxdigit(high) || !isxdigit(low))
            return false;
        auto digit = [](unsigned char c) { return isdigit(c) ? c - '0' : (tolower(c) - 'a' + 10); };
        char byte = char(digit(high) * 16 + digit(low));
        bytes.AppendBytes(&byte, 1);
    }
    return true;
}

// The administrative request keeps the exit code that the caller gave.
void Admin(const STRING& request, int&)
{
    if (CallSetupHook(HOOK_ADMIN, request.Text()) == 0)
        return;
    if (request == "ADDPRINTER")
        Info(IDS_ADMIN_PRINTER_ADDED);
    else if (request == "REMOVEPRINTER")
        Info(IDS_ADMIN_PRINTER_REMOVED);
}

void WriteReg(const STRING& fields, int& exitCode)
{
    STRING bytes = ListField(fields, 2);
    char zero = 0;
    bytes.AppendBytes(&zero, 1);
    bool written = WriteBinary(fields, bytes);
    exitCode = written ? 1 : 0;
    ReportWrite(written);
}

void WriteHexReg(const STRING& fields, int& exitCode)
{
    STRING bytes;
    bool written = DecodeHexPairs(ListField(fields, 2), bytes) && WriteBinary(fields, bytes);
    exitCode = written ? 1 : 0;
    STRING quiet = ListField(fields, 3);
    if (quiet.AsInt() == 0)
        ReportWrite(written);
}

// Deleting reports nothing: the exit code stays as the caller gave it.
void DeleteReg(const STRING& fields, int&)
{
    REGISTRY key(HKEY_LOCAL_MACHINE, SCRIPTKEY, ListField(fields, 0).Text(), REGISTRY_CREATE);
    key.DeleteValue(ListField(fields, 1).Text());
}

void CopyFile(const STRING& fields, int& exitCode)
{
    FILENAME source(ListField(fields, 0));
    FILENAME target(ListField(fields, 1));
    bool overwrite = ListField(fields, 2).AsInt() != 0;
    exitCode = source.Copy(target.Text(), overwrite) ? 1 : 0;
}

void DeleteFile(const STRING& fields, int& exitCode)
{
    exitCode = FILENAME(ListField(fields, 0)).Delete() ? 1 : 0;
}

struct SCRIPTCOMMAND {
    const char* name;
    // Given the command's value; sets the exit code when the command reports one.
    void (*run)(const STRING& value, int& exitCode);
};

// In the order of precedence: the first one the command line holds is the one that runs.
const SCRIPTCOMMAND COMMANDS[] = {
    {"ADMIN", Admin},         {"WRITEREG", WriteReg}, {"WRITEHEXREG", WriteHexReg},
    {"DELETEREG", DeleteReg}, {"COPYFILE", CopyFile}, {"DELETEFILE", DeleteFile},
};

}  // namespace

bool RunScriptCommand(int& exitCode)
{
    for (const SCRIPTCOMMAND& command : COMMANDS) {
        if (!TestArgValue(command.name))
            continue;
        command.run(GetArgValue(command.name), exitCode);
        return true;
    }
    return false;
}
