#pragma once
// The copy step's journal on disk and its undo: the installation folder's changes and the
// product's registry keys recorded ahead of each change, undone in reverse order when the copy
// fails, and at the next start when a run was killed before it completed.
//
// The journal lies in the installation folder itself (JOURNALNAME, hidden), and every backup and
// temporary file beside its target: they are on the target's volume, so that replacing a file is
// a rename, and the next start finds an unfinished run through the folder of the uninstall entry
// or the default folder, as any later run looks there first.

#include <string>
#include <vector>

#include "base/scopedhandle_win32.h"
#include "base/strings.h"
#include "log/win32api.h"
#include "services/zipfs.h"
#include "setup/journal.h"

class COPYJOURNAL : public ZIPGUARD {
public:
    COPYJOURNAL();
    COPYJOURNAL(const COPYJOURNAL&) = delete;
    COPYJOURNAL& operator=(const COPYJOURNAL&) = delete;
    // A journal neither completed nor rolled back stays on disk for the next start.
    ~COPYJOURNAL() override = default;

    // Makes the installation folder and the missing folders above it, and the journal in it, in
    // which they are the first records. False when the journal cannot be written: nothing may
    // then be changed.
    [[nodiscard]] bool Begin(const STRING& folder);
    bool Active() const { return File.IsValid(); }
    // Records a registry key (below HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT) with everything
    // below it, before the copy step writes it.
    [[nodiscard]] bool SnapshotKey(HKEY root, const STRING& key);
    // The copy completed: the earlier versions and the journal go.
    void Complete();
    // Undoes every change recorded, latest first, within scope; the journal goes.
    void RollBack(const JOURNALSCOPE& scope);

    // Files held open by another program may replace their targets at the next restart.
    void AllowReplacementAtRestart(bool allow) { RestartAllowed = allow; }
    const std::vector<std::string>& FilesAtRestart() const { return AtRestart; }

    bool CreatingFolder(const std::string& path) override;
    bool CreatingFile(const std::string& path) override;
    bool Replacing(const std::string& target, const std::string& backup,
                   uint32_t attributes) override;
    void Withdrawn() override;
    bool ReplaceAtRestart(const std::string& temporary, const std::string& target) override;
    const std::string& Suffix() const override { return NameSuffix; }

private:
    bool Append(const std::string& line, bool flush);

    SCOPEDFILE File;
    std::wstring Path;
    std::string NameSuffix;
    std::vector<std::string> Backups;
    std::vector<std::string> AtRestart;
    size_t Unflushed = 0;
    bool RestartAllowed = false;
};

// The installation folder and the product's own registry keys (its uninstall entry and its file
// types): what an undo may touch.
JOURNALSCOPE ProductJournalScope(const STRING& folder);

// Undoes the journal that an unfinished run left in folder, if there is one; true when there was.
bool RollBackUnfinishedCopy(const STRING& folder);
// At the start: undoes the journal of an unfinished run in the uninstall entry's folder or the
// default folder, and remembers it for the welcome page.
void RollBackAtStart(const STRING& entryFolder, const STRING& defaultFolder);
// Whether the start undid an unfinished run.
bool UnfinishedCopyUndone();

// Full paths between the system's code page and the journal's UTF-8.
std::string JournalPath(const STRING& path);

// The programs that hold a file (UTF-8 path) open, as the Restart Manager names them, joined by
// ", ", in the system's code page; empty when the system cannot tell.
std::string ProgramsHolding(const std::string& path);
