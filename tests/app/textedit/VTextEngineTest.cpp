/*
 * Checks the text engine directly, by setting options, text and styles and comparing what the
 * engine answers with the controls of its underlying text object, with the window's property and
 * with drawn pixels. Windowless and windowed engines are both used, because focus handlers,
 * remembered fonts and the enterable option differ between them. The fixture owns the windows and
 * the port that tests ask for and releases them after the test body, when the engines local to it
 * are gone. Drawing tests clear the port, draw, and then look for ink or compare with the picture
 * of a second engine. Failing allocations, changed system versions and a host callback replaced by
 * a function here bring about states that a plain run would not reach.
 */
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>
#include <kzmac/TextEncodingConverter.h>

#include <cstring>
#include <string>
#include <vector>

#include "textedit/VTextEngine.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKeyboardManager.h"

namespace {

// 0x80000 is 1 << 19 and turns on option 19, the word wrap.
constexpr uint32_t kMultiLineWrapped = kEngineCreateMultiLine | 0x80000;

// Starts with an empty handle, which GetData grows to fit. The size is in bytes, so half of it is
// the number of units. With nothing to copy the handle is left alone, and it is disposed after the
// copy, since the text comes out of it.
std::u16string TextOf(VTextEngine& engine) {
    Handle h = NewHandle(0);
    const int32_t size = engine.GetData(h, 0, -1);
    std::u16string text(static_cast<size_t>(size) / 2, u'\0');
    if (size > 0) std::memcpy(text.data(), *h, static_cast<size_t>(size));
    DisposeHandle(h);
    return text;
}

// SetData takes a length in bytes, two for each unit: "hello" is passed as 10.
void SetText(VTextEngine& engine, const std::u16string& text, bool selection = false) {
    engine.SetData(reinterpret_cast<const UniChar*>(text.data()),
                   static_cast<int32_t>(text.size() * 2), selection);
}

// Reads the control from the text object itself, past the engine's own record of its options, so a
// test can tell an applied setting from a stored one. The engine must have a text object. Fetching
// that object can also bring pending keyboard settings in, which the last test relies on.
uint32_t Control(VTextEngine& engine, TXNControlTag tag) {
    TXNControlData data{};
    TXNGetTXNObjectControls(engine.GetTXNObject(), 1, &tag, &data);
    return data.uValue;
}

// Changes the control behind the engine's back, so a test can see later whether the engine wrote
// it again.
void SetControl(VTextEngine& engine, TXNControlTag tag, uint32_t value) {
    TXNControlData data{};
    data.uValue = value;
    TXNSetTXNObjectControls(engine.GetTXNObject(), false, 1, &tag, &data);
}

// Makes a Pascal string in one of four rotating buffers. A result stays valid for three further
// calls; the fourth overwrites it. Names may have up to 255 characters, since the length goes into
// one byte.
const unsigned char* P(const char* text) {
    static unsigned char buffers[4][256];
    static int next = 0;
    unsigned char* b = buffers[next++ % 4];
    b[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(b + 1, text, b[0]);
    return b;
}

// Windows and the port are made when a test asks for them, so tests without drawing or windows do
// not need either.
class TextEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        VTextEngine::ResetProcessState();
        kzplat::SetBoxGlyphs(true);
    }
    void TearDown() override {
        // The handler procedure belongs to the class and not to one engine, so it would otherwise
        // stay set for the next test.
        VTextEngine::SetWindowHandlerProc(nullptr);
        for (WindowRef w : fWindows)
            DisposeWindow(w);
        if (fPort) DisposePort(fPort);
        kzplat::SetBoxGlyphs(false);
        VTextEngine::ResetProcessState();
    }
    WindowRef NewWindow() {
        const Rect bounds{40, 40, 440, 640};
        // Passing -1 as the window to go behind places the new window in front. The fixture keeps
        // the window for TearDown, so tests do not dispose it.
        WindowRef w = NewCWindow(nullptr, &bounds, P("w"), true, documentProc,
                                 reinterpret_cast<WindowRef>(-1), false, 0);
        fWindows.push_back(w);
        return w;
    }
    // The port becomes current only when it is made. Later calls just return it, so a test that
    // switched to another port has to call Clear() or SetPort to come back.
    CGrafPtr Port() {
        if (!fPort) {
            fPort = CreateNewPort();
            SetPort(fPort);
            const Rect all{0, 0, 200, 400};
            EraseRect(&all);
        }
        return fPort;
    }
    // The columns of the port's row band top..bottom that hold any pixel other than white.
    std::vector<int> InkColumns(int16_t top, int16_t bottom, int16_t left, int16_t right) {
        // The break adds a column once however much ink it holds, and the columns are visited from
        // left to right. So front() is the leftmost ink and back() the rightmost. The port must
        // exist, since fPort is read directly.
        std::vector<int> columns;
        for (int16_t h = left; h < right; ++h)
            for (int16_t v = top; v < bottom; ++v)
                if (kzplat::PortPixel(fPort, h, v) != 0xFFFFFF) {
                    columns.push_back(h);
                    break;
                }
        return columns;
    }
    // The right and bottom edges are not included, as is usual for a Rect.
    std::vector<uint32_t> Pixels(const Rect& r) {
        std::vector<uint32_t> pixels;
        for (int16_t v = r.top; v < r.bottom; ++v)
            for (int16_t h = r.left; h < r.right; ++h)
                pixels.push_back(kzplat::PortPixel(fPort, h, v));
        return pixels;
    }
    void Clear() {
        // The port is made current before the erase, because EraseRect works on the current port.
        SetPort(Port());
        const Rect all{0, 0, 200, 400};
        EraseRect(&all);
    }

    std::vector<WindowRef> fWindows;
    CGrafPtr fPort = nullptr;
};

// Top, left, bottom, right: a view 20 pixels high and 100 wide.
const Rect kView{10, 10, 30, 110};

// --- the encodings of the Windows character sets ---

TEST(TextEngineEncodings, CharacterSetsMapBothWays) {
    struct Row {
        int32_t charset;
        TextEncoding encoding;
        int32_t back;
    };
    // The third number differs from the first where two character sets share an encoding: 129 and
    // 130 both give 3, which leads back to 129, and 186 and 238 both give 29, which leads back to
    // 238.
    const Row rows[] = {{0, 0, 0},      {2, 33, 2},    {128, 1, 128}, {129, 3, 129},
                        {130, 3, 129},  {136, 2, 136}, {161, 6, 161}, {162, 35, 162},
                        {163, 30, 163}, {177, 5, 177}, {178, 4, 178}, {186, 29, 238},
                        {238, 29, 238}, {204, 7, 204}, {222, 21, 222}};
    for (const Row& row : rows) {
        EXPECT_EQ(TextEncodingFromCharset(row.charset), row.encoding) << row.charset;
        EXPECT_EQ(CharsetFromTextEncoding(row.encoding), row.back) << row.charset;
    }
    // Character sets 77 and 1 take the application's encoding, which is asked for at run time and
    // not written as a number. In the other direction, the encodings without a character set here
    // give 1.
    EXPECT_EQ(TextEncodingFromCharset(77), GetApplicationTextEncoding());
    EXPECT_EQ(TextEncodingFromCharset(1), GetApplicationTextEncoding());
    EXPECT_EQ(CharsetFromTextEncoding(0x100), 1);
    EXPECT_EQ(CharsetFromTextEncoding(8), 1);
}

// --- options ---

TEST_F(TextEngineTest, OptionsStoreReadControlsOrAnswerTheirConstants) {
    // The options fall into groups: some are stored, some are constants, some are fixed at
    // creation, and some live in controls of the text object. The last group is checked twice, in
    // the control and through the engine.
    VTextEngine engine(kView, nullptr, kEngineCreateDragAndDrop);
    ASSERT_NE(engine.GetTXNObject(), nullptr);
    // Stored, read back as set.
    for (int32_t option : {2, 3, 4, 5, 7, 8, 10, 13, 20, 23}) {
        engine.SetOption(option, 1);
        EXPECT_EQ(engine.GetOption(option), 1) << option;
        engine.SetOption(option, 0);
        EXPECT_EQ(engine.GetOption(option), 0) << option;
    }
    // Constants whatever is set.
    for (int32_t option : {6, 12, 16, 17, 21}) {
        engine.SetOption(option, 1);
        EXPECT_EQ(engine.GetOption(option), 0) << option;
    }
    // Not in the table: nothing set, 1 read.
    for (int32_t option : {14, 0, 24, -3}) {
        // The 0 is set on purpose, so the 1 read back cannot come from the call.
        engine.SetOption(option, 0);
        EXPECT_EQ(engine.GetOption(option), 1) << option;
    }
    // Fixed at creation.
    EXPECT_EQ(engine.GetOption(22), 1);
    engine.SetOption(22, 0);
    EXPECT_EQ(engine.GetOption(22), 1);
    EXPECT_EQ(engine.GetOption(1), 0);
    // The controls.
    engine.SetOption(9, 1);
    EXPECT_EQ(Control(engine, kTXNLineDirectionTag), kTXNRightToLeft);
    EXPECT_EQ(engine.GetOption(9), 1);
    engine.SetOption(11, 1);
    EXPECT_EQ(Control(engine, kTXNIOPrivilegesTag), kTXNReadOnly);
    EXPECT_EQ(engine.GetOption(11), 1);
    // On this engine, read-only and enterable read as opposites: with option 11 on, option 18
    // reads 0, and taking 11 off brings it back to 1 without setting it.
    EXPECT_EQ(engine.GetOption(18), 0);
    engine.SetOption(11, 0);
    EXPECT_EQ(engine.GetOption(18), 1);
    engine.SetOption(15, 1);
    EXPECT_EQ(Control(engine, kTXNDrawSelectionWhenInactiveTag), 1u);
    EXPECT_EQ(engine.GetOption(15), 1);
    engine.SetOption(19, 1);
    EXPECT_EQ(Control(engine, kTXNWordWrapStateTag), kTXNAutoWrap);
    EXPECT_EQ(engine.GetOption(19), 1);
    engine.SetOption(19, 0);
    EXPECT_EQ(Control(engine, kTXNWordWrapStateTag), kTXNNoAutoWrap);
    EXPECT_EQ(engine.GetOption(19), 0);

    // Options 1 and 22 come from the creation flags, so this second engine, made with the other
    // flag, gives the opposite answers.
    VTextEngine multi(kView, nullptr, kEngineCreateMultiLine);
    EXPECT_EQ(multi.GetOption(1), 1);
    EXPECT_EQ(multi.GetOption(22), 0);
}

TEST_F(TextEngineTest, CreationFlagsSetTheirOptions) {
    // Each flag 1 << n sets option n.
    VTextEngine engine(kView, nullptr, 0x8 | 0x20 | 0x2000 | 0x100000 | 0x80000);
    EXPECT_EQ(engine.GetOption(3), 1);
    EXPECT_EQ(engine.GetOption(5), 1);
    EXPECT_EQ(engine.GetOption(13), 1);
    EXPECT_EQ(engine.GetOption(20), 1);
    EXPECT_EQ(engine.GetOption(19), 1);
    EXPECT_EQ(engine.GetOption(10), 0);
    // 0x40000 is option 18: without it the windowless engine stays writable all the same.
    EXPECT_EQ(engine.GetOption(18), 1);
    VTextEngine suspended(kView, nullptr, kEngineCreateSuspended);
    EXPECT_EQ(suspended.GetOption(23), 1);
}

TEST_F(TextEngineTest, TurningThePasswordOnTwiceEchoesOnce) {
    VTextEngine engine(kView, nullptr, 0);
    // Turning the password option on also stops the keyboard synchronisation, and that side effect
    // serves as the trace of a call in this test.
    engine.SetOption(10, 1);
    EXPECT_EQ(engine.GetOption(10), 1);
    EXPECT_EQ(Control(engine, kTXNKeyboardSyncStateTag), kTXNNoSyncKeyboard);
    // A second turn-on makes no call: the keyboard setting changed since stays.
    SetControl(engine, kTXNKeyboardSyncStateTag, kTXNSyncKeyboard);
    // Any value other than 0 would count as on; 5 is used to show that it is not taken for a
    // change from 1.
    engine.SetOption(10, 5);
    EXPECT_EQ(Control(engine, kTXNKeyboardSyncStateTag), kTXNSyncKeyboard);
    engine.SetOption(10, 0);
    EXPECT_EQ(engine.GetOption(10), 0);
}

TEST_F(TextEngineTest, AReadOnlyEngineTakesProgrammaticChanges) {
    VTextEngine engine(kView, nullptr, kEngineCreateStyled);
    // Read-only is set first, so the text, font, face and colours below are applied to an engine
    // that is already read-only.
    engine.SetOption(11, 1);
    SetText(engine, u"abc");
    engine.SetTextFont(P("Geneva"), 18, -1);
    engine.SetTextFace(kEngineBold, true);
    engine.SetTextColor(0x0000FF);
    engine.SetBackgroundColor(0x00FF00);
    // Font and face are read from the selection, so the whole text is selected before the reads.
    engine.SelectAll();
    EXPECT_EQ(TextOf(engine), u"abc");
    Str255 name = {};
    int32_t size = 0;
    EXPECT_EQ(engine.GetFont(name, &size, nullptr), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Geneva");
    EXPECT_EQ(size, 18);
    EXPECT_EQ(engine.GetFace(kEngineBold), 1);
    EXPECT_EQ(engine.GetColor(), 0x0000FFu);
    EXPECT_EQ(engine.GetBackgroundColor(), 0x00FF00u);
    // Still read-only after every change.
    EXPECT_EQ(Control(engine, kTXNIOPrivilegesTag), kTXNReadOnly);
}

TEST_F(TextEngineTest, EnterableOffKeepsAWindowlessEngineWritable) {
    VTextEngine windowless(kView, nullptr, 0);
    // Without a window, turning option 18 off has no effect: selection and writing stay on and the
    // option reads 1. With a window, the same call turns the selection off and the option reads 0.
    windowless.SetOption(18, 0);
    EXPECT_EQ(Control(windowless, kTXNSelectionStateTag), kTXNSelectionOn);
    EXPECT_EQ(Control(windowless, kTXNIOPrivilegesTag), kTXNReadWrite);
    EXPECT_EQ(windowless.GetOption(18), 1);

    // 0x40000 is 1 << 18, so this engine starts enterable.
    VTextEngine windowed(kView, NewWindow(), 0x40000);
    EXPECT_EQ(windowed.GetOption(18), 1);
    windowed.SetOption(18, 0);
    EXPECT_EQ(Control(windowed, kTXNSelectionStateTag), kTXNSelectionOff);
    EXPECT_EQ(windowed.GetOption(18), 0);
    windowed.SetOption(18, 1);
    EXPECT_EQ(Control(windowed, kTXNSelectionStateTag), kTXNSelectionOn);
    EXPECT_EQ(windowed.GetOption(18), 1);
}

// Enterable on (option 18), set after the read-only option (11) as a frame's options are, keeps
// the engine read-only, windowed or not; only the read-only option taken off makes it writable.
TEST_F(TextEngineTest, EnterableNeverLiftsTheReadOnlyOption) {
    VTextEngine windowless(kView, nullptr, 0);
    VTextEngine windowed(kView, NewWindow(), 0);
    // Both engines go through the same steps, because option 18 treats them differently elsewhere.
    for (VTextEngine* engine : {&windowless, &windowed}) {
        SCOPED_TRACE(engine == &windowed ? "windowed" : "windowless");
        engine->SetOption(11, 1);
        engine->SetOption(18, 1);
        EXPECT_EQ(Control(*engine, kTXNIOPrivilegesTag), kTXNReadOnly);
        EXPECT_EQ(engine->GetOption(11), 1);
        // Turning option 18 off and on again is another way to the writable state, and it must not
        // get past read-only either.
        engine->SetOption(18, 0);
        engine->SetOption(18, 1);
        EXPECT_EQ(Control(*engine, kTXNIOPrivilegesTag), kTXNReadOnly);
        engine->SetOption(11, 0);
        EXPECT_EQ(Control(*engine, kTXNIOPrivilegesTag), kTXNReadWrite);
        // Option 18 was turned on while read-only hid it, and it reads 1 as soon as read-only is
        // gone.
        EXPECT_EQ(engine->GetOption(18), 1);
    }
}

// --- faces, colours and fonts ---

TEST_F(TextEngineTest, FacesReadMixedOverAPartlyStyledSelection) {
    VTextEngine engine(kView, nullptr, kEngineCreateStyled);
    // Characters 0 and 1 become bold while 2 and 3 stay plain, so the selection of 0 to 4 crosses
    // a change of face.
    SetText(engine, u"abcd");
    engine.SetSelection(0, 2);
    engine.SetSelectionFace(kEngineBold, true);
    EXPECT_EQ(engine.GetFace(kEngineBold), 1);
    engine.SetSelection(0, 4);
    EXPECT_EQ(engine.GetFace(kEngineBold), kEngineFaceMixed);
    // The face as a whole is mixed, so every bit reads mixed.
    EXPECT_EQ(engine.GetFace(kEngineItalic), kEngineFaceMixed);
    // This selection lies within the plain half, so its face is uniform and single bits can be
    // read again. Italic goes on and off while underline stays, which shows that a bit is changed
    // without touching its neighbours.
    engine.SetSelection(2, 4);
    engine.SetSelectionFace(kEngineItalic, true);
    engine.SetSelectionFace(kEngineUnderline, true);
    engine.SetSelectionFace(kEngineItalic, false);
    EXPECT_EQ(engine.GetFace(kEngineItalic), 0);
    EXPECT_EQ(engine.GetFace(kEngineUnderline), 1);
}

TEST_F(TextEngineTest, AnUnchangedWholeTextColourKeepsTheStyleCurrent) {
    VTextEngine engine(kView, nullptr, 0);
    SetText(engine, u"abc");
    engine.SetTextColor(0x102030);
    // A new colour makes the style stale, and a drawing makes it current again. The test uses this
    // flag to see which calls had work to do.
    EXPECT_FALSE(engine.IsStyleCurrent());
    engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), kView, nullptr, 0);
    EXPECT_TRUE(engine.IsStyleCurrent());
    engine.SetTextColor(0x102030);
    EXPECT_TRUE(engine.IsStyleCurrent());
    // The colour is the same, but setting it for the selection makes the style stale even so,
    // unlike setting it for the whole text.
    engine.SetSelectionColor(0x102030);
    EXPECT_FALSE(engine.IsStyleCurrent());
    // Drawn again so that the style is current before the next call; otherwise the stale state
    // below could be left over from the selection colour.
    engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), kView, nullptr, 0);
    engine.SetTextColor(0x405060);
    EXPECT_FALSE(engine.IsStyleCurrent());
    EXPECT_EQ(engine.GetColor(), 0x405060u);
}

TEST_F(TextEngineTest, AWindowlessEngineRemembersAFontNameTheTextEngineDidNotTake) {
    VTextEngine engine(kView, nullptr, 0);
    // A null name and -1 for size or character set mean that this part is not given.
    engine.SetTextFont(P("No Such Face"), -1, -1);
    const unsigned char* remembered = engine.GetRememberedFontName();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(remembered + 1), remembered[0]),
              "No Such Face");
    engine.SetTextFont(P("Monaco"), -1, -1);
    // A name is a Pascal string, so a 0 in its first byte means that no name is remembered. Taking
    // a font that exists clears the earlier name.
    EXPECT_EQ(engine.GetRememberedFontName()[0], 0);
    engine.SetTextFont(nullptr, 14, -1);
    // The size was taken by the text object, so there is nothing to remember, and -1 says so.
    EXPECT_EQ(engine.GetRememberedFontSize(), -1);

    // With a window nothing is remembered, not even the name that was not taken.
    VTextEngine windowed(kView, NewWindow(), 0);
    windowed.SetTextFont(P("No Such Face"), 14, -1);
    EXPECT_EQ(windowed.GetRememberedFontName()[0], 0);
    EXPECT_EQ(windowed.GetRememberedFontSize(), -1);
}

TEST_F(TextEngineTest, FontReadsAnswerOneWhenMixed) {
    VTextEngine engine(kView, nullptr, kEngineCreateStyled);
    SetText(engine, u"abcd");
    engine.SetSelection(0, 2);
    engine.SetSelectionFont(nullptr, 20, 162);
    // The range is selected again before the read, so the result does not depend on what setting
    // the font did to the selection.
    engine.SetSelection(0, 2);
    int32_t size = -5, charset = -5;
    EXPECT_EQ(engine.GetFont(nullptr, &size, &charset), noErr);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(charset, 162);
    engine.SetSelection(0, 4);
    // The size is reset to a value that no font has, to show that a mixed selection answers 1 and
    // leaves the variable alone.
    size = -5;
    EXPECT_EQ(engine.GetFont(nullptr, &size, nullptr), 1);
    EXPECT_EQ(size, -5);
}

// --- the window property and the window handler ---

int gHandled = 0;
// Counts its calls and then reports the event as not handled, so it goes on to other handlers as
// if this one were not there.
OSStatus CountingHandler(EventHandlerCallRef, EventRef, void*) {
    ++gHandled;
    return eventNotHandledErr;
}

TextEngineWindowProperty PropertyOf(WindowRef window) {
    TextEngineWindowProperty property;
    // A count that no test reaches, so a successful read which does not fill in the property would
    // be noticed. A window without the property reads as 0 engines.
    property.count = 99;
    uint32_t size = 0;
    if (GetWindowProperty(window, kTextEnginePropertyCreator, kTextEnginePropertyTag,
                          sizeof property, &size, &property) != noErr)
        property.count = 0;
    return property;
}

TEST_F(TextEngineTest, TwoEnginesInAWindowCountTwoAndTheHandlerLeavesWithTheLast) {
    // Set before an engine takes the focus, since that is when the handler is installed.
    VTextEngine::SetWindowHandlerProc(CountingHandler);
    WindowRef window = NewWindow();
    // The engines are on the heap so that the test can delete them one at a time and look at the
    // window in between.
    auto* first = new VTextEngine(kView, window, 0x40000);
    auto* second = new VTextEngine(Rect{40, 10, 60, 110}, window, 0x40000);
    EXPECT_EQ(PropertyOf(window).count, 2u);
    // Creating an engine raises the count, but the handler waits for the first focus.
    EXPECT_EQ(PropertyOf(window).handler, nullptr);
    first->SetFocus(true);
    EXPECT_TRUE(first->IsFocused());
    EventHandlerRef installed = PropertyOf(window).handler;
    ASSERT_NE(installed, nullptr);
    // The handler sees the window's text events.
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0,
                          kEventAttributeNone, &event),
              noErr);
    gHandled = 0;
    SendEventToEventTarget(event, GetWindowEventTarget(window));
    EXPECT_EQ(gHandled, 1);
    // A second focus keeps the one handler.
    second->SetFocus(true);
    EXPECT_EQ(PropertyOf(window).handler, installed);
    delete first;
    EXPECT_EQ(PropertyOf(window).count, 1u);
    // The handler belongs to the window and not to the engine whose focus installed it: it
    // outlives the first engine and goes with the second, when the count falls from 1 to 0.
    EXPECT_EQ(PropertyOf(window).handler, installed);
    delete second;
    EXPECT_EQ(PropertyOf(window).count, 0u);
    EXPECT_EQ(PropertyOf(window).handler, nullptr);
    // The same event is sent once more after the count is reset. 0 shows that the handler is
    // really gone from the window, and not just from the property.
    gHandled = 0;
    SendEventToEventTarget(event, GetWindowEventTarget(window));
    EXPECT_EQ(gHandled, 0);
    ReleaseEvent(event);
}

TEST_F(TextEngineTest, LosingTheFocusRemovesTheHandler) {
    VTextEngine::SetWindowHandlerProc(CountingHandler);
    WindowRef window = NewWindow();
    VTextEngine engine(kView, window, 0x40000);
    engine.SetFocus(true);
    EXPECT_NE(PropertyOf(window).handler, nullptr);
    engine.SetFocus(false);
    EXPECT_EQ(PropertyOf(window).handler, nullptr);
    // Losing the focus removes the handler but not the engine, which still counts as one in the
    // window.
    EXPECT_EQ(PropertyOf(window).count, 1u);
    // A windowless engine registers nothing.
    VTextEngine windowless(kView, nullptr, 0);
    windowless.SetFocus(true);
    EXPECT_TRUE(windowless.IsFocused());
}

// --- a text object that could not be made ---

TEST_F(TextEngineTest, AnEngineWithoutATextObjectDoesNothingAndAnswersEmpty) {
    const Rect r = kView;
    long made = 0;
    // Fails a different allocation in each pass, from the first to the 39th, and looks at the
    // engines that came out without a text object.
    for (long step = 1; step < 40; ++step) {
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        VTextEngine engine(r, nullptr, kEngineCreateMultiLine);
        // Ends the failing before the checks, so that the helpers and the port can allocate.
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        if (engine.GetTXNObject()) {
            ++made;
            continue;
        }
        SetText(engine, u"abc");
        engine.SetTextFont(P("Geneva"), 12, 0);
        engine.SetOption(10, 1);
        engine.SetFocus(true);
        // A null handle is acceptable here because there is no text to copy.
        EXPECT_EQ(engine.GetData(nullptr, 0, -1), 0) << step;
        EXPECT_EQ(engine.DataSize(kDataSizeCharacters), 0) << step;
        EXPECT_EQ(engine.OffsetFromPoint(1, 1), -1) << step;
        EXPECT_EQ(engine.GetFirstVisibleOffset(), -1) << step;
        EXPECT_EQ(engine.GetLineCount(), 0) << step;
        // Both start at 7, so the zero shows that Measure writes its results even without a text
        // object. The or of the two is 0 only if both are.
        int32_t w = 7, h = 7;
        engine.Measure(&w, &h, nullptr, 0);
        EXPECT_EQ(w | h, 0) << step;
        const UniChar text[] = {'a'};
        engine.Measure(&w, &h, text, 1);
        EXPECT_EQ(w | h, 0) << step;
        engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), r, nullptr, 0);
    }
    // At least one engine must have been made, which shows that creation succeeds when the failing
    // step does not hit something it needs.
    EXPECT_GT(made, 0);
}

// --- text data and scrolling ---

std::u16string Lines(int count, char16_t mark) {
    // The return goes between the lines and not after the last one, so Lines(10, u'a') has exactly
    // ten lines: a0, a1, up to a9. The digit starts again at 0 after 9.
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += u'\r';
        text += mark;
        text += static_cast<char16_t>(u'0' + i % 10);
    }
    return text;
}

TEST_F(TextEngineTest, ReplacingTheTextWithAsManyLinesKeepsTheScroll) {
    // The view is 40 pixels high, less than ten lines need, so there is something to scroll.
    VTextEngine engine(Rect{10, 10, 50, 110}, NewWindow(), kMultiLineWrapped | 0x40000);
    engine.SetVisible(true);
    SetText(engine, Lines(10, u'a'));
    const int32_t lines = engine.GetLineCount();
    ASSERT_EQ(lines, 10);
    int32_t scroll = 40;
    int32_t none = 0;
    // The vertical distance comes before the horizontal one: 40 pixels down, none across.
    TXNScroll(engine.GetTXNObject(), kTXNScrollUnitsInPixels, kTXNScrollUnitsInPixels, &scroll,
              &none);
    int32_t h = 0, before = 0;
    engine.PointFromOffset(0, &h, &before);
    // Positions count from the view's corner, so a negative value means that the start of the text
    // lies above the view. Without that, the comparison below would prove nothing.
    ASSERT_LT(before, 0);
    SetText(engine, Lines(10, u'b'));
    int32_t after = 0;
    engine.PointFromOffset(0, &h, &after);
    EXPECT_EQ(after, before);
    // Another count of lines goes back to the caret at 0.
    SetText(engine, Lines(12, u'c'));
    engine.PointFromOffset(0, &h, &after);
    EXPECT_EQ(after, 0);
    int32_t start = -1, end = -1;
    engine.GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

// Default and right alignment alike: the text wider than the view starts at the view's left
// once scrolled back to the caret at 0.
TEST_F(TextEngineTest, SettingTheWholeTextOfASingleLineFieldScrollsBackToTheCaretAtZero) {
    for (int32_t alignment : {0, 2}) {
        SCOPED_TRACE(alignment);
        VTextEngine engine(kView, NewWindow(), 0x40000);
        engine.SetVisible(true);
        if (alignment != 0) engine.SetJustification(alignment, true);
        SetText(engine, std::u16string(80, u'w'));
        // Puts the caret at the end and scrolls to it, so that the start of the text lies left of
        // the view, as the assertion on h confirms.
        engine.SetSelection(80, 80);
        engine.ScrollToSelection(true, true, false);
        int32_t h = 0, v = 0;
        engine.PointFromOffset(0, &h, &v);
        ASSERT_LT(h, 0);
        // Old and new text both have a single line, yet the scroll is not kept: the rule for equal
        // line counts applies to fields of several lines.
        SetText(engine, std::u16string(70, u'x'));
        int32_t start = -1, end = -1;
        engine.GetSelection(&start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 0);
        engine.PointFromOffset(0, &h, &v);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(v, 0);
    }
}

TEST_F(TextEngineTest, ASingleLineFieldFollowsTheCaretSideways) {
    VTextEngine engine(kView, NewWindow(), 0x40000);
    engine.SetVisible(true);
    SetText(engine, std::u16string(80, u'x'));
    engine.SetSelection(50, 50);
    int32_t h = 0, v = 0;
    engine.PointFromOffset(50, &h, &v);
    // The caret must start beyond the 100 pixels of the view, otherwise there would be no reason
    // to scroll.
    ASSERT_GT(h, kView.right - kView.left);
    engine.ScrollToSelection(true, true, false);
    engine.PointFromOffset(50, &h, &v);
    // The scroll brings the caret to the left edge of the view, not just inside its right edge.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    // Not asked sideways: nothing moves.
    engine.SetSelection(10, 10);
    int32_t before = 0;
    engine.PointFromOffset(10, &before, &v);
    engine.ScrollToSelection(true, false, true);
    engine.PointFromOffset(10, &h, &v);
    EXPECT_EQ(h, before);
}

TEST_F(TextEngineTest, SettingTheSameJustificationMovesNothing) {
    VTextEngine engine(kView, NewWindow(), 0x40000);
    engine.SetVisible(true);
    SetText(engine, std::u16string(80, u'x'));
    // Caret and scroll are moved away from 0 first, since a justification that was applied again
    // could reset them unnoticed if they were still there.
    engine.SetSelection(40, 40);
    engine.ScrollToSelection(true, true, false);
    int32_t h = 0, v = 0;
    engine.PointFromOffset(0, &h, &v);
    ASSERT_LT(h, 0);
    // The engine already has the default alignment, so neither way of setting it may scroll the
    // text or move the selection.
    engine.Justify(kAlignDefault, false);
    engine.SetJustification(kAlignDefault, false);
    int32_t after = 0;
    engine.PointFromOffset(0, &after, &v);
    EXPECT_EQ(after, h);
    int32_t start = 0, end = 0;
    engine.GetSelection(&start, &end);
    EXPECT_EQ(start, 40);
    EXPECT_EQ(end, 40);
    // Centred is remembered and read back.
    engine.SetJustification(kAlignCentred, false);
    EXPECT_EQ(engine.GetAlignment(), kAlignCentred);
    engine.GetSelection(&start, &end);
    EXPECT_EQ(start, 40);
    engine.SetJustification(kAlignLeft, true);
    EXPECT_EQ(engine.GetAlignment(), kAlignLeft);
}

TEST_F(TextEngineTest, AnOffsetOutsideAnyTextIsMinusOne) {
    VTextEngine engine(Rect{10, 10, 110, 210}, NewWindow(), kMultiLineWrapped | 0x40000);
    engine.SetVisible(true);
    // The return counts as a character: "abc" has offsets 0 to 2, the return 3, and the second
    // line starts at 4.
    SetText(engine, u"abc\rdef");
    EXPECT_EQ(engine.OffsetFromPoint(1, 2), 0);
    // 90 pixels down is inside the view, 100 pixels high, but below both lines, so no offset
    // belongs to that point.
    EXPECT_EQ(engine.OffsetFromPoint(5, 90), -1);
    EXPECT_EQ(engine.GetFirstVisibleOffset(), 0);
    int32_t h = 0, v = 0;
    engine.PointFromOffset(4, &h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_GT(v, 0);
    // The small step right and down moves the point from the line's corner into its first
    // character, and the way back gives offset 4 again.
    EXPECT_EQ(engine.OffsetFromPoint(h + 1, v + 2), 4);
}

TEST_F(TextEngineTest, DataCountsBytesAndCharactersAndCopiesRanges) {
    VTextEngine engine(kView, nullptr, kEngineCreateMultiLine);
    SetText(engine, u"hello");
    EXPECT_EQ(engine.DataSize(kDataSizeBytes), 10);
    EXPECT_EQ(engine.DataSize(kDataSizeCharacters), 5);
    EXPECT_EQ(engine.DataSize(kDataSizeLimitedCharacters), 5);
    // A kind of size that the engine does not know answers 0.
    EXPECT_EQ(engine.DataSize(9), 0);
    // The handle starts with 3 bytes, too few for the result. Characters 1 and 2 of "hello" are
    // two units, 4 bytes, and GetData sizes the handle to exactly that.
    Handle h = NewHandle(3);
    EXPECT_EQ(engine.GetData(h, 1, 3), 4);
    EXPECT_EQ(GetHandleSize(h), 4);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(*h), 2), u"el");
    DisposeHandle(h);
    // The selection 1 to 4 holds "ell"; replacing it with "ipp" gives "hippo".
    engine.SetSelection(1, 4);
    SetText(engine, u"ipp", true);
    EXPECT_EQ(TextOf(engine), u"hippo");
}

TEST_F(TextEngineTest, MovingTheViewMovesTheDestinationByTheSameEdges) {
    VTextEngine engine(kView, nullptr, kEngineCreateMultiLine);
    TXNLongRect before{}, after{};
    Rect view{};
    TXNGetRectBounds(engine.GetTXNObject(), &view, &before, nullptr);
    // The view goes from 10, 10, 30, 110 to 20, 15, 50, 135 in the order top, left, bottom, right.
    // The edges move by 10, 5, 20 and 25, and each edge of the destination moves by the distance
    // of its own counterpart, not by that of the corner.
    engine.SetViewRect(Rect{20, 15, 50, 135});
    TXNGetRectBounds(engine.GetTXNObject(), &view, &after, nullptr);
    EXPECT_EQ(after.top - before.top, 10);
    EXPECT_EQ(after.left - before.left, 5);
    EXPECT_EQ(after.bottom - before.bottom, 20);
    EXPECT_EQ(after.right - before.right, 25);
    Rect read{};
    engine.GetViewRect(&read);
    EXPECT_EQ(read.left, 15);
    EXPECT_EQ(read.right, 135);
}

// --- static drawing and measuring ---

TEST_F(TextEngineTest, UnwrappedMeasureIsTheWholeLine) {
    // The same 40 letters are measured in a view of 50 pixels and in one of 2000. Equal results
    // above 50 show that the view does not limit a line that is not wrapped.
    const std::u16string text(40, u'm');
    VTextEngine narrow(Rect{0, 0, 20, 50}, nullptr, 0);
    VTextEngine wide(Rect{0, 0, 20, 2000}, nullptr, 0);
    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    narrow.Measure(&w1, &h1, reinterpret_cast<const UniChar*>(text.data()), 40);
    wide.Measure(&w2, &h2, reinterpret_cast<const UniChar*>(text.data()), 40);
    EXPECT_GT(w1, 50);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    // Wrapped, the same text takes several lines within the width.
    std::u16string words;
    // The spaces give the wrapping places to break; one long word would have none.
    for (int i = 0; i < 10; ++i)
        words += u"mm ";
    VTextEngine wrapped(Rect{0, 0, 20, 50}, nullptr, kMultiLineWrapped);
    int32_t w3 = 0, h3 = 0;
    wrapped.Measure(&w3, &h3, reinterpret_cast<const UniChar*>(words.data()),
                    static_cast<int32_t>(words.size()));
    EXPECT_LE(w3, 50);
    EXPECT_GT(h3, h1);
    // The engine's own text.
    SetText(narrow, text);
    int32_t w4 = 0, h4 = 0;
    narrow.Measure(&w4, &h4, nullptr, 0);
    EXPECT_GT(w4, 0);
    EXPECT_GT(h4, 0);
}

TEST_F(TextEngineTest, RightAlignedUnwrappedTextDrawsAtTheRightOrFromTheLeftWhenWider) {
    // The box spans columns 100 to 199 and rows 10 to 29.
    const Rect box{10, 100, 30, 200};
    VTextEngine engine(box, nullptr, 0);
    engine.SetJustification(kAlignRight, false);
    SetText(engine, u"ab");
    Clear();
    engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    // The search covers the full width of the port and not just the box, so ink drawn outside
    // would be found.
    std::vector<int> ink = InkColumns(10, 30, 0, 400);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.back(), 190);
    EXPECT_LT(ink.back(), 200);
    // Nothing outside the box.
    EXPECT_GE(ink.front(), 100);

    // Wider than the box: from its left edge.
    SetText(engine, std::u16string(40, u'w'));
    Clear();
    engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    ink = InkColumns(10, 30, 0, 400);
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.front(), 102);
    // 199 is the last column inside the box: the text fills it to the edge and is cut there.
    EXPECT_EQ(ink.back(), 199);

    // Two trailing spaces keep their width at the right edge.
    SetText(engine, u"a");
    Clear();
    engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    // Where the ink of a lone letter ends is the reference for the same letter followed by two
    // spaces, whose ink must end at least 8 pixels further left.
    const int plainEnd = InkColumns(10, 30, 0, 400).back();
    SetText(engine, u"a  ");
    Clear();
    engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    ink = InkColumns(10, 30, 0, 400);
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.back(), plainEnd - 8);
}

TEST_F(TextEngineTest, APasswordEngineDrawsOneBulletPerCharacter) {
    kzplat::SetBoxGlyphs(false); // the outline font, whose glyphs differ
    const Rect box{10, 10, 30, 200};
    VTextEngine password(box, nullptr, 0);
    password.SetOption(10, 1);
    SetText(password, u"secret");
    // The masking concerns the drawing alone: reading the text gives the characters as they were
    // set.
    EXPECT_EQ(TextOf(password), u"secret");
    Clear();
    password.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    const std::vector<uint32_t> drawn = Pixels(box);

    // The expected picture is made by a second engine that holds six real bullets, one for each
    // character of "secret". The third engine shows that the unmasked word looks different, so the
    // match above means something.
    VTextEngine bullets(box, nullptr, 0);
    SetText(bullets, std::u16string(6, u'\u2022'));
    Clear();
    bullets.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    EXPECT_EQ(Pixels(box), drawn);

    VTextEngine clear(box, nullptr, 0);
    SetText(clear, u"secret");
    Clear();
    clear.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    EXPECT_NE(Pixels(box), drawn);
}

TEST_F(TextEngineTest, MixedSizesDrawUnwrappedAsTwelvePoints) {
    // An unwrapped right-aligned text draws its last 16000 / size characters: a size that is
    // not the same throughout counts as 12, so of 1400 W and 1400 i the last 1333, all i, are
    // drawn (from the box's left edge, being wider than the box), at 12 points.
    const Rect box{10, 10, 40, 300};
    VTextEngine engine(box, nullptr, kEngineCreateStyled);
    engine.SetJustification(kAlignRight, false);
    SetText(engine, std::u16string(1400, u'W') + std::u16string(1400, u'i'));
    // Taking the size of either half would give another length: 16000 / 10 = 1600 characters would
    // begin with 200 W, and 16000 / 24 = 666 would be drawn larger. 16000 / 12 = 1333 stays within
    // the 1400 i.
    engine.SetSelection(0, 1400);
    engine.SetSelectionFont(nullptr, 10, -1);
    engine.SetSelection(1400, 2800);
    engine.SetSelectionFont(nullptr, 24, -1);
    engine.SelectAll();
    Clear();
    engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    const std::vector<uint32_t> drawn = Pixels(box);

    // The reference keeps its default font and alignment and holds nothing but i. What lies beyond
    // the box does not matter, since only the box is compared.
    VTextEngine reference(box, nullptr, 0);
    SetText(reference, std::u16string(200, u'i'));
    Clear();
    reference.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    EXPECT_EQ(Pixels(box), drawn);
}

TEST_F(TextEngineTest, StaticDrawingErasesWithTheBackgroundUnlessAsked) {
    const Rect box{10, 10, 30, 60};
    VTextEngine engine(box, nullptr, 0);
    // The engine packs red into the lowest byte, while a pixel is read with red in the highest, so
    // 0x0000FF here appears as 0xFF0000 below.
    engine.SetBackgroundColor(0x0000FF); // red
    Clear();
    engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    EXPECT_EQ(kzplat::PortPixel(Port(), 20, 20), 0xFF0000u);
    // Clipped to the box.
    EXPECT_EQ(kzplat::PortPixel(Port(), 65, 20), 0xFFFFFFu);
    // With option 7 on, the box is not erased, so the white left by Clear() shows at the same
    // point.
    engine.SetOption(7, 1);
    Clear();
    engine.DrawStatic(reinterpret_cast<GrafPtr>(Port()), box, nullptr, 0);
    EXPECT_EQ(kzplat::PortPixel(Port(), 20, 20), 0xFFFFFFu);
}

// An engine of a window drawn into another port (a buffer the window's drawing goes to) draws
// there, and not into the window, whose pixels the buffer would cover when copied back.
TEST_F(TextEngineTest, AWindowEngineDrawnIntoAnotherPortDrawsThere) {
    WindowRef window = NewWindow();
    CGrafPtr windowPort = GetWindowPort(window);
    SetPort(windowPort);
    const Rect all{0, 0, 200, 400};
    EraseRect(&all);
    const Rect box{10, 10, 30, 200};
    VTextEngine engine(box, window, 0);
    SetText(engine, u"abc");
    for (const bool focused : {false, true}) {
        engine.SetFocus(focused);
        // Clear() made the other port current in the previous pass, so the window's port must be
        // set again before it is erased.
        SetPort(windowPort);
        EraseRect(&all);
        Clear();
        engine.Draw(reinterpret_cast<GrafPtr>(Port()));
        // Ink in the other port is required as well as a white window, because an engine that drew
        // nothing at all would pass the second check alone.
        EXPECT_FALSE(InkColumns(10, 30, 0, 400).empty()) << focused;
        for (int16_t v = 10; v < 30; ++v)
            for (int16_t h = 10; h < 200; ++h)
                ASSERT_EQ(kzplat::PortPixel(windowPort, h, v), 0xFFFFFFu) << h << "," << v;
    }
}

// The older engine's handler also takes the raw keyboard events; the newer one's only the
// text-input events.
TEST_F(TextEngineTest, TheOlderEnginesHandlerAlsoTakesRawKeys) {
    VTextEngine::SetWindowHandlerProc(CountingHandler);
    for (int32_t version : {0x1049, 0x1028}) {
        kzplat::SetSystemVersion(version);
        // The version is kept once it has been read, so it must be forgotten, and the engine's
        // process state reset, before the new number takes effect.
        ForgetSystemVersion();
        VTextEngine::ResetProcessState();
        WindowRef window = NewWindow();
        VTextEngine engine(kView, window, 0x40000);
        EXPECT_EQ(VTextEngine::IsNewerEngine(), version >= kNewerTextEngineVersion);
        engine.SetFocus(true);
        EventRef event = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0,
                              kEventAttributeNone, &event),
                  noErr);
        gHandled = 0;
        SendEventToEventTarget(event, GetWindowEventTarget(window));
        // The raw key event reaches the handler under the older version, count 1, and passes it by
        // under the newer one, count 0.
        EXPECT_EQ(gHandled, version >= kNewerTextEngineVersion ? 0 : 1) << version;
        ReleaseEvent(event);
        engine.SetFocus(false);
    }
    ForgetSystemVersion();
}

// The host of the keyboard-sync test: a keyboard-mapping record with one entry and the given
// synchronisation word, and the count of its readings.
int32_t gServedSync = 0;
int32_t gMappingReads = 0;

// Stands in for the host. It receives the selectors negated, builds the record for a read, and
// frees it when the engine asks for disposal. Other selectors are answered with an error and not
// ignored.
void ServeKeyboardMapping(int32_t selector, EngineBlock* block) {
    if (selector == -kEngineReadKeyboardMapping) {
        ++gMappingReads;
        Handle record = NewHandleClear(kKeyboardMappingHeaderSize);
        Handle entries = NewHandleClear(kKeyboardMappingEntrySize);
        // The values are copied byte by byte because some offsets, such as 510 and 514, are not
        // multiples of 4.
        auto put32 = [](char* p, int32_t v) { std::memcpy(p, &v, 4); };
        put32(*record + 0, 3); // version
        put32(*record + 4, 1);
        put32(*record + 8, gServedSync);
        put32(*record + 12, 1);
        put32(*record + 16, kKeyboardMappingEntrySize);
        // The record holds the entries as a 32-bit reference and not as a pointer; FromRef32 turns
        // it back into the handle on disposal.
        put32(*record + 20, static_cast<int32_t>(ToRef32(entries)));
        const char16_t name[] = u"U.S.";
        // 8 bytes are the four units of "U.S." without a terminator. The handle was cleared when
        // made, so zeros follow. The same holds for the 26 bytes, 13 units, of the name further
        // down.
        std::memcpy(*entries, name, 8);
        put32(*entries + 510, 0);
        put32(*entries + 514, 1033);
        const char16_t dialect[] = u"DC_ENGLISH_US";
        std::memcpy(*entries + 518, dialect, 26);
        const int16_t mode = kKeyboardMappingByName;
        std::memcpy(*entries + 1028, &mode, 2);
        // The record now belongs to the caller, who returns it through the dispose selector.
        block->fHandle = reinterpret_cast<PA_Handle>(record);
    } else if (selector == -kEngineDisposeKeyboardMapping) {
        Handle record = reinterpret_cast<Handle>(block->fHandle);
        // The reference to the entries is inside the record, so it is read and the entries are
        // freed before the record itself.
        int32_t ref = 0;
        std::memcpy(&ref, *record + 20, 4);
        if (ref) DisposeHandle(static_cast<Handle>(FromRef32(static_cast<uint32_t>(ref))));
        DisposeHandle(record);
    } else {
        block->fError = eER_CallNotImplemented;
    }
}

// An engine made while the keyboard settings are not read yet takes their synchronisation once
// its object is reached, as an engine made after their reading has it at once; a value set on
// the engine before replaces it; the settings are read once, and only when asked.
TEST_F(TextEngineTest, KeyboardSyncFromSettingsReadWhenFirstNeeded) {
    // The callback is global, so the earlier one is kept and put back at the end.
    const EngineProcPtr savedCallback = EngineCallback;
    EngineCallback = ServeKeyboardMapping;
    const struct {
        int32_t sync;
        uint32_t control;
    } cases[] = {{1, kTXNSyncKeyboard}, {2, kTXNNoSyncKeyboard}, {0, kTXNNoSyncKeyboard}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sync);
        gServedSync = c.sync;
        // Reset for each case, so that the counts below are those of a single reading.
        gMappingReads = 0;
        ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
        VKeyboardManager& keyboards = gIntlManagerRoot->GetKeyboardManager();
        keyboards.PutOffSettings(kLanguageSystem, false);
        {
            // These three engines exist before the settings are read. The block ends their lives
            // before the manager root is disposed.
            VTextEngine early(kView, nullptr, 0);
            VTextEngine password(kView, nullptr, 0);
            VTextEngine later(kView, nullptr, 0);
            password.SetOption(10, 1); // no synchronisation for a password
            // Creating engines and turning the password on must not cause a reading.
            EXPECT_EQ(gMappingReads, 0);
            // Control() fetches the engine's text object, and this first access is what reads the
            // settings.
            EXPECT_EQ(Control(early, kTXNKeyboardSyncStateTag), c.control);
            EXPECT_EQ(gMappingReads, 1);
            // The password's own value has to hold against the settings, which matters in the case
            // where they would turn the synchronisation on.
            EXPECT_EQ(Control(password, kTXNKeyboardSyncStateTag), kTXNNoSyncKeyboard);
            // This engine also dates from before the reading and takes its value when it is
            // reached, from the one reading already done.
            EXPECT_EQ(Control(later, kTXNKeyboardSyncStateTag), c.control);
            VTextEngine made(kView, nullptr, 0);
            EXPECT_EQ(Control(made, kTXNKeyboardSyncStateTag), c.control);
            EXPECT_EQ(gMappingReads, 1);
        }
        DisposeIntlManagerRoot();
    }
    EngineCallback = savedCallback;
}

} // namespace
