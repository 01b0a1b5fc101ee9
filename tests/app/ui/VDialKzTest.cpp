// The framework dialog on a host form, over a host that records every request and answers the
// modal steps from a script.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/VChainList.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "ui/VDialKz.h"
#include "ui/VEngine.h"
#include "ui/VFrame.h"

namespace {

// Serve answers this one value for each new dialog, so two dialogs alive together share it and a
// lookup by reference cannot tell them apart. Tests that look a dialog up keep a single one alive
// at a time.
constexpr intptr_t kReference = 0x5150;

// The block is a flat copy taken on arrival. Numbers and inline strings stay readable afterwards,
// but pointers and handles inside it lead to memory that may be gone once the request has
// returned.
struct Request {
    int32_t selector;
    EngineBlock block;
};

// One modal or event step's answer.
struct Step {
    // Goes out as a zero-terminated string in fString, so it must be shorter than that field. An
    // empty name stands for a step in which no object was hit.
    std::string name;
    bool ended = false;
    bool cancelled = false;
    int16_t error = 0;
    // Run inside the step, with the procedure the dialog handed over.
    std::function<void(VDialKzFormEventProc)> during = {};
};

// One test's whole host: the scripted answers the test sets beforehand and the traces it reads
// afterwards. Serve has no context argument and reaches it through gHost.
struct Host {
    std::vector<Request> requests;
    std::deque<Step> steps;
    intptr_t userData = 0;
    // openAnswer and openError are separate ways to fail an open: an error beside a valid
    // reference, or a zero reference without an error. AFailedOpenSkipsTheLoop tries both.
    intptr_t openAnswer = kReference;
    int16_t openError = 0;
    int32_t stepsRun = 0;
    int32_t stepLimit = 50; // a dialog that never ends stops here
    EngineBlock sortRequest{};
    intptr_t dragSource = 0;
    // The full sort request, copied because an EngineBlock covers just its head; the entries for
    // the arrays follow that head in memory.
    std::vector<uint8_t> sortBytes;
};
// Must point at a live Host whenever a request can arrive, which includes the deletion of the
// engine and of each dialog.
Host* gHost = nullptr;
// Read by the captureless lambda of the text handle test. A callback that must convert to a plain
// function pointer cannot capture a local, so the handle passes through here.
Handle gAnswerHandle = nullptr;

// Plays the engine: notes the request, then writes the answer into the same block the caller sent.
// A selector without a case leaves the block as it came, which the caller reads as its answer.
void Serve(int32_t selector, EngineBlock* block) {
    Host& host = *gHost;
    // This selector is compared without a minus sign, unlike the ones in the switch below; negated
    // there, it falls to the default case. The bytes have to be taken during the call, while the
    // caller's buffer is still valid.
    if (selector == kDialSortArrays)
        host.sortBytes.assign(reinterpret_cast<uint8_t*>(block),
                              reinterpret_cast<uint8_t*>(block) + kSortRequestSize);
    // Recorded before the switch writes to the block, so tests see what the dialog sent and not
    // what the host answered.
    host.requests.push_back({selector, *block});
    // Requests arrive as negative selectors while the constants are positive, so a request of -222
    // lands on the case for 222.
    switch (-selector) {
    case kDialNewOwnVariables:
    case kDialNewSharedVariables:
        block->fParam1 = kReference;
        break;
    case kDialSetUserData:
        host.userData = block->fParam2;
        break;
    case kDialGetUserData:
        // Any other reference gets 0, so a lookup with an unknown reference has no user datum to
        // go by.
        block->fParam2 = block->fParam1 == kReference ? host.userData : 0;
        break;
    case kDialOpen:
        block->fParam1 = host.openAnswer;
        block->fError = host.openError;
        break;
    case kDialGetCurrentPage:
        // The two answers let a test tell whose page was asked for: 1 for the dialog itself, 4 for
        // any other reference, such as the source of a drag.
        block->fParam2 = block->fParam1 == kReference ? 1 : 4;
        break;
    case kDialGetVariableRect:
        // The order is top, left, bottom, right, so the corner that mouse positions are measured
        // from is h 20, v 10.
        if (block->fParam2) *reinterpret_cast<Rect*>(block->fParam2) = Rect{10, 20, 30, 60};
        break;
    case kDialGetDragInfo:
        // The two names use different forms: the target is a C string whose eighth byte is the
        // terminator, while the source object has its length 7 in front and no terminator.
        std::memcpy(block->fString, "lTarget", 8);
        block->fParam2 = 3;
        block->fParam3 = 5;
        block->fParam4 = host.dragSource;
        block->fName[0] = 7;
        std::memcpy(block->fName + 1, "lSource", 7);
        block->fLongint = 9;
        break;
    case kDialModalStep:
    case kDialEventStep: {
        ++host.stepsRun;
        Step step;
        // Once the script is used up, a step answers with no name and no end, so the dialog loops
        // on. Scripted steps count towards the limit too: with an empty script the first 49 steps
        // do nothing and the 50th ends the dialog as cancelled.
        if (!host.steps.empty()) {
            step = host.steps.front();
            host.steps.pop_front();
        } else if (host.stepsRun >= host.stepLimit) {
            step.ended = true;
            step.cancelled = true;
        }
        // Runs before the answer is written, so events sent from here reach the dialog while it is
        // still waiting inside the step. The step was already copied and popped, so the callback
        // may change the script.
        if (step.during) step.during(reinterpret_cast<VDialKzFormEventProc>(block->fParam2));
        // Clearing the whole field first supplies the terminator and removes what a longer earlier
        // name left behind.
        std::memset(block->fString, 0, sizeof block->fString);
        std::memcpy(block->fString, step.name.data(), step.name.size());
        // The end of the dialog travels in fOneToMany and the cancellation in fManyToOne. They are
        // separate answers: a validation sets the first alone, a cancel sets both.
        block->fOneToMany = step.ended ? 1 : 0;
        block->fManyToOne = step.cancelled ? 1 : 0;
        block->fError = step.error;
        block->fLongint = 1;
        block->fShort = step.name.empty() ? 0 : 1;
        break;
    }
    default:
        break;
    }
}

// Passing the request count noted earlier as from leaves just the requests made since. A from at
// or past the end gives an empty list.
std::vector<int32_t> Selectors(size_t from = 0) {
    std::vector<int32_t> out;
    for (size_t i = from; i < gHost->requests.size(); ++i)
        out.push_back(gHost->requests[i].selector);
    return out;
}

int32_t CountOf(int32_t selector) {
    int32_t n = 0;
    for (const Request& r : gHost->requests)
        n += r.selector == selector ? 1 : 0;
    return n;
}

// The pointer leads into the requests vector, so the next request or a clear may invalidate it.
// Read the fields before making the dialog do anything more, or call Last again.
const EngineBlock* Last(int32_t selector) {
    for (auto it = gHost->requests.rbegin(); it != gHost->requests.rend(); ++it)
        if (it->selector == selector) return &it->block;
    return nullptr;
}

// Turns a toolbox string into bytes that can be compared and logged. The buffer leaves room for a
// 255-character string in the one-byte Mac set plus its terminator.
std::string Text(const VString& s) {
    char buffer[300];
    s.ToCString(buffer, sizeof buffer, kCharSetMac, nullptr);
    return buffer;
}

// An owner that records the messages the dialog sends it.
class Owner : public VFrame {
public:
    Owner() : VFrame(nullptr, nullptr) {}
    int32_t SendMessage(VFrame*, int32_t message, void*) override {
        messages.push_back(message);
        return 0;
    }
    std::vector<int32_t> messages;
};

// A dialog whose hooks record what they are called with and answer as told.
class Probe : public VDialKz {
public:
    // The third base argument asks for the dialog's own variables; false asks for shared ones. The
    // flag behind destroyed must outlive the dialog, since the destructor writes to it.
    Probe(VFrame* owner, bool* destroyed = nullptr)
        : VDialKz(owner, "TestForm", true), fDestroyed(destroyed) {}
    ~Probe() override {
        if (fDestroyed) *fDestroyed = true;
    }
    bool CanOpen() override { return canOpen; }
    bool CanAccept(const VString& name, int16_t) override {
        // The trailing sign shows whether the dialog already counted as accepted when it asked.
        // The rows expect a plus, so acceptance is set before this hook runs, and \"+x\" gives
        // \"accept:+x+\".
        log.push_back("accept:" + Text(name) + (IsAccepted() ? "+" : "-"));
        // Each question uses up one scripted answer, and an empty script means yes. A single false
        // therefore refuses the first validation and lets the next one through.
        return acceptAnswers.empty() ? true : Pop(acceptAnswers);
    }
    bool CanCancel(const VString& name, int16_t) override {
        log.push_back("cancel:" + Text(name));
        return true;
    }
    void ObjectHit(const VString& name, int16_t page) override {
        // The \":in\" suffix marks a hit during which IsInHit is true. The tests see it for a hit
        // delivered through the form event procedure, but not for one reported by a modal step.
        log.push_back("hit:" + Text(name) + ":" + std::to_string(page) + (IsInHit() ? ":in" : ""));
        if (onHit) onHit(*this);
    }
    bool Accepted() override {
        log.push_back("accepted");
        return true;
    }
    void Closed(int32_t value) override { log.push_back("closed:" + std::to_string(value)); }
    void EditCopy(int16_t menu) override { log.push_back("copy:" + std::to_string(menu)); }
    void MenuChosen(int16_t menu, int16_t item) override {
        log.push_back("menu:" + std::to_string(menu) + "," + std::to_string(item));
    }
    void Activated() override { log.push_back("activated"); }

    // The queue must not be empty, since front on an empty deque is undefined; CanAccept checks
    // that before calling.
    static bool Pop(std::deque<bool>& answers) {
        bool a = answers.front();
        answers.pop_front();
        return a;
    }

    bool canOpen = true;
    std::deque<bool> acceptAnswers;
    std::vector<std::string> log;
    // Called after the hit is logged, so the log keeps the right order when the callback itself
    // triggers further hooks. Left empty, a hit is just logged.
    std::function<void(Probe&)> onHit;
    bool* fDestroyed;
};

// Builds the language services, the host and the engine in that order and takes them down in
// reverse. Dialogs made on the stack of a test body are gone before TearDown deletes the engine.
class DialKzFramework : public ::testing::Test {
protected:
    void SetUp() override {
        // Names cross in the Mac set, through the language services of the application.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
        host = Host{};
        // Set before the engine is made, because Serve dereferences it on the first request.
        gHost = &host;
        engine = new VEngine(Serve);
        // Drops whatever the engine asked while it was being built, so index 0 is the first
        // request of the test itself.
        host.requests.clear();
    }
    void TearDown() override {
        // Comes before gHost is cleared, because dialogs still in the list are deleted with the
        // engine and send their disposal through Serve. A test that already deleted the engine
        // leaves nullptr here, which delete ignores.
        delete engine;
        EngineCallback = nullptr;
        gHost = nullptr;
        DisposeIntlManagerRoot();
        ::unsetenv("KZ_APP_RSRC");
        kzplat::ResetForTest();
    }
    Host host;
    VEngine* engine = nullptr;
};

TEST_F(DialKzFramework, ConstructionMakesTheEngineDialogAndKeepsItself) {
    Owner owner;
    {
        // Allocated with new so that it lies in the arena and has a 32-bit address to send; the
        // block below puts one on the stack for the opposite case.
        auto* dialog = new Probe(&owner);
        EXPECT_EQ(Selectors(), (std::vector<int32_t>{-kDialNewOwnVariables, -kDialSetUserData}));
        EXPECT_EQ(dialog->GetReference(), kReference);
        // The user datum is the dialog's 32-bit arena address.
        EXPECT_EQ(host.userData, static_cast<intptr_t>(ToRef32(dialog)));
        EXPECT_NE(host.userData, 0);
        EXPECT_EQ(VDialKz::FindDialog(kReference), dialog);
        EXPECT_EQ(gDialogList->GetCount(), 1);
        delete dialog;
    }
    {
        // A dialog outside the arena sends 0 and is found by its reference.
        Probe dialog(&owner);
        EXPECT_EQ(host.userData, 0);
        EXPECT_EQ(VDialKz::FindDialog(kReference), &dialog);
    }
    EXPECT_EQ(Last(-kDialDispose)->fParam1, kReference);
    EXPECT_EQ(gDialogList->GetCount(), 0);
    // Gone from the list, the answer of the host no longer finds it.
    EXPECT_EQ(VDialKz::FindDialog(kReference), nullptr);
}

TEST_F(DialKzFramework, SharedVariablesAndForgedUserData) {
    VDialKz dialog(nullptr, "TestForm", false);
    EXPECT_EQ(host.requests[0].selector, -kDialNewSharedVariables);
    // A forged user datum is never taken: the dialog is found by its reference, and a
    // reference no dialog has finds nothing.
    host.userData = 0x4000;
    // The host now answers 0x4000 for this reference. Using that number as an address would crash
    // or give another pointer, so the match shows that the lookup went by the reference.
    EXPECT_EQ(VDialKz::FindDialog(kReference), &dialog);
    EXPECT_EQ(VDialKz::FindDialog(0x9999), nullptr);
    EXPECT_EQ(VDialKz::FindDialog(0), nullptr);
}

// The edge cases of the modal run, as rows.
TEST_F(DialKzFramework, ModalRunRows) {
    // Each row gives the script and the hook answers, then the result of DoModal and the exact
    // hook log. The length of steps is also the number of steps expected to run.
    struct Row {
        const char* what;
        bool canOpen;
        std::vector<Step> steps;
        std::deque<bool> acceptAnswers;
        bool accepted;
        std::vector<std::string> log;
    };
    // In the rows, a name that starts with a plus validates without a hit being logged, while any
    // other name logs its hit first. The step with an empty name in the refusal row leaves no
    // trace in the log, yet counts as one of its three steps.
    const std::vector<Row> rows = {
        {"CanOpen false", false, {}, {}, false, {"closed:0"}},
        {"a plus name validates",
         true,
         {{"+x", true, false}},
         {},
         true,
         {"accept:+x+", "accepted", "closed:1"}},
        {"a hit, then a validation",
         true,
         {{"bOne", false, false}, {"bOK", true, false}},
         {},
         true,
         {"hit:bOne:1", "hit:bOK:1", "accept:bOK+", "accepted", "closed:1"}},
        {"CanAccept false keeps running accepted; a later cancel clears it",
         true,
         {{"bOK", true, false}, {"", false, false}, {"bCancel", true, true}},
         {false},
         false,
         {"hit:bOK:1", "accept:bOK+", "hit:bCancel:1", "cancel:bCancel", "closed:0"}},
        {"a step the host cannot run ends cancelled",
         true,
         {{"", false, false, -1}},
         {},
         false,
         {"closed:0"}},
    };
    for (const Row& row : rows) {
        host.requests.clear();
        host.steps.assign(row.steps.begin(), row.steps.end());
        host.stepsRun = 0;
        Owner owner;
        Probe dialog(&owner);
        // Gives the dialog one list to clean up, so that the disposal can be counted once in every
        // row, including the one that does not open.
        dialog.AddTemporaryList("hList");
        dialog.canOpen = row.canOpen;
        dialog.acceptAnswers = row.acceptAnswers;
        // Taken after construction and AddTemporaryList, so the slice from here holds just what
        // DoModal sent.
        const size_t before = host.requests.size();
        EXPECT_EQ(dialog.DoModal(77, 0), row.accepted) << row.what;
        EXPECT_EQ(dialog.log, row.log) << row.what;
        // Checked ahead of the early continue: the owner is told of the deactivation and the
        // activation even when CanOpen refuses.
        EXPECT_EQ(owner.messages,
                  (std::vector<int32_t>{kMsgWindowDeactivated, kMsgWindowActivated}))
            << row.what;
        EXPECT_EQ(host.stepsRun, static_cast<int32_t>(row.steps.size())) << row.what;
        EXPECT_EQ(CountOf(-kDialDisposeList), 1) << row.what;
        if (!row.canOpen) {
            // Nothing is asked of the host but the list's disposal.
            EXPECT_EQ(Selectors(before), (std::vector<int32_t>{-kDialDisposeList})) << row.what;
            continue;
        }
        // The owner's windows are tagged twice in a run. Last shows the second request, which
        // carries the owner's tag 77, the dialog window tag and a 1 in fManyToOne.
        EXPECT_EQ(CountOf(-kDialRetagOwnerWindows), 2) << row.what;
        EXPECT_EQ(Last(-kDialRetagOwnerWindows)->fManyToOne, 1) << row.what;
        EXPECT_EQ(Last(-kDialRetagOwnerWindows)->fParam1, 77) << row.what;
        EXPECT_EQ(Last(-kDialRetagOwnerWindows)->fParam2, kDialKzWindowTag) << row.what;
        EXPECT_EQ(CountOf(-kDialCloseWindowAndForm), 1) << row.what;
        EXPECT_EQ(dialog.GetWindow(), nullptr) << row.what;
    }
}

TEST_F(DialKzFramework, OpenRequestCarriesTheFormAndThePosition) {
    struct Row {
        int16_t position;
        int16_t sent;
    };
    // Positions 0 and 2 are sent as they are; any other value here is sent as 1, whether negative,
    // just above the range or far off.
    for (const Row& row : {Row{7, 1}, Row{-1, 1}, Row{0, 0}, Row{2, 2}, Row{3, 1}}) {
        host.steps = {{"", true, false}};
        Probe dialog(nullptr);
        VStr<255> title;
        title.FromMacCString("A title");
        dialog.SetTitle(title);
        dialog.SetWindowRect(10, 20, 300, 200);
        dialog.DoModal(0, row.position);
        // Requests pile up over the rows, so the newest open belongs to the current one. The retag
        // count below is then a total over all rows so far, which still has to be 0.
        const EngineBlock* open = Last(-kDialOpen);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->fShort, row.sent) << row.position;
        EXPECT_STREQ(reinterpret_cast<const char*>(open->fName), "TestForm");
        EXPECT_STREQ(reinterpret_cast<const char*>(open->fString), "A title");
        EXPECT_EQ(open->fLongint, kDialOpenMarker);
        EXPECT_EQ(open->fOneToMany, 1);
        EXPECT_EQ(open->fManyToOne, 1);
        EXPECT_EQ(open->fParam3, kDialDefaultModalKind);
        EXPECT_EQ(open->fParam1, kReference);
        EXPECT_EQ(open->fParam4, kReference);
        // No owner tag: the owner's windows are not re-tagged.
        EXPECT_EQ(CountOf(-kDialRetagOwnerWindows), 0);
    }
}

TEST_F(DialKzFramework, AFailedOpenSkipsTheLoop) {
    host.openError = -1;
    Probe dialog(nullptr);
    EXPECT_FALSE(dialog.DoModal(0, 0));
    EXPECT_EQ(host.stepsRun, 0);
    EXPECT_EQ(CountOf(-kDialCloseWindowAndForm), 0);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"closed:0"}));
    host.openError = 0;
    host.openAnswer = 0;
    // Here the host reports no error but gives no reference. The last request sent must then be
    // the disposal of the empty dialog.
    EXPECT_FALSE(dialog.OpenModeless(0, false));
    EXPECT_EQ(Selectors(host.requests.size() - 1), (std::vector<int32_t>{-kDialDisposeEmpty}));
}

TEST_F(DialKzFramework, TwoBracketedSettersSendOneBeginAndTheNextStepOneEnd) {
    host.steps = {{"bSet", false, false}, {"bOK", true, false}};
    Probe dialog(nullptr);
    // Serves as the flag that the first hit has been handled as well. Requests have been recorded
    // by then, so it is not zero, and the later hit on bOK returns without setting anything.
    size_t afterHit = 0;
    dialog.onHit = [&](Probe& d) {
        if (afterHit) return;
        d.SetLong("vCount", 3);
        VStr<255> text;
        text.FromMacCString("abc");
        d.SetString("vName", text);
        afterHit = host.requests.size();
    };
    EXPECT_TRUE(dialog.DoModal(0, 0));
    // After the first hit: one -226 ahead of both setters, and the step's end sends one -227
    // before the next step.
    std::vector<int32_t> seen = Selectors();
    // Answers seen.size() when the selector is absent, so a missing request fails the comparison
    // instead of passing for a position.
    auto at = [&](int32_t s, size_t from) {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i] == s) return i;
        return seen.size();
    };
    const size_t begin = at(-kDialBeginUpdate, 0);
    ASSERT_LT(begin, seen.size());
    EXPECT_EQ(seen[begin + 1], -kDialSetLong);
    EXPECT_EQ(seen[begin + 2], -kDialSetString);
    EXPECT_EQ(CountOf(-kDialBeginUpdate), 1);
    EXPECT_EQ(CountOf(-kDialEndUpdate), 1);
    const size_t end = at(-kDialEndUpdate, begin);
    EXPECT_GT(end, begin + 2);
    EXPECT_LT(end, at(-kDialModalStep, begin)); // the end goes before the second step
    EXPECT_EQ(Last(-kDialSetLong)->fLongint, 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(Last(-kDialSetLong)->fString), "vCount");
    // The text goes out with its length in front, so \"abc\" has 3 in the first byte.
    EXPECT_EQ(Last(-kDialSetString)->fName[0], 3);
    // Outside an open dialog a setter opens no bracket.
    dialog.SetLong("vCount", 4);
    // The count is still the one from the modal run, so the setter called after it added no begin.
    EXPECT_EQ(CountOf(-kDialBeginUpdate), 1);
}

TEST_F(DialKzFramework, CancelValidateSendsItsReferenceInTheHandleAndEndsWithoutAcceptance) {
    // The single step does not report an end. The loop has to stop because of the call made in the
    // hit; otherwise it would run on to the step limit and stepsRun would not be 1.
    host.steps = {{"bStop", false, false}};
    Probe dialog(nullptr);
    dialog.onHit = [](Probe& d) { d.CancelValidate(); };
    EXPECT_FALSE(dialog.DoModal(0, 0));
    const EngineBlock* cancel = Last(-kDialCancelValidate);
    ASSERT_NE(cancel, nullptr);
    // This request carries the reference in the handle field as a plain number, so it must not be
    // dereferenced; fParam1 holds 1 instead of the reference.
    EXPECT_EQ(reinterpret_cast<intptr_t>(cancel->fHandle), kReference);
    EXPECT_EQ(cancel->fParam1, 1);
    EXPECT_EQ(host.stepsRun, 1);
    EXPECT_FALSE(dialog.IsContinuing());
    EXPECT_FALSE(dialog.IsAccepted());
    EXPECT_EQ(std::count(dialog.log.begin(), dialog.log.end(), "accepted"), 0);
}

TEST_F(DialKzFramework, SortArraysSendsOnlyTheFirstTwenty) {
    Probe dialog(nullptr);
    std::vector<std::string> names;
    for (int i = 1; i <= 25; ++i)
        names.push_back("aName" + std::to_string(i));
    // The variable argument list needs its closing nullptr, and the strings in names must stay
    // alive during the call. The leading false is the direction of the first array, which shows up
    // as descending in entry 0 alone.
    dialog.SortArrays(false, names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str(),
                      names[4].c_str(), names[5].c_str(), names[6].c_str(), names[7].c_str(),
                      names[8].c_str(), names[9].c_str(), names[10].c_str(), names[11].c_str(),
                      names[12].c_str(), names[13].c_str(), names[14].c_str(), names[15].c_str(),
                      names[16].c_str(), names[17].c_str(), names[18].c_str(), names[19].c_str(),
                      names[20].c_str(), names[21].c_str(), names[22].c_str(), names[23].c_str(),
                      names[24].c_str(), nullptr);
    const EngineBlock* sort = Last(kDialSortArrays);
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->fNbSearchLines, 20);
    EXPECT_EQ(sort->fParam1, kReference);
    ASSERT_EQ(host.sortBytes.size(), static_cast<size_t>(kSortRequestSize));
    for (int i = 0; i < 20; ++i) {
        // Entries follow the block head at a fixed distance of kSortEntrySize, so entry 2 starts
        // two such sizes past the end of the EngineBlock.
        const uint8_t* entry = host.sortBytes.data() + sizeof(EngineBlock) + i * kSortEntrySize;
        int16_t one = 0;
        int16_t column = 0;
        // Copied bytewise because an entry need not lie at an address suited to a 16-bit read.
        std::memcpy(&one, entry + 2, 2);
        std::memcpy(&column, entry + 4, 2);
        EXPECT_EQ(entry[0], 0);
        EXPECT_EQ(one, 1);
        EXPECT_EQ(column, -1);
        EXPECT_EQ(entry[kSortEntryOrderOffset], i == 0 ? kSortDescending : 0);
        // The name is stored with its length byte first, so the characters start one byte later
        // and the count comes from that byte; \"aName1\" has the length 6.
        const std::string name(reinterpret_cast<const char*>(entry + kSortEntryNameOffset + 1),
                               entry[kSortEntryNameOffset]);
        EXPECT_EQ(name, names[i]);
    }
}

TEST_F(DialKzFramework, FormEventsReachTheirHooks) {
    Probe dialog(nullptr);
    host.steps = {{"", false, false, 0,
                   [](VDialKzFormEventProc proc) {
                       EventRecord event{};
                       uint8_t name[32] = {2, 'v', '1'};
                       auto* record = reinterpret_cast<DialKzRecord*>(kReference);
                       proc(record, &event, name, 20, 0);
                       // A menu choice packs the menu number into the high word and the item into
                       // the low word. Menu 262 with item 4 reaches EditCopy, while menu 1500 with
                       // item 3 has no edit hook and arrives at MenuChosen as \"1500,3\".
                       event.message = (262 << 16) | 4;
                       proc(record, &event, name, 18, 0);
                       event.message = (262 << 16) | 2; // no hook
                       proc(record, &event, name, 18, 0);
                       event.message = (1500 << 16) | 3;
                       proc(record, &event, name, 18, 0);
                       proc(record, &event, name, 11, 0);
                       // A reference no dialog owns reaches nothing.
                       proc(reinterpret_cast<DialKzRecord*>(0x7777), &event, name, 11, 0);
                   }},
                  {"bOK", true, false}};
    EXPECT_TRUE(dialog.DoModal(0, 0));
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{"hit:v1:1:in", "copy:262", "menu:1500,3", "activated",
                                        "hit:bOK:1", "accept:bOK+", "accepted", "closed:1"}));
}

// A dialog that records the mouse and drag hooks.
class MouseProbe : public Probe {
public:
    MouseProbe() : Probe(nullptr) {}
    void Clicked(const VString& name, int16_t page, int32_t h, int32_t v, bool control,
                 bool command, bool option) override {
        log.push_back("click:" + Text(name) + ":" + std::to_string(page) + ":" + std::to_string(h) +
                      "," + std::to_string(v) + ":" + std::to_string(control) +
                      std::to_string(command) + std::to_string(option));
    }
    void DoubleClicked(const VString& name, int16_t, int32_t h, int32_t v) override {
        log.push_back("double:" + Text(name) + ":" + std::to_string(h) + "," + std::to_string(v));
    }
    void Dropped(const VDialKzDragInfo& d) override { Drag("drop", d); }
    void DragOver(const VDialKzDragInfo& d) override { Drag("over", d); }
    // Writes every field in a fixed order: target, element and position, source, source object,
    // kind, source page. A field that is mixed up or left unset therefore changes the logged line.
    void Drag(const char* what, const VDialKzDragInfo& d) {
        log.push_back(std::string(what) + ":" + Text(d.target) + ":" + std::to_string(d.element) +
                      "," + std::to_string(d.position) + ":" + std::to_string(d.source) + ":" +
                      Text(d.sourceObject) + ":" + std::to_string(d.kind) + ":" +
                      std::to_string(d.sourcePage));
    }
};

TEST_F(DialKzFramework, MouseAndDragEventsCarryTheirArguments) {
    MouseProbe dialog;
    host.steps = {{"", false, false, 0,
                   [](VDialKzFormEventProc proc) {
                       auto* record = reinterpret_cast<DialKzRecord*>(kReference);
                       const uint8_t name[32] = {4, 'b', 'A', 'd', 'd'};
                       EventRecord event{};
                       // With the object's corner at h 20, v 10, the hooks must get h 70 - 20 = 50
                       // and v 50 - 10 = 40, logged as \"50,40\". Control and option without
                       // command give the flags \"101\".
                       event.where = Point{50, 70}; // v, h
                       event.modifiers = controlKey | optionKey;
                       // Event numbers 4 and 38 both end in Clicked, which is why the same line is
                       // expected twice.
                       proc(record, &event, name, 4, 0);
                       proc(record, &event, name, 38, 0);
                       event.modifiers = 0;
                       proc(record, &event, name, 13, 0);
                       proc(record, &event, name, 16, 0);
                       // Any reference other than the dialog's own makes the host answer page 4,
                       // so the last field of the drag-over line shows that the page was asked of
                       // the source.
                       gHost->dragSource = kReference + 1;
                       proc(record, &event, name, 21, 0);
                   }},
                  {"bOK", true, false}};
    const size_t before = host.requests.size();
    EXPECT_TRUE(dialog.DoModal(0, 0));
    // The mouse less the object's top-left corner (-222); no window, so no local conversion.
    ASSERT_GE(dialog.log.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(dialog.log.begin(), dialog.log.begin() + 5),
              (std::vector<std::string>{"click:bAdd:1:50,40:101", "click:bAdd:1:50,40:101",
                                        "double:bAdd:50,40", "drop:lTarget:3,5:0:lSource:9:0",
                                        "over:lTarget:3,5:" + std::to_string(kReference + 1) +
                                            ":lSource:9:4"}));
    // Without a source dialog a drop asks no page of one; a drag-over with one does.
    int32_t pageRequests = 0;
    for (size_t i = before; i < host.requests.size(); ++i)
        if (host.requests[i].selector == -kDialGetCurrentPage &&
            host.requests[i].block.fParam1 != kReference)
            ++pageRequests;
    EXPECT_EQ(pageRequests, 1);
}

TEST_F(DialKzFramework, ModelessDialogClosesItselfWhenItEnds) {
    // Lives in the test, so it can still be read after the dialog has deleted itself.
    bool destroyed = false;
    auto* dialog = new Probe(nullptr, &destroyed);
    ASSERT_TRUE(dialog->OpenModeless(42, true));
    const EngineBlock* install = Last(-kDialInstallModeless);
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->fParam2, reinterpret_cast<intptr_t>(&VDialKz::EventProc));
    EXPECT_EQ(install->fParam3, kDialKzWindowTag);
    EXPECT_EQ(install->fParam4, 42);
    EXPECT_EQ(Last(-kDialOpen)->fParam3, kDialDefaultFloatingKind);
    EXPECT_EQ(Last(-kDialOpen)->fShort, 2);
    auto* record = reinterpret_cast<DialKzRecord*>(kReference);
    EventRecord event{};
    host.steps = {{"bOne", false, false}};
    // The result 1 means that a dialog was found for the record, even when the event ends it; 0
    // means that none was.
    EXPECT_EQ(VDialKz::EventProc(record, &event, nullptr), 1);
    EXPECT_FALSE(destroyed);
    host.steps = {{"bOK", true, false}};
    EXPECT_EQ(VDialKz::EventProc(record, &event, nullptr), 1);
    // The dialog pointer is dangling from here on. The remaining checks go through the recorded
    // requests and the static EventProc.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CountOf(-kDialCloseModeless), 1);
    // Gone: the next event finds no dialog.
    EXPECT_EQ(VDialKz::EventProc(record, &event, nullptr), 0);
}

TEST_F(DialKzFramework, WindowKindsRows) {
    struct Row {
        int16_t type;
        bool a;
        bool b;
        int16_t kind;
    };
    kzplat::SetSystemVersion(0x1049);
    // Type 5 is the one that is tried with all four pairs of flags, giving 8, 12, 0 and 4; each
    // other type is tried with a single pair.
    for (const Row& row :
         {Row{1, false, false, 1}, Row{2, false, false, 5}, Row{3, 0, 0, 2}, Row{4, 0, 0, 3},
          Row{5, true, true, 8}, Row{5, false, true, 12}, Row{5, true, false, 0},
          Row{5, false, false, 4}, Row{6, true, true, 1990}, Row{7, false, false, 1984}}) {
        host.steps = {{"", true, false}};
        Probe dialog(nullptr);
        dialog.SetWindowKind(row.type, row.a, row.b, 0);
        dialog.DoModal(0, 0);
        EXPECT_EQ(Last(-kDialOpen)->fParam3, row.kind) << row.type;
        EXPECT_EQ(Last(-kDialOpen)->fManyToOne, 0) << row.type;
    }
}

TEST_F(DialKzFramework, DeletingTheBridgeDeletesTheDialogsStillInTheList) {
    bool first = false;
    bool second = false;
    // The test keeps no pointer, since deleting the engine is what has to free these dialogs; the
    // flags are the way to see that it did.
    new Probe(nullptr, &first);
    new Probe(nullptr, &second);
    ASSERT_EQ(gDialogList->GetCount(), 2);
    delete engine;
    // TearDown deletes the engine again, so the pointer must be cleared to avoid a double delete.
    engine = nullptr;
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(CountOf(-kDialDispose), 2);
}

// An area object that counts the calls it gets.
class CountingArea : public VDialKzArea {
public:
    // Both pointers lead to members of the AreaDialog that made the area, so the area has to be
    // gone before those members are.
    explicit CountingArea(int32_t* calls, bool* gone) : fCalls(calls), fGone(gone) {}
    ~CountingArea() override { *fGone = true; }
    void AreaEvent(int32_t*, const uint8_t*, const PA_Rect*, PA_Event*) override { ++*fCalls; }

private:
    int32_t* fCalls;
    bool* fGone;
};

class AreaDialog : public Probe {
public:
    AreaDialog() : Probe(nullptr) {}
    // The new area passes to the dialog, which deletes it on deinit; the test keeps no pointer and
    // watches gone and calls instead.
    VDialKzArea* CreateArea(const VString& name, PA_Event*) override {
        created.push_back(Text(name));
        return new CountingArea(&calls, &gone);
    }
    std::vector<std::string> created;
    int32_t calls = 0;
    bool gone = false;
};

// The window the host answers for -261 is the test's; the dialog of the reference is found.
WindowRef gAreaWindow = nullptr;
// Adds the answer to the window question and hands everything else to Serve. Window requests
// return before that, so they do not show up in host.requests.
void ServeAreas(int32_t selector, EngineBlock* block) {
    if (selector == -kDialFromWindow) {
        block->fParam1 = block->fParam2 == reinterpret_cast<intptr_t>(gAreaWindow) ? kReference : 0;
        return;
    }
    Serve(selector, block);
}

TEST_F(DialKzFramework, ExternalAreasReachOnlyTheObjectsTheDialogMade) {
    EngineCallback = ServeAreas;
    Rect bounds{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &gAreaWindow),
              noErr);
    auto* dialog = new AreaDialog;
    GrafPtr kept = nullptr;
    GetPort(&kept);
    // AreaProc gets no window argument, so the current port is what leads it to the window and
    // from there to the dialog. The old port is kept for the last check and for putting things
    // back.
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(gAreaWindow)));
    const uint8_t name[] = {5, 'a', 'A', 'r', 'e', 'a'};
    PA_Rect rect{10, 10, 50, 90};
    // Stands for the storage the host keeps for the area between calls. Init writes a value here
    // that later events must bring back, and deinit sets it to zero again.
    int32_t slot = 0;
    PA_Event event{};
    event.fWhat = 16; // init
    VDialKz::AreaProc(&slot, name, &rect, &event);
    EXPECT_EQ(dialog->created, (std::vector<std::string>{"aArea"}));
    EXPECT_NE(slot, 0);
    EXPECT_EQ(dialog->CountAreas(), 1);
    // The init event also goes on to the new area, so the count is 1 right after creation.
    EXPECT_EQ(dialog->calls, 1);
    event.fWhat = 1;
    VDialKz::AreaProc(&slot, name, &rect, &event);
    EXPECT_EQ(dialog->calls, 2);
    // Any other number in the slot calls nothing.
    for (int32_t forged : {1, 0x1000, slot + 8, -1}) {
        // AreaProc can write to the slot, so each forged number goes in through its own copy and
        // the real slot stays intact for the deinit below.
        int32_t other = forged;
        VDialKz::AreaProc(&other, name, &rect, &event);
    }
    EXPECT_EQ(dialog->calls, 2);
    event.fWhat = 17; // deinit
    VDialKz::AreaProc(&slot, name, &rect, &event);
    // The area still receives the deinit event before it is deleted, which brings the count to 3.
    EXPECT_EQ(dialog->calls, 3);
    EXPECT_TRUE(dialog->gone);
    EXPECT_EQ(dialog->CountAreas(), 0);
    EXPECT_EQ(slot, 0);
    // An init from a window no dialog shows makes nothing.
    SetPort(kept);
    event.fWhat = 16;
    VDialKz::AreaProc(&slot, name, &rect, &event);
    EXPECT_EQ(dialog->created.size(), 1u);
    delete dialog;
    DisposeWindow(gAreaWindow);
    gAreaWindow = nullptr;
}

TEST_F(DialKzFramework, TextHandlesTheHostAnswersAreTakenOnlyWhenLive) {
    Probe dialog(nullptr);
    VStr<255> text;
    Handle answer = NewHandle(5);
    std::memcpy(*answer, "hello", 5);
    EngineCallback = [](int32_t selector, EngineBlock* block) {
        // Serve runs first so that the request is recorded as it was sent; then the handle is put
        // in as the answer.
        Serve(selector, block);
        if (selector == -kDialGetText) block->fHandle = reinterpret_cast<PA_Handle>(gAnswerHandle);
    };
    gAnswerHandle = answer;
    dialog.GetText("vText", text);
    EXPECT_EQ(Text(text), "hello");
    EXPECT_FALSE(kzplat::IsLiveHandle(answer)); // copied and disposed
    // A number that NewHandle did not give out. GetText has to recognise it without reading
    // through it.
    gAnswerHandle = reinterpret_cast<Handle>(static_cast<uintptr_t>(0x3000));
    // The old content tells the outcomes apart: an empty result means that the text was cleared,
    // where \"old\" would mean that it was left alone.
    text.FromMacCString("old");
    dialog.GetText("vText", text);
    EXPECT_EQ(Text(text), "");
    gAnswerHandle = nullptr;
    EngineCallback = Serve;
}

} // namespace
