// The fake firewall's COM objects and the list that fakefirewall.dll keeps in the registry.
#include "tests/support/fakefirewall_win32.h"

#include <netfw.h>
#include <oleauto.h>

#include <type_traits>

// {8C510D1F-0E22-45F5-A4F2-F55F1C3DD395}
const CLSID CLSID_FakeNetFwMgr = {
    0x8c510d1f, 0x0e22, 0x45f5, {0xa4, 0xf2, 0xf5, 0x5f, 0x1c, 0x3d, 0xd3, 0x95}};
// {0684A6A2-E270-4C47-BB9B-A9913CA4807B}
const CLSID CLSID_FakeNetFwAuthorizedApplication = {
    0x0684a6a2, 0xe270, 0x4c47, {0xbb, 0x9b, 0xa9, 0x91, 0x3c, 0xa4, 0x80, 0x7b}};

FAKEFIREWALLENTRY* FAKEFIREWALLSTATE::Find(const wchar_t* path)
{
    for (auto& entry : entries)
        if (path && _wcsicmp(entry.path.c_str(), path) == 0)
            return &entry;
    return nullptr;
}

HRESULT FAKEFIREWALLSTATE::Failure(FWCALL call)
{
    FWFAILURE& failure = failures[int(call)];
    if (failure.after == 0)
        return failure.code;
    --failure.after;
    return S_OK;
}

namespace {

// IUnknown for one interface (and IDispatch when the interface is one); deleted with its last
// reference.
template <class I> class UNKNOWN : public I {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        bool dispatch = std::is_base_of_v<IDispatch, I> && iid == __uuidof(IDispatch);
        if (iid != __uuidof(IUnknown) && iid != __uuidof(I) && !dispatch) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~UNKNOWN() = default;

private:
    ULONG references = 1;
};

// A firewall object: counted in the state while it lives. Its IDispatch side serves scripts,
// which the tests are not.
template <class I> class FWOBJECT : public UNKNOWN<I> {
public:
    explicit FWOBJECT(FAKEFIREWALLSTATE& s) : state(s) { ++state.liveObjects; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        return E_NOTIMPL;
    }

protected:
    ~FWOBJECT() override { --state.liveObjects; }
    HRESULT Failure(FWCALL call) { return state.Failure(call); }
    FAKEFIREWALLSTATE& state;
};

// A new object into an out-parameter, unless the test made the call fail.
template <class OBJECT, class I> HRESULT HandOut(FAKEFIREWALLSTATE& state, FWCALL call, I** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (HRESULT hr = state.Failure(call))
        return hr;
    *out = new OBJECT(state);
    return S_OK;
}

HRESULT Copy(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

std::wstring Text(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : L"";
}

// An authorized application: a new one has the firewall's defaults (enabled, every remote
// address, both IP versions); a listed one is a copy of its entry.
class APPLICATION : public FWOBJECT<INetFwAuthorizedApplication> {
public:
    explicit APPLICATION(FAKEFIREWALLSTATE& s) : FWOBJECT(s) {}
    APPLICATION(FAKEFIREWALLSTATE& s, const FAKEFIREWALLENTRY& entry)
        : FWOBJECT(s), name(entry.name), path(entry.path),
          enabled(entry.enabled ? VARIANT_TRUE : VARIANT_FALSE), listed(true)
    {
    }

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* out) override { return Copy(name, out); }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR text) override
    {
        return Put(FWCALL::Name, text, &name);
    }
    HRESULT STDMETHODCALLTYPE get_ProcessImageFileName(BSTR* out) override
    {
        return Copy(path, out);
    }
    HRESULT STDMETHODCALLTYPE put_ProcessImageFileName(BSTR text) override
    {
        return Put(FWCALL::ProcessImageFileName, text, &path);
    }
    HRESULT STDMETHODCALLTYPE get_IpVersion(NET_FW_IP_VERSION* out) override
    {
        *out = ipVersion;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IpVersion(NET_FW_IP_VERSION value) override
    {
        ipVersion = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Scope(NET_FW_SCOPE* out) override
    {
        *out = scope;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Scope(NET_FW_SCOPE value) override
    {
        scope = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_RemoteAddresses(BSTR* out) override
    {
        return Copy(remoteAddresses, out);
    }
    HRESULT STDMETHODCALLTYPE put_RemoteAddresses(BSTR text) override
    {
        remoteAddresses = Text(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* out) override
    {
        if (HRESULT hr = listed ? Failure(FWCALL::Enabled) : S_OK)
            return hr;
        *out = enabled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override
    {
        enabled = value;
        return S_OK;
    }

private:
    HRESULT Put(FWCALL call, BSTR text, std::wstring* field)
    {
        if (HRESULT hr = Failure(call))
            return hr;
        if (!text)
            return E_POINTER;
        *field = Text(text);
        return S_OK;
    }

    std::wstring name, path, remoteAddresses = L"*";
    NET_FW_IP_VERSION ipVersion = NET_FW_IP_VERSION_ANY;
    NET_FW_SCOPE scope = NET_FW_SCOPE_ALL;
    VARIANT_BOOL enabled = VARIANT_TRUE;
    bool listed = false;
};

// A text property of an application handed to Add, which may be anybody's object.
std::wstring Property(INetFwAuthorizedApplication* application,
                      HRESULT (STDMETHODCALLTYPE INetFwAuthorizedApplication::*get)(BSTR*))
{
    BSTR text = nullptr;
    if (FAILED((application->*get)(&text)))
        return L"";
    std::wstring value = Text(text);
    SysFreeString(text);
    return value;
}

constexpr HRESULT NOTLISTED = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

class APPLICATIONS : public FWOBJECT<INetFwAuthorizedApplications> {
public:
    using FWOBJECT::FWOBJECT;

    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override
    {
        state.Load();
        *count = LONG(state.entries.size());
        return S_OK;
    }
    // Adding a path that is listed replaces its entry, as the firewall does.
    HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication* application) override
    {
        if (HRESULT hr = Failure(FWCALL::Add))
            return hr;
        if (!application)
            return E_POINTER;
        FAKEFIREWALLENTRY entry{
            Property(application, &INetFwAuthorizedApplication::get_ProcessImageFileName),
            Property(application, &INetFwAuthorizedApplication::get_Name)};
        VARIANT_BOOL enabled = VARIANT_FALSE;
        if (entry.path.empty() || entry.name.empty() || FAILED(application->get_Enabled(&enabled)))
            return E_INVALIDARG;
        entry.enabled = enabled != VARIANT_FALSE;
        state.Load();
        if (FAKEFIREWALLENTRY* listed = state.Find(entry.path.c_str()))
            *listed = entry;
        else
            state.entries.push_back(entry);
        state.Save();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Remove(BSTR path) override
    {
        if (HRESULT hr = Failure(FWCALL::Remove))
            return hr;
        state.Load();
        FAKEFIREWALLENTRY* listed = state.Find(path);
        if (!listed)
            return NOTLISTED;
        state.entries.erase(state.entries.begin() + (listed - state.entries.data()));
        state.Save();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Item(BSTR path, INetFwAuthorizedApplication** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        state.Load();
        const FAKEFIREWALLENTRY* listed = state.Find(path);
        if (!listed)
            return NOTLISTED;
        *out = new APPLICATION(state, *listed);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

class PROFILE : public FWOBJECT<INetFwProfile> {
public:
    using FWOBJECT::FWOBJECT;

    HRESULT STDMETHODCALLTYPE get_Type(NET_FW_PROFILE_TYPE* type) override
    {
        *type = NET_FW_PROFILE_STANDARD;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_FirewallEnabled(VARIANT_BOOL* enabled) override
    {
        *enabled = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_FirewallEnabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ExceptionsNotAllowed(VARIANT_BOOL* notAllowed) override
    {
        *notAllowed = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ExceptionsNotAllowed(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NotificationsDisabled(VARIANT_BOOL*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_NotificationsDisabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE
    get_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE
    put_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_RemoteAdminSettings(INetFwRemoteAdminSettings**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_IcmpSettings(INetFwIcmpSettings**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_GloballyOpenPorts(INetFwOpenPorts**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Services(INetFwServices**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE
    get_AuthorizedApplications(INetFwAuthorizedApplications** out) override
    {
        return HandOut<APPLICATIONS>(state, FWCALL::AuthorizedApplications, out);
    }
};

class POLICY : public FWOBJECT<INetFwPolicy> {
public:
    using FWOBJECT::FWOBJECT;

    HRESULT STDMETHODCALLTYPE get_CurrentProfile(INetFwProfile** out) override
    {
        return HandOut<PROFILE>(state, FWCALL::CurrentProfile, out);
    }
    HRESULT STDMETHODCALLTYPE GetProfileByType(NET_FW_PROFILE_TYPE, INetFwProfile** out) override
    {
        return HandOut<PROFILE>(state, FWCALL::CurrentProfile, out);
    }
};

class MANAGER : public FWOBJECT<INetFwMgr> {
public:
    using FWOBJECT::FWOBJECT;

    HRESULT STDMETHODCALLTYPE get_LocalPolicy(INetFwPolicy** out) override
    {
        return HandOut<POLICY>(state, FWCALL::LocalPolicy, out);
    }
    HRESULT STDMETHODCALLTYPE get_CurrentProfileType(NET_FW_PROFILE_TYPE* type) override
    {
        *type = NET_FW_PROFILE_STANDARD;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RestoreDefaults() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsPortAllowed(BSTR, NET_FW_IP_VERSION, LONG, BSTR, NET_FW_IP_PROTOCOL,
                                            VARIANT*, VARIANT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE IsIcmpTypeAllowed(NET_FW_IP_VERSION, BSTR, BYTE, VARIANT*,
                                                VARIANT*) override
    {
        return E_NOTIMPL;
    }
};

class FACTORY : public UNKNOWN<IClassFactory> {
public:
    FACTORY(FAKEFIREWALLSTATE& s, bool makesManager) : state(s), manager(makesManager) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (HRESULT hr = state.Failure(manager ? FWCALL::CreateManager : FWCALL::CreateApplication))
            return hr;
        IUnknown* object = manager ? static_cast<IUnknown*>(new MANAGER(state))
                                   : static_cast<IUnknown*>(new APPLICATION(state));
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    FAKEFIREWALLSTATE& state;
    bool manager;
};

constexpr const wchar_t* ENABLED = L"Enabled:";
constexpr const wchar_t* DISABLED = L"Disabled:";

// One value per program below the fake manager's class key: the path names the value, the data
// is "Enabled:" or "Disabled:" and the name.
class REGISTRYLIST : public FAKEFIREWALLSTATE {
public:
    void Load() override
    {
        entries.clear();
        HKEY key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ListKey().c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return;
        for (DWORD i = 0;; ++i) {
            wchar_t path[2048], data[2048];
            DWORD pathLength = 2048, size = sizeof(data) - sizeof(wchar_t), type = 0;
            if (RegEnumValueW(key, i, path, &pathLength, nullptr, &type,
                              reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
                break;
            data[size / sizeof(wchar_t)] = 0;
            std::wstring text(data);
            bool enabled = text.starts_with(ENABLED);
            size_t prefix = wcslen(enabled ? ENABLED : DISABLED);
            entries.push_back({path, text.size() >= prefix ? text.substr(prefix) : L"", enabled});
        }
        RegCloseKey(key);
    }
    void Save() override
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, ListKey().c_str());
        HKEY key;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, ListKey().c_str(), 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        for (const auto& entry : entries) {
            std::wstring data = (entry.enabled ? ENABLED : DISABLED) + entry.name;
            RegSetValueExW(key, entry.path.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(data.c_str()),
                           DWORD((data.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
    }

private:
    static std::wstring ListKey()
    {
        return FakeFirewallClassKey(CLSID_FakeNetFwMgr) + L"\\AuthorizedApplications";
    }
};

}  // namespace

std::wstring ClassIdText(const CLSID& clsid)
{
    wchar_t text[40] = L"";
    StringFromGUID2(clsid, text, 40);
    return text;
}

std::wstring FakeFirewallClassKey(const CLSID& clsid)
{
    return L"Software\\Classes\\CLSID\\" + ClassIdText(clsid);
}

FAKEFIREWALLSTATE& FakeFirewallServerState()
{
    static REGISTRYLIST list;
    return list;
}

IClassFactory* NewFakeFirewallFactory(FAKEFIREWALLSTATE& state, bool manager)
{
    return new FACTORY(state, manager);
}
