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
// Copies a tree, directories before their contents; true if every file copy succeeded.
bool CopyTree(const STRING& from, const STRING& to, const char* pattern, bool recursive,
              bool keepExisting);
// Copies the listed files and folders (as ListFiles gives them, below from) to the same places
// below to, the way CopyTree does.
bool CopyListed(const STRINGARRAY& list, const STRING& from, const STRING& to, bool keepExisting);

}  // namespace OSYS
