#include "base/osysfile.h"

#include "base/filename.h"
#include "base/filesys.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* SOURCE = "osysfile";

bool IsDirectory(const STRING& path)
{
    int attributes = FILESYS::Attributes(path.Buffer);
    return attributes != FILESYS::ATTR_NONE && (attributes & FILESYS::ATTR_DIRECTORY);
}

bool IsDirectoryLink(const STRING& path)
{
    int attributes = FILESYS::Attributes(path.Buffer);
    return attributes != FILESYS::ATTR_NONE && (attributes & FILESYS::ATTR_DIRECTORY) &&
           (attributes & FILESYS::ATTR_REPARSE);
}

struct ENTRIES {
    STRINGARRAY names{16};
    DYNARRAY<int> attributes{16};
};

void CollectEntry(const FILESYS::ENTRY& entry, void* context)
{
    auto* entries = static_cast<ENTRIES*>(context);
    entries->names.Add(STRING(entry.name));
    entries->attributes.Add(entry.attributes);
}

int ListInto(const STRING& directory, const char* pattern, STRINGARRAY* list, bool recursive)
{
    LOGIT("OSYS::ListFiles %s/%s\n", directory.Text(), pattern);
    if (directory.Length() + 1 + STRING_SIZE_T(strlen(pattern)) >= OSYS::MAXPATH) {
        LOGIT("OSYS::ListFiles %s/%s path too long\n", directory.Text(), pattern);
        return 0;
    }
    // Gathered first, so no enumeration stays open while the subdirectories are listed.
    ENTRIES entries;
    FILESYS::ListDirectory(directory.Buffer, pattern, &CollectEntry, &entries);
    int howmany = 0;
    for (int i = 0; i < entries.names.Count(); ++i) {
        const STRING& name = entries.names[i];
        int attributes = *entries.attributes.Get(i);
        STRING path = directory + "\\" + name;
        if (!(attributes & FILESYS::ATTR_DIRECTORY)) {
            ++howmany;
            LOGIT("OSYS::ListFiles %s/%s found '%s'\n", directory.Text(), pattern, name.Text());
            if (list)
                list->Add(path);
            continue;
        }
        if (name.Buffer[0] == '.' || !recursive)
            continue;
        // What a junction or symbolic link points to belongs to someone else.
        if (attributes & FILESYS::ATTR_REPARSE)
            LOGIT("OSYS::ListFiles %s/%s link '%s' not entered\n", directory.Text(), pattern,
                  name.Text());
        else
            howmany += ListInto(path, pattern, list, recursive);
        if (list)
            list->Add(path);
        ++howmany;
    }
    LOGIT("OSYS::ListFiles %s/%s done, howmany= %d\n", directory.Text(), pattern, howmany);
    return howmany;
}

STRING Comparable(const STRING& path)
{
    STRING full = FILESYS::FullPath(path.Buffer);
    if (!full.HasBuffer())
        full = path;
    return NormalisedPath(full);
}

// "", "C:", "\\server" and "\\server\share": the tops of a file system.
bool IsRoot(const STRING& full)
{
    if (full.Length() == 0 || (full.Length() == 2 && full.Buffer[1] == ':'))
        return true;
    if (full.Length() < 2 || full.Buffer[0] != '\\' || full.Buffer[1] != '\\')
        return false;
    int separators = 0;
    for (STRING_SIZE_T i = 2; i < full.Length(); ++i)
        separators += full.Buffer[i] == '\\';
    return separators <= 1;
}

bool TooLong(const char* operation, const STRING& path)
{
    if (path.Length() < OSYS::MAXPATH)
        return false;
    LOGIT("OSYS::%s %s: path too long\n", operation, path.Text());
    return true;
}

// One entry below source to the same place below target; false when a file copy failed.
bool CopyEntry(const STRING& entry, const STRING& source, const STRING& target, bool keepExisting)
{
    STRING_SIZE_T fromlen = source.Length();
    if (entry.Left(fromlen) != source) {
        ASSERTF(false, "source.Left((STRING_SIZE_T)fromlen)==from", SOURCE, __LINE__, "%s::%s",
                entry.Text(), source.Text());
        return true;
    }
    STRING destination = target + entry.Mid(fromlen);
    if (IsDirectory(entry)) {
        OSYS::CreateDirectoryPath(destination);
        return true;
    }
    FILENAME file;
    file = entry;
    return file.Copy(destination.Buffer, !keepExisting);
}

}  // namespace

bool OSYS::CreateDirectoryPath(const STRING& path)
{
    STRING p = NormalisedPath(path);
    if (p.IsEmpty() || TooLong("CreateDirectoryPath", p))
        return false;
    STRINGARRAY parts(p, "\\");
    STRING prefix("");
    int first = 0;
    bool unc = p.Length() > 2 && p.Buffer[0] == '\\' && p.Buffer[1] == '\\' && parts.Count() > 2;
    if (unc) {
        prefix = STRING("\\\\") + parts[2] + "\\";
        first = 3;
    }
    for (int i = first; i < parts.Count(); ++i) {
        if (parts[i].IsEmpty()) {
            prefix += "\\";
            continue;
        }
        prefix += parts[i];
        if (!IsDirectory(prefix)) {
            bool ok = FILESYS::MakeDir(prefix.Buffer);
            LOGIT("OSYS::CreateDirectoryPath mkdir %s returns ok= %d\n", prefix.Buffer, int(ok));
            if (!ok)
                return false;
        }
        prefix += "\\";
    }
    return IsDirectory(p);
}

int OSYS::ListFiles(const STRING& directory, const char* pattern, STRINGARRAY* list, bool recursive)
{
    return ListInto(NormalisedPath(directory), pattern ? pattern : "*", list, recursive);
}

int OSYS::DeleteTree(const STRING& directory, const char* pattern, bool recursive)
{
    STRING start = NormalisedPath(directory);
    LOGIT("OSYS::DeleteTree %s/%s recursive= %d\n", start.Text(), pattern ? pattern : "*",
          int(recursive));
    // An uninstall entry that names such a folder must not wipe it.
    TREEREFUSAL refusal = IsDirectoryLink(start) ? TREEREFUSAL::NONE : CheckTreeRemoval(start);
    if (refusal != TREEREFUSAL::NONE && refusal != TREEREFUSAL::MISSING) {
        ASSERT(false, "!IsProtectedFolder(directory)", SOURCE, __LINE__, start.Text());
        return 0;
    }
    return std::max(RemoveTree(start, pattern, recursive), 0);
}

bool OSYS::IsSameOrBelow(const STRING& path, const STRING& folder)
{
    STRING_SIZE_T length = folder.Length();
    if (path.Length() < length || ombix_strnicmp(path.Buffer, folder.Buffer, size_t(length)) != 0)
        return false;
    return path.Length() == length || path.Buffer[length] == '\\' || length == 0;
}

bool OSYS::IsFileSystemTop(const STRING& path)
{
    return IsRoot(WithoutTrailingSeparators(NormalisedPath(path)));
}

const char* OSYS::TreeRefusalText(TREEREFUSAL refusal)
{
    switch (refusal) {
    case TREEREFUSAL::NONE:
        return "may be removed";
    case TREEREFUSAL::NOTFULLYQUALIFIED:
        return "is no full path";
    case TREEREFUSAL::MISSING:
        return "cannot be opened";
    case TREEREFUSAL::ROOT:
        return "is the top of a drive or share";
    case TREEREFUSAL::SYSTEM:
        return "lies in the Windows folder";
    case TREEREFUSAL::PROTECTED:
        return "is a system or user folder";
    case TREEREFUSAL::HOLDSPROTECTED:
        return "holds a system or user folder";
    case TREEREFUSAL::LOCALSERVER:
        return "is a share of this machine";
    }
    return "is refused";
}

OSYS::TREEREFUSAL OSYS::JudgeTree(const STRING& real, const STRINGARRAY& systemTrees,
                                  const STRINGARRAY& protectedFolders)
{
    STRING folder = WithoutTrailingSeparators(real);
    if (IsRoot(folder))
        return TREEREFUSAL::ROOT;
    for (int i = 0; i < systemTrees.Count(); ++i) {
        STRING system = WithoutTrailingSeparators(systemTrees[i]);
        if (!system.IsEmpty() && (OSYS::IsSameOrBelow(folder, system) || OSYS::IsSameOrBelow(system, folder)))
            return TREEREFUSAL::SYSTEM;
    }
    for (int i = 0; i < protectedFolders.Count(); ++i) {
        STRING guarded = WithoutTrailingSeparators(protectedFolders[i]);
        if (guarded.IsEmpty())
            continue;
        if (guarded == folder)
            return TREEREFUSAL::PROTECTED;
        if (OSYS::IsSameOrBelow(guarded, folder))
            return TREEREFUSAL::HOLDSPROTECTED;
    }
    return TREEREFUSAL::NONE;
}

OSYS::TREEREFUSAL OSYS::CheckTreeRemoval(const STRING& directory, STRING* real)
{
    STRING start = NormalisedPath(directory);
    if (!FILESYS::IsFullyQualified(start.Buffer))
        return TREEREFUSAL::NOTFULLYQUALIFIED;
    STRING found = FILESYS::RealPath(start.Buffer);
    if (!found.HasBuffer())
        return TREEREFUSAL::MISSING;
    if (real)
        *real = found;
    if (found.Length() > 2 && found.Buffer[0] == '\\' && found.Buffer[1] == '\\') {
        STRING server = found.Mid(2);
        STRING_SIZE_T cut = server.Pos("\\");
        if (FILESYS::IsLocalServer(cut < 0 ? server : server.Left(cut)))
            return TREEREFUSAL::LOCALSERVER;
    }
    STRINGARRAY systemTrees(4), folders(64), protectedFolders(128);
    FILESYS::SystemTrees(&systemTrees);
    FILESYS::ProtectedFolders(&folders);
    FILENAME::BuiltInFolders(&folders);
    // Each in its real form and as written: a folder that cannot be opened is still guarded.
    for (STRINGARRAY* list : {&systemTrees, &folders}) {
        int count = list->Count();
        for (int i = 0; i < count; ++i) {
            STRING form = FILESYS::RealPath((*list)[i].Buffer);
            if (form.HasBuffer())
                list->Add(form);
            (*list)[i] = Comparable((*list)[i]);
        }
    }
    TREEREFUSAL refusal = JudgeTree(found, systemTrees, folders);
    if (refusal != TREEREFUSAL::NONE)
        return refusal;
    // The path as written as well, should the real one have left out what the text names.
    return JudgeTree(Comparable(start), systemTrees, folders);
}

int OSYS::RemoveTree(const STRING& directory, const char* pattern, bool recursive)
{
    STRING start = NormalisedPath(directory);
    // The name itself as a link: a system may resolve the link's own real path to its target.
    if (FILESYS::IsFullyQualified(start.Buffer) && IsDirectoryLink(start)) {
        bool ok = FILESYS::RemoveDir(start.Buffer);
        LOGIT("OSYS::DeleteTree %s is a link, removed it alone: %d\n", start.Buffer, int(ok));
        return 1;
    }
    STRING real;
    TREEREFUSAL refusal = CheckTreeRemoval(start, &real);
    if (refusal != TREEREFUSAL::NONE) {
        LOGIT("OSYS::RemoveTree %s %s, not removed\n", start.Text(), TreeRefusalText(refusal));
        return -1;
    }
    FILESYS::HELDTREE tree(real);
    return tree.DeleteAll(pattern, recursive);
}

bool OSYS::IsProtectedFolder(const STRING& directory)
{
    // The tree functions read "" and "C:" as the top of the drive, as "\*" and "C:\*" do.
    STRING start = NormalisedPath(directory);
    STRING full = Comparable(start);
    if (IsRoot(start) || IsRoot(full))
        return true;
    STRINGARRAY folders(16);
    FILESYS::ProtectedFolders(&folders);
    FILENAME::BuiltInFolders(&folders);
    for (int i = 0; i < folders.Count(); ++i)
        if (Comparable(folders[i]) == full)
            return true;
    return false;
}

bool OSYS::CopyTree(const STRING& from, const STRING& to, const char* pattern, bool recursive,
                    bool keepExisting)
{
    STRING source = NormalisedPath(from);
    STRING target = NormalisedPath(to);
    if (TooLong("CopyTree", source) || TooLong("CopyTree", target))
        return false;
    STRINGARRAY list(64);
    ListFiles(source, pattern, &list, recursive);
    return CopyListed(list, source, target, keepExisting);
}

bool OSYS::CopyListed(const STRINGARRAY& list, const STRING& from, const STRING& to,
                      bool keepExisting)
{
    STRING source = NormalisedPath(from);
    STRING target = NormalisedPath(to);
    if (TooLong("CopyTree", source) || TooLong("CopyTree", target))
        return false;
    // The list names each folder after its contents: backwards, folders come first.
    bool ok = CopyEntry(source, source, target, keepExisting);
    for (int i = list.Count() - 1; i >= 0; --i)
        ok = CopyEntry(list[i], source, target, keepExisting) && ok;
    return ok;
}
