#pragma once
// The owners of the Windows handles the framework opens: kernel objects (processes, threads,
// events, mutexes), files, directory searches, registry keys, libraries and COM interfaces.

#include "log/win32api.h"

#include "base/scopedhandle.h"

// Processes, threads, events and mutexes: the system's "nothing" is null.
struct KERNELHANDLETRAITS : NULLISNOTHING<HANDLE> {
    static bool Close(HANDLETYPE handle) { return CloseHandle(handle) != FALSE; }
};

// CreateFile's "nothing" is INVALID_HANDLE_VALUE, and null is no file handle either.
struct FILEHANDLETRAITS {
    using HANDLETYPE = HANDLE;
    static HANDLETYPE NullHandle() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLETYPE handle)
    {
        return handle != INVALID_HANDLE_VALUE && handle != nullptr;
    }
    static bool Close(HANDLETYPE handle) { return CloseHandle(handle) != FALSE; }
};

// A directory search of FindFirstFile: INVALID_HANDLE_VALUE for none, closed by FindClose.
struct FINDHANDLETRAITS {
    using HANDLETYPE = HANDLE;
    static HANDLETYPE NullHandle() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLETYPE handle) { return handle != INVALID_HANDLE_VALUE; }
    static bool Close(HANDLETYPE handle) { return FindClose(handle) != FALSE; }
};

// An opened registry key; the predefined roots (HKEY_LOCAL_MACHINE, ...) are never owned.
struct REGKEYTRAITS : NULLISNOTHING<HKEY> {
    static bool Close(HANDLETYPE handle) { return RegCloseKey(handle) == ERROR_SUCCESS; }
};

struct MODULETRAITS : NULLISNOTHING<HMODULE> {
    static bool Close(HANDLETYPE handle) { return FreeLibrary(handle) != FALSE; }
};

// One reference to a COM interface, given back with Release.
template <class T>
struct COMTRAITS : NULLISNOTHING<T*> {
    static bool Close(T* pointer)
    {
        pointer->Release();
        return true;
    }
};

using SCOPEDHANDLE = GENERICSCOPEDHANDLE<KERNELHANDLETRAITS>;
using SCOPEDFILE = GENERICSCOPEDHANDLE<FILEHANDLETRAITS>;
using SCOPEDFIND = GENERICSCOPEDHANDLE<FINDHANDLETRAITS>;
using SCOPEDKEY = GENERICSCOPEDHANDLE<REGKEYTRAITS>;
using SCOPEDMODULE = GENERICSCOPEDHANDLE<MODULETRAITS>;

// Calls go through the owner (pointer->Method()); for an out-parameter of CoCreateInstance or
// QueryInterface, pass reinterpret_cast<void**>(pointer.Receive()).
template <class T>
class SCOPEDCOM : public GENERICSCOPEDHANDLE<COMTRAITS<T>> {
public:
    using GENERICSCOPEDHANDLE<COMTRAITS<T>>::GENERICSCOPEDHANDLE;
    T* operator->() const { return this->Get(); }
};
