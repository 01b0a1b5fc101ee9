/*
 * Turns the framework's view of a text field (numbered options, packed colours, Windows character
 * sets, font requests) into controls and type attributes of one text engine object. The
 * constructor builds the object, replays the creation flags through SetOption and counts the
 * engine on its window; the destructor undoes this. Changes then run through SetControl and
 * SetAttributes, with TextEngineReadOnlyLift opening a read-only object for the length of a
 * change. Visibility passes through ApplyVisibility, which reconciles the visible flag with
 * suspended drawing. Engines on one window share a window property holding their count and a
 * single event handler, and engines of the process share flags set at the first creation.
 */
#include "textedit/VTextEngine.h"

#include <kzmac/TextEncodingConverter.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKeyboardManager.h"
#include "ui/VEngine.h"

namespace {

// The process-wide flags of the engines, set at the first creation.
struct EngineProcessState {
    bool flagsSet = false;
    bool newerEngine = false;
    bool twoByteScript = false;
};
EngineProcessState gEngineState;
EventHandlerProcPtr gWindowHandlerProc = nullptr;

// The default font of the first creation: font 0 at 12 points, encoding -3, style 0.
constexpr Fixed kCreationFontSize = 12 << 16;
constexpr TextEncoding kCreationFontEncoding = static_cast<TextEncoding>(-3);

// Given to each new frame, whatever the creation flags: text goes out in Unicode and the text
// engine installs no drag procedures of its own.
constexpr uint32_t kDefaultFrameOptions =
    kOutputTextInUnicodeEncodingMask | kTXNDoNotInstallDragProcsMask;

// Windows character sets and their text encodings.
struct CharsetRow {
    int32_t charset;
    TextEncoding encoding;
};
// Two pairs of sets share an encoding here: 129 and 130 both give 3, 186 and 238 both give 29. The
// way back therefore needs its own table, which names one set for each encoding.
constexpr CharsetRow kCharsets[] = {
    {0, 0},    {2, 33},  {128, 1}, {129, 3},  {130, 3},  {136, 2}, {161, 6},  {162, 35},
    {163, 30}, {177, 5}, {178, 4}, {186, 29}, {238, 29}, {204, 7}, {222, 21},
};
// The character set an encoding reads back as, where two sets share it.
constexpr CharsetRow kEncodingsBack[] = {
    {0, 0},    {2, 33},  {128, 1}, {129, 3},  {136, 2}, {161, 6},  {162, 35},
    {163, 30}, {177, 5}, {178, 4}, {238, 29}, {204, 7}, {222, 21},
};
// The answer for an encoding that has no row in kEncodingsBack.
constexpr int32_t kCharsetOther = 1;

// Option numbers double as bit positions in the creation flags: option 11 is bit 0x800. The shift
// needs a number from 0 to 31.
uint32_t OptionBit(int32_t option) {
    return 1u << option;
}

// Red sits in the low byte. Multiplying by 257 spreads 0..255 over the full 0..65535: 0xFF becomes
// 65535 and 0x80 becomes 32896.
RGBColor Unpack(uint32_t color) {
    return RGBColor{static_cast<uint16_t>((color & 0xFF) * 257),
                    static_cast<uint16_t>(((color >> 8) & 0xFF) * 257),
                    static_cast<uint16_t>(((color >> 16) & 0xFF) * 257)};
}

// Dividing by 257 undoes Unpack exactly (32896 / 257 = 128), so a colour set and read back
// compares equal. The top byte of the result is 0.
uint32_t Pack(const RGBColor& color) {
    return (color.red / 257u) | ((color.green / 257u) << 8) | ((color.blue / 257u) << 16);
}

// The window's port clipped to nothing for a scope, so that a change draws nothing.
class EmptyClip {
public:
    explicit EmptyClip(WindowRef window) {
        // Without a window there is no port to clip; fActive stays false and the destructor then
        // does nothing.
        if (!window) return;
        // The current port must be saved before SetPort replaces it, since the clip calls below
        // work on whichever port is current.
        GetPort(&fSavedPort);
        SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
        fSavedClip = NewRgn();
        RgnHandle empty = NewRgn();
        if (fSavedClip && empty) {
            GetClip(fSavedClip);
            SetClip(empty);
        }
        // SetClip copies the region into the port, so the empty region can go at once.
        if (empty) DisposeRgn(empty);
        fActive = true;
    }
    ~EmptyClip() {
        if (!fActive) return;
        // The clip goes back while the window's port is still current; restoring the port first
        // would put the saved clip on the wrong port.
        if (fSavedClip) {
            SetClip(fSavedClip);
            DisposeRgn(fSavedClip);
        }
        SetPort(fSavedPort);
    }
    EmptyClip(const EmptyClip&) = delete;
    EmptyClip& operator=(const EmptyClip&) = delete;

private:
    bool fActive = false;
    GrafPtr fSavedPort = nullptr;
    RgnHandle fSavedClip = nullptr;
};

} // namespace

// The first matching row wins; a set missing from the table takes the application's own text
// encoding.
TextEncoding TextEncodingFromCharset(int32_t charset) {
    for (const CharsetRow& row : kCharsets)
        if (row.charset == charset) return row.encoding;
    return GetApplicationTextEncoding();
}

// Not a strict inverse of TextEncodingFromCharset: set 130 becomes encoding 3 and reads back as
// 129, and 186 comes back as 238 through encoding 29.
int32_t CharsetFromTextEncoding(TextEncoding encoding) {
    for (const CharsetRow& row : kEncodingsBack)
        if (row.encoding == encoding) return row.charset;
    return kCharsetOther;
}

// --- read-only lifting and drawing resumption ---

TextEngineReadOnlyLift::TextEngineReadOnlyLift(VTextEngine& engine)
    : fEngine(engine), fWasReadOnly(engine.GetControl(kTXNIOPrivilegesTag) == kTXNReadOnly) {
    // Scopes may nest. An inner lift finds the object already writable, records false and leaves
    // the restoring to the outer one. Without an object GetControl answers 0, so nothing is
    // lifted.
    if (fWasReadOnly) fEngine.SetControl(kTXNIOPrivilegesTag, kTXNReadWrite);
}

TextEngineReadOnlyLift::~TextEngineReadOnlyLift() {
    if (fWasReadOnly) fEngine.SetControl(kTXNIOPrivilegesTag, kTXNReadOnly);
}

TextEngineDrawingResumed::TextEngineDrawingResumed(VTextEngine& engine)
    : fEngine(engine), fWasSuspended(engine.fSuspended) {
    // The flag is cleared as well as the control, so that a SetVisible inside the scope takes
    // effect at once. An engine that is not visible stays hidden.
    fEngine.fSuspended = 0;
    if (fEngine.fVisible) fEngine.ApplyVisibility(true, true);
}

TextEngineDrawingResumed::~TextEngineDrawingResumed() {
    // The saved flag decides the final state: within an outer resumed scope it is 0, so the text
    // stays shown until that outer scope ends.
    fEngine.fSuspended = fWasSuspended;
    if (fEngine.fVisible) fEngine.ApplyVisibility(!fWasSuspended, true);
}

// --- creation and disposal ---

VTextEngine::VTextEngine(const Rect& view, WindowRef window, uint32_t creationFlags)
    : fWindow(window) {
    // The style is optional: after a failure the pointer is null, which the destructor checks
    // before disposing of it.
    if (ATSUCreateStyle(&fStyle) != noErr) fStyle = nullptr;
    // Runs once for the process, until ResetProcessState, and has to come before TXNNewObject
    // below, which needs the text engine started.
    if (!gEngineState.flagsSet) {
        TXNMacOSPreferredFontDescription font{};
        font.fontID = 0;
        font.pointSize = kCreationFontSize;
        font.encoding = kCreationFontEncoding;
        font.fontStyle = 0;
        TXNInitTextension(&font, 1, 0);
        gEngineState.newerEngine = GetSystemVersion() >= kNewerTextEngineVersion;
        gEngineState.twoByteScript = IsDoubleByteLanguage(kLanguageNotSet);
        gEngineState.flagsSet = true;
    }
    // A provisional value taken from the view. ApplyCreationOptions replaces it with the object's
    // real bounds, so it lasts only when no object could be made.
    fDestination = TXNLongRect{view.top, view.left, view.bottom, view.right};

    // Three flags work in reverse: a missing multi-line, styled or drag-and-drop flag adds a
    // restricting option. With creation flags 0x6 the frame is multi-line with a vertical bar,
    // monostyled and without drag and drop.
    TXNFrameOptions options = kDefaultFrameOptions;
    if (creationFlags & kEngineCreateMultiLine)
        fMultiLine = 1;
    else
        options |= kTXNSingleLineOnlyMask;
    if (!(creationFlags & kEngineCreateStyled)) options |= kTXNMonostyledTextMask;
    if (creationFlags & kEngineCreateDragAndDrop)
        fDragAndDrop = 1;
    else
        options |= kTXNDisableDragAndDropMask;
    if (creationFlags & kEngineCreateVerticalBar) {
        options |= kTXNWantVScrollBarMask;
        fVerticalScrollBar = 1;
    }
    if (creationFlags & kEngineCreateHorizontalBar) {
        options |= kTXNWantHScrollBarMask;
        fHorizontalScrollBar = 1;
    }
    // A scroll bar rules this mode out: 0x80 alone turns it on, while 0x84, which adds the
    // vertical bar, leaves it off.
    fStaticWhenInactive =
        (creationFlags & kEngineCreateStaticWhenInactive) &&
        !(creationFlags & (kEngineCreateVerticalBar | kEngineCreateHorizontalBar));

    TXNObject object = nullptr;
    TXNFrameID frameID = 0;
    if (TXNNewObject(nullptr, window, &view, options, kTXNTextEditStyleFrameType,
                     kTXNTextensionFile, kTXNUnicodeEncoding, &object, &frameID, this) == noErr &&
        object) {
        // The object must be stored before the options are applied, because SetControl and
        // ApplyVisibility do nothing while fObject is null.
        fObject = object;
        fFrameID = frameID;
        ApplyCreationOptions(creationFlags);
    }

    if (fObject && gIntlManagerRoot) {
        // When the reading of the settings is put off, only a mark is left here; GetTXNObject or a
        // query of the synchronisation control settles it later.
        if (gIntlManagerRoot->GetKeyboardManager().SettingsPutOff())
            fKeyboardSyncPending = 1;
        else
            TakeKeyboardSync(false);
    }

    // This runs even when the object could not be made, and the destructor tests the same fWindow,
    // so the window's count stays balanced.
    if (fWindow) {
        fProcessNumber = static_cast<int16_t>(gEngine ? gEngine->GetCurrentProcessNumber() : 0);
        RegisterOnWindow();
    }
}

void VTextEngine::ApplyCreationOptions(uint32_t creationFlags) {
    // Suspension comes first. The engine is not yet visible at this point, so this only stores the
    // flag that later SetVisible calls obey.
    SetOption(23, (creationFlags & kEngineCreateSuspended) ? 1 : 0);
    TXNActivate(fObject, fFrameID, kScrollBarsAlwaysActive);
    Rect view{};
    // Only the destination rectangle is kept; the view rectangle is read into a local and dropped.
    TXNGetRectBounds(fObject, &view, &fDestination, nullptr);
    // Order matters: 11 (read-only) precedes 18 (enterable). Both write the same privileges
    // control, and an off value for 11 applied later would make writable again a window engine
    // that 18 had just closed.
    static constexpr int32_t kCreationOptions[] = {3,  5,  6,  7,  8,  9,  10, 11,
                                                   12, 13, 15, 16, 17, 18, 20, 19};
    // A missing bit is applied as off, not skipped. A window engine created without bit 0x40000
    // (option 18) therefore starts with selection off and read-only.
    for (int32_t option : kCreationOptions)
        SetOption(option, (creationFlags & OptionBit(option)) ? 1 : 0);
}

VTextEngine::~VTextEngine() {
    if (fObject) TXNDeleteObject(fObject);
    fObject = nullptr;
    if (fStyle) ATSUDisposeStyle(fStyle);
    fStyle = nullptr;
    // The window must still exist here, because its property is read and written back.
    if (fWindow) UnregisterFromWindow();
}

// Fills a copy of the property: changes to it reach the window only through WriteWindowProperty. A
// missing property or one of another size counts as none.
bool VTextEngine::ReadWindowProperty(TextEngineWindowProperty* property) {
    uint32_t size = 0;
    return GetWindowProperty(fWindow, kTextEnginePropertyCreator, kTextEnginePropertyTag,
                             sizeof *property, &size, property) == noErr &&
           size == sizeof *property;
}

void VTextEngine::WriteWindowProperty(const TextEngineWindowProperty& property) {
    SetWindowProperty(fWindow, kTextEnginePropertyCreator, kTextEnginePropertyTag, sizeof property,
                      &property);
}

// Only counts the engine: the first one on a window starts from an empty property and makes the
// count 1. The handler waits for SetFocus.
void VTextEngine::RegisterOnWindow() {
    TextEngineWindowProperty property;
    if (!ReadWindowProperty(&property)) property = TextEngineWindowProperty{};
    ++property.count;
    WriteWindowProperty(property);
}

void VTextEngine::UnregisterFromWindow() {
    TextEngineWindowProperty property;
    if (!ReadWindowProperty(&property)) return;
    // Only the last engine removes a handler found here; with a count of 2 the handler stays for
    // the engine that remains.
    if (property.count == 1 && property.handler) {
        RemoveEventHandler(property.handler);
        property.handler = nullptr;
    }
    // The count is unsigned, so taking 1 from 0 would wrap to a huge number. The property itself
    // stays on the window with a count of 0.
    if (property.count > 0) --property.count;
    WriteWindowProperty(property);
}

// Changes only the caller's copy of the property, so the caller must write it back. A handler
// already in place is kept, which limits the window to one.
void VTextEngine::InstallHandler(TextEngineWindowProperty& property) {
    if (property.handler || !gWindowHandlerProc) return;
    static constexpr EventTypeSpec kNewer[] = {
        {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
        {kEventClassTextInput, kEventTextInputUpdateActiveInputArea}};
    static constexpr EventTypeSpec kOlder[] = {
        {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
        {kEventClassTextInput, kEventTextInputUpdateActiveInputArea},
        {kEventClassKeyboard, kEventRawKeyDown},
        {kEventClassKeyboard, kEventRawKeyRepeat},
        {kEventClassKeyboard, kEventRawKeyUp}};
    // The older paths also need the raw key events; the newer ones take the two text-input events
    // alone. The count and the list must be chosen by the same flag.
    const bool newer = gEngineState.newerEngine;
    EventHandlerRef handler = nullptr;
    if (InstallEventHandler(GetWindowEventTarget(fWindow), gWindowHandlerProc,
                            newer ? std::size(kNewer) : std::size(kOlder), newer ? kNewer : kOlder,
                            &fProcessNumber, &handler) == noErr)
        property.handler = handler;
}

bool VTextEngine::IsNewerEngine() {
    return gEngineState.newerEngine;
}

bool VTextEngine::IsTwoByteScript() {
    return gEngineState.twoByteScript;
}

void VTextEngine::SetWindowHandlerProc(EventHandlerProcPtr proc) {
    gWindowHandlerProc = proc;
}

// The next creation starts the text engine again and reads the system version and script afresh.
// The window handler procedure is not part of this state and survives.
void VTextEngine::ResetProcessState() {
    gEngineState = EngineProcessState{};
}

// --- controls and options ---

// Keyboard synchronisation from the international settings: 1 asks for it, any other set
// value turns it off; unset leaves the text engine's default.
void VTextEngine::TakeKeyboardSync(bool atStart) const {
    // Cleared before any early return, so the put-off settings are tried at most once.
    fKeyboardSyncPending = 0;
    if (!fObject || !gIntlManagerRoot) return;
    VKeyboardManager& keyboards = gIntlManagerRoot->GetKeyboardManager();
    // The put-off path asks for the value as it was at the start, so a late reading gives the
    // object what a reading at creation would have given.
    const int32_t sync = atStart ? keyboards.GetKeyboardSyncAtStart() : keyboards.GetKeyboardSync();
    if (sync < 0) return;
    TXNControlTag tag = kTXNKeyboardSyncStateTag;
    TXNControlData data{};
    data.uValue = sync == 1 ? kTXNSyncKeyboard : kTXNNoSyncKeyboard;
    TXNSetTXNObjectControls(fObject, false, 1, &tag, &data);
}

TXNObject VTextEngine::GetTXNObject() const {
    // Whoever takes the raw object may read its controls directly, so the put-off setting has to
    // be applied first. The mark is mutable to allow this in a const method.
    if (fKeyboardSyncPending) TakeKeyboardSync(true);
    return fObject;
}

// Answers 0 without an object or when the read fails, which a caller can't tell from a control
// whose value is 0.
uint32_t VTextEngine::GetControl(TXNControlTag tag) {
    if (!fObject) return 0;
    // Settles the put-off setting first, so the answer is not the text engine's default.
    if (tag == kTXNKeyboardSyncStateTag && fKeyboardSyncPending) TakeKeyboardSync(true);
    TXNControlData data{};
    if (TXNGetTXNObjectControls(fObject, 1, &tag, &data) != noErr) return 0;
    return data.uValue;
}

void VTextEngine::SetControl(TXNControlTag tag, uint32_t value) {
    if (!fObject) return;
    // A value set now replaces the settings' one, which is then never needed.
    if (tag == kTXNKeyboardSyncStateTag) fKeyboardSyncPending = 0;
    TXNControlData data{};
    data.uValue = value;
    TXNSetTXNObjectControls(fObject, false, 1, &tag, &data);
}

// Some options are only remembered in a field, others go to the object's controls. Where a field
// takes on, a value of 5 is stored as 1; where it takes value, 5 stays 5.
void VTextEngine::SetOption(int32_t option, int32_t value) {
    const bool on = value != 0;
    switch (option) {
    case 1: // the frame re-creates the engine
    case 6:
    case 16:
    case 21:
    case 22:
        break;
    // Changes the field alone: the bars themselves were asked for in the frame options at
    // creation. ApplyVisibility reads this field and the horizontal one to decide on the empty
    // clip.
    case 2:
        fVerticalScrollBar = value;
        break;
    case 3:
        fOption3 = on;
        break;
    case 4:
        fHorizontalScrollBar = value;
        break;
    case 5:
        fOption5 = on;
        break;
    case 7:
        fNoBackgroundErase = value;
        break;
    case 8:
        fOption8 = value;
        break;
    case 9: {
        // The lift lasts until the case's braces are left, by break too, so read-only is back
        // before SetOption returns.
        TextEngineReadOnlyLift lift(*this);
        SetControl(kTXNLineDirectionTag, on ? kTXNRightToLeft : kTXNLeftToRight);
        break;
    }
    case 10: {
        TextEngineReadOnlyLift lift(*this);
        // An unchanged value leaves the echo mode and keyboard synchronisation untouched.
        if (static_cast<int32_t>(on) == fPassword) break;
        fPassword = on;
        if (fObject) TXNEchoMode(fObject, kPasswordEchoCharacter, kPasswordEchoEncoding, on);
        // Password entry stops the keyboard from following the text. Going through SetControl also
        // drops a put-off setting that could turn it on again. Turning the option off does not
        // restore synchronisation.
        if (on) SetControl(kTXNKeyboardSyncStateTag, kTXNNoSyncKeyboard);
        break;
    }
    case 11: {
        // Kept apart from the control because option 18 writes the same control; the field tells
        // whether read-only was asked for by this option.
        fReadOnly = on ? 1 : 0;
        const uint32_t wanted = on ? kTXNReadOnly : kTXNReadWrite;
        if (GetControl(kTXNIOPrivilegesTag) != wanted) SetControl(kTXNIOPrivilegesTag, wanted);
        break;
    }
    case 12: {
        TextEngineReadOnlyLift lift(*this);
        break;
    }
    case 13:
        fOption13 = value;
        break;
    case 15: {
        TextEngineReadOnlyLift lift(*this);
        SetControl(kTXNDrawSelectionWhenInactiveTag, on ? 1 : 0);
        break;
    }
    case 17:
        fOption17 = value;
        break;
    case 18: {
        const bool readOnly = GetControl(kTXNIOPrivilegesTag) == kTXNReadOnly;
        // Turning it off leaves fReadOnly alone, which is what lets a later on decide: with option
        // 11 off the text becomes writable again, with option 11 on it stays read-only.
        if (fWindow && !on) {
            SetControl(kTXNSelectionStateTag, kTXNSelectionOff);
            if (!readOnly) SetControl(kTXNIOPrivilegesTag, kTXNReadOnly);
        } else {
            // Turning it on, and any change of a windowless engine: selection on and writable,
            // unless the read-only option is set: enterability never lifts that protection.
            SetControl(kTXNSelectionStateTag, kTXNSelectionOn);
            if (readOnly && !fReadOnly) SetControl(kTXNIOPrivilegesTag, kTXNReadWrite);
        }
        break;
    }
    case 19: {
        TextEngineReadOnlyLift lift(*this);
        const uint32_t wanted = on ? kTXNAutoWrap : kTXNNoAutoWrap;
        // Leaving here when the wrap state already matches also spares the destination rectangle a
        // reset.
        if (GetControl(kTXNWordWrapStateTag) == wanted) break;
        SetControl(kTXNWordWrapStateTag, wanted);
        if (on) ResetDestination(true);
        break;
    }
    case 20:
        fOption20 = value;
        break;
    case 23:
        fSuspended = on;
        // Suspending hides the text but leaves fVisible set, so that resuming knows to show it
        // again.
        if (fVisible) ApplyVisibility(!on, true);
        break;
    default:
        break;
    }
}

// Options 9, 11, 15, 18 and 19 are read from the object and so show its present state. After
// option 18 is turned off on a window, 11 reads 1 even if it was never set itself.
int32_t VTextEngine::GetOption(int32_t option) {
    switch (option) {
    case 1:
        return fMultiLine;
    case 2:
        return fVerticalScrollBar;
    case 3:
        return fOption3;
    case 4:
        return fHorizontalScrollBar;
    case 5:
        return fOption5;
    case 6:
    case 12:
    case 16:
    case 17:
    case 21:
        return 0;
    case 7:
        return fNoBackgroundErase;
    case 8:
        return fOption8;
    case 9:
        return GetControl(kTXNLineDirectionTag) == kTXNRightToLeft;
    case 10:
        return fPassword;
    case 11:
        return GetControl(kTXNIOPrivilegesTag) == kTXNReadOnly;
    case 13:
        return fOption13;
    case 15:
        return static_cast<int32_t>(GetControl(kTXNDrawSelectionWhenInactiveTag));
    case 18:
        return GetControl(kTXNIOPrivilegesTag) != kTXNReadOnly;
    case 19:
        return GetControl(kTXNWordWrapStateTag) == kTXNAutoWrap;
    case 20:
        return fOption20;
    case 22:
        return fDragAndDrop;
    case 23:
        return fSuspended;
    default:
        return 1;
    }
}

// --- visibility, background, focus ---

void VTextEngine::ApplyVisibility(bool on, bool emptyClip) {
    if (!fObject) return;
    const uint32_t wanted = on ? 1 : 0;
    // Nothing is set when the control already agrees, so repeated calls cause no further drawing.
    if (GetControl(kTXNVisibilityTag) == wanted) return;
    // The empty clip must last through the control change, hence the block around both lines.
    // Engines without a window or bars take the plain path.
    if (emptyClip && fWindow && (fVerticalScrollBar || fHorizontalScrollBar)) {
        EmptyClip clip(fWindow);
        SetControl(kTXNVisibilityTag, wanted);
    } else {
        SetControl(kTXNVisibilityTag, wanted);
    }
}

// While drawing is suspended only the wish is stored: the control stays off, and SetOption(23, 0)
// or a resumed scope applies it later.
void VTextEngine::SetVisible(bool visible) {
    fVisible = visible;
    if (!fSuspended) ApplyVisibility(visible, false);
}

TextEngineDropCallback VTextEngine::SetDropCallback(TextEngineDropCallback callback, void* data) {
    const TextEngineDropCallback previous = fDropCallback;
    fDropCallback = callback;
    fDropCallbackData = data;
    return previous;
}

// The colour is remembered without an object too, so GetBackgroundColor answers the last one set.
void VTextEngine::SetBackgroundColor(uint32_t color) {
    if (fObject) {
        TextEngineReadOnlyLift lift(*this);
        TXNBackground background{};
        background.bgType = kTXNBackgroundTypeRGB;
        background.bg.color = Unpack(color);
        TXNSetBackground(fObject, &background);
    }
    fBackgroundColor = color;
}

void VTextEngine::SetFocus(bool focus) {
    TextEngineWindowProperty property;
    // The handler follows the focus: losing it removes the handler, gaining it installs one. The
    // copy is written back either way, or the window would keep a reference to a removed handler.
    if (fWindow && ReadWindowProperty(&property) && property.count > 0) {
        if (!focus && property.handler) {
            RemoveEventHandler(property.handler);
            property.handler = nullptr;
        } else if (focus) {
            InstallHandler(property);
        }
        WriteWindowProperty(property);
    }
    fFocused = focus;
    // -1 means no drop caret; a change of focus in either direction forgets both offsets.
    fShownCaretOffset = -1;
    fTargetCaretOffset = -1;
    // Order matters around TXNFocus: on gaining the focus the text is shown and set to default
    // alignment first; on losing it the focus goes first, then the text is hidden and centred
    // again.
    if (focus && fStaticWhenInactive) ApplyVisibility(true, false);
    if (focus && fCentred && !fMultiLine) Justify(kAlignDefault, false);
    if (fObject) TXNFocus(fObject, focus);
    if (!focus && fStaticWhenInactive) ApplyVisibility(false, false);
    if (!focus && fCentred && !fMultiLine) Justify(kAlignCentred, false);
}

// --- selection, clicks, clipboard ---

void VTextEngine::SelectAll() {
    if (fObject) TXNSetSelection(fObject, 0, kTXNEndOffset);
}

void VTextEngine::SetSelection(int32_t start, int32_t end) {
    if (fObject)
        TXNSetSelection(fObject, static_cast<TXNOffset>(start), static_cast<TXNOffset>(end));
}

void VTextEngine::GetSelection(int32_t* start, int32_t* end) {
    // Both offsets start at 0, so an engine without an object reports an empty selection at the
    // start. Either pointer may be null.
    TXNOffset from = 0, to = 0;
    if (fObject) TXNGetSelection(fObject, &from, &to);
    if (start) *start = static_cast<int32_t>(from);
    if (end) *end = static_cast<int32_t>(to);
}

void VTextEngine::Click(const EventRecord& event) {
    if (fObject) TXNClick(fObject, &event);
}

void VTextEngine::AdjustCursor() {
    if (fObject) TXNAdjustCursor(fObject, nullptr);
}

void VTextEngine::Copy() {
    if (fObject) TXNCopy(fObject);
}

// --- type attributes ---

void VTextEngine::SetAttributes(const TXNTypeAttributes* attributes, ItemCount count,
                                bool wholeText) {
    // Tested before the lift, so that an empty request, such as a font change with no name, size
    // or character set, does not touch the object.
    if (!fObject || count == 0) return;
    TextEngineReadOnlyLift lift(*this);
    if (wholeText)
        TXNSetTypeAttributes(fObject, count, attributes, 0, kTXNEndOffset);
    else
        TXNSetTypeAttributes(fObject, count, attributes, kTXNUseCurrentSelection,
                             kTXNUseCurrentSelection);
    // The static-drawing style was built from the old attributes and must be rebuilt before its
    // next use.
    fStyleCurrent = 0;
}

// Packs only the requested attributes, without gaps: no name, size 14 and character set 128 give a
// count of 2, with the size first and encoding 1 second.
void VTextEngine::SetFontAttributes(ConstStr255Param name, int32_t size, int32_t charset,
                                    bool wholeText) {
    TXNTypeAttributes attributes[3] = {};
    ItemCount count = 0;
    Str255 nameCopy = {};
    if (name) {
        // The first byte is the length, so a six-letter name copies 7 bytes. The longest, 255
        // characters, just fills the 256-byte buffer.
        std::memcpy(nameCopy, name, name[0] + 1u);
        attributes[count].tag = kTXNQDFontNameAttribute;
        attributes[count].size = kTXNQDFontNameAttributeSize;
        attributes[count].data.dataPtr = nameCopy;
        ++count;
    }
    if (size != -1) {
        attributes[count].tag = kTXNQDFontSizeAttribute;
        // The attribute's size tells the text engine how to read the value: over the whole text 14
        // goes as 16.16 fixed point (917504), over the selection as the plain number 14.
        if (wholeText) {
            attributes[count].size = kTXNFontSizeAttributeSize;
            attributes[count].data.dataValue = static_cast<uint32_t>(size) << 16;
        } else {
            attributes[count].size = kTXNQDFontSizeAttributeSize;
            attributes[count].data.dataValue = static_cast<uint32_t>(size);
        }
        ++count;
    }
    if (charset != -1) {
        attributes[count].tag = kTXNTextEncodingAttribute;
        attributes[count].size = kTXNTextEncodingAttributeSize;
        attributes[count].data.dataValue = TextEncodingFromCharset(charset);
        ++count;
    }
    SetAttributes(attributes, count, wholeText);
}

void VTextEngine::SetSelectionFont(ConstStr255Param name, int32_t size, int32_t charset) {
    SetFontAttributes(name, size, charset, false);
}

void VTextEngine::SetTextFont(ConstStr255Param name, int32_t size, int32_t charset) {
    SetFontAttributes(name, size, charset, true);
    // Must follow the change, because it reads back what the object really took.
    RememberWindowlessFont(name, size);
}

void VTextEngine::RememberWindowlessFont(ConstStr255Param name, int32_t size) {
    // An engine with a window, or one without an object, keeps no remembered font; old values are
    // cleared.
    if (fWindow || !fObject) {
        fRememberedFontName[0] = 0;
        fRememberedFontSize = -1;
        return;
    }
    Str255 read = {};
    int32_t readSize = -1;
    if (name) {
        TXNTypeAttributes attribute{};
        attribute.tag = kTXNQDFontNameAttribute;
        attribute.size = kTXNQDFontNameAttributeSize;
        attribute.data.dataPtr = read;
        TXNContinuousFlags flags = 0;
        TXNGetContinuousTypeAttributes(fObject, &flags, 1, &attribute);
        // Only a difference is remembered. If the object reports the requested name, the field is
        // emptied; a failed read leaves an empty name, which differs from a real one and so keeps
        // the request.
        if (CompareString(name, read, nullptr) != 0)
            std::memcpy(fRememberedFontName, name, name[0] + 1u);
        else
            fRememberedFontName[0] = 0;
    }
    if (size != -1) {
        TXNTypeAttributes attribute{};
        attribute.tag = kTXNQDFontSizeAttribute;
        attribute.size = kTXNFontSizeAttributeSize;
        TXNContinuousFlags flags = 0;
        if (TXNGetContinuousTypeAttributes(fObject, &flags, 1, &attribute) == noErr)
            readSize = static_cast<int32_t>(attribute.data.dataValue >> 16);
        // Asked for 13 and reading back 12, it remembers 13; reading back 13, it stores -1. A
        // failed read leaves readSize at -1 and so remembers the request.
        fRememberedFontSize = readSize != size ? size : -1;
    }
}

OSStatus VTextEngine::GetFont(StringPtr name, int32_t* size, int32_t* charset) {
    if (!fObject) return kTXNInvalidObjectErr;
    TXNTypeAttributes attributes[3] = {};
    ItemCount count = 0;
    TXNContinuousFlags wanted = 0;
    Str255 nameRead = {};
    // Positions in the packed array, -1 for a value not asked for. With name and character set but
    // no size, charsetAt is 1.
    int nameAt = -1, sizeAt = -1, charsetAt = -1;
    if (name) {
        attributes[count] =
            TXNTypeAttributes{kTXNQDFontNameAttribute, kTXNQDFontNameAttributeSize, {}};
        attributes[count].data.dataPtr = nameRead;
        wanted |= kTXNFontContinuousMask;
        nameAt = static_cast<int>(count++);
    }
    if (size) {
        attributes[count] =
            TXNTypeAttributes{kTXNQDFontSizeAttribute, kTXNFontSizeAttributeSize, {}};
        wanted |= kTXNSizeContinuousMask;
        sizeAt = static_cast<int>(count++);
    }
    if (charset) {
        attributes[count] =
            TXNTypeAttributes{kTXNTextEncodingAttribute, kTXNTextEncodingAttributeSize, {}};
        wanted |= kTXNEncodingContinuousMask;
        charsetAt = static_cast<int>(count++);
    }
    TXNContinuousFlags flags = 0;
    const OSStatus err = TXNGetContinuousTypeAttributes(fObject, &flags, count, attributes);
    if (err != noErr) return err;
    // One requested value that varies over the selection fails the whole call, and the caller's
    // variables stay untouched.
    if ((flags & wanted) != wanted) return 1;
    if (nameAt >= 0) std::memcpy(name, nameRead, nameRead[0] + 1u);
    // The size was requested in fixed point; the shift drops the fraction, so 12.5 reads as 12.
    if (sizeAt >= 0) *size = static_cast<int32_t>(attributes[sizeAt].data.dataValue >> 16);
    if (charsetAt >= 0) *charset = CharsetFromTextEncoding(attributes[charsetAt].data.dataValue);
    return noErr;
}

bool VTextEngine::ReadFace(uint8_t* face, bool* continuous) {
    *face = 0;
    *continuous = true;
    // Both results already hold defaults (plain and continuous) when the read fails here or below.
    if (!fObject) return false;
    TXNTypeAttributes attribute{kTXNQDFontStyleAttribute, kTXNQDFontStyleAttributeSize, {}};
    TXNContinuousFlags flags = 0;
    if (TXNGetContinuousTypeAttributes(fObject, &flags, 1, &attribute) != noErr) return false;
    *face = static_cast<uint8_t>(attribute.data.dataValue);
    *continuous = (flags & kTXNStyleContinuousMask) != 0;
    return true;
}

void VTextEngine::SetSelectionFace(uint8_t bit, bool on) {
    uint8_t face = 0;
    bool continuous = true;
    if (!ReadFace(&face, &continuous)) return;
    // The attribute holds the whole face, so the other bits must be carried along: bold (1) plus
    // italic (2) gives 3, and taking bold off again gives 2.
    face = on ? static_cast<uint8_t>(face | bit) : static_cast<uint8_t>(face & ~bit);
    TXNTypeAttributes attribute{kTXNQDFontStyleAttribute, kTXNQDFontStyleAttributeSize, {}};
    attribute.data.dataValue = face;
    SetAttributes(&attribute, 1, false);
}

void VTextEngine::SetTextFace(uint8_t bit, bool on) {
    uint8_t face = 0;
    bool continuous = true;
    if (!ReadFace(&face, &continuous)) return;
    // The comparison with 0 is needed because the masked value may be 2 or 4, which would not
    // equal a true flag.
    if (((face & bit) != 0) == on) return;
    // The face read with the one bit changed, over the whole text.
    face = on ? static_cast<uint8_t>(face | bit) : static_cast<uint8_t>(face & ~bit);
    TXNTypeAttributes attribute{kTXNQDFontStyleAttribute, kTXNQDFontStyleAttributeSize, {}};
    attribute.data.dataValue = face;
    SetAttributes(&attribute, 1, true);
}

int32_t VTextEngine::GetFace(uint8_t bit) {
    uint8_t face = 0;
    bool continuous = true;
    if (!ReadFace(&face, &continuous)) return 0;
    // The flag covers the style as a whole, so a selection that varies only in italic answers
    // mixed for bold too.
    if (!continuous) return kEngineFaceMixed;
    return (face & bit) ? 1 : 0;
}

void VTextEngine::SetSelectionColor(uint32_t color) {
    RGBColor rgb = Unpack(color);
    TXNTypeAttributes attribute{kTXNQDFontColorAttribute, kTXNQDFontColorAttributeSize, {}};
    // The attribute carries a pointer to the colour, not the colour itself, so rgb must live until
    // SetAttributes returns.
    attribute.data.dataPtr = &rgb;
    SetAttributes(&attribute, 1, false);
}

void VTextEngine::SetTextColor(uint32_t color) {
    // Setting the colour already reported is skipped, which keeps the static-drawing style
    // current.
    if (!fObject || GetColor() == color) return;
    RGBColor rgb = Unpack(color);
    TXNTypeAttributes attribute{kTXNQDFontColorAttribute, kTXNQDFontColorAttributeSize, {}};
    attribute.data.dataPtr = &rgb;
    SetAttributes(&attribute, 1, true);
}

uint32_t VTextEngine::GetColor() {
    if (!fObject) return 0;
    RGBColor rgb{};
    TXNTypeAttributes attribute{kTXNQDFontColorAttribute, kTXNQDFontColorAttributeSize, {}};
    // Here the pointer works the other way: the text engine writes the colour it finds into rgb.
    attribute.data.dataPtr = &rgb;
    TXNContinuousFlags flags = 0;
    if (TXNGetContinuousTypeAttributes(fObject, &flags, 1, &attribute) != noErr) return 0;
    return Pack(rgb);
}
