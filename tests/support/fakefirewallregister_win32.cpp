// The fake firewall put in the place of the system's classes: for the test's thread, or for
// every process of the prefix.
#include "tests/support/fakefirewall_win32.h"

#include <gtest/gtest.h>
#include <netfw.h>

#include <filesystem>
#include <utility>

namespace {

std::string Narrow(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

DWORD Register(FAKEFIREWALLSTATE& state, const CLSID& clsid, bool manager)
{
    IClassFactory* factory = NewFakeFirewallFactory(state, manager);
    DWORD cookie = 0;
    HRESULT hr =
        CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    factory->Release();
    if (hr != S_OK)
        ADD_FAILURE() << "CoRegisterClassObject of the fake firewall failed: " << std::hex << hr;
    return cookie;
}

// The system's classes and the fake's that replace them.
const std::pair<CLSID, CLSID> REPLACED[] = {
    {__uuidof(NetFwMgr), CLSID_FakeNetFwMgr},
    {__uuidof(NetFwAuthorizedApplication), CLSID_FakeNetFwAuthorizedApplication}};

bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& data)
{
    return RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, REG_SZ, data.c_str(),
                           DWORD((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

void PrintTo(const FAKEFIREWALLENTRY& entry, std::ostream* out)
{
    *out << "{" << Narrow(entry.path) << ", " << Narrow(entry.name) << ", "
         << (entry.enabled ? "enabled" : "disabled") << "}";
}

FAKEFIREWALL::FAKEFIREWALL()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    managerCookie = Register(*this, __uuidof(NetFwMgr), true);
    applicationCookie = Register(*this, __uuidof(NetFwAuthorizedApplication), false);
}

FAKEFIREWALL::~FAKEFIREWALL()
{
    CoRevokeClassObject(managerCookie);
    CoRevokeClassObject(applicationCookie);
    CoUninitialize();
}

FAKEFIREWALLSERVER::FAKEFIREWALLSERVER()
{
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::filesystem::path library = std::filesystem::path(self).parent_path() / "fakefirewall.dll";
    if (!std::filesystem::exists(library))
        ADD_FAILURE() << library.string() << " is missing: build the target fakefirewall";
    for (const auto& [system, fake] : REPLACED) {
        std::wstring server = FakeFirewallClassKey(fake) + L"\\InprocServer32";
        // Apartment: the uninstaller's worker thread gets objects of its own, unmarshalled.
        bool registered =
            SetValue(server, nullptr, library.wstring()) &&
            SetValue(server, L"ThreadingModel", L"Apartment") &&
            SetValue(FakeFirewallClassKey(system) + L"\\TreatAs", nullptr, ClassIdText(fake));
        if (!registered)
            ADD_FAILURE() << "the fake firewall could not be registered in HKEY_LOCAL_MACHINE";
    }
    SetEntries({});
}

FAKEFIREWALLSERVER::~FAKEFIREWALLSERVER()
{
    for (const auto& [system, fake] : REPLACED) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (FakeFirewallClassKey(system) + L"\\TreatAs").c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, FakeFirewallClassKey(fake).c_str());
    }
}

std::vector<FAKEFIREWALLENTRY> FAKEFIREWALLSERVER::Entries() const
{
    FAKEFIREWALLSTATE& list = FakeFirewallServerState();
    list.Load();
    return list.entries;
}

void FAKEFIREWALLSERVER::SetEntries(const std::vector<FAKEFIREWALLENTRY>& entries) const
{
    FAKEFIREWALLSTATE& list = FakeFirewallServerState();
    list.entries = entries;
    list.Save();
}
