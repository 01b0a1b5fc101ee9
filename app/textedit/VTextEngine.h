// The text engine of a text-edit frame: one text object of the multilingual text engine
// (kzmac/MacTextEditor.h) with the settings the framework keeps beside it: the option fields,
// the window and destination rectangle, focus, visibility and drawing suspension, the font
// name and size remembered for a windowless object, the drop callback and an ATSUI style for
// static drawing.
//
// Rules that hold for every engine:
//  - Without a text object (its creation failed) no call reaches the text engine: every
//    operation does nothing and answers empty texts, zero sizes and offset -1.
//  - The text engine's visibility control is on exactly when the engine is visible and its
//    drawing is not suspended, except for the length of a call that needs the engine's
//    geometry (drawing resumed for the call).
//  - Every modifying call lifts read-only for itself and puts it back, whatever set it.
//  - A window holding engines has the property 'KzTX'/'CNTR': how many engines live on it and
//    the one window handler installed for them (installed by the focused engine, removed when
//    it loses the focus or when the window's last engine goes).
#pragma once

#include <kzmac/ATSUnicode.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/Controls.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

// The longest text an engine holds, in characters.
constexpr int32_t kTextEngineMaxLength = 32000;
// The whole text as a range.
constexpr int32_t kTextEngineWholeEnd = 0x7FFFFFFF;
// The echo of a password engine: one bullet per character, in the Unicode encoding.
constexpr UniChar kPasswordEchoCharacter = 0x2022;
constexpr TextEncoding kPasswordEchoEncoding = 0x103;
// The least system version code on which the newer engine paths run.
constexpr int32_t kNewerTextEngineVersion = 0x1030;

// The window property of the engines on a window.
constexpr PropertyCreator kTextEnginePropertyCreator = 0x4B7A5458; // 'KzTX'
constexpr PropertyTag kTextEnginePropertyTag = 0x434E5452;         // 'CNTR'
// The property lives in memory only, never stored: a 32-bit count and a pointer-sized handler
// reference (the handler is a live address, so the property is 16 bytes on this build).
struct TextEngineWindowProperty {
    uint32_t count = 0;
    EventHandlerRef handler = nullptr;
};

// Creation flags: the frame's option word shifted (see the text-edit frame).
constexpr uint32_t kEngineCreateMultiLine = 0x2;
constexpr uint32_t kEngineCreateVerticalBar = 0x4;
constexpr uint32_t kEngineCreateHorizontalBar = 0x10;
constexpr uint32_t kEngineCreateStaticWhenInactive = 0x80;
constexpr uint32_t kEngineCreateStyled = 0x200000;
constexpr uint32_t kEngineCreateDragAndDrop = 0x400000;
constexpr uint32_t kEngineCreateSuspended = 0x800000;

// Face bits of the style setters and getters.
constexpr uint8_t kEngineBold = 1;
constexpr uint8_t kEngineItalic = 2;
constexpr uint8_t kEngineUnderline = 4;
// What a face getter answers when the bit is mixed over the selection.
constexpr int32_t kEngineFaceMixed = 2;

// Alignment codes of the frame: 0 default, 1 left, 2 right, 3 centred.
constexpr int32_t kAlignDefault = 0;
constexpr int32_t kAlignLeft = 1;
constexpr int32_t kAlignRight = 2;
constexpr int32_t kAlignCentred = 3;

// Kinds of DataSize.
constexpr int32_t kDataSizeBytes = 2;
constexpr int32_t kDataSizeCharacters = 3;
constexpr int32_t kDataSizeLimitedCharacters = 4;

// The Windows character set of a font and the text encoding of the 'encd' attribute, both
// ways; -1 gives no encoding attribute.
TextEncoding TextEncodingFromCharset(int32_t charset);
int32_t CharsetFromTextEncoding(TextEncoding encoding);

class VTextEngine;

// (engine, data, length in bytes, kind, mouse point, same-frame flag, drop description, callback
// data) → result.
using TextEngineDropCallback = int32_t (*)(VTextEngine* engine, const void* data, int32_t length,
                                           int32_t kind, Point mouse, bool sameFrame,
                                           const void* dropDescription, void* callbackData);

class VTextEngine {
public:
    // view in the window's local coordinates (window may be null); creation flags as above.
    VTextEngine(const Rect& view, WindowRef window, uint32_t creationFlags);
    ~VTextEngine();
    VTextEngine(const VTextEngine&) = delete;
    VTextEngine& operator=(const VTextEngine&) = delete;

    // Null when the text engine could not make the object. The object's controls are then
    // those of a creation that read the keyboard settings (TakeKeyboardSync).
    TXNObject GetTXNObject() const;
    WindowRef GetWindow() const { return fWindow; }
    bool IsMultiLine() const { return fMultiLine != 0; }
    bool IsFocused() const { return fFocused != 0; }
    bool IsStaticWhenInactive() const { return fStaticWhenInactive != 0; }
    bool IsStyleCurrent() const { return fStyleCurrent != 0; }
    void MarkStyleStale() { fStyleCurrent = 0; }
    // The process number kept for the window handler (0 without a window).
    int16_t* GetProcessNumberAddress() { return &fProcessNumber; }

    // Options by number (1 to 23); a number outside the table sets nothing and reads 1.
    void SetOption(int32_t option, int32_t value);
    int32_t GetOption(int32_t option);

    void SetVisible(bool visible);
    bool IsVisible() const { return fVisible != 0; }

    // Answers the previous callback.
    TextEngineDropCallback SetDropCallback(TextEngineDropCallback callback, void* data);
    TextEngineDropCallback GetDropCallback() const { return fDropCallback; }
    void* GetDropCallbackData() const { return fDropCallbackData; }

    // Packed 0x00BBGGRR.
    void SetBackgroundColor(uint32_t color);
    uint32_t GetBackgroundColor() const { return fBackgroundColor; }

    void SetFocus(bool focus);

    void SelectAll();
    void SetSelection(int32_t start, int32_t end);
    void GetSelection(int32_t* start, int32_t* end);
    void Click(const EventRecord& event);
    void AdjustCursor();
    void Copy();

    // Font name (length-prefixed) or null, size or -1, Windows character set or -1: one
    // attribute change over the selection or over the whole text.
    void SetSelectionFont(ConstStr255Param name, int32_t size, int32_t charset);
    void SetTextFont(ConstStr255Param name, int32_t size, int32_t charset);
    // The selection's font name (256 bytes), size and character set, each optional: answers 1
    // when one of them is not the same over the selection, else the text engine's result;
    // fills only on success.
    OSStatus GetFont(StringPtr name, int32_t* size, int32_t* charset);
    // bit: kEngineBold, kEngineItalic or kEngineUnderline.
    void SetSelectionFace(uint8_t bit, bool on);
    void SetTextFace(uint8_t bit, bool on);
    // 1 or 0 when the bit is the same over the selection, kEngineFaceMixed when it is not.
    int32_t GetFace(uint8_t bit);
    void SetSelectionColor(uint32_t color);
    void SetTextColor(uint32_t color);
    uint32_t GetColor();
    // The remembered font name and size of a windowless engine (empty and -1 when none).
    const unsigned char* GetRememberedFontName() const { return fRememberedFontName; }
    int32_t GetRememberedFontSize() const { return fRememberedFontSize; }

    // Text data, layout, drawing, scrolling and offsets (TextEngineLayout.cpp). Offsets count
    // UTF-16 characters; sizes are bytes unless said otherwise.

    // Replaces the selection (replaceSelection) or the whole text with UTF-16 data.
    void SetData(const UniChar* data, int32_t byteLength, bool replaceSelection);
    // The byte size of start..end (end -1: to the end); with a destination handle, the handle
    // takes that size and the data.
    int32_t GetData(Handle destination, int32_t start, int32_t end);
    int32_t DataSize(int32_t kind);
    void GetViewRect(Rect* view);
    // Moves the destination rectangle by the change of each edge of the view.
    void SetViewRect(const Rect& view);
    // Draws the text into port, or into the object's window when port is null.
    void Draw(GrafPtr port);
    // Draws the text (or the engine's own when null) statically into the port, clipped to the
    // rectangle.
    void DrawStatic(GrafPtr port, const Rect& rect, const UniChar* text, int32_t length);
    // The size the text (or the engine's own when null) takes.
    void Measure(int32_t* width, int32_t* height, const UniChar* text, int32_t length);
    // From the frame: centred stays centred.
    void SetJustification(int32_t code, bool force);
    void Justify(int32_t code, bool force);
    int32_t GetAlignment();
    void ScrollToSelection(bool useEnd, bool horizontal, bool vertical);
    int32_t GetFirstVisibleOffset();
    // Relative to the view's top-left; -1 when there is no offset.
    int32_t OffsetFromPoint(int32_t h, int32_t v);
    void PointFromOffset(int32_t offset, int32_t* h, int32_t* v);
    int32_t GetLineCount();
    // 16.16 fixed point.
    void GetLineMetrics(int32_t line, Fixed* width, Fixed* height);

    // The process-wide flags set at the first creation: the newer engine paths (system version
    // 0x1030 or later) and a system script of two-byte characters.
    static bool IsNewerEngine();
    static bool IsTwoByteScript();
    // The procedure of the window handler that the focused engine installs on its window for
    // the keyboard and text-input events, with the address of its process number as user data.
    // The keyboard routing sets it; until then no handler is installed and the text engine
    // takes the keys alone.
    static void SetWindowHandlerProc(EventHandlerProcPtr proc);
    // Forgets the process-wide flags (at the text engine's end): the next creation sets them
    // again.
    static void ResetProcessState();

private:
    friend class TextEngineReadOnlyLift;
    friend class TextEngineDrawingResumed;

    void ApplyCreationOptions(uint32_t creationFlags);
    void RegisterOnWindow();
    void UnregisterFromWindow();
    bool ReadWindowProperty(TextEngineWindowProperty* property);
    void WriteWindowProperty(const TextEngineWindowProperty& property);
    void InstallHandler(TextEngineWindowProperty& property);

    uint32_t GetControl(TXNControlTag tag);
    void SetControl(TXNControlTag tag, uint32_t value);
    // Sets the visibility control to on when it differs; with emptyClip, under an empty clip
    // of the window's port when the engine has a window and a scroll bar.
    void ApplyVisibility(bool on, bool emptyClip);
    void SetAttributes(const TXNTypeAttributes* attributes, ItemCount count, bool wholeText);
    void SetFontAttributes(ConstStr255Param name, int32_t size, int32_t charset, bool wholeText);
    bool ReadFace(uint8_t* face, bool* continuous);
    void RememberWindowlessFont(ConstStr255Param name, int32_t size);
    void ApplyJustification(int32_t code, int32_t previous);
    void SetCentringDestination();
    void ResetDestination(bool update);
    void RebuildStyle();
    // Draw mode or measure mode over a box; answers the text engine's result.
    OSStatus DrawTextBox(Rect* box, const UniChar* text, int32_t length, bool draw);
    void ScrollBy(int32_t vertical, int32_t horizontal);

    // The keyboard synchronisation of the international settings, set on the object at its
    // creation, or once they are read when their reading was put off then (and no control
    // set since replaced it): reading them is most of a short run's start-up.
    void TakeKeyboardSync(bool atStart) const;

    TXNObject fObject = nullptr;
    TXNFrameID fFrameID = 0;
    ATSUStyle fStyle = nullptr;
    uint32_t fStyleCurrent = 0;
    int32_t fMaxLength = kTextEngineMaxLength;
    int32_t fOption13 = 0;
    int32_t fOption17 = 0;
    int32_t fOption20 = 0;
    int32_t fOption8 = 0;
    int32_t fPassword = 0;
    // The read-only option (11) as last set.
    int32_t fReadOnly = 0;
    int32_t fVerticalScrollBar = 0;
    int32_t fHorizontalScrollBar = 0;
    int32_t fDragAndDrop = 0;
    int32_t fMultiLine = 0;
    uint32_t fBackgroundColor = 0x00FFFFFF;
    int32_t fNoBackgroundErase = 0;
    WindowRef fWindow = nullptr;
    TXNLongRect fDestination = {};
    int16_t fProcessNumber = 0;
    TextEngineDropCallback fDropCallback = nullptr;
    void* fDropCallbackData = nullptr;
    uint8_t fStaticWhenInactive = 0;
    uint8_t fFocused = 0;
    uint8_t fVisible = 0;
    uint8_t fSuspended = 0;
    uint8_t fCentred = 0;
    uint8_t fOption5 = 0;
    uint8_t fOption3 = 0;
    mutable uint8_t fKeyboardSyncPending = 0;
    int32_t fShownCaretOffset = -1;
    int32_t fTargetCaretOffset = -1;
    unsigned char fRememberedFontName[256] = {};
    int32_t fRememberedFontSize = -1;
    ControlRef fControls[2] = {nullptr, nullptr};
    // The size the last rebuilt style draws at, for the count of characters drawn unwrapped;
    // 12 when the selection's size was not the same throughout.
    int32_t fStyleSize = 12;

public:
    // The drop caret (the drag half keeps them).
    int32_t& ShownCaretOffset() { return fShownCaretOffset; }
    int32_t& TargetCaretOffset() { return fTargetCaretOffset; }
};

// Lifts read-only ('iopv' 1) for a scope and puts it back.
class TextEngineReadOnlyLift {
public:
    explicit TextEngineReadOnlyLift(VTextEngine& engine);
    ~TextEngineReadOnlyLift();
    TextEngineReadOnlyLift(const TextEngineReadOnlyLift&) = delete;
    TextEngineReadOnlyLift& operator=(const TextEngineReadOnlyLift&) = delete;

private:
    VTextEngine& fEngine;
    bool fWasReadOnly;
};

// Resumes suspended drawing for a scope (the text engine's geometry is only right while it
// shows the text) and suspends it again after.
class TextEngineDrawingResumed {
public:
    explicit TextEngineDrawingResumed(VTextEngine& engine);
    ~TextEngineDrawingResumed();
    TextEngineDrawingResumed(const TextEngineDrawingResumed&) = delete;
    TextEngineDrawingResumed& operator=(const TextEngineDrawingResumed&) = delete;

private:
    VTextEngine& fEngine;
    uint8_t fWasSuspended;
};
