// Text and keyboard events sent to a window's target reach its focused text object: Unicode for
// key events (with or without their raw keyboard event), raw key downs, and inline input whose
// confirmed part alone enters the text.
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

namespace {

// Gives each test a window with one activated and focused text object, so that an event sent to
// the window's target has a receiver. The helpers build the events by hand and read the text back
// after each one.
class TextInputEvents : public ::testing::Test {
protected:
    void SetUp() override {
        const Rect bounds{50, 50, 250, 350};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window),
                  noErr);
        const Rect view{10, 10, 40, 200};
        TXNFrameID frame = 0;
        ASSERT_EQ(TXNNewObject(nullptr, window, &view, kOutputTextInUnicodeEncodingMask,
                               kTXNTextEditStyleFrameType, kTXNTextensionFile, kTXNUnicodeEncoding,
                               &object, &frame, nullptr),
                  noErr);
        TXNActivate(object, frame, kScrollBarsAlwaysActive);
        TXNFocus(object, true);
    }
    void TearDown() override {
        // The object goes before the window it lives in. A test that deletes the object itself
        // must set the field to null, so that it is not deleted a second time here.
        TXNDeleteObject(object);
        DisposeWindow(window);
    }

    // Reads the whole text as UTF-16. The handle's size is in bytes, hence the halving, and the
    // handle belongs to the caller, who disposes it. A null handle, which is what an empty range
    // gives, becomes an empty string.
    std::u16string Text() {
        Handle h = nullptr;
        EXPECT_EQ(TXNGetDataEncoded(object, 0, kTXNEndOffset, &h, kTXNUnicodeTextData), noErr);
        if (!h) return {};
        std::u16string s(static_cast<size_t>(GetHandleSize(h)) / 2, u'\0');
        std::memcpy(s.data(), *h, s.size() * 2);
        DisposeHandle(h);
        return s;
    }

    // The caller owns the returned event and must release it, either directly or by passing it to
    // Send.
    static EventRef Event(uint32_t eventClass, uint32_t kind) {
        EventRef e = nullptr;
        EXPECT_EQ(CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeNone, &e), noErr);
        return e;
    }
    static void Put(EventRef e, EventParamName name, const std::u16string& text) {
        SetEventParameter(e, name, typeUnicodeText, text.size() * 2, text.data());
    }
    // Makes a raw key down with a Mac character code and modifiers but no Unicode; a test that
    // wants Unicode adds it with Put.
    static EventRef RawKey(char code, uint32_t modifiers = 0) {
        EventRef raw = Event(kEventClassKeyboard, kEventRawKeyDown);
        SetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, 1, &code);
        SetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, 4, &modifiers);
        return raw;
    }
    // Takes over the caller's reference: the event is released here whatever the result, so it
    // must not be used after the call.
    OSStatus Send(EventRef e) {
        const OSStatus result = SendEventToEventTarget(e, GetWindowEventTarget(window));
        ReleaseEvent(e);
        return result;
    }
    // A Unicode-for-key event as the system makes it: the text, and the raw key it stands for.
    OSStatus UnicodeForKey(const std::u16string& text, char code, uint32_t modifiers = 0) {
        EventRef e = Event(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
        Put(e, kEventParamTextInputSendText, text);
        EventRef raw = RawKey(code, modifiers);
        // The parameter's value is the event reference itself, so the size is that of a pointer
        // and the address is that of the variable. The raw event is released after the send,
        // because the handler reads it during the send.
        SetEventParameter(e, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw);
        const OSStatus result = Send(e);
        ReleaseEvent(raw);
        return result;
    }

    WindowRef window = nullptr;
    TXNObject object = nullptr;
};

TEST_F(TextInputEvents, UnicodeForKeyTypesAndControlCharactersAct) {
    struct Step {
        std::u16string text;
        char code;
        uint32_t modifiers;
        OSStatus result;
        std::u16string after;
    } steps[] = {
        {u"a", 'a', 0, noErr, u"a"},
        {u"\u00EA", 0, 0, noErr, u"a\u00EA"}, // a composed character
        {u"\u2603", 0, 0, noErr, u"a\u00EA\u2603"},
        {u"\b", 8, 0, noErr, u"a\u00EA"},    // backspace
        {u"\x1C", 28, 0, noErr, u"a\u00EA"}, // left arrow
        {u"z", 'z', 0, noErr, u"az\u00EA"},
        {u"c", 'c', cmdKey, eventNotHandledErr, u"az\u00EA"}, // a menu key passes
    };
    for (const auto& s : steps) {
        EXPECT_EQ(UnicodeForKey(s.text, s.code, s.modifiers), s.result);
        EXPECT_EQ(Text(), s.after);
    }
    // Without a text the raw event's character code acts.
    EventRef e = Event(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
    EventRef raw = RawKey(127);
    SetEventParameter(e, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw);
    EXPECT_EQ(Send(e), noErr);
    ReleaseEvent(raw);
    EXPECT_EQ(Text(), u"az");
}

TEST_F(TextInputEvents, RawKeyDownsCarryTheirUnicode) {
    EventRef e = RawKey('q');
    Put(e, kEventParamKeyUnicodes, u"\u00E9");
    EXPECT_EQ(Send(e), noErr);
    EXPECT_EQ(Send(RawKey('x')), noErr); // no Unicode: the Mac character code
    EXPECT_EQ(Text(), u"\u00E9x");
    EventRef up = Event(kEventClassKeyboard, kEventRawKeyUp);
    // Key ups are passed on, so other handlers can still see them.
    EXPECT_EQ(Send(up), eventNotHandledErr);
}

TEST_F(TextInputEvents, InlineInputEntersOnlyWhenConfirmed) {
    struct Step {
        std::u16string text;
        // Length in bytes of the confirmed part, not in characters: 4 bytes are two UTF-16 units,
        // so "xyz" adds "xy". 0 confirms nothing and -1 confirms the whole text.
        int32_t fixed;
        std::u16string after;
    } steps[] = {
        {u"ka", 0, u""},            // still being composed
        {u"\u304B", -1, u"\u304B"}, // all confirmed
        {u"xyz", 4, u"\u304Bxy"},   // the first two characters confirmed
    };
    for (const auto& s : steps) {
        EventRef e = Event(kEventClassTextInput, kEventTextInputUpdateActiveInputArea);
        Put(e, kEventParamTextInputSendText, s.text);
        SetEventParameter(e, kEventParamTextInputSendFixLen, typeSInt32, 4, &s.fixed);
        EXPECT_EQ(Send(e), noErr);
        EXPECT_EQ(Text(), s.after);
    }
    // Without a fixed length the event passes.
    EventRef e = Event(kEventClassTextInput, kEventTextInputUpdateActiveInputArea);
    EXPECT_EQ(Send(e), eventNotHandledErr);
}

TEST_F(TextInputEvents, OnlyTheFocusedObjectTakesEvents) {
    // The object stays active and in its window; losing the focus is enough to make it pass the
    // event on.
    TXNFocus(object, false);
    EXPECT_EQ(UnicodeForKey(u"a", 'a'), eventNotHandledErr);
    EXPECT_EQ(Text(), u"");
    // A second object of the window, focused, takes them; the first stays as it is.
    const Rect view{50, 10, 80, 200};
    TXNObject second = nullptr;
    ASSERT_EQ(TXNNewObject(nullptr, window, &view, 0, kTXNTextEditStyleFrameType,
                           kTXNTextensionFile, kTXNUnicodeEncoding, &second, nullptr, nullptr),
              noErr);
    TXNFocus(second, true);
    EXPECT_EQ(UnicodeForKey(u"b", 'b'), noErr);
    Handle h = nullptr;
    // Asked for as plain text instead of Unicode, the data has one byte per character, so the
    // handle's size is the length.
    TXNGetDataEncoded(second, 0, kTXNEndOffset, &h, kTXNTextData);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(*h, static_cast<size_t>(GetHandleSize(h))), "b");
    DisposeHandle(h);
    EXPECT_EQ(Text(), u"");
    // TearDown knows just the fixture's own object, so this one is deleted here, before the window
    // goes.
    TXNDeleteObject(second);
    // A disposed object's handler is gone with it.
    TXNDeleteObject(object);
    object = nullptr;
    EXPECT_EQ(UnicodeForKey(u"c", 'c'), eventNotHandledErr);
}

TEST_F(TextInputEvents, AUnicodeForKeyEventConvertsThroughItsRawKey) {
    EventRef e = Event(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
    EventRecord record{};
    // The event has no raw key yet, so the conversion reports failure.
    EXPECT_FALSE(ConvertEventRefToEventRecord(e, &record)); // nothing to convert
    EventRef raw = RawKey('k', shiftKey);
    SetEventParameter(e, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw);
    ASSERT_TRUE(ConvertEventRefToEventRecord(e, &record));
    EXPECT_EQ(record.what, keyDown);
    // The character code sits in the low byte of the message, so the rest is masked off before
    // comparing.
    EXPECT_EQ(record.message & 0xFF, static_cast<uint32_t>('k'));
    EXPECT_EQ(record.modifiers, shiftKey);
    ReleaseEvent(raw);
    ReleaseEvent(e);
}

TEST(WindowEventTarget, EachWindowHasItsOwnTarget) {
    WindowRef a = nullptr, b = nullptr;
    const Rect bounds{50, 50, 150, 150};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &a), noErr);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &b), noErr);
    EXPECT_NE(GetWindowEventTarget(a), nullptr);
    // Asking twice must give the same target, since handlers put on it have to be found by a later
    // send.
    EXPECT_EQ(GetWindowEventTarget(a), GetWindowEventTarget(a));
    EXPECT_NE(GetWindowEventTarget(a), GetWindowEventTarget(b));
    EXPECT_NE(GetWindowEventTarget(a), GetApplicationEventTarget());
    int local = 0;
    // The address of a local variable is no window, and the answer is null, as it is for a null
    // window.
    EXPECT_EQ(GetWindowEventTarget(reinterpret_cast<WindowRef>(&local)), nullptr);
    EXPECT_EQ(GetWindowEventTarget(nullptr), nullptr);
    DisposeWindow(a);
    DisposeWindow(b);
}

} // namespace
