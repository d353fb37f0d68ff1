#pragma once
// The OSYS file services: directory paths, listing, deleting and copying trees.

#include "base/stringarray.h"
#include "base/strings.h"

namespace OSYS {

// The longest path the system's ANSI calls take; longer ones are refused, not cut.
constexpr STRING_SIZE_T MAXPATH = 260;

// Creates every missing directory of path; true if it is a directory afterwards.
bool CreateDirectoryPath(const STRING& path);
// The files matching pattern and, when recursive, the subdirectories matching it, each after
// its own contents; links to directories are listed but never entered. Returns how many.
int ListFiles(const STRING& directory, const char* pattern, STRINGARRAY* list, bool recursive);
// Deletes the matched files, then removes the directories deepest first; returns how many
// directories it tried to remove. Refuses the protected folders below with an assertion report.
int DeleteTree(const STRING& directory, const char* pattern, bool recursive);
// Roots and the system's and users' own folders: never deleted as a whole.
bool IsProtectedFolder(const STRING& directory);

// Why the guard refuses a tree; NONE: it may be removed.
enum class TREEREFUSAL {
    NONE,
    // Relative, drive-relative ("C:x") or rooted without a drive ("\x").
    NOTFULLYQUALIFIED,
    // Nothing there that can be opened: nothing to remove.
    MISSING,
    // A drive, a share, the top of a file system.
    ROOT,
    // The Windows folder or anything inside it.
    SYSTEM,
    // A protected folder itself, or a folder that holds one.
    PROTECTED,
    HOLDSPROTECTED,
    // A UNC path that leads back to this machine: its real place cannot be judged.
    LOCALSERVER,
};
const char* TreeRefusalText(TREEREFUSAL refusal);
// "", "C:", "\\server" and "\\server\share" (a trailing "\" makes no difference): the tops
// of file systems.
bool IsFileSystemTop(const STRING& path);
// True when path is folder or lies below it (whole names only); case is ignored.
bool IsSameOrBelow(const STRING& path, const STRING& folder);
// The rule over real paths (FILESYS::RealPath's form, no trailing "\"), case ignored: refused
// are the tops of file systems, every system tree and everything inside one, every protected
// folder and every folder that holds one.
TREEREFUSAL JudgeTree(const STRING& real, const STRINGARRAY& systemTrees,
                      const STRINGARRAY& protectedFolders);
// The guard of every folder tree the program removes: the folder's real path, from the folder
// opened without following a link, judged against the platform's system trees and protected
// folders (theirs real as well) and the shell strings' folders. real receives the real path.
TREEREFUSAL CheckTreeRemoval(const STRING& directory, STRING* real = nullptr);
// DeleteTree behind the guard: a refusal is logged and nothing is removed (-1); a folder that is
// a link loses the link alone. Nothing is ever reported to the user.
int RemoveTree(const STRING& directory, const char* pattern, bool recursive);
// Copies a tree, directories before their contents; true if every file copy succeeded.
bool CopyTree(const STRING& from, const STRING& to, const char* pattern, bool recursive,
              bool keepExisting);
// Copies the listed files and folders (as ListFiles gives them, below from) to the same places
// below to, the way CopyTree does.
bool CopyListed(const STRINGARRAY& list, const STRING& from, const STRING& to, bool keepExisting);

}  // namespace OSYS
