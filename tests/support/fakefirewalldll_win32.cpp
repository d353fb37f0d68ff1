// fakefirewall.dll: the fake firewall as an in-process COM server, for the processes a test
// starts (FAKEFIREWALLSERVER registers it).
#include "tests/support/fakefirewall_win32.h"

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    bool manager = clsid == CLSID_FakeNetFwMgr;
    if (!manager && clsid != CLSID_FakeNetFwAuthorizedApplication)
        return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = NewFakeFirewallFactory(FakeFirewallServerState(), manager);
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

// The list's state belongs to the library: it stays loaded.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return S_FALSE;
}
