#include "services/firewall_win32.h"

#include <netfw.h>
#include <oleauto.h>

#include "base/scopedhandle_win32.h"
#include "base/sysinfo.h"
#include "base/wstring.h"
#include "log/ombix.h"

namespace {

constexpr const char* SOURCE = "firewall";
constexpr int WINDOWSXP = 3;

// For the log's "0x%08lx".
unsigned long Code(HRESULT hr)
{
    return static_cast<unsigned long>(hr);
}

const char* Text(const char* text)
{
    return text ? text : "<NULL>";
}

// The system string (BSTR) of a code page 1252 text; none for a null text.
class SYSSTRING {
public:
    explicit SYSSTRING(const char* text)
    {
        if (!text)
            return;
        WSTRING wide(text, -1, 1252);
        value = SysAllocStringLen(wide.Buffer(), UINT(wide.Length()));
    }
    ~SYSSTRING() { SysFreeString(value); }
    SYSSTRING(const SYSSTRING&) = delete;
    SYSSTRING& operator=(const SYSSTRING&) = delete;

    BSTR Get() const { return value; }
    bool Empty() const { return SysStringLen(value) == 0; }

private:
    BSTR value = nullptr;
};

HRESULT OpenCurrentProfile(SCOPEDCOM<INetFwProfile>& profile)
{
    // Never undone: the profile outlives this call, and the thread's later COM users (shell
    // links, the next FIREWALL) rely on COM staying up.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SCOPEDCOM<INetFwMgr> manager;
    HRESULT hr = CoCreateInstance(__uuidof(NetFwMgr), nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(manager.Receive()));
    if (hr != S_OK) {
        LOGIT("FIREWALL::Constructor() CoCreateInstance failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    SCOPEDCOM<INetFwPolicy> policy;
    hr = manager->get_LocalPolicy(policy.Receive());
    if (hr != S_OK) {
        LOGIT("FIREWALL::Constructor() get_LocalPolicy failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    hr = policy->get_CurrentProfile(profile.Receive());
    if (hr != S_OK)
        LOGIT("FIREWALL::Constructor() get_CurrentProfile failed: 0x%08lx\n", Code(hr));
    return hr;
}

// The lookup of a program in the list: its absence is no failure.
HRESULT ReadEnabled(INetFwAuthorizedApplications* applications, BSTR path, int* enabled)
{
    SCOPEDCOM<INetFwAuthorizedApplication> application;
    if (applications->Item(path, application.Receive()) != S_OK || !application.IsValid()) {
        LOGIT("FIREWALL::IsAppEnabled() Application is not in exception list\n");
        return S_OK;
    }
    LOGIT("FIREWALL::IsAppEnabled() Application is in exception list\n");
    VARIANT_BOOL state = VARIANT_FALSE;
    HRESULT hr = application->get_Enabled(&state);
    if (hr != S_OK) {
        LOGIT("FIREWALL::IsAppEnabled() get_Enabled failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    if (state == VARIANT_FALSE) {
        LOGIT("FIREWALL::IsAppEnabled() Application is disabled\n");
        return S_OK;
    }
    LOGIT("FIREWALL::IsAppEnabled() Application is enabled\n");
    *enabled = 1;
    return S_OK;
}

// A new entry with the firewall's defaults for everything but the path and the name.
HRESULT AddEntry(INetFwProfile* profile, const char* appname, const char* friendlyname)
{
    SCOPEDCOM<INetFwAuthorizedApplications> applications;
    HRESULT hr = profile->get_AuthorizedApplications(applications.Receive());
    if (hr != S_OK) {
        LOGIT("FIREWALL::AddApplication() get_AuthorizedApplications failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    SCOPEDCOM<INetFwAuthorizedApplication> application;
    hr = CoCreateInstance(__uuidof(NetFwAuthorizedApplication), nullptr, CLSCTX_INPROC_SERVER,
                          IID_PPV_ARGS(application.Receive()));
    if (hr != S_OK) {
        LOGIT("FIREWALL::AddApplication() CoCreateInstance failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    SYSSTRING path(appname);
    if (!path.Get()) {
        LOGIT("FIREWALL::AddApplication() SysAllocString failed: 0x%08lx\n", Code(E_OUTOFMEMORY));
        return E_OUTOFMEMORY;
    }
    hr = application->put_ProcessImageFileName(path.Get());
    if (hr != S_OK) {
        LOGIT("FIREWALL::AddApplication() put_ProcessImageFileName failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    SYSSTRING name(friendlyname);
    if (name.Empty()) {
        LOGIT("FIREWALL::AddApplication() SysAllocString failed: 0x%08lx\n", Code(E_OUTOFMEMORY));
        return E_OUTOFMEMORY;
    }
    hr = application->put_Name(name.Get());
    if (hr != S_OK) {
        LOGIT("FIREWALL::AddApplication() put_Name failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    hr = applications->Add(application.Get());
    if (hr != S_OK) {
        LOGIT("FIREWALL::AddApplication() Add failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    LOGIT("FIREWALL::AddApplication() Application %s is now added to the firewall\n", appname);
    return S_OK;
}

HRESULT RemoveEntry(INetFwProfile* profile, const char* appname)
{
    SCOPEDCOM<INetFwAuthorizedApplications> applications;
    HRESULT hr = profile->get_AuthorizedApplications(applications.Receive());
    if (hr != S_OK) {
        LOGIT("FIREWALL::RemoveApplication() get_AuthorizedApplications failed: 0x%08lx\n",
              Code(hr));
        return hr;
    }
    SYSSTRING path(appname);
    if (path.Empty()) {
        LOGIT("FIREWALL::RemoveApplication() SysAllocString failed: 0x%08lx\n",
              Code(E_OUTOFMEMORY));
        return E_OUTOFMEMORY;
    }
    hr = applications->Remove(path.Get());
    if (hr != S_OK) {
        LOGIT("FIREWALL::RemoveApplication() Remove failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    LOGIT("FIREWALL::RemoveApplication() Application %s is now removed from the firewall\n",
          appname);
    return S_OK;
}

}  // namespace

FIREWALL::FIREWALL() : FIREWALL(OSYS::GetWindowsVersion()) {}

FIREWALL::FIREWALL(int windowsGeneration)
{
    LOGIT("FIREWALL::Constructor()\n");
    if (windowsGeneration < WINDOWSXP)
        LOGIT("FIREWALL::Constructor() WinOS < WinXP detected, constructor aborted\n");
    else if (OpenCurrentProfile(profile) == S_OK)
        boolUpAndRunning = 1;
    LOGIT("FIREWALL::~Constructor()\n");
}

FIREWALL::~FIREWALL()
{
    LOGIT("FIREWALL::Destructor()\n");
    profile.Close();
    LOGIT("FIREWALL::~Destructor()\n");
}

HRESULT FIREWALL::IsAppEnabled(const char* appname, int* enabled)
{
    LOGIT("FIREWALL::IsAppEnabled() appname=%s\n", Text(appname));
    ASSERT(boolUpAndRunning != 0, "this->boolUpAndRunning", SOURCE, __LINE__);
    ASSERT(appname != nullptr, "appname", SOURCE, __LINE__);
    if (!boolUpAndRunning)
        return 1;
    int ignored = 0;
    if (!enabled)
        enabled = &ignored;
    *enabled = 0;
    SCOPEDCOM<INetFwAuthorizedApplications> applications;
    HRESULT hr = profile->get_AuthorizedApplications(applications.Receive());
    if (hr != S_OK) {
        LOGIT("FIREWALL::IsAppEnabled() get_AuthorizedApplications failed: 0x%08lx\n", Code(hr));
        return hr;
    }
    SYSSTRING path(appname);
    if (!path.Get()) {
        LOGIT("FIREWALL::IsAppEnabled() SysAllocString failed: 0x%08lx\n", Code(E_OUTOFMEMORY));
        return E_OUTOFMEMORY;
    }
    hr = ReadEnabled(applications.Get(), path.Get(), enabled);
    LOGIT("FIREWALL::~IsAppEnabled(), isenabled=%d", *enabled);
    return hr;
}

bool FIREWALL::AddApplication(const char* appname, const char* friendlyname)
{
    LOGIT("FIREWALL::AddApplication() appname=%s\n", Text(appname));
    ASSERT(boolUpAndRunning != 0, "this->boolUpAndRunning", SOURCE, __LINE__);
    ASSERT(appname != nullptr, "appname", SOURCE, __LINE__);
    ASSERT(friendlyname != nullptr, "friendlyname", SOURCE, __LINE__);
    if (!boolUpAndRunning)
        return false;
    int enabled = 0;
    HRESULT hr = IsAppEnabled(appname, &enabled);
    if (hr != S_OK) {
        LOGIT("FIREWALL::AddApplication() failed: 0x%08lx\n", Code(hr));
        return false;
    }
    if (enabled) {
        LOGIT("FIREWALL::AddApplication() Application is already added\n");
        return true;
    }
    hr = AddEntry(profile.Get(), appname, friendlyname);
    LOGIT("FIREWALL::~AddApplication()\n");
    return hr == S_OK;
}

bool FIREWALL::RemoveApplication(const char* appname)
{
    LOGIT("FIREWALL::RemoveApplication() appname=%s\n", Text(appname));
    ASSERT(boolUpAndRunning != 0, "this->boolUpAndRunning", SOURCE, __LINE__);
    ASSERT(appname != nullptr, "appname", SOURCE, __LINE__);
    if (!boolUpAndRunning)
        return false;
    int enabled = 0;
    HRESULT hr = IsAppEnabled(appname, &enabled);
    if (hr != S_OK) {
        LOGIT("FIREWALL::RemoveApplication() failed: 0x%08lx\n", Code(hr));
        return false;
    }
    if (!enabled) {
        LOGIT("FIREWALL::RemoveApplication() Application %s was not found, so it was not removed\n",
              appname);
        return true;
    }
    hr = RemoveEntry(profile.Get(), appname);
    LOGIT("FIREWALL::~RemoveApplication()\n");
    return hr == S_OK;
}
