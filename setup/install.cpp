#include "setup/install.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

STRING AppName()
{
    STRING name = ConfigText(gSetupConfig, "AppName");
    name.MakeNonNull();
    return name;
}

// A text of the language module with the file and the product put in.
STRING FileMessage(int id, const char* file)
{
    STRING text = OSYS::GetStringFromResource(id);
    text.Replace("$FILE", file);
    text.Replace("$PROGRAM", AppName().Buffer);
    return text;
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
    explicit COPYWORKER(const COPYPARAMS& params) : Params(params) {}
    void Run();

private:
    CONTROL Button(int id) const { return Params.Wizard->Control(id); }
    HWND Frame() const { return Params.Wizard->FrameWindow(); }
    void StopService();
    void RestartService();
    bool ExtractArchives();
    bool ExtractArchive(const ARCHIVE& archive);
    bool ExtractMember(UNZIPPER& unzipper, const char* name);
    void ReportUnreadable(const char* archive);
    void ShowProgress(int position);
    void CopyLooseFiles();
    void Register();
    bool Complete();

    const COPYPARAMS& Params;
    INSTALLEDFILES Files;
    bool ServiceStopped = false;
    int Position = -1;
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

void COPYWORKER::ShowProgress(int position)
{
    // One message per visible step, not one per member: each crosses to the wizard's thread.
    if (position == Position)
        return;
    Position = position;
    Params.Progress->SetPos(position);
}

void COPYWORKER::ReportUnreadable(const char* archive)
{
    LOGIT("SETUP::ActualCopy archive %s cannot be read\n", archive);
    SetupErrorBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(),
                  FileMessage(IDS_ERR_ARCHIVE, archive).Text(), SETUPEXIT_ARCHIVE);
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
        if (!YesNoMsgBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(),
                         FileMessage(IDS_COPY_RETRY, name).Text()))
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
    const char* ask = archive.Product ? ConfigText(gSetupConfig, "AskOverwrite").Buffer : NOLIST;
    const char* keep = archive.Product ? ConfigText(gSetupConfig, "ProtectedFiles").Buffer : NOLIST;
    auto unzipper = std::make_unique<UNZIPPER>(archive.Name, ask, keep);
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
            ShowProgress(CopyProgress(done, total));
        if (IsProbeFile(name))
            FILENAME(gInstallDir + "\\" + name).Delete();
        else
            Files.Add(name);
    }
    return true;
}

bool COPYWORKER::ExtractArchives()
{
    ConfigText(gSetupConfig, "AskOverwrite", "");
    ConfigText(gSetupConfig, "ProtectedFiles", "");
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
    ShowProgress(100);
    WriteUninstallEntry(Files.Text(), rootClasses);
    CallSetupHook(HOOK_AFTERCOPY, gInstallDir.Text());
    ChosenHook().AfterCopy(Frame(), Params.Progress->hWnd);
}

// The end of a complete copy; true when the wizard is to move on by itself.
bool COPYWORKER::Complete()
{
    bool noCompletion = ConfigNumber(gSetupConfig, "NoCopyComplete", "0") != 0;
    OSYS::Sleep(COMPLETIONPAUSEMS);
    Button(IDC_NEXT).Enable(true);
    if (!noCompletion) {
        CONTROL(Params.Page, IDC_COPY_STATUS).SetText(OSYS::GetStringFromResource(IDS_COPY_DONE));
        Params.Wizard->SetButtonDefault(IDC_NEXT, true);
        SendMessageA(Frame(), WMU_FOCUSCHILD, IDC_NEXT, 0);
    }
    return noCompletion;
}

void COPYWORKER::Run()
{
    CONTROL(Params.Page, IDC_COPY_STATUS).SetText(OSYS::GetStringFromResource(IDS_COPY_RUNNING));
    ChosenHook().BeforeCopy(Frame(), Params.Progress->hWnd,
                            STRING(gInstallType).MakeNonNull().AsInt());
    StopService();
    bool moveOn = false;
    bool copied = ExtractArchives();
    if (copied) {
        CopyLooseFiles();
        Register();
        RestartService();
        moveOn = Complete();
    } else {
        // Files extracted so far stay; the user may go back and choose another folder.
        LOGIT("SETUP::ActualCopy stopped, nothing registered\n");
        Button(IDC_BACK).Enable(true);
    }
    Button(IDC_CANCEL).Enable(true);
    moveOn = moveOn || ConfigNumber(gSetupConfig, "InstallSkipCopyComplete", "0") != 0;
    // An unattended run that failed here leaves the wizard: nothing after the copy may happen.
    int move = !copied && QuietRun() ? IDC_CANCEL : moveOn ? IDC_NEXT : 0;
    if (move) {
        HWND button = Button(move).hWnd;
        PostMessageA(Frame(), WM_COMMAND, MAKEWPARAM(move, BN_CLICKED), LPARAM(button));
    }
}

// A click on Next that the worker posted after the user had already left the page, and the end
// of a page that such a click caused, belong to no page any more: the next page would take them.
void DiscardLateMoves(HWND frame)
{
    MSG message;
    while (PeekMessageA(&message, frame, WMU_ENDMODAL, WMU_ENDMODAL, PM_REMOVE))
        LOGIT("SETUP::StepCopy late end of the copy page discarded\n");
    std::vector<MSG> others;
    while (PeekMessageA(&message, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        if (LOWORD(message.wParam) == IDC_NEXT)
            LOGIT("SETUP::StepCopy late click on Next discarded\n");
        else
            others.push_back(message);
    }
    for (const MSG& other : others)
        PostMessageA(frame, other.message, other.wParam, other.lParam);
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

unsigned ActualCopy(void* params)
{
    OMBIXAPP::ThreadInit();
    COPYWORKER(*static_cast<COPYPARAMS*>(params)).Run();
    return 0;
}

int StepCopy(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    HWND pageWindow = page->GetHwnd();
    CONTROL placeholder(pageWindow, IDC_COPY_PROGRESS);
    RECT place = placeholder.GetRect();
    DestroyWindow(placeholder.hWnd);
    PROGRESSBAR progress(pageWindow, IDC_COPY_PROGRESS, place.left, place.top,
                         place.right - place.left, place.bottom - place.top);
    // The bar belongs to the page like the control it replaces: the hooks see it until the end.
    progress.AutoDestroy = false;

    wizard->Control(IDC_CANCEL).SetFocus();
    for (int id : {IDC_BACK, IDC_NEXT, IDC_CANCEL})
        wizard->Control(id).Enable(false);

    COPYPARAMS params{wizard, &progress, pageWindow};
    void* worker = OSYS::CreateThread(ActualCopy, &params);
    if (!worker) {
        // Without a thread the copy runs here; the page shows its end.
        LOGIT("SETUP::StepCopy no worker thread, copying on the wizard's thread\n");
        COPYWORKER(params).Run();
    }
    int code = wizard->RunPage();
    if (worker)
        WaitForWorker(worker);
    DiscardLateMoves(wizard->FrameWindow());
    SetFocus(wizard->FrameWindow());
    return code;
}
