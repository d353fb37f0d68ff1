#include "frame/crashreport_win32.h"

#include <dbghelp.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/filename.h"
#include "base/filesys.h"
#include "base/osys.h"
#include "base/scopedhandle_win32.h"
#include "base/sysinfo.h"
#include "frame/approot.h"

namespace {

constexpr int CANDIDATES = 100;
constexpr const char* REPORTFORM = "https://www.ombix.com/common/crashreport.php";

using MINIDUMPWRITEDUMP = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                        PMINIDUMP_EXCEPTION_INFORMATION,
                                        PMINIDUMP_USER_STREAM_INFORMATION,
                                        PMINIDUMP_CALLBACK_INFORMATION);

struct DUMPKIND {
    const char* name;
    int flags;
};

// By crash dump level modulo 5.
constexpr DUMPKIND KINDS[] = {
    {"TINY", MiniDumpNormal},
    {"MINI", MiniDumpWithProcessThreadData | MiniDumpWithIndirectlyReferencedMemory |
                 MiniDumpScanMemory},
    {"OMBIX", MiniDumpWithProcessThreadData | MiniDumpWithIndirectlyReferencedMemory |
                  MiniDumpScanMemory | MiniDumpWithDataSegs | MiniDumpWithHandleData},
    {"MIDI", MiniDumpWithDataSegs | MiniDumpWithHandleData | MiniDumpWithUnloadedModules |
                 MiniDumpWithProcessThreadData | MiniDumpWithPrivateReadWriteMemory},
    {"MAXI", MiniDumpWithFullMemory | MiniDumpWithHandleData | MiniDumpWithUnloadedModules |
                 MiniDumpWithProcessThreadData},
};

constexpr const char* QUESTION_ENGLISH =
    "The program %s has encountered an error and will be terminated.\n\nYou can choose to "
    "create a file containing crash-debugging information,\nwhich you can then upload or email "
    "to Ombix.\n\n Filename: %s\n (in folder '%s')\n\nDo you now want to create and send the "
    "crash-information (a web browser will open with an upload form to send the file)?";
// Code page 1252, like every text the framework shows.
constexpr const char* QUESTION_GERMAN =
    "Das Programm %s hat einen Fehler verursacht und muss beendet werden.\n\nSie k\xF6nnen eine "
    "Datei mit Crash-Informationen erzeugen und diese dann\nper Web-Upload oder Email an Ombix "
    "senden.\n\n Filename: %s\n (im Ordner '%s')\n\nWollen Sie die Crash-Informationen erzeugen "
    "und an Ombix senden(zum Upload \xF6" "ffnet sich ein Web-Formular)?";

HMODULE LoadLibraryByName(const char* name)
{
    return LoadLibraryA(OSYS::SystemLibraryPath(name).Buffer);
}
bool OpenDocument(const char* address) { return OSYS::OpenDocument(nullptr, address); }

STRING ProgramTag()
{
    STRING tag = gAppName + gAppVersion;
    tag.Replace(".", "");
    tag.ToUpper();
    return tag;
}

STRING UserPart()
{
    char name[256];
    return CRASHREPORT::FileNameUser(FILESYS::UserName(name, sizeof(name)) ? name : "<NULL>");
}

bool AskUser(const STRING& tag, const char* fileName, const STRING& folder)
{
    STRING text;
    text.Format(OMBIXAPP::IsGerman() ? QUESTION_GERMAN : QUESTION_ENGLISH, tag.Text(), fileName,
                folder.Text());
    return MessageBoxA(nullptr, text.Buffer, gAppName.Text(),
                       MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

bool WriteDump(MINIDUMPWRITEDUMP writer, const STRING& path, int flags,
               EXCEPTION_POINTERS* pointers)
{
    SCOPEDFILE file(CreateFileA(path.Buffer, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    MINIDUMP_EXCEPTION_INFORMATION exception{GetCurrentThreadId(), pointers, FALSE};
    writer(GetCurrentProcess(), GetCurrentProcessId(), file.Get(), MINIDUMP_TYPE(flags),
           pointers ? &exception : nullptr, nullptr, nullptr);
    return true;
}

// The uncompressed file goes only when its compressed copy is complete, and an incomplete copy
// goes instead, so that the user always keeps one whole dump.
void Compress(const STRING& path)
{
    STRING target = path + ".gz";
    FILE* in = fopen(path.Buffer, "rb");
    if (!in)
        return;
    gzFile out = gzopen(target.Buffer, "wb");
    bool ok = out != nullptr;
    size_t total = 0;
    char piece[4096];
    for (size_t n; ok && (n = fread(piece, 1, sizeof(piece), in)) > 0; total += n)
        ok = gzwrite(out, piece, unsigned(n)) == int(n);
    ok = ok && !ferror(in);
    fclose(in);
    if (out)
        ok = gzclose(out) == Z_OK && ok;
    if (ok && total > 0)
        FILESYS::DeleteFile(path.Buffer);
    else
        FILESYS::DeleteFile(target.Buffer);
}

// The question, the dump, its compression and the report form.
void Report(MINIDUMPWRITEDUMP writer, EXCEPTION_POINTERS* pointers, const STRING& desktop,
            const STRING& user)
{
    STRING tag = ProgramTag();
    bool onDesktop = desktop.HasBuffer();
    STRING folder = WithoutTrailingSeparators(onDesktop ? desktop : gProgramDir);
    const DUMPKIND& kind = KINDS[unsigned(gCrashDumpLevel) % 5];
    STRING path = CRASHREPORT::DumpFileName(folder, tag, user, kind.name);
    const char* fileName = path.Buffer + folder.Length() + 1;

    // An unattended run takes the question's default: the dump asked for by the switch is
    // written, as with the log open, and no browser window follows.
    bool unattended = OMBIXAPP::Unattended() != UNATTENDED::NO;
    if (unattended)
        LOGIT("OMBIXAPP::WriteDumpToFileHandler unattended: the dump is written unasked\n");
    if (!OMBIXAPP::LogActive() && !unattended && !AskUser(tag, fileName, folder))
        return;
    if (!WriteDump(writer, path, kind.flags, pointers))
        return;
    Compress(path);
    LOGIT("OMBIXAPP::WriteDumpToFileHandler dump file written (%s)\n", path.Buffer);
    if (onDesktop && !unattended)
        CRASHREPORT::gOpenReportForm(CRASHREPORT::ReportAddress(fileName).Buffer);
}

}  // namespace

namespace CRASHREPORT {

HMODULE (*gLoadDebugHelp)(const char* name) = LoadLibraryByName;
bool (*gOpenReportForm)(const char* address) = OpenDocument;

STRING FileNameUser(const char* user)
{
    STRING name(user);
    for (STRING_SIZE_T i = 0; i < name.Length(); ++i)
        if (strchr(" :\\/*?\"<>|", name.Buffer[i]))
            name.Buffer[i] = '_';
    return name;
}

STRING DumpFileName(const STRING& folder, const STRING& tag, const STRING& user, const char* kind)
{
    STRING path;
    for (int n = 0; n < CANDIDATES; ++n) {
        path.Format("%s\\Ombix.CrashInfo.%s.%s", folder.Text(), tag.Text(), user.Text());
        if (n > 0)
            path.AppendFormat("%d", n);
        path.AppendFormat(".%s.dmp", kind);
        if (FILESYS::Attributes(path.Buffer) == FILESYS::ATTR_NONE &&
            FILESYS::Attributes((path + ".gz").Buffer) == FILESYS::ATTR_NONE)
            break;
    }
    return path;
}

// Bytes other than letters, digits and "-._~" are escaped, so that a user name with "&", "#"
// or "%" cannot break the query.
STRING ReportAddress(const char* fileName)
{
    STRING address(REPORTFORM);
    address += "?filename=";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(fileName); *p; ++p) {
        if (isalnum(*p) || strchr("-._~", *p))
            address.AppendFormat("%c", *p);
        else
            address.AppendFormat("%%%02X", *p);
    }
    if (OMBIXAPP::IsGerman())
        address += "&html=htm";
    return address;
}

}  // namespace CRASHREPORT

namespace OMBIXAPP {

long WriteDumpToFileHandler(void* exceptionPointers)
{
    LOGIT("OMBIXAPP::WriteDumpToFileHandler entered\n");
    FreeCrashReserve();
    STRING desktop = OSYS::GetSystemPath(OSYS::DESKTOPFOLDER);
    STRING user = UserPart();

    long result = EXCEPTION_EXECUTE_HANDLER;
    HMODULE library = CRASHREPORT::gLoadDebugHelp("dbghelp.dll");
    auto writer = library ? reinterpret_cast<MINIDUMPWRITEDUMP>(reinterpret_cast<void*>(
                                GetProcAddress(library, "MiniDumpWriteDump")))
                          : nullptr;
    if (!library || !writer) {
        LOGIT("OMBIXAPP::WriteDumpToFileHandler failed to load dll or proc address (%p/%p)\n",
              static_cast<void*>(library), reinterpret_cast<void*>(writer));
        result = EXCEPTION_CONTINUE_SEARCH;
    } else {
        Report(writer, static_cast<EXCEPTION_POINTERS*>(exceptionPointers), desktop, user);
    }
    LOGIT("OMBIXAPP::WriteDumpToFileHandler finished\n");
    LogOption("/LOGITCLOSE");
    return result;
}

}  // namespace OMBIXAPP
