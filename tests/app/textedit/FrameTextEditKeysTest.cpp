// The text-edit frame's keys: the route of keyboard and text-input events through the window
// handler, the application and back to the text engine; the deletions and arrows the frame
// keeps; the changed flag; read-only text.
#include "FrameTextEditTestSupport.h"

#include <kzmac/Events.h>
#include <kzmac/Keyboards.h>
#include <sys/stat.h>

#include <fstream>
#include <utility>
#include <vector>

#include "CharsetTestSupport.h"
#include "TempFolder.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlConverterData.h"

namespace {

using namespace kztextedit;

// Two system versions between which the frame's key handling differs: at kNewer it picks up
// Unicode-for-key events and leaves raw keys alone, at kOlder it picks up raw keys and lets an
// unmarked Unicode event pass to the engine.
constexpr int32_t kNewer = 0x1049;
constexpr int32_t kOlder = 0x1029;
constexpr int32_t kFrench = 1036;
// A system language of two-byte characters: Japanese over a double-byte table file.
constexpr int32_t kTwoByte = 1041;
// The key codes of the keys the rows type.
constexpr uint8_t kKeyA = 0, kKeyE = 14, kKeyCircumflexFrench = 33;

// One event for Run to send. Which fields count depends on the kind: Area uses text and fixed, the
// key kinds use character and keyCode, text matters for Unicode alone and modifiers for RawDown
// alone. A marker other than 0 is put on whatever the kind.
struct Step {
    enum Kind {
        Unicode,   // a Unicode-for-key event of the raw key-down, with text
        RawDown,   // a raw key-down
        RawRepeat, // a raw key repeat
        RawUp,     // a raw key-up, which the application's loop also tracks for dead keys
        Area,      // an update of the active input area
    } kind;
    uint8_t character = 0;
    uint8_t keyCode = 0;
    std::u16string text;
    // How much of an input area is confirmed, in bytes: 0 is still composing, -1 confirms the
    // whole, and 2 out of u"mn" confirms one UTF-16 unit, the "m".
    int32_t fixed = 0;
    EventParamName marker = 0; // a marker the event carries already
    uint32_t modifiers = 0;
};

Step Key(Step::Kind kind, uint8_t character, uint8_t keyCode, const std::u16string& text = u"",
         EventParamName marker = 0, uint32_t modifiers = 0) {
    // The initialiser goes by position, so it must follow the order of Step's members; the 0
    // between text and marker is fixed.
    return Step{kind, character, keyCode, text, 0, marker, modifiers};
}

Step Area(int32_t fixed, const std::u16string& text) {
    return Step{Step::Area, 0, 0, text, fixed, 0, 0};
}

// A row sets up the system, sends its steps to a new frame and states what must be true after the
// last one. The posted kinds and their processes are lists, so an event posted twice or out of
// order fails as well as one that is absent.
struct RoutingRow {
    const char* name;
    int32_t version;
    int32_t language;
    // 0 means that no process has taken keyboard input and keys go to process 5. With 9 a typed
    // key goes to 9, while confirmed input still goes to 5.
    int16_t keyboardProcess;
    std::vector<Step> steps;
    std::u16string text;     // the frame's text at the end
    std::vector<int> posted; // the kinds posted to the application, in order
    std::vector<int32_t> to; // and the processes they went to
    bool deadKeyPending;
    bool inlinePending;
};

// Adds to the shared fixture a choice of language and a way to send one Step and let the
// application answer it. The system version, language, layout and pending flags are state of the
// process, not of a frame, so a test that depends on them has to set them itself.
class FrameKeys : public TextEditInputTest {
protected:
    void TearDown() override {
        // The path points into fExtensions, which is destroyed with the fixture after TearDown;
        // later tests must not search a folder that is gone.
        SetExtensionsFolderPath(nullptr);
        TextEditInputTest::TearDown();
    }
    // The language; Japanese finds its double-byte tables in the extensions folder.
    void UseLanguage(int32_t language) {
        // The path is empty when the temporary folder could not be made. The language then starts
        // without its table, and the routing test stops at its check of IsDoubleByteLanguage.
        if (language == kTwoByte && fExtensions.Path().size()) {
            const std::string support = fExtensions.Path() + "/" + kLanguageSupportFolderName;
            ::mkdir(support.c_str(), 0700);
            const std::vector<uint8_t> table = kzcharset::LoadHexFixture("ucvt-kind2.hex");
            // The stream is a temporary, closed at the end of this statement, so the table is
            // completely on disk before StartLanguage looks for it.
            std::ofstream(support + "/Japanese", std::ios::binary)
                .write(reinterpret_cast<const char*>(table.data()),
                       static_cast<std::streamsize>(table.size()));
            SetExtensionsFolderPath(fExtensions.Path().c_str());
        }
        // Every language but French types on the U.S. layout.
        KeyboardLayoutRef us = nullptr;
        // Done for each language before it starts, because the current layout is shared state and
        // a French row would otherwise leave its own to the rows that follow.
        if (KLGetKeyboardLayoutWithIdentifier(0, &us) == noErr) KLSetCurrentKeyboardLayout(us);
        StartLanguage(language);
    }
    // Sends the step's event to the window (the frame's handler, then the text engine's) and
    // lets the application handle what was posted.
    void Run(VFrameTextEdit* frame, const Step& step, std::vector<int>& posted) {
        // raw is kept apart from event because a Unicode-for-key event is built around the raw
        // key-down it came from. Both are references this method owns and releases at the end; for
        // the other kinds raw stays null.
        EventRef raw = nullptr;
        EventRef event = nullptr;
        switch (step.kind) {
        case Step::Unicode:
            raw = RawKey(kEventRawKeyDown, step.character, step.keyCode);
            event = UnicodeForKey(raw, step.text);
            break;
        case Step::RawDown:
            event = RawKey(kEventRawKeyDown, step.character, step.keyCode, step.modifiers);
            break;
        case Step::RawRepeat:
            event = RawKey(kEventRawKeyRepeat, step.character, step.keyCode);
            break;
        case Step::RawUp: {
            event = RawKey(kEventRawKeyUp, step.character, step.keyCode);
            EventRecord up{};
            up.what = keyUp;
            // A classic key message holds the key code in bits 8 to 15 and the character in the
            // low byte: the French circumflex key, code 33 with character 0, gives 0x2100.
            up.message = (uint32_t{step.keyCode} << 8) | step.character;
            // Each key-up gets a later time than the one before, so the dead-key tracking does not
            // see two of them at the same moment.
            up.when = ++fWhen;
            // The event sent to the window does not reach the dead-key tracking by itself here, so
            // the record is handed over directly, in the place of the application's loop.
            gIntlManagerRoot->TrackDeadKeys(&up);
            break;
        }
        case Step::Area:
            event = InputArea(step.fixed, step.text);
            break;
        }
        // The marker has to be on before the event is sent: it tells the frame's handler that the
        // application has already had this key, so it is let through and not posted again.
        if (step.marker) Mark(event, step.marker);
        SendEventToEventTarget(event, GetWindowEventTarget(Window()));
        // The first send may only post a key to the application. The text changes when Deliver has
        // the application handle it and the event comes back to the window, so the kinds are
        // collected here, step after step.
        for (int kind : Deliver(frame, true))
            posted.push_back(kind);
        ReleaseEvent(event);
        if (raw) ReleaseEvent(raw);
    }
    uint32_t fWhen = 100;
    kztest::TempFolder fExtensions{"kzkeys"};
};

// The round trip under test: the frame's handler holds a key back and posts it, the application
// sends it again with a marker, and the marked event passes on to the text engine. Rows with a
// marker enter at the second half, so they post nothing and still get their text. Dead keys,
// two-byte input and input areas are the exceptions to that path.
TEST_F(FrameKeys, KeyRoutingTable) {
    // The character is 0 because a dead key types nothing of its own. In the older French row it
    // posts nothing, its key-up goes through the dead-key tracking, and the "e" that follows is
    // posted once and comes out as U+00EA.
    const Step dead = Key(Step::RawDown, 0, kKeyCircumflexFrench);
    const Step deadUp = Key(Step::RawUp, 0, kKeyCircumflexFrench);
    const Step typedE = Key(Step::Unicode, 'e', kKeyE, u"e");
    const RoutingRow rows[] = {
        {"newer: a typed key goes round through the application",
         kNewer,
         kLanguageNotSet,
         0,
         {Key(Step::Unicode, 'a', kKeyA, u"a")},
         u"a",
         {keyDown},
         {5},
         false,
         false},
        {"newer: the process taking keyboard input gets the key",
         kNewer,
         kLanguageNotSet,
         9,
         {Key(Step::Unicode, 'a', kKeyA, u"a")},
         u"a",
         {keyDown},
         {9},
         false,
         false},
        {"newer: a key-down marker lets the engine take it",
         kNewer,
         kLanguageNotSet,
         0,
         {Key(Step::Unicode, 'b', 11, u"b", kEventParamKzKeyDown)},
         u"b",
         {},
         {},
         false,
         false},
        {"newer: so does an auto-key marker",
         kNewer,
         kLanguageNotSet,
         0,
         {Key(Step::Unicode, 'c', 8, u"c", kEventParamKzAutoKey)},
         u"c",
         {},
         {},
         false,
         false},
        {"newer: raw keys are not the frame's",
         kNewer,
         kLanguageNotSet,
         0,
         {Key(Step::RawDown, 'd', 2)},
         u"d",
         {},
         {},
         false,
         false},
        {"older: an unmarked Unicode key goes to the engine",
         kOlder,
         kLanguageNotSet,
         0,
         {Key(Step::Unicode, 'd', 2, u"d")},
         u"d",
         {},
         {},
         false,
         false},
        {"older: a raw key goes round through the application",
         kOlder,
         kLanguageNotSet,
         0,
         {Key(Step::RawDown, 'e', kKeyE)},
         u"e",
         {keyDown},
         {5},
         false,
         false},
        {"older: a marked repeat passes",
         kOlder,
         kLanguageNotSet,
         0,
         {Key(Step::RawRepeat, 'f', 3, u"", kEventParamKzAutoKey)},
         u"f",
         {},
         {},
         false,
         false},
        {"older: an unmarked key-up is posted",
         kOlder,
         kLanguageNotSet,
         0,
         {Key(Step::RawUp, 'g', 5)},
         u"",
         {keyUp},
         {5},
         false,
         false},
        {"older: a marked key-up passes",
         kOlder,
         kLanguageNotSet,
         0,
         {Key(Step::RawUp, 'g', 5, u"", kEventParamKzKeyUp)},
         u"",
         {},
         {},
         false,
         false},
        {"older: a dead key waits for the key it composes with",
         kOlder,
         kLanguageNotSet,
         0,
         {dead},
         u"",
         {},
         {},
         true,
         false},
        {"older French: '^' then 'e' gives e circumflex",
         kOlder,
         kFrench,
         0,
         {dead, deadUp, typedE},
         u"\u00EA",
         {keyDown},
         {5},
         false,
         false},
        {"newer French: '^' then 'e' gives e circumflex",
         kNewer,
         kFrench,
         0,
         {deadUp, typedE},
         u"\u00EA",
         {keyDown},
         {5},
         false,
         false},
        {"two-byte: a raw key goes round",
         kOlder,
         kTwoByte,
         0,
         {Key(Step::RawDown, 'a', kKeyA)},
         u"a",
         {keyDown},
         {5},
         false,
         false},
        {"two-byte: return is never posted",
         kOlder,
         kTwoByte,
         0,
         {Key(Step::RawDown, 13, 36)},
         u"",
         {},
         {},
         false,
         false},
        {"two-byte: nor is enter",
         kOlder,
         kTwoByte,
         0,
         {Key(Step::RawDown, 3, 76)},
         u"",
         {},
         {},
         false,
         false},
        {"two-byte: nor Command-space",
         kOlder,
         kTwoByte,
         0,
         {Key(Step::RawDown, ' ', 49, u"", 0, cmdKey)},
         u"",
         {},
         {},
         false,
         false},
        {"two-byte: a dead key is an ordinary key",
         kOlder,
         kTwoByte,
         0,
         {Key(Step::RawDown, '^', 22, u"", 0, shiftKey)},
         u"^",
         {keyDown},
         {5},
         false,
         false},
        {"input still composing: pending, nothing posted",
         kNewer,
         kLanguageNotSet,
         0,
         {Area(0, u"k")},
         u"",
         {},
         {},
         false,
         true},
        {"input confirmed whole: kind 44 to the engine's process",
         kNewer,
         kLanguageNotSet,
         9,
         {Area(0, u"k"), Area(-1, u"k")},
         u"k",
         {kInlineInputConfirmedEvent},
         {5},
         false,
         false},
        {"input confirmed in part: kind 44 too",
         kNewer,
         kLanguageNotSet,
         0,
         {Area(0, u"mn"), Area(2, u"mn")},
         u"m",
         {kInlineInputConfirmedEvent},
         {5},
         false,
         false},
    };
    // What a row could inherit from the one before is reset first, and in this order: the version,
    // then the language, then the engine's and the pending states. The frame is made last, when
    // all of it is in place.
    for (const RoutingRow& row : rows) {
        SCOPED_TRACE(row.name);
        fFrames.clear();
        fProcesses.clear();
        kzplat::SetSystemVersion(row.version);
        // The version is remembered once it has been asked for; without this the rows would go on
        // with the version of the first.
        ForgetSystemVersion();
        UseLanguage(row.language);
        // Makes sure that the Japanese table was really found. Otherwise the two-byte rows would
        // run as single-byte ones, and a wrong result would look like a routing error.
        ASSERT_EQ(IsDoubleByteLanguage(kLanguageNotSet), row.language == kTwoByte);
        VTextEngine::ResetProcessState();
        SetDeadKeyPending(false);
        // The pending flags are global and a row may end with one set, as the lone dead key and
        // the unfinished input area do, so they are cleared before the next frame sees a key.
        SetInlineInputPending(false);
        fHost.keyboardProcess = row.keyboardProcess;
        VFrameTextEdit* frame = NewFrame(kEditable);
        std::vector<int> posted;
        for (const Step& step : row.steps)
            Run(frame, step, posted);
        EXPECT_EQ(TextOf(frame), row.text);
        EXPECT_EQ(posted, row.posted);
        EXPECT_EQ(fProcesses, row.to);
        EXPECT_EQ(IsDeadKeyPending(), row.deadKeyPending);
        EXPECT_EQ(IsInlineInputPending(), row.inlinePending);
    }
}

// Counts what reaches the window's target after the frame's handler, and passes it on.
OSStatus CountingHandler(EventHandlerCallRef, EventRef, void* count) {
    ++*static_cast<int*>(count);
    // "Not handled" sends the event on to the next handler, so counting does not alter the route
    // it measures.
    return eventNotHandledErr;
}

// The expected text alone cannot tell who did the work, so throughEngine states whether the frame
// passed the event on. Forward delete at the end of the text leaves "abc" either way; only the
// count shows that the engine was asked.
struct DeleteRow {
    const char* name;
    std::u16string text;
    int32_t start, end;
    uint8_t code;
    bool readOnly;
    std::u16string after;
    bool throughEngine; // the event went on to the window's handlers
};

// The frame itself handles a deletion that reaches the start of the text and arrows in an empty
// text; the rest goes to the engine. From "abc", backspace at 1 is the frame's, backspace at 2 the
// engine's. Read-only text must swallow these keys: no change and nothing passed on.
TEST_F(FrameKeys, DeletionsAtTheStartAndArrowsInEmptyText) {
    const DeleteRow rows[] = {
        {"backspace after the first character", u"abc", 1, 1, 8, false, u"bc", false},
        {"forward delete at the start", u"abc", 0, 0, 127, false, u"bc", false},
        {"backspace over a selection from the start", u"abc", 0, 2, 8, false, u"c", false},
        {"forward delete over a selection from the start", u"abc", 0, 2, 127, false, u"c", false},
        {"backspace further on: the engine's", u"abc", 2, 2, 8, false, u"ac", true},
        {"forward delete further on: the engine's", u"abc", 1, 1, 127, false, u"ac", true},
        {"forward delete at the end", u"abc", 3, 3, 127, false, u"abc", true},
        {"left arrow in an empty text", u"", 0, 0, 28, false, u"", false},
        {"right arrow in an empty text", u"", 0, 0, 29, false, u"", false},
        {"up arrow in an empty text", u"", 0, 0, 30, false, u"", false},
        {"down arrow in an empty text", u"", 0, 0, 31, false, u"", false},
        {"an arrow in a text: the engine's", u"ab", 0, 0, 29, false, u"ab", true},
        {"read-only: backspace after the first character", u"abc", 1, 1, 8, true, u"abc", false},
        {"read-only: forward delete at the start", u"abc", 0, 0, 127, true, u"abc", false},
        {"read-only: backspace over a selection", u"abc", 0, 3, 8, true, u"abc", false},
    };
    // A read-only frame stays so when it is enterable too (the enterable option comes after).
    std::vector<std::pair<const DeleteRow*, uint32_t>> runs;
    for (const DeleteRow& row : rows) {
        // The pairs point into rows, which outlives runs. A read-only row is entered twice, the
        // second time with the enterable option added, with the same result expected.
        runs.push_back({&row, row.readOnly ? kReadOnly : kEditable});
        if (row.readOnly) runs.push_back({&row, kReadOnly | kTextEditEnterable});
    }
    for (const auto& [rowOf, options] : runs) {
        const DeleteRow& row = *rowOf;
        SCOPED_TRACE(row.name);
        SCOPED_TRACE(options);
        fFrames.clear();
        VFrameTextEdit* frame = NewFrame(options);
        SetText(frame, row.text);
        frame->SetSelection(row.start, row.end);
        int count = 0;
        EventHandlerRef spy = nullptr;
        // The spy listens for Unicode-for-key events alone, the kind that the application sends
        // back to the window.
        const EventTypeSpec types[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
        ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(Window()), CountingHandler, 1, types,
                                      &count, &spy),
                  noErr);
        // The key code is 51 in all the rows although the characters differ, so what happens has
        // to follow from the character.
        EventRef raw = RawKey(kEventRawKeyDown, row.code, 51);
        EventRef event = UnicodeForKey(raw, std::u16string(1, char16_t(row.code)));
        // Posted by the frame's handler (the spy, newer, sees it first and passes).
        SendEventToEventTarget(event, GetWindowEventTarget(Window()));
        // The spy has counted the first pass already. From here on the count stands for the event
        // coming back, and stays 0 if the frame keeps it.
        count = 0;
        Deliver(frame, false);
        EXPECT_EQ(TextOf(frame), row.after);
        EXPECT_EQ(count > 0, row.throughEngine);
        // The handler holds the address of count, a local of this pass through the loop; left
        // installed, it would write to a variable that no longer exists.
        RemoveEventHandler(spy);
        ReleaseEvent(event);
        ReleaseEvent(raw);
    }
}

// Moving the caret must not mark the text as edited, while typing and deleting must. The codes
// that leave the flag alone are 1, 4, 11, 12 and the arrows 28 to 31.
TEST_F(FrameKeys, NavigationKeysLeaveTheChangedFlag) {
    struct Row {
        uint8_t code;
        bool changes;
    } rows[] = {{1, false},  {4, false},  {11, false}, {12, false}, {28, false},
                {29, false}, {30, false}, {31, false}, {'a', true}, {8, true},
                {127, true}, {13, true},  {9, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.code));
        fFrames.clear();
        VFrameTextEdit* frame = NewFrame(kEditable | kTextEditMultiLine);
        SetText(frame, u"xyz");
        // With the caret between "x" and "yz", backspace and forward delete both have a character
        // to remove, so both really change the text.
        frame->SetSelection(1, 1);
        // Cleared after the set-up, so that the flag read at the end tells of the key alone.
        frame->SetChanged(false);
        EventRecord record{};
        record.what = keyDown;
        record.message = row.code;
        VKzEvent classic(record);
        // HandleKey takes the key from the application's current event, so the host has to point
        // to one during the call. It is a local object, and the pointer is taken back before the
        // object goes out of scope.
        fHost.current = &classic;
        VKeySwitch key(record, false);
        EXPECT_EQ(frame->HandleKey(key), 0);
        fHost.current = nullptr;
        EXPECT_EQ(frame->IsChanged(), row.changes);
    }
}

// These keys come as a classic event record with no Carbon event behind it. A letter replaces the
// selected "bc" of "abcd", giving "aqd"; the Mac byte 0x8E is converted to U+00E9 on the way in;
// and read-only text stays as it was.
TEST_F(FrameKeys, ClassicRecordsGoToTheEngineOrReplaceTheSelection) {
    struct Row {
        const char* name;
        uint8_t code;
        bool readOnly;
        std::u16string after;
    } rows[] = {
        {"a letter replaces the selection", 'q', false, u"aqd"},
        {"a Mac character converts", 0x8E, false, u"a\u00E9d"},
        {"backspace is the engine's", 8, false, u"ad"},
        {"read-only text takes no letter", 'q', true, u"abcd"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fFrames.clear();
        VFrameTextEdit* frame = NewFrame(row.readOnly ? kReadOnly : kEditable);
        SetText(frame, u"abcd");
        frame->SetSelection(1, 3);
        EventRecord record{};
        record.what = keyDown;
        // The message has just the character in its low byte; the key code is left at 0.
        record.message = row.code;
        VKzEvent classic(record);
        fHost.current = &classic;
        VKeySwitch key(record, false);
        frame->HandleKey(key);
        fHost.current = nullptr;
        EXPECT_EQ(TextOf(frame), row.after);
    }
}

// The same key record as a backspace elsewhere, but fHost.current is not set. With an event in
// place, backspace at 1 would leave "bc"; without one the text must stay whole.
TEST_F(FrameKeys, AKeyWithoutAnApplicationEventIsIgnored) {
    VFrameTextEdit* frame = NewFrame(kEditable);
    SetText(frame, u"abc");
    frame->SetSelection(1, 1);
    EventRecord record{};
    record.what = keyDown;
    record.message = 8;
    VKeySwitch key(record, false);
    frame->HandleKey(key);
    EXPECT_EQ(TextOf(frame), u"abc");
}

} // namespace

namespace {

using namespace kztextedit;

// When posting fails the key must not be lost: the frame's handler lets the event go on, and the
// engine inserts the "z" during this first send. That is why Deliver is not called here and the
// posted list has to be empty.
TEST_F(FrameKeys, AKeyThatCannotReachTheApplicationGoesToTheEngine) {
    VFrameTextEdit* frame = NewFrame(kEditable);
    gEngine = nullptr; // no application to post to
    EventRef raw = RawKey(kEventRawKeyDown, 'z', 6);
    EventRef event = UnicodeForKey(raw, u"z");
    SendEventToEventTarget(event, GetWindowEventTarget(Window()));
    EXPECT_TRUE(fHost.posted.empty());
    EXPECT_EQ(TextOf(frame), u"z");
    ReleaseEvent(event);
    ReleaseEvent(raw);
}

} // namespace
