#pragma once
// Directory links for the tests, by whatever means the system offers: a symbolic link, a
// junction, or (Wine 8 accepts both without making either) a symbolic link of the host.

#include <string>

// Runs a program of the host that Wine starts for us (Z: is the host's root); false elsewhere.
bool RunHostCommand(const char* program, const char* argument1, const char* argument2);
// A directory link at link to target; true when it is there and followed (target\inside is
// reached through it).
bool MakeDirectoryLink(const char* link, const char* target, const char* inside);
// Takes the link away, whichever way it was made.
void RemoveDirectoryLink(const char* link);
