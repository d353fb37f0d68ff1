#pragma once
// The copy step: the product's archives extracted into the installation folder on a worker
// thread while the wizard shows the progress, the product's service program stopped before and
// started again after, the loose files copied, and the product registered with Windows.

#include <cstdint>

#include "base/strings.h"
#include "log/win32api.h"

class WORKERLINK;

// What the copy step's worker hands the page's end.
struct COPYOUTCOME {
    // Everything was extracted and registered.
    bool Copied = false;
};

// The product's service program "service.exe" in folder, when there is one that this system runs
// (only the NT family runs the product's service).
bool ServiceControllable(const STRING& folder);
// Runs that program with one switch ("/STOP", "/START", "/UNINSTALL") and waits for it; its exit
// code.
int ControlService(const STRING& folder, const char* command);

// The worker of the copy step: stops the service, extracts, copies, registers, starts the
// service again. It reaches the wizard only through its link.
void ActualCopy(WORKERLINK& link, COPYOUTCOME& outcome);

// The position of the progress bar (0 to 100) after done of total bytes; exact up to totals of
// 180 petabytes, close beyond.
int CopyProgress(uint64_t done, uint64_t total);

// A member of this name only proves that the installation folder can be written: it is deleted
// again and never listed.
bool IsProbeFile(const char* name);

// The archive members that the installation put into the folder, in extraction order and as the
// archive names them, then the files of "CopyToDest", joined by "|": what the uninstaller removes.
class INSTALLEDFILES {
public:
    void Add(const char* name);
    const STRING& Text() const { return List; }

private:
    STRING List{""};
};
