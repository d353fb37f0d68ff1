#pragma once
// Drives the uninstaller of the real setup.exe the way a user does: the question of the process
// that the uninstall entry starts, then the wizard of its copy below TEMP (or of the process
// itself when it stays in place).

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/setuprun.h"
#include "tests/robot/robot.h"

namespace UNINSTALLRUN {

// What the user does on the wizard's options page: the radio button to choose, and the answers
// to the confirmation that removing everything asks (IDNO shows the page again).
struct CHOICE {
    int button;
    std::vector<int> confirmations;
};

// What the user saw of the wizard.
struct WIZARDSEEN {
    std::string caption;
    // The pages in the order they showed, by template id.
    std::vector<int> pages;
    std::vector<ROBOT::BOX> confirmations;
    // The banner and the removal page once the removal had ended.
    std::string doneTitle, doneSubtitle;
    bool allTextShown = false, keepTextShown = false;
    bool finished = false;
};

// Works the wizard of the process from its first page to the end of the removal.
WIZARDSEEN DriveWizard(DWORD process, const CHOICE& choice);

struct REMOVAL {
    SETUPRUN first, copy;
    ROBOT::BOX question;
    // The folder the copy ran from; empty when there was no copy.
    std::filesystem::path copyFolder;
    WIZARDSEEN wizard;
};

// Starts folder\setup.exe -remove "key" as the uninstall entry does, answers its question Yes,
// and works the wizard of the copy that it starts.
REMOVAL RemoveWithCopy(const std::filesystem::path& folder, const std::string& key,
                       const CHOICE& choice);

// A text in lower case, for paths that Windows compares without regard to case.
std::string Lower(std::string text);
// Whether the registry key can be opened for reading.
bool KeyExists(HKEY root, const std::string& key);

// Everything below the folder, as relative names with "/", folders ending in "/"; empty when the
// folder is missing.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder);

// The system's list of files to delete at the next restart (without the "\??\" prefix).
std::vector<std::string> PendingDeletes();
// Takes the entries below folder off that list again.
void ForgetPendingDeletes(const std::filesystem::path& folder);

// Points TEMP at a folder of the test's own while it lives, so that the uninstaller's copies go
// there; at its end TEMP is given back and the copies' pending deletes are forgotten.
class PRIVATETEMP {
public:
    explicit PRIVATETEMP(const std::filesystem::path& folder);
    ~PRIVATETEMP();
    PRIVATETEMP(const PRIVATETEMP&) = delete;
    PRIVATETEMP& operator=(const PRIVATETEMP&) = delete;

private:
    std::filesystem::path folder;
    std::string saved;
};

// What an installation may change in the Wine prefix: the files and folders of drive C: (but
// the temporary folders, where the tests keep their own, and what lies behind a link), and the
// registry below the keys given (as "HKLM\\path" or "HKCU\\path"), each key and value as one line.
struct PREFIXSNAPSHOT {
    std::vector<std::string> files, registry;
};
PREFIXSNAPSHOT TakeSnapshot(const std::vector<std::string>& registryKeys);

} // namespace UNINSTALLRUN
