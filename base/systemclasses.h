#pragma once
// The keys below HKEY_CLASSES_ROOT that belong to the system: a product that registers a file
// type under one of them takes it over from Windows, and removing the product's file types
// would delete it.

// True for the system's own classes ("CLSID", "exefile", "Directory", "http", ...) and its own
// file extensions (".exe", ".txt", ".lnk", ...), compared without regard to case.
bool IsSystemClass(const char* name);
