#include "base/scopedhandle_win32.h"

#include <gtest/gtest.h>

#include <unknwn.h>

#include <utility>

#include "base/osys.h"
#include "tests/support/testsupport.h"

namespace {

// GetProcessHandleCount would say more, but Wine answers 0. The handle's value is looked at
// again at once, before anything else could be given the same value.
bool IsOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(ScopedHandleWin32, EachKindKnowsItsNothing)
{
    EXPECT_EQ(SCOPEDHANDLE().Get(), nullptr);
    EXPECT_EQ(SCOPEDFILE().Get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(SCOPEDFIND().Get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(SCOPEDKEY().Get(), nullptr);
    EXPECT_EQ(SCOPEDMODULE().Get(), nullptr);
    // Null is no file either: a file handle from a call that gives null on failure.
    EXPECT_FALSE(SCOPEDFILE(nullptr).IsValid());
    EXPECT_FALSE(SCOPEDFILE(INVALID_HANDLE_VALUE).IsValid());
}

TEST(ScopedHandleWin32, OwnersGiveTheSystemsHandlesBack)
{
    SCRATCHDIR dir;
    std::string file = dir.File("owned.txt");
    HANDLE eventHandle = nullptr;
    HKEY keyHandle = nullptr;
    {
        SCOPEDHANDLE event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        SCOPEDFILE written(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        WIN32_FIND_DATAA found;
        SCOPEDFIND search(FindFirstFileA((dir.Path() + "\\*").c_str(), &found));
        SCOPEDKEY key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, key.Receive()),
                  ERROR_SUCCESS);
        ASSERT_TRUE(event.IsValid() && written.IsValid() && search.IsValid() && key.IsValid());
        eventHandle = event.Get();
        keyHandle = key.Get();
        EXPECT_TRUE(IsOpen(eventHandle));
        EXPECT_TRUE(IsOpen(keyHandle));
        // The file is open without sharing until its owner closes it.
        EXPECT_EQ(CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_TRUE(written.Close());
        SCOPEDFILE again(CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
        EXPECT_TRUE(again.IsValid());
    }
    EXPECT_FALSE(IsOpen(eventHandle));
    EXPECT_FALSE(IsOpen(keyHandle));
}

TEST(ScopedHandleWin32, ALibraryIsUnloadedByItsOwner)
{
    // A system library that nothing else here loads.
    const char* name = "msimg32.dll";
    if (GetModuleHandleA(name))
        GTEST_SKIP() << name << " is loaded already";
    {
        SCOPEDMODULE library(LoadLibraryA(name));
        ASSERT_TRUE(library.IsValid());
        EXPECT_EQ(GetModuleHandleA(name), library.Get());
        SCOPEDMODULE moved(std::move(library));
        EXPECT_FALSE(library.IsValid());
    }
    EXPECT_EQ(GetModuleHandleA(name), nullptr);
}

// A COM object that counts its references.
class FAKEUNKNOWN : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid != __uuidof(IUnknown)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ++Releases;
        return --References;
    }
    ULONG References = 1;
    int Releases = 0;
};

TEST(ScopedCom, OneReferenceIsReleasedOnce)
{
    FAKEUNKNOWN object;
    {
        SCOPEDCOM<IUnknown> first(&object);
        SCOPEDCOM<IUnknown> second(std::move(first));
        EXPECT_FALSE(first.IsValid());
        EXPECT_EQ(second->AddRef(), 2u);  // calls go through the owner
        second->Release();
        EXPECT_EQ(object.Releases, 1);
    }
    EXPECT_EQ(object.Releases, 2);
    EXPECT_EQ(object.References, 0u);
}

TEST(ScopedCom, AnOutParameterReleasesWhatWasHeldAndTakeKeepsTheReference)
{
    FAKEUNKNOWN held, asked;
    SCOPEDCOM<IUnknown> pointer(&held);
    ASSERT_EQ(asked.QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(pointer.Receive())),
              S_OK);
    EXPECT_EQ(held.References, 0u);
    EXPECT_EQ(pointer.Get(), &asked);
    EXPECT_EQ(asked.References, 2u);
    IUnknown* taken = pointer.Take();
    EXPECT_FALSE(pointer.IsValid());
    EXPECT_EQ(asked.References, 2u);
    taken->Release();
}

unsigned WaitForEvent(void* event)
{
    WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
    return 0;
}

// A wait that times out leaves the thread's handle open: the owner closes it, and the thread
// runs to its end on its own.
TEST(ScopedThread, AThreadsHandleIsClosedWhenItsWaitTimesOut)
{
    static SCOPEDHANDLE go(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(go.IsValid());
    HANDLE handle = nullptr;
    {
        SCOPEDTHREAD worker(OSYS::CreateThread(WaitForEvent, go.Get()));
        ASSERT_TRUE(worker.IsValid());
        EXPECT_FALSE(OSYS::WaitThread(worker, 20));
        EXPECT_TRUE(worker.IsValid());
        handle = worker.Get();
        EXPECT_TRUE(IsOpen(handle));
    }
    EXPECT_FALSE(IsOpen(handle));

    void* raw = OSYS::CreateThread(WaitForEvent, go.Get());
    ASSERT_NE(raw, nullptr);
    EXPECT_FALSE(OSYS::WaitThread(raw, 0));
    EXPECT_TRUE(IsOpen(raw));  // the plain wait leaves the handle to its caller
    EXPECT_TRUE(OSYS::CloseThread(raw));
    EXPECT_FALSE(IsOpen(raw));
    SetEvent(go.Get());
}

}  // namespace
