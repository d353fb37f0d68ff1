#include "setup/install.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/filename.h"
#include "base/osys.h"
#include "base/sysinfo.h"
#include "frame/langmodule.h"
#include "wizard/setuphook.h"
#include "lang/langids.h"
#include "services/unzipper.h"
#include "wizard/configkeys.h"
#include "setup/quiet.h"
#include "setup/registration.h"
#include "setup/rollback.h"
#include "wizard/uninstallentry.h"
#include "wizard/setupdialog.h"
#include "wizard/workerpage.h"
#include "setup/setupmain.h"
#include "ui/msgbox.h"
#include "ui/wincontrols.h"

namespace {

constexpr const char* SOURCE = "install";
constexpr int TOTALLINE = 359;
constexpr const char* SERVICEPROGRAM = "service.exe";
constexpr const char* SERVICETITLE = "Ombix Service-Control";
constexpr const char* PROBEFILE = "dummy.tmp";
constexpr const char* NOLIST = "<NULL>";
constexpr unsigned COMPLETIONPAUSEMS = 500;
constexpr size_t NAMESIZE = 260;
// Set by the copy benchmark alone, for its baseline: the extraction as it was before the journal,
// every file written in place and nothing kept.
constexpr const char* UNJOURNALEDCOPY = "OMBIX_BENCH_UNJOURNALED_COPY";

struct ARCHIVE {
    const char* Name;
    // The product's own archive: the configured overwrite lists apply and the bar follows it.
    bool Product;
};
const ARCHIVE ARCHIVES[] = {{"setup.fil", true}, {"custom.fil", false}};

// A text of the language module with the file and the product put in.
STRING FileMessage(int id, const char* file)
{
    STRING text = OSYS::GetStringFromResource(id);
    text.Replace("$FILE", file);
    text.Replace("$PROGRAM", AppName().Buffer);
    return text;
}

// The overwrite question of the archive reader, asked on the wizard's thread for its worker.
bool AskOverwriteOnWizardThread(const char* displayName, void* link)
{
    return static_cast<WORKERLINK*>(link)->OnWizardThread(
        [&] { return int(UnzipPlatformQuestion(displayName)); });
}

// The uncompressed size of the archive's members; 0 when it cannot be read.
uint64_t ArchiveSize(const char* path)
{
    ZIPFILEIN file;
    std::shared_ptr<const ZIPDIRECTORY> directory;
    if (ZipOpenArchive(path, file, directory) != ZIP_OK || !directory)
        return 0;
    uint64_t total = 0;
    for (const ZIPMEMBER& member : directory->Members)
        total += member.Size;
    return total;
}

// Free bytes on the drive of folder, or of its nearest folder that exists.
bool FreeSpace(const STRING& folder, uint64_t& free)
{
    FILENAME at(WithoutTrailingSeparators(folder));
    for (int depth = 0; depth < 64 && !at.IsDirectory(); ++depth) {
        STRING parent = WithoutTrailingSeparators(at.GetPath());
        if (parent.IsEmpty() || parent == STRING(at.Buffer))
            return false;
        at = FILENAME(parent);
    }
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(at.Buffer, &available, nullptr, nullptr))
        return false;
    free = available.QuadPart;
    return true;
}

// A size as people read it: "950 KB", "12.4 MB", "3.1 GB".
STRING SizeText(uint64_t bytes)
{
    char text[32];
    constexpr double KB = 1024.0, MB = KB * 1024, GB = MB * 1024;
    if (bytes >= uint64_t(GB))
        snprintf(text, sizeof text, "%.1f GB", double(bytes) / GB);
    else if (bytes >= uint64_t(MB))
        snprintf(text, sizeof text, "%.1f MB", double(bytes) / MB);
    else
        snprintf(text, sizeof text, "%llu KB",
                 static_cast<unsigned long long>((bytes + 1023) / 1024));
    return STRING(text);
}

bool Readable(const char* path)
{
    FILE* f = FILENAME::fsopen(path, "rb");
    if (!f)
        return false;
    fclose(f);
    return true;
}

class COPYWORKER {
public:
    COPYWORKER(WORKERLINK& link, COPYOUTCOME& outcome) : Link(link), Outcome(outcome) {}
    void Run();

private:
    HWND Frame() const { return Link.Frame(); }
    HWND Bar() const { return Link.Bar(); }
    void StopService();
    void RestartService();
    bool ExtractArchives();
    bool ExtractArchive(const ARCHIVE& archive);
    bool ExtractMember(UNZIPPER& unzipper, const char* name);
    void ReportUnreadable(const char* archive);
    void ShowError(const STRING& text, int exitCode);
    bool EnoughSpace();
    bool StartJournal();
    bool AskRetry(const char* name);
    void ReportDiskFull(const char* name);
    void CopyLooseFiles();
    void CopyLooseFile(const STRING& name, FILENAME& target);
    void SnapshotRegistry();
    void Register();

    WORKERLINK& Link;
    COPYOUTCOME& Outcome;
    INSTALLEDFILES Files;
    bool ServiceStopped = false;
    bool Journaled = getenv(UNJOURNALEDCOPY) == nullptr;
    COPYJOURNAL Journal;
};

// An error box on the wizard's thread; the exit code of an unattended run.
void COPYWORKER::ShowError(const STRING& text, int exitCode)
{
    Link.OnWizardThread([&] {
        SetupErrorBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(), text.Text(),
                      exitCode);
        return 0;
    });
}

// Both archives' members must fit on the drive beside the earlier versions, which are kept
// until the copy completes.
bool COPYWORKER::EnoughSpace()
{
    uint64_t need = 0;
    for (const ARCHIVE& archive : ARCHIVES)
        need += FILENAME(archive.Name).Exists() ? ArchiveSize(archive.Name) : 0;
    uint64_t free = 0;
    if (!FreeSpace(gInstallDir, free) || free >= need)
        return true;
    LOGIT("SETUP::ActualCopy %llu bytes needed, %llu free on the drive of %s\n",
          static_cast<unsigned long long>(need), static_cast<unsigned long long>(free),
          gInstallDir.Text());
    STRING text = OSYS::GetStringFromResource(IDS_ERR_DISKSPACE);
    text.Replace("$PROGRAM", AppName().Buffer);
    text.Replace("$DIR", gInstallDir.Buffer);
    text.Replace("$NEED", SizeText(need).Buffer);
    text.Replace("$FREE", SizeText(free).Buffer);
    ShowError(text, SETUPEXIT_DISKFULL);
    return false;
}

bool COPYWORKER::StartJournal()
{
    if (!Journaled)
        return true;
    Journal.AllowReplacementAtRestart(QuietRun());
    if (Journal.Begin(gInstallDir))
        return true;
    // Nothing may be changed that could not be undone.
    STRING text = FileMessage(IDS_COPY_RETRY, JOURNALNAME);
    ShowError(text, SETUPEXIT_WRITE);
    return false;
}

bool COPYWORKER::AskRetry(const char* name)
{
    STRING question = FileMessage(IDS_COPY_RETRY, name);
    std::string file;
    if (ZipLastOutputFailure(&file) == ZIPOUTFAIL::INUSE) {
        std::string holders = ProgramsHolding(file);
        if (!holders.empty()) {
            STRING held = OSYS::GetStringFromResource(IDS_COPY_HELDBY);
            held.Replace("$HOLDER", holders.c_str());
            question += "\n\n" + held;
        }
    }
    return Link.OnWizardThread([&] {
        return int(YesNoMsgBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(),
                               question.Text()));
    });
}

void COPYWORKER::ReportDiskFull(const char* name)
{
    LOGIT("SETUP::ActualCopy the disk is full\n");
    STRING text = FileMessage(IDS_ERR_DISKFULL, name);
    ShowError(text, SETUPEXIT_DISKFULL);
}

void COPYWORKER::StopService()
{
    if (!ServiceControllable(gInstallDir) || ControlService(gInstallDir, "/STOP") != 0)
        return;
    LOGIT("SETUP::ActualCopy Application Service was stopped\n");
    ServiceStopped = true;
}

void COPYWORKER::RestartService()
{
    if (!ServiceStopped || !ServiceControllable(gInstallDir))
        return;
    ControlService(gInstallDir, "/START");
    LOGIT("SETUP::ActualCopy Application Service was restarted\n");
}

void COPYWORKER::ReportUnreadable(const char* archive)
{
    LOGIT("SETUP::ActualCopy archive %s cannot be read\n", archive);
    STRING text = FileMessage(IDS_ERR_ARCHIVE, archive);
    ShowError(text, SETUPEXIT_ARCHIVE);
}

bool COPYWORKER::ExtractMember(UNZIPPER& unzipper, const char* name)
{
    while (!unzipper.Extract(name, gInstallDir.Buffer, nullptr)) {
        LOGIT("SETUP::ActualCopy %s could not be extracted\n", name);
        bool output = unzipper.LastResult() == ZIP_OUTPUTFAIL;
        // Free space is no promise: a full disk ends the copy, a retry would not mend it.
        if (output && ZipLastOutputFailure() == ZIPOUTFAIL::DISKFULL) {
            ReportDiskFull(name);
            return false;
        }
        if (QuietRun()) {
            // Nobody could mend the cause before a retry.
            QuietFailure(output ? SETUPEXIT_WRITE : SETUPEXIT_ARCHIVE);
            return false;
        }
        if (!AskRetry(name))
            return false;
    }
    return true;
}

bool COPYWORKER::ExtractArchive(const ARCHIVE& archive)
{
    if (!archive.Product && !FILENAME(archive.Name).Exists())
        return true;
    // Without its archive the product is not installed: nothing may be registered for it.
    if (!Readable(archive.Name)) {
        ReportUnreadable(archive.Name);
        return false;
    }
    STRING ask = archive.Product ? ConfigText(gSetupConfig, "AskOverwrite", "") : STRING(NOLIST);
    STRING keep = archive.Product ? ConfigText(gSetupConfig, "ProtectedFiles", "") : STRING(NOLIST);
    auto unzipper = std::make_unique<UNZIPPER>(archive.Name, ask.Buffer, keep.Buffer);
    unzipper->SetGuard(Journaled ? &Journal : nullptr);
    if (unzipper->ListingFailed() && gUnzipNames.empty()) {
        ReportUnreadable(archive.Name);
        return false;
    }
    uint64_t total = uint64_t(gUnzipTotalSize64);
    ASSERT(gUnzipTotalSize64 > 0, "total>0", SOURCE, TOTALLINE, archive.Name);

    char name[NAMESIZE] = "";
    uint64_t done = 0;
    size_t index = 0;
    for (unzipper->GetFirst(name); name[0]; unzipper->GetNext(name), ++index) {
        if (!ExtractMember(*unzipper, name))
            return false;
        done += gUnzipSizes[index];
        if (archive.Product)
            Link.Progress(CopyProgress(done, total));
        if (IsProbeFile(name))
            FILENAME(gInstallDir + "\\" + name).Delete();
        else
            Files.Add(name);
    }
    return true;
}

bool COPYWORKER::ExtractArchives()
{
    for (const ARCHIVE& archive : ARCHIVES)
        if (!ExtractArchive(archive))
            return false;
    return true;
}

void COPYWORKER::CopyLooseFiles()
{
    STRING names = ConfigText(gSetupConfig, "CopyToDest");
    for (int i = 0;; ++i) {
        STRING name = names.Token(i, "|");
        if (!name.HasBuffer())
            break;
        if (name.IsEmpty())
            continue;
        FILENAME target(gInstallDir + "\\" + name);
        CopyLooseFile(name, target);
        // The copy takes the source's attributes, read-only ones from a CD included.
        if (!target.Exists())
            continue;
        target.SetReadOnly(false);
        // Recorded, or a removal that keeps the user's data would leave them behind, and with
        // them the installation folder.
        Files.Add(name.Buffer);
    }
}

// Through the journal: a new file, or a temporary one that replaces the earlier version.
void COPYWORKER::CopyLooseFile(const STRING& name, FILENAME& target)
{
    if (!Journaled) {
        // A read-only copy from an earlier installation would refuse to be replaced.
        if (target.Exists())
            target.SetReadOnly(false);
        FILENAME(name).Copy(target.Buffer, true);
        return;
    }
    FILE* source = FILENAME::fsopen(name.Buffer, "rb");
    if (!source)
        return;
    ZIPFILEOUT file;
    bool written = file.Create({target.Buffer, "", false}, &Journal);
    std::vector<char> buffer(1 << 16);
    for (size_t got; written && (got = fread(buffer.data(), 1, buffer.size(), source)) > 0;)
        written = file.Write(buffer.data(), got);
    written = written && !ferror(source);
    fclose(source);
    if (written)
        file.Close();
}

// The keys the registration writes, as they were, so that a failure or a killed run can put
// them back.
void COPYWORKER::SnapshotRegistry()
{
    if (!Journaled)
        return;
    STRING iniKey = ConfigText(gSetupConfig, "IniKey", "");
    STRING entryKey = STRING(UNINSTALLKEY) + iniKey;
    if (!iniKey.IsEmpty() && !Journal.SnapshotKey(HKEY_LOCAL_MACHINE, entryKey))
        LOGIT("SETUP::ActualCopy the uninstall entry cannot be recorded\n");
    STRING types = FileTypeKeys();
    for (int i = 0;; ++i) {
        STRING key = types.Token(i, "|");
        if (!key.HasBuffer())
            break;
        if (!key.IsEmpty() && !Journal.SnapshotKey(HKEY_CLASSES_ROOT, key))
            LOGIT("SETUP::ActualCopy the file type key %s cannot be recorded\n", key.Text());
    }
}

void COPYWORKER::Register()
{
    STRING rootClasses = RegisterFileTypes();
    Link.Progress(100);
    Link.CatchUp();
    WriteUninstallEntry(Files.Text(), rootClasses);
    CallSetupHook(HOOK_AFTERCOPY, gInstallDir.Text());
    ChosenHook().AfterCopy(Frame(), Bar());
}

void COPYWORKER::Run()
{
    ChosenHook().BeforeCopy(Frame(), Bar(), STRING(gInstallType).MakeNonNull().AsInt());
    if (!EnoughSpace())
        return;
    StopService();
    if (!StartJournal())
        return;
    UnzipSetQuestion(AskOverwriteOnWizardThread, &Link);
    Outcome.Copied = ExtractArchives();
    UnzipSetQuestion(nullptr, nullptr);
    if (!Outcome.Copied) {
        // The earlier version comes back; the user may go back and choose another folder.
        Journal.RollBack(ProductJournalScope(gInstallDir));
        LOGIT("SETUP::ActualCopy stopped, nothing registered\n");
        return;
    }
    CopyLooseFiles();
    SnapshotRegistry();
    Register();
    Journal.Complete();
    if (!Journal.FilesAtRestart().empty())
        QuietRestartRequired();
    RestartService();
    OSYS::Sleep(COMPLETIONPAUSEMS);
}

// The page's end on the wizard's thread; the button that moves on by itself, or 0.
int EndCopyPage(SETUPDIALOGBOX& wizard, HWND page, const COPYOUTCOME& outcome)
{
    bool noCompletion = ConfigNumber(gSetupConfig, "NoCopyComplete", "0") != 0;
    if (outcome.Copied) {
        wizard.Control(IDC_NEXT).Enable(true);
        if (!noCompletion) {
            CONTROL(page, IDC_COPY_STATUS).SetText(OSYS::GetStringFromResource(IDS_COPY_DONE));
            wizard.SetButtonDefault(IDC_NEXT, true);
            PostMessageA(wizard.FrameWindow(), WMU_FOCUSCHILD, IDC_NEXT, 0);
        }
    } else {
        wizard.Control(IDC_BACK).Enable(true);
    }
    wizard.Control(IDC_CANCEL).Enable(true);
    // An unattended run that failed here leaves the wizard: nothing after the copy may happen.
    if (!outcome.Copied && QuietRun())
        return IDC_CANCEL;
    bool moveOn = (outcome.Copied && noCompletion) ||
                  ConfigNumber(gSetupConfig, "InstallSkipCopyComplete", "0") != 0;
    return moveOn ? IDC_NEXT : 0;
}

} // namespace

bool ServiceControllable(const STRING& folder)
{
    return OSYS::GetWindowsVersion() >= 1 && FILENAME(folder + "\\" + SERVICEPROGRAM).Exists();
}

int ControlService(const STRING& folder, const char* command)
{
    FILENAME service(folder + "\\" + SERVICEPROGRAM);
    return StartProgramExitCode(service.Buffer, command, folder.Buffer, SERVICETITLE);
}

int CopyProgress(uint64_t done, uint64_t total)
{
    if (total == 0 || done >= total)
        return total == 0 ? 0 : 100;
    constexpr uint64_t EXACTLIMIT = UINT64_MAX / 100;
    uint64_t position = total <= EXACTLIMIT ? done * 100 / total : done / (total / 100);
    return int(position > 100 ? 100 : position);
}

bool IsProbeFile(const char* name)
{
    STRING text(name ? name : "");
    STRING_SIZE_T length = STRING_SIZE_T(strlen(PROBEFILE));
    return text.Length() >= length && text.Right(length) == PROBEFILE;
}

void INSTALLEDFILES::Add(const char* name)
{
    if (!List.IsEmpty())
        List.Append("|", 1);
    List.Append(name);
}

void ActualCopy(WORKERLINK& link, COPYOUTCOME& outcome)
{
    COPYWORKER(link, outcome).Run();
}

int StepCopy(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    HWND pageWindow = page->GetHwnd();
    CONTROL(pageWindow, IDC_COPY_STATUS).SetText(OSYS::GetStringFromResource(IDS_COPY_RUNNING));
    COPYOUTCOME outcome;
    WORKERPAGE worker(*wizard, *page, IDC_COPY_PROGRESS);
    return worker.Run([&](WORKERLINK& link) { ActualCopy(link, outcome); },
                      [&] { return EndCopyPage(*wizard, pageWindow, outcome); });
}
