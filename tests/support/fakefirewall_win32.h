#pragma once
// A Windows Firewall exception list for tests, behind the firewall's real COM interfaces
// (INetFwMgr, INetFwPolicy, INetFwProfile, INetFwAuthorizedApplications,
// INetFwAuthorizedApplication): Wine's firewall accepts every call and keeps nothing.
//
// The fake takes the place of the system's classes (NetFwMgr, NetFwAuthorizedApplication)
// through COM's own class registration, so the product creates it with the same CoCreateInstance
// calls that create the real firewall objects on Windows:
// - FAKEFIREWALL: for the calling thread of the test's own process only (COM keeps classes
//   registered at run time per apartment: other threads get the system's); the list lives in
//   memory and any call can be made to fail;
// - FAKEFIREWALLSERVER: for every process of the Wine prefix (setup.exe started by an end-to-end
//   test, its uninstaller, their worker threads): fakefirewall.dll, built beside the test
//   programs, is registered as the classes' replacement (TreatAs) and keeps the list in the
//   registry, where the test reads it back.

#include <ostream>
#include <string>
#include <vector>

#include "log/win32api.h"

#include <unknwn.h>

struct FAKEFIREWALLENTRY {
    std::wstring path, name;
    bool enabled = true;
    bool operator==(const FAKEFIREWALLENTRY&) const = default;
};
void PrintTo(const FAKEFIREWALLENTRY& entry, std::ostream* out);

// The calls of the firewall objects that a test can make fail.
enum class FWCALL {
    CreateManager,
    LocalPolicy,
    CurrentProfile,
    AuthorizedApplications,
    // get_Enabled of a listed program
    Enabled,
    CreateApplication,
    ProcessImageFileName,
    Name,
    Add,
    Remove,
    Count
};

// A call that fails with code after working the given number of times.
struct FWFAILURE {
    HRESULT code = S_OK;
    int after = 0;
};

// What the fake's objects share: the list (one entry per path, which compares without regard to
// case, as the firewall's does), the failures asked for, and how many objects are alive.
class FAKEFIREWALLSTATE {
public:
    std::vector<FAKEFIREWALLENTRY> entries;
    FWFAILURE failures[int(FWCALL::Count)];
    // Firewall objects handed out and not released yet.
    long liveObjects = 0;

    virtual ~FAKEFIREWALLSTATE() = default;
    // The storage of a list that outlives the process, read before and written after each use.
    virtual void Load() {}
    virtual void Save() {}
    FAKEFIREWALLENTRY* Find(const wchar_t* path);
    // The result of this call of the kind: S_OK when it is to work.
    HRESULT Failure(FWCALL call);
};

class FAKEFIREWALL : public FAKEFIREWALLSTATE {
public:
    // Initialises COM for the thread as the product does and registers the fake's classes there.
    FAKEFIREWALL();
    ~FAKEFIREWALL() override;
    FAKEFIREWALL(const FAKEFIREWALL&) = delete;
    FAKEFIREWALL& operator=(const FAKEFIREWALL&) = delete;

    void Fail(FWCALL call, HRESULT code, int after = 0) { failures[int(call)] = {code, after}; }

private:
    DWORD managerCookie = 0, applicationCookie = 0;
};

class FAKEFIREWALLSERVER {
public:
    // Registers fakefirewall.dll from the test program's folder; the list starts empty.
    FAKEFIREWALLSERVER();
    // Gives the system's classes back and removes the list.
    ~FAKEFIREWALLSERVER();
    FAKEFIREWALLSERVER(const FAKEFIREWALLSERVER&) = delete;
    FAKEFIREWALLSERVER& operator=(const FAKEFIREWALLSERVER&) = delete;

    std::vector<FAKEFIREWALLENTRY> Entries() const;
    void SetEntries(const std::vector<FAKEFIREWALLENTRY>& entries) const;
};

// For fakefirewall.dll and its registration: the class ids it serves, their keys below
// HKEY_LOCAL_MACHINE, the list it keeps in the registry, and the class factories of the manager
// and of an authorized application.
extern const CLSID CLSID_FakeNetFwMgr;
extern const CLSID CLSID_FakeNetFwAuthorizedApplication;
std::wstring ClassIdText(const CLSID& clsid);
std::wstring FakeFirewallClassKey(const CLSID& clsid);
FAKEFIREWALLSTATE& FakeFirewallServerState();
IClassFactory* NewFakeFirewallFactory(FAKEFIREWALLSTATE& state, bool manager);
