#include "hooks/hookchoice.h"
#include "wizard/setuphook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

#include "base/hash.h"

namespace {

TEST(ProductHook, ChosenByProductVersion)
{
    struct CASE {
        const char* version;
        SETUPHOOK* hook;
    } cases[] = {
        {"4.00", &gProductHookVOK4}, {"4.79", &gProductHookVOK4}, {"4.8", &gProductHookVOK5},
        {"5.55", &gProductHookVOK5}, {"5.6", &gProductHookVOK6},  {"6.00", &gProductHookVOK6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(ProductHookForVersion(atof(c.version)), c.hook);
    }
}

TEST(ProductHook, DefaultsAnswerOne)
{
    EXPECT_EQ(fpSetupHook, SetupHookDefault);
    EXPECT_EQ(fpNewSetupHook, NewSetupHookDummy);
    EXPECT_EQ(SetupHookDefault(256, "addprinter"), 1);
    EXPECT_EQ(NewSetupHookDummy(5, 3, 0, 0, 0, 0), 1);
}

// What a hook library's entry received, one record a call.
std::vector<HOOKWORDS> gReceived;

int WINAPI ReceivingEntry(int event, int value, INT_PTR a3, INT_PTR a4, INT_PTR a5, INT_PTR a6)
{
    gReceived.push_back({event, value, a3, a4, a5, a6});
    return 0;
}

auto Tied(const HOOKWORDS& w)
{
    return std::make_tuple(w.event, w.value, w.a3, w.a4, w.a5, w.a6);
}

template <class T> INT_PTR Word(T* pointer)
{
    return reinterpret_cast<INT_PTR>(pointer);
}

// Takes the words apart as a built-in hook does and sends each event on as typed, to a library.
class ECHOHOOK : public SETUPHOOK {
public:
    explicit ECHOHOOK(const NEWSETUPHOOKPROC& entry) : Echo(entry) {}

protected:
    void OnStepTable(STEP* s) override { Echo.StepTable(s); }
    void OnConfiguration(int l, HASH* c) override { Echo.Configuration(l, c); }
    void OnBeforeStep(HWND w, HWND p, int id, STEPFUNC f, intptr_t u) override
    {
        Echo.BeforeStep(w, p, id, f, u);
    }
    void OnAfterStep(HWND w, HWND p, int id, STEPFUNC f, int c) override
    {
        Echo.AfterStep(w, p, id, f, c);
    }
    void OnBeforeCopy(HWND w, HWND p, int t) override { Echo.BeforeCopy(w, p, t); }
    void OnAfterCopy(HWND w, HWND p) override { Echo.AfterCopy(w, p); }
    void OnProgramGroup(STRING* f) override { Echo.ProgramGroup(f); }
    void OnShortcutsWritten(const char* k) override { Echo.ShortcutsWritten(k); }
    void OnWizardDone(int r) override { Echo.WizardDone(r); }
    void OnFinished(int r) override { Echo.Finished(r); }
    void OnUninstallStart(HWND w, const char* k) override { Echo.UninstallStart(w, k); }
    void OnRemoveStart(HWND w, HWND p, bool all) override { Echo.RemoveStart(w, p, all); }
    void OnUninstallPath(HWND w, HWND p, const char* f) override { Echo.UninstallPath(w, p, f); }
    void OnRemoveDone(HWND w, HWND p) override { Echo.RemoveDone(w, p); }
    void OnUninstallDone() override { Echo.UninstallDone(); }

private:
    LIBRARYHOOK Echo;
};

TEST(LibraryHook, EveryEventReachesTheLibraryAsItsSixWords)
{
    HWND wizard = reinterpret_cast<HWND>(0x1010);
    HWND page = reinterpret_cast<HWND>(0x2020);
    HWND progress = reinterpret_cast<HWND>(0x3030);
    STEP steps[SETUPSTEPCOUNT] = {};
    HASH config;
    STRING group("C:\\Menu\\Notes");
    const char* key = "Notes";
    const char* folder = "C:\\Apps\\Notes";
    const INT_PTR frame = Word(wizard), bar = Word(progress);
    const struct CASE {
        const char* name;
        std::function<void(SETUPHOOK&)> send;
        HOOKWORDS words;
    } cases[] = {
        {"step table", [&](SETUPHOOK& h) { h.StepTable(steps); }, {0, 0, 0, 0, 0, Word(steps)}},
        {"configuration",
         [&](SETUPHOOK& h) { h.Configuration(9, &config); },
         {1, 9, 0, 0, 0, Word(&config)}},
        {"before a step",
         [&](SETUPHOOK& h) { h.BeforeStep(wizard, page, STEPDIR, StepDir, 77); },
         {5, STEPDIR, frame, Word(page), reinterpret_cast<INT_PTR>(StepDir), 77}},
        {"after a step",
         [&](SETUPHOOK& h) { h.AfterStep(wizard, page, STEPDIR, StepDir, NAV_BACK); },
         {6, STEPDIR, frame, Word(page), reinterpret_cast<INT_PTR>(StepDir), NAV_BACK}},
        {"before the copy",
         [&](SETUPHOOK& h) { h.BeforeCopy(wizard, progress, 2); },
         {7, 0, frame, bar, 0, 2}},
        {"after the copy", [&](SETUPHOOK& h) { h.AfterCopy(wizard, progress); }, {8, 0, frame, bar, 0, 0}},
        {"program group", [&](SETUPHOOK& h) { h.ProgramGroup(&group); }, {9, 0, 0, 0, 0, Word(&group)}},
        {"shortcuts", [&](SETUPHOOK& h) { h.ShortcutsWritten(key); }, {10, 0, 0, 0, 0, Word(key)}},
        {"wizard done", [&](SETUPHOOK& h) { h.WizardDone(0); }, {2, 0, 0, 0, 0, 0}},
        {"finished", [&](SETUPHOOK& h) { h.Finished(1); }, {13, 1, 0, 0, 0, 0}},
        {"uninstallation start",
         [&](SETUPHOOK& h) { h.UninstallStart(wizard, key); },
         {3, 0, frame, 0, 0, Word(key)}},
        {"removal start",
         [&](SETUPHOOK& h) { h.RemoveStart(wizard, progress, true); },
         {11, 0, frame, bar, 0, 1}},
        {"installation folder",
         [&](SETUPHOOK& h) { h.UninstallPath(wizard, progress, folder); },
         {14, 0, frame, bar, 0, Word(folder)}},
        {"removal done", [&](SETUPHOOK& h) { h.RemoveDone(wizard, progress); }, {12, 0, frame, bar, 0, 0}},
        {"uninstallation done", [&](SETUPHOOK& h) { h.UninstallDone(); }, {4, 0, 0, 0, 0, 0}},
    };
    NEWSETUPHOOKPROC entry = ReceivingEntry;
    LIBRARYHOOK library(entry);
    ECHOHOOK echo(entry);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        gReceived.clear();
        c.send(library);
        ASSERT_EQ(gReceived.size(), 1u);
        EXPECT_EQ(Tied(gReceived[0]), Tied(c.words));
        // Words taken apart into the typed event and put together again are the same words.
        gReceived.clear();
        EXPECT_EQ(echo.Words(c.words), 1);
        ASSERT_EQ(gReceived.size(), 1u);
        EXPECT_EQ(Tied(gReceived[0]), Tied(c.words));
    }

    gReceived.clear();
    entry = nullptr;
    library.AfterCopy(wizard, progress);
    EXPECT_TRUE(gReceived.empty()) << "a library without the entry hears nothing";
}

TEST(LibraryHook, ChosenHookIsTheLibrarysUntilABuiltInIsChosen)
{
    NEWSETUPHOOKPROC saved = fpNewSetupHook;
    fpNewSetupHook = ReceivingEntry;
    gReceived.clear();
    ChosenHook().Finished(1);
    ChooseHook(&gProductHookVOK4);
    ChosenHook().Finished(1);
    ChooseHook(nullptr);
    ChosenHook().WizardDone(0);
    fpNewSetupHook = saved;
    ASSERT_EQ(gReceived.size(), 2u) << "the built-in hook answered the second event";
    EXPECT_EQ(gReceived[0].event, HOOK_FINISHED);
    EXPECT_EQ(gReceived[1].event, HOOK_WIZARDDONE);
}

}  // namespace
