// The bridge on the host's real dispatcher: every request recorded on its way through, with the
// answers the dispatcher gives.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LanguageServicesTest.h"
#include "TempFolder.h"
#include "dbfiles/SpecialFolders.h"
#include "language/ValueConversions.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/AppState.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VChainList.h"
#include "toolbox/core/VPoint.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VFolder.h"
#include "ui/VDesignResFile.h"
#include "ui/VEngine.h"

namespace {

// Both blocks are shallow copies, one taken on each side of the dispatch. Pointers and handles in
// them are not owned and may already be dead when a test reads them.
struct Sent {
    int32_t selector;
    EngineBlock before;
    EngineBlock after;
};
std::vector<Sent> gSent;

// The entry is stored only after the dispatcher returns, so a request sent from inside another one
// would stand before it in gSent.
void Recorder(int32_t selector, EngineBlock* block) {
    Sent sent{selector, *block, {}};
    DispatchExternCall(selector, block);
    sent.after = *block;
    gSent.push_back(sent);
}

std::vector<int32_t> Selectors() {
    std::vector<int32_t> out;
    for (const Sent& s : gSent)
        out.push_back(s.selector);
    return out;
}

// EXPECT_EQ takes its operands by reference. Returning by value hands it a temporary instead of a
// reference into the block.
template <typename T> T Value(T v) {
    return v;
}

class EngineOnDispatcher : public ::testing::Test {
protected:
    // Clearing here does not give a test an empty record, because constructing a VEngine already
    // sends requests. Tests that compare the whole list clear it again after construction.
    void SetUp() override { gSent.clear(); }
    // The callback is a global, so it is dropped here to keep one test's recorder from serving the
    // next.
    void TearDown() override { EngineCallback = nullptr; }
};

TEST_F(EngineOnDispatcher, YieldRows) {
    VEngine engine(Recorder);
    // A count of zero or less sends a single -122. A positive count sends -93 that many times, so
    // 3 gives three requests.
    struct Row {
        int32_t count;
        std::vector<int32_t> selectors;
    };
    for (const Row& row :
         {Row{0, {-122}}, Row{-3, {-122}}, Row{1, {-93}}, Row{3, {-93, -93, -93}}}) {
        gSent.clear();
        engine.Yield(row.count);
        EXPECT_EQ(Selectors(), row.selectors) << row.count;
        for (const Sent& s : gSent)
            EXPECT_EQ(s.after.fError, 0) << row.count;
    }
}

TEST_F(EngineOnDispatcher, SleepWithoutAProcessAsksForTheCurrentOneFirst) {
    VEngine engine(Recorder);
    gSent.clear();
    // Without a process the bridge first sends -91, then puts the number answered in fParam1 into
    // fParam1 of the -89 request. The duration, 120, travels in fParam2.
    engine.SleepProcess(120);
    ASSERT_EQ(Selectors(), (std::vector<int32_t>{-91, -89}));
    EXPECT_EQ(Value(gSent[1].before.fParam1), Value(gSent[0].after.fParam1));
    EXPECT_EQ(Value(gSent[1].before.fParam2), 120);
    gSent.clear();
    // A process given by the caller is passed on as it is, so no -91 goes out.
    engine.SleepProcess(30, 4);
    ASSERT_EQ(Selectors(), (std::vector<int32_t>{-89}));
    EXPECT_EQ(Value(gSent[0].before.fParam1), 4);
    // Process 4 is not a live process: the host refuses it and changes nothing.
    EXPECT_EQ(gSent[0].after.fError, -1);
}

TEST_F(EngineOnDispatcher, ATipOf255CharactersReachesTheHostWholeInTheName) {
    VEngine engine(Recorder);
    gSent.clear();
    // 255 is the most a one-byte length can state, so a text shortened by even one character would
    // show.
    const std::string text(255, 'w');
    VMacStr<255> tip;
    tip.FromMacCString(text.c_str());
    const Rect frame{10, 20, 30, 40};
    const VPoint where(5, 6);
    engine.CreateTip(tip, frame, &where);
    ASSERT_EQ(Selectors(), (std::vector<int32_t>{-305}));
    const EngineBlock& sent = gSent[0].before;
    EXPECT_EQ(Value(sent.fLongint), 0x54495053); // 'TIPS'
    // fName is a Pascal string: byte 0 holds the length and the text starts at byte 1. The length
    // is passed explicitly because the text need not end in a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.fName + 1), sent.fName[0]), text);
    // The text travels in fName alone, and fString has to stay empty.
    EXPECT_EQ(sent.fString[0], 0);
    // The optional point is sent as a tag followed by its two coordinates, so VPoint(5, 6) arrives
    // as 5 in fParam3 and 6 in fParam4.
    EXPECT_EQ(Value(sent.fParam2), 0x57484552); // 'WHER'
    EXPECT_EQ(Value(sent.fParam3), 5);
    EXPECT_EQ(Value(sent.fParam4), 6);
    EXPECT_EQ(gSent[0].after.fError, 0);
    Str255 read;
    // Reads the text back from the block as it was sent, so the sending and the reading side must
    // agree on where it lies.
    TipTextOf(sent, read);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read + 1), read[0]), text);
}

TEST_F(EngineOnDispatcher, TheStackCheckReadsTheHostsAnswer) {
    VEngine engine(Recorder);
    const int32_t left = engine.CheckFreeStack(1024);
    // When enough stack is left the answer is the amount itself, which is at least the amount
    // asked for.
    EXPECT_GE(left, 1024);
    EXPECT_LT(left, std::numeric_limits<int32_t>::max());
    kzplat::ScriptDialog(1);
    // No stack has this many bytes free, so the request must fall short. The answer is then below
    // the amount asked, and the block comes back with error -9996.
    const int32_t short_ = engine.CheckFreeStack(std::numeric_limits<int32_t>::max());
    EXPECT_LT(short_, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(gSent.back().after.fError, -9996);
}

TEST_F(EngineOnDispatcher, TextsCenturyAndHostInformation) {
    // The century values checked below are those given when no default has been set, so one left
    // by earlier code has to go first.
    ClearDefaultCentury();
    const int16_t savedRef = AppState().applicationResFileRef;
    // Changed before the engine is built, because construction already asks the host for its
    // information. The old value is put back at the end, as this state outlives the test.
    AppState().applicationResFileRef = 0;
    VEngine engine(Recorder);
    ASSERT_FALSE(gSent.empty());
    EXPECT_EQ(gSent[0].selector, -56);
    EXPECT_EQ(engine.GetApplicationResFile(), nullptr); // no file named
    int32_t pivot = 0, century = 0;
    engine.GetCenturyInfo(&pivot, &century);
    EXPECT_EQ(pivot, 30);
    EXPECT_EQ(century, 19);
    VMacStr<255> time;
    time.FromMacCString("01:02:03");
    // 1 * 3600 + 2 * 60 + 3 = 3723 seconds.
    EXPECT_EQ(engine.EvaluateTimeText(time), 3723);
    VMacStr<80> format;
    VMacStr<255> result;
    engine.FormatReal(2.5, format, result);
    char bytes[16] = {};
    result.ToCString(bytes, sizeof bytes, kCharSetMac, nullptr);
    EXPECT_STREQ(bytes, "2.5");
    AppState().applicationResFileRef = savedRef;
}

TEST_F(EngineOnDispatcher, BracketsReachTheHostUnderTheirSelectors) {
    VEngine engine(Recorder);
    struct Row {
        const char* name;
        // A pointer to member lets one loop body check all four calls, which is possible because
        // they share a signature.
        void (VEngine::*call)();
        int32_t selector;
    };
    for (const Row& row : {Row{"begin popup", &VEngine::BeginPopupTracking, -143},
                           Row{"end popup", &VEngine::EndPopupTracking, -144},
                           Row{"begin modal", &VEngine::BeginSystemModal, -147},
                           Row{"end modal", &VEngine::EndSystemModal, -148}}) {
        gSent.clear();
        (engine.*row.call)();
        ASSERT_EQ(Selectors(), (std::vector<int32_t>{row.selector})) << row.name;
        // The pop-up hooks are served and do nothing.
        EXPECT_EQ(gSent[0].after.fError, 0) << row.name;
    }
}

TEST_F(EngineOnDispatcher, EventMessagesAskTheHostAndAnswerNoneWhileItHasNone) {
    VEngine engine(Recorder);
    gSent.clear();
    // This address belongs to no object, so nothing on the way may dereference it. Only its value
    // has to survive the trip through fHandle.
    auto* message = reinterpret_cast<VKzEvent*>(uintptr_t{0x1000});
    engine.PostEventMessage(message, 3);
    // Posting does not make the message current: the getter still answers null, and the process
    // number is 0.
    EXPECT_EQ(engine.GetCurrentEventMessage(), nullptr);
    EXPECT_EQ(engine.GetEventCallProcessNumber(), 0);
    ASSERT_EQ(Selectors(), (std::vector<int32_t>{-560, -561, -567}));
    EXPECT_EQ(reinterpret_cast<VKzEvent*>(gSent[0].before.fHandle), message);
    EXPECT_EQ(Value(gSent[0].before.fParam1), 3);
}

std::string FullPath(const VFolder& folder) {
    VText path;
    folder.GetFullPath(path);
    char bytes[1024] = {};
    path.ToCString(bytes, sizeof bytes, kCharSetMac, nullptr);
    return bytes;
}

// Folder paths convert through the language services.
class EngineFolders : public kztest::LanguageServicesTest {
protected:
    void SetUp() override {
        LanguageServicesTest::SetUp();
        gSent.clear();
    }
    // Undoes SetUp in reverse: the callback goes before the language services it may need.
    void TearDown() override {
        EngineCallback = nullptr;
        LanguageServicesTest::TearDown();
    }
};

TEST_F(EngineFolders, FoldersComeFromTheHost) {
    VEngine engine(Recorder);
    gSent.clear();
    // The caller owns the folder it gets, hence the unique_ptr.
    std::unique_ptr<VFolder> folder(engine.GetHostFolder(kFolderKindApplication, false));
    ASSERT_EQ(Selectors(), (std::vector<int32_t>{-551}));
    EXPECT_EQ(Value(gSent[0].before.fParam1), kFolderKindApplication);
    EXPECT_EQ(Value(gSent[0].before.fParam2), 0);
    // Fetched directly, without the bridge, as the reference. The two are separate objects, so
    // their paths are compared and not their pointers.
    std::unique_ptr<VFolder> expected(GetFolderOfKind(kFolderKindApplication, false));
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(folder, nullptr);
    // Without this check, two empty paths would pass the comparison below.
    EXPECT_NE(FullPath(*expected), "");
    EXPECT_EQ(FullPath(*folder), FullPath(*expected));
    // A kind the host has no folder of.
    EXPECT_EQ(engine.GetHostFolder(-3, true), nullptr);

    gSent.clear();
    // Only the request matters here. The folder may be null, which delete accepts.
    delete engine.GetPreferencesFolder();
    ASSERT_EQ(Selectors(), (std::vector<int32_t>{-115}));
    const EngineBlock& sent = gSent[0].before;
    EXPECT_EQ(Value(sent.fParam2), 0x50415448); // 'PATH'
    // fParam3 carries the address of the buffer the host writes the path into, and fParam4 its
    // size in bytes.
    EXPECT_NE(Value(sent.fParam3), 0);
    EXPECT_EQ(Value(sent.fParam4), 1024);
    EXPECT_EQ(gSent[0].after.fError, 0);
}

// The host's preferences answer: a folder's path without its trailing separator, in the
// caller's buffer; or nothing.
std::string gPreferencesPath;
void PreferencesHost(int32_t selector, EngineBlock* block) {
    // Other requests, such as those sent at construction, leave the block untouched.
    if (selector != -115) return;
    auto* buffer = reinterpret_cast<char*>(block->fParam3);
    // Zeroing the buffer first ends any path shorter than it. A path of exactly fParam4 bytes
    // leaves no terminator.
    std::memset(buffer, 0, static_cast<size_t>(block->fParam4));
    // The length is not compared with fParam4, so a test must not set a path longer than the
    // buffer.
    std::memcpy(buffer, gPreferencesPath.data(), gPreferencesPath.size());
}

TEST_F(EngineFolders, ThePreferencesFolderIsTheOneOnTheHostsPath) {
    kztest::TempFolder temp("engine32");
    const std::string path = temp.Colon();
    VEngine engine(PreferencesHost);
    // Drops the trailing separator. The folder made from the shortened path must report it again,
    // so the comparison below uses the uncut path.
    gPreferencesPath = path.substr(0, path.size() - 1);
    std::unique_ptr<VFolder> preferences(engine.GetPreferencesFolder());
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(FullPath(*preferences), path);
    gPreferencesPath.clear();
    EXPECT_EQ(engine.GetPreferencesFolder(), nullptr);
    // A path that fills the whole buffer is cut at its end, never read past it.
    gPreferencesPath = std::string(1024, 'x');
    // The result is not checked: the call only has to return when all 1024 bytes are filled.
    delete engine.GetPreferencesFolder();
}

TEST_F(EngineOnDispatcher, WithoutASpellCheckKitTheBindingIsEmpty) {
    VEngine engine(Recorder);
    for (int32_t asked : {-1, 0, 7}) {
        gSent.clear();
        int32_t language = asked;
        // The outputs start with values other than the expected ones, so the nulls and zeros below
        // prove that each was written.
        void* library = &language;
        int32_t speller = 5;
        int16_t dictionary = 6;
        engine.GetSpellerBinding(&language, &library, &speller, &dictionary);
        ASSERT_EQ(Selectors(), (std::vector<int32_t>{-565})) << asked;
        EXPECT_EQ(Value(gSent[0].before.fParam1), 0x55534944) << asked; // 'USID'
        EXPECT_EQ(Value(gSent[0].before.fParam3), asked);
        EXPECT_EQ(Value(gSent[0].before.fHandle), nullptr);
        EXPECT_EQ(library, nullptr) << asked;
        EXPECT_EQ(speller, 0) << asked;
        EXPECT_EQ(dictionary, 0) << asked;
        // The answer reports the binding, whose language is none.
        EXPECT_EQ(language, 0) << asked;
    }
    engine.GetSpellerBinding(nullptr, nullptr, nullptr, nullptr); // nothing to write
}

// Counts the dialogs that go with the list.
int gDialogsDeleted = 0;
class CountedDialog : public VObject {
public:
    // The list knows its items only as VObject, so the count relies on the destructor being
    // virtual.
    ~CountedDialog() override { ++gDialogsDeleted; }
};

TEST_F(EngineOnDispatcher, EachRefreshMakesTheDesignFileAndTheDialogListAnew) {
    gDialogsDeleted = 0;
    {
        VEngine engine(Recorder);
        VDesignResFile* design = engine.GetDesignResFile();
        ASSERT_NE(design, nullptr);
        ASSERT_NE(gDialogList, nullptr);
        EXPECT_TRUE(gDialogList->IsEmpty());
        // The list owns what is added, so the test never deletes these dialogs itself.
        gDialogList->AddTail(new CountedDialog);
        gDialogList->AddTail(new CountedDialog);
        gSent.clear();
        // The refresh deletes the old list with its two dialogs and leaves an empty one. Pointers
        // taken before it are fetched again, not reused.
        engine.RefreshHostInfo();
        EXPECT_EQ(Selectors(), (std::vector<int32_t>{-56, -347}));
        EXPECT_EQ(gDialogsDeleted, 2);
        ASSERT_NE(engine.GetDesignResFile(), nullptr);
        ASSERT_NE(gDialogList, nullptr);
        EXPECT_TRUE(gDialogList->IsEmpty());
        // This one goes into the new list and is left for the engine's destructor at the end of
        // the scope: 2 + 1 = 3 deletions.
        gDialogList->AddTail(new CountedDialog);
    }
    // The bridge's end takes the list and its dialogs with it.
    EXPECT_EQ(gDialogsDeleted, 3);
    EXPECT_EQ(gDialogList, nullptr);
}

} // namespace
