#include "setup/install.h"

#include <cstdio>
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
    void CopyLooseFiles();
    void Register();

    WORKERLINK& Link;
    COPYOUTCOME& Outcome;
    INSTALLEDFILES Files;
    bool ServiceStopped = false;
};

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
    Link.OnWizardThread([&] {
        SetupErrorBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(), text.Text(),
                      SETUPEXIT_ARCHIVE);
        return 0;
    });
}

bool COPYWORKER::ExtractMember(UNZIPPER& unzipper, const char* name)
{
    while (!unzipper.Extract(name, gInstallDir.Buffer, nullptr)) {
        LOGIT("SETUP::ActualCopy %s could not be extracted\n", name);
        if (QuietRun()) {
            // Nobody could mend the cause before a retry.
            QuietFailure(unzipper.LastResult() == ZIP_OUTPUTFAIL ? SETUPEXIT_WRITE
                                                                 : SETUPEXIT_ARCHIVE);
            return false;
        }
        STRING question = FileMessage(IDS_COPY_RETRY, name);
        bool retry = Link.OnWizardThread([&] {
            return int(YesNoMsgBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(),
                                   question.Text()));
        });
        if (!retry)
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
        // A read-only copy from an earlier installation would refuse to be replaced.
        if (target.Exists())
            target.SetReadOnly(false);
        FILENAME(name).Copy(target.Buffer, true);
        // The copy takes the source's attributes, read-only ones from a CD included.
        if (!target.Exists())
            continue;
        target.SetReadOnly(false);
        // Recorded, or a removal that keeps the user's data would leave them behind, and with
        // them the installation folder.
        Files.Add(name.Buffer);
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
    StopService();
    UnzipSetQuestion(AskOverwriteOnWizardThread, &Link);
    Outcome.Copied = ExtractArchives();
    UnzipSetQuestion(nullptr, nullptr);
    if (!Outcome.Copied) {
        // Files extracted so far stay; the user may go back and choose another folder.
        LOGIT("SETUP::ActualCopy stopped, nothing registered\n");
        return;
    }
    CopyLooseFiles();
    Register();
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
