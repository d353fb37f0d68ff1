#pragma once
// The file-system primitives below FILENAME and the OSYS file services: one implementation for
// Windows, one for POSIX hosts (tests only). Paths are Windows paths with "\"; the POSIX side
// maps them to "/" when it touches the file system.

#include <cstdint>
#include <cstdio>

#include "base/stringarray.h"
#include "base/strings.h"

namespace FILESYS {

enum {
    ATTR_NONE = -1,
    ATTR_READONLY = 0x01,
    ATTR_DIRECTORY = 0x10,
    ATTR_NORMAL = 0x80,
    ATTR_REPARSE = 0x400,
};

// The attributes of the entry itself (a link is not followed), in the Windows bit layout:
// a link to a directory has ATTR_DIRECTORY and ATTR_REPARSE; ATTR_NONE when nothing is there.
int Attributes(const char* path);
bool SetAttributes(const char* path, int attributes);
// The run-time library's existence test (follows links); sets errno when it fails.
bool Access(const char* path);
bool DeleteFile(const char* path);
bool MakeDir(const char* path);
// Removes an empty directory, or a link to a directory without touching what it points to.
bool RemoveDir(const char* path);
// Fails when the target exists, like MoveFileA.
bool MoveFile(const char* from, const char* to);
// True when both names reach the same file (so a copy from one to the other would truncate it).
bool SameFile(const char* a, const char* b);

struct ENTRY {
    const char* name;
    int attributes;
};
using ENTRYVISITOR = void (*)(const ENTRY& entry, void* context);
// Every entry of directory that matches the wildcard pattern, "." and ".." included; false when
// the directory cannot be read.
bool ListDirectory(const char* directory, const char* pattern, ENTRYVISITOR visit, void* context);

// The descriptor behind a stream, -1 for none.
int Descriptor(FILE* stream);
// The absolute form of a path with "." and ".." resolved, "\" separated; no buffer on failure.
STRING FullPath(const char* path);
// Folders that a tree deletion must never take away as a whole, nor a folder that holds one of
// them (system, program, profile, shell and temporary folders of the platform, every user's),
// each without trailing "\".
void ProtectedFolders(STRINGARRAY* folders);
// Folders that nothing inside may be taken away from as a tree (the Windows folder).
void SystemTrees(STRINGARRAY* folders);
// True for a path that names one place wherever the program runs: on Windows a drive with "\"
// ("C:\x"), a UNC path or a "\\?\" or "\\.\" form of either; never "x", "C:x" or "\x".
bool IsFullyQualified(const char* path);
// The real path of the entry itself, from the entry opened without following a link at its end
// (links, short names, "." and ".." and prefixes in the middle resolved), in the plain form
// ("C:\x", "\\server\share\x") without trailing "\"; no buffer when it cannot be opened.
STRING RealPath(const char* path);
// True when the server of a UNC path ("\\name\...") is this machine.
bool IsLocalServer(const STRING& server);

// A folder a removal works in, held open together with every folder it enters below it, so that
// none of them can be renamed or replaced by a link while it is held. No link is followed: a link
// met at any depth, or a folder that became a link after it was listed, is removed as a link.
class HELDTREE {
public:
    // The folder must be a real folder, not a link to one; IsHeld tells.
    explicit HELDTREE(const STRING& folder);
    ~HELDTREE();
    HELDTREE(const HELDTREE&) = delete;
    HELDTREE& operator=(const HELDTREE&) = delete;
    bool IsHeld() const;
    // Deletes the file below the folder ("\" or "/" between folders); false when a folder on
    // the way is a link or no folder, or the file cannot be deleted.
    bool DeleteFile(const STRING& relative);
    // Deletes the entries matching pattern (recursive: in the matching subfolders too), then
    // the emptied folders deepest first, the folder itself last; returns how many folders it
    // tried to remove. The tree is let go.
    int DeleteAll(const char* pattern, bool recursive);
    // Removes the empty folders below, deepest first, then the folder itself when it is empty.
    // The tree is let go.
    void RemoveEmptyFolders();

private:
    struct STATE;
    STATE* State;
};
// The platform's temporary folder when the environment names none.
STRING DefaultTempFolder();
// The login and machine names; false when the system cannot tell.
bool UserName(char* buffer, int size);
bool ComputerName(char* buffer, int size);
// The default values of the shell strings: the special folder of that type (see
// OSYS::GetSystemPath), with a trailing "\"; no buffer when unknown.
STRING SystemFolder(int type);

}  // namespace FILESYS
