#include "tests/support/shelllinks_win32.h"

#include <windows.h>

// The interface macros that intshcut.h uses come with shobjidl.h.
#include <shobjidl.h>
#include <intshcut.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

std::wstring Wide(const std::string& text)
{
    int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

// The object of the class, loaded from the file.
template <class INTERFACE>
bool Load(const CLSID& clsid, const IID& iid, const std::string& file, ComPtr<INTERFACE>& object)
{
    ComPtr<IPersistFile> persist;
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid,
                                      reinterpret_cast<void**>(object.GetAddressOf()))) &&
           SUCCEEDED(object->QueryInterface(IID_IPersistFile,
                                            reinterpret_cast<void**>(persist.GetAddressOf()))) &&
           SUCCEEDED(persist->Load(Wide(file).c_str(), STGM_READ));
}

void Fill(IShellLinkA* link, SHELLLINKSEEN* seen)
{
    char text[MAX_PATH * 2] = "";
    link->GetPath(text, sizeof(text), nullptr, SLGP_RAWPATH);
    seen->path = text;
    text[0] = 0;
    link->GetArguments(text, sizeof(text));
    seen->arguments = text;
    text[0] = 0;
    link->GetWorkingDirectory(text, sizeof(text));
    seen->workingFolder = text;
    text[0] = 0;
    seen->iconIndex = 0;
    link->GetIconLocation(text, sizeof(text), &seen->iconIndex);
    seen->iconPath = text;
}

} // namespace

bool ReadShellLink(const std::string& file, SHELLLINKSEEN* seen)
{
    HRESULT com = CoInitialize(nullptr);
    ComPtr<IShellLinkA> link;
    bool loaded = Load(CLSID_ShellLink, IID_IShellLinkA, file, link);
    if (loaded)
        Fill(link.Get(), seen);
    link.Reset();
    if (SUCCEEDED(com))
        CoUninitialize();
    return loaded;
}

std::string ReadInternetShortcut(const std::string& file)
{
    HRESULT com = CoInitialize(nullptr);
    std::string result;
    ComPtr<IUniformResourceLocatorA> locator;
    char* address = nullptr;
    if (Load(CLSID_InternetShortcut, IID_IUniformResourceLocatorA, file, locator) &&
        SUCCEEDED(locator->GetURL(&address)) && address) {
        result = address;
        CoTaskMemFree(address);
    }
    locator.Reset();
    if (SUCCEEDED(com))
        CoUninitialize();
    return result;
}
