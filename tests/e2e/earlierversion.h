#pragma once
// What a test of the transactional copy compares: an installation folder's files as a user and
// Windows see them, and an archive member damaged on purpose.

#include <filesystem>
#include <map>
#include <string>

#include "services/zipreader.h"

// Every file and folder below folder by its relative name: the data, the attributes and the
// last-write time of each file.
std::map<std::string, std::string> FolderState(const std::filesystem::path& folder);

// Turns the bits of one byte in the middle of a member's stored data.
void DamageMember(const std::filesystem::path& archive, const ZIPMEMBER& member);
// Damages the member with data nearest the middle of the archive; the member.
ZIPMEMBER DamageMiddleMember(const std::filesystem::path& archive);

// Lays out an earlier version in folder over whatever is there: every file rewritten with a text
// of its own and a time in the past, the first one read-only.
void MakeEarlierVersion(const std::filesystem::path& folder);

// Ends a process from outside, as Task Manager or a deployment tool's time limit does.
void KillProcess(unsigned long processId);
