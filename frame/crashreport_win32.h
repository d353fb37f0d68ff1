#pragma once
// The crash report: a memory dump of the faulting process, gzip-compressed on the user's
// desktop, and the maker's web form to upload it.

#include "base/strings.h"
#include "log/win32api.h"

namespace OMBIXAPP {
// The filter that SetCrashDumpLevel installs. exceptionPointers are the system's
// EXCEPTION_POINTERS, or null when it runs without a fault. 1 when the debug-help library was
// there (the process then ends without the system's error report), 0 when the fault goes back
// to the system.
long WriteDumpToFileHandler(void* exceptionPointers);
}  // namespace OMBIXAPP

namespace CRASHREPORT {

// The user name as part of a file name: blanks and the characters that file names cannot hold
// become "_".
STRING FileNameUser(const char* user);
// The dump's full name in folder: the first of 100 numbered candidates of which neither the
// file nor its ".gz" exists, or the last when all of them do.
STRING DumpFileName(const STRING& folder, const STRING& tag, const STRING& user, const char* kind);
// The report form's address for a dump's file name, in the language of the framework's texts.
STRING ReportAddress(const char* fileName);

// How the debug-help library is loaded (LoadLibraryA) and how the report form is opened
// (OSYS::OpenDocument); tests put their own in place.
extern HMODULE (*gLoadDebugHelp)(const char* name);
extern bool (*gOpenReportForm)(const char* address);

}  // namespace CRASHREPORT
