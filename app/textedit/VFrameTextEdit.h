// The styled text-edit frame: a frame of the framework whose whole content is one text engine
// (VTextEngine). Form objects that take typed text, the grid's cell editor, the look handlers'
// titles and the shared text-box frames build on it.
//
// The frame's behaviour is set by an option word, one bit per option (the kTextEdit… bits
// below); each bit maps to an option number of the engine. Font, size, style and colour setters
// take a scope: kTextEditScopeAll (the whole text and the typing attributes that follow from
// it) or kTextEditScopeSelection (the selection, or the typing attributes at the caret); any
// other scope does nothing. Style getters always read the selection. Packed colours are
// 0x00BBGGRR, each byte a 16-bit component divided by 257.
//
// Rules that hold for every frame:
//  - The frame owns exactly one engine from construction to destruction; only a change of the
//    multi-line option replaces it (text, selection, fonts, colours, alignment, focus and the
//    changed flag survive the replacement).
//  - When the text engine could not make its text object the frame still constructs: it then
//    draws and edits nothing and answers empty texts, zero sizes and offset -1.
//  - A password frame (option 0x200, or font 102) never shows its text in the clear: static
//    drawing draws one bullet per character.
//  - The changed flag is set by every edit that changes the text and cleared only by the owner.
#pragma once

#include <kzmac/CarbonEvents.h>
#include <kzmac/CoreGraphics.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "textedit/VTextEngine.h"
#include "ui/VDragDropProperties.h"
#include "ui/VFrame.h"

class VIntlMgr;
class VClic;
class VDragDropDragger;
class VDragScrap;
class VKeySwitch;
class VPainter;
class VString;

// Option bits of the frame.
constexpr uint32_t kTextEditMultiLine = 0x1;
constexpr uint32_t kTextEditVerticalScrollBar = 0x2;
constexpr uint32_t kTextEditAutoScrollVertical = 0x4;
constexpr uint32_t kTextEditHorizontalScrollBar = 0x8;
constexpr uint32_t kTextEditAutoScrollHorizontal = 0x10;
constexpr uint32_t kTextEditNoEffect20 = 0x20;
constexpr uint32_t kTextEditStaticWhenInactive = 0x40;
constexpr uint32_t kTextEditKept80 = 0x80;
constexpr uint32_t kTextEditRightToLeft = 0x100;
constexpr uint32_t kTextEditPassword = 0x200;
constexpr uint32_t kTextEditReadOnly = 0x400;
constexpr uint32_t kTextEditNoEffect800 = 0x800;
constexpr uint32_t kTextEditKept1000 = 0x1000;
constexpr uint32_t kTextEditAlwaysOn2000 = 0x2000;
constexpr uint32_t kTextEditSelectionWhenInactive = 0x4000;
constexpr uint32_t kTextEditNoEffect8000 = 0x8000;
constexpr uint32_t kTextEditKept10000 = 0x10000;
constexpr uint32_t kTextEditEnterable = 0x20000;
constexpr uint32_t kTextEditVisible = 0x40000;
constexpr uint32_t kTextEditWordWrap = 0x80000;
constexpr uint32_t kTextEditKept100000 = 0x100000;
constexpr uint32_t kTextEditStyled = 0x200000;
constexpr uint32_t kTextEditDragAndDrop = 0x400000;
constexpr uint32_t kTextEditDrawingSuspended = 0x800000;

// Scopes of the attribute setters.
constexpr int32_t kTextEditScopeAll = 0;
constexpr int32_t kTextEditScopeSelection = 1;

// The font number of password text: setting it turns the password option on.
constexpr int16_t kPasswordFontNumber = 102;
// The size that a size of 0 stands for.
constexpr int32_t kTextEditDefaultSize = 12;
// "No alignment remembered": at construction and after a forced alignment.
constexpr int32_t kNoRememberedAlignment = -1;

// The one entry name of the frame's drag-and-drop properties, zero-terminated.
constexpr UniChar kTextEditDragEntryName[] = {'_', '_', 'V', 'F', 'r', 'a', 'm', 'e', 'T', 'e',
                                              'x', 't', 'E', 'd', 'i', 't', '_', '_', 0};
// The drop attribute bits the frame accepts.
constexpr uint32_t kTextEditDragAttributes = 1024;

// The creation flags of the engine for an option word: bits 0x1 to 0x20000 move one place up,
// 0x80000 to 0x800000 stay, and visibility (0x40000) is applied after creation.
uint32_t TextEditCreationFlags(uint32_t options);

// Packs a QuickDraw colour into 0x00BBGGRR, and back.
uint32_t PackTextEditColor(const RGBColor& color);
RGBColor UnpackTextEditColor(uint32_t packed);

// The process-wide inline-input-pending flag: set while an input method composes text that is
// not confirmed yet. A replacement of a frame's engine at that time marks the frame changed.
bool IsInlineInputPending();
void SetInlineInputPending(bool pending);

class VFrameTextEdit;
class VFrameTextEditDropInfo;

// The owner's drop handler: (frame, drop information, handler data) → result.
using FrameTextEditDropHandler = int32_t (*)(VFrameTextEdit* frame, VFrameTextEditDropInfo* info,
                                             void* data);

class VFrameTextEdit : public VFrame {
public:
    // Joins the parent when there is one; bounds (parent coordinates) may be null. The engine
    // lies on the parent's window, or on none without a parent.
    VFrameTextEdit(VView* parent, uint32_t options, const VRect* bounds);
    ~VFrameTextEdit() override;

    void SetPosition(int32_t h, int32_t v, bool redraw) override;
    void SetSize(int32_t width, int32_t height, bool redraw) override;
    void Draw(VPainter& painter) override;
    // Activation: option 0x40 is off while the frame has the focus, and the engine takes the
    // keyboard focus.
    void LoseFocus(VFrame* newFocus) override;
    void GainFocus() override;
    VDragDropProperties* GetDragDropProperties() override;

    // Null only when memory ran out at construction.
    VTextEngine* GetTextEngine() const { return fEngine; }

    // Characters start..end (end -1: to the end) as UTF-16 into text (cleared first); answers
    // the number of characters.
    virtual int32_t GetText(VString& text, int32_t start, int32_t end);
    // Gives (true) or takes (false) the engine's focus.
    virtual void Focus(bool focus);
    virtual void AdjustCursor();
    // Replaces the whole text, or only the selection.
    virtual void SetText(const VString& text, bool replaceSelection);

    // Takes the international manager of the language for the texts that are not UTF-16.
    void SetLanguage(int32_t languageId);
    VIntlMgr* GetIntlMgr() const { return fIntlMgr; }

    void SetOptions(uint32_t options);
    uint32_t GetOptions();
    // bit is one option bit; a bit not in the table does nothing and reads 0.
    void SetOption(uint32_t bit, bool value);
    int32_t GetOption(uint32_t bit);

    void SetFont(int16_t fontNumber, int32_t scope);
    void SetFontSize(int32_t size, int32_t scope);
    void SetBold(bool on, int32_t scope);
    void SetItalic(bool on, int32_t scope);
    void SetUnderline(bool on, int32_t scope);
    // Accepted; outline changes nothing.
    void SetOutline(bool on, int32_t scope);
    void SetPlainStyle(int32_t, int32_t);
    // Store 1 or 0 in *value when the face bit is the same over the selection and answer 0;
    // answer 1 (value untouched) when it is mixed.
    int32_t GetBold(int16_t* value, int32_t scope);
    int32_t GetItalic(int16_t* value, int32_t scope);
    int32_t GetUnderline(int16_t* value, int32_t scope);
    void SetTextColor(const RGBColor& color, int32_t scope);
    void SetTextColorRGB(uint32_t packed, int32_t scope);
    void SetBackColor(uint32_t packed);
    void SetBackColorRGB(const RGBColor& color);
    // 1 left, 2 right, 3 centred, anything else the default. Without force, the remembered code
    // again does nothing; a forced set always applies and forgets the code.
    void SetAlignment(int32_t code, bool force);
    int32_t GetAlignment();
    int32_t GetRememberedAlignment() const { return fRememberedAlignment; }

    void SelectAll();
    void GetSelection(int32_t* start, int32_t* end);
    void SetSelection(int32_t start, int32_t end);
    // Frame-local point; -1 when there is no character under it.
    int32_t OffsetFromPoint(int32_t h, int32_t v);
    void ScrollToSelection(bool useEnd, bool horizontal, bool vertical);
    int32_t GetFirstVisibleOffset();
    // The size the text (or, when null, the engine's own text) takes in the frame's width and
    // settings; 0 and 0 first.
    void MeasureText(int32_t* width, int32_t* height, const VString* text);
    // Draws the text (or the frame's own when null) statically into the rectangle, through the
    // painter or, when null, into the current port. flag selects nothing.
    void DrawTextInRect(VPainter* painter, const VRect& rect, bool flag, const VString* text);

    bool IsChanged() const { return fChanged != 0; }
    void SetChanged(bool changed) { fChanged = changed; }

private:
    // The engine's view in window coordinates from the frame's position and size.
    void UpdateViewRect();
    Rect ComputeViewRect();
    // Replaces the engine by a single- or multi-line one, keeping what the user sees.
    void RecreateEngine(bool multiLine);
    void CreateEngine(const Rect& view, uint32_t creationFlags);
    void DeleteEngine();
    // The UTF-16 characters of a text, converted with the frame's manager when needed; false
    // when the text cannot be converted.
    bool ToUnicode(const VString& text, UniChar*& units, int32_t& length, UniChar*& owned);
    int32_t ReadFace(uint8_t bit, int16_t* value);
    void SetFace(uint8_t bit, bool on, int32_t scope);

    VTextEngine* fEngine = nullptr;
    uint32_t fSavedStaticOption = 0;
    uint8_t fChanged = 0;
    FrameTextEditDropHandler fDropHandler = nullptr;
    void* fDropHandlerData = nullptr;
    int32_t fRememberedAlignment = kNoRememberedAlignment;
    VDragDropProperties fDragProperties;
    WindowRef fWindow = nullptr;
    VIntlMgr* fIntlMgr = nullptr;

    // Keys, clipboard, undo and drag and drop
public:
    // Hands the key to the engine; every key but a navigation key (home, end, page up and
    // down, arrows) sets the changed flag. Answers 0.
    int16_t HandleKey(VKeySwitch& key) override;
    void DragHookA(VDragDropDragger* drag, const VPoint& local, int16_t state,
                   DragDropInfo& info) override;
    bool CanAcceptDrag(VDragger* drag, const VPoint& local) override;
    void DragHookB(VDragDropDragger* drag, const VPoint& local, DragDropInfo& info) override;

    virtual void Cut();
    virtual void Copy();
    virtual void Paste();
    virtual void Undo();
    virtual bool CanUndo();
    virtual void Redo();
    virtual bool CanRedo();
    virtual void Clear(bool selectAll);
    virtual void DropText(const VString& text, int32_t offset, bool move, bool copy);
    virtual void Click(VClic& click);
    // An image of the selected text, the drag image; the caller releases it.
    virtual CGImageRef CreateSelectionImage();

    // Answers the previous handler; null, and nothing done, without an engine.
    FrameTextEditDropHandler SetDropHandler(FrameTextEditDropHandler handler, void* data);

    // The handler the focused engine installs on its window for the keyboard and text-input
    // events; data points at the engine's process number.
    static OSStatus WindowEventHandler(EventHandlerCallRef call, EventRef event, void* data);

    // The engine's drop callback: builds the drop information and hands it to the owner's
    // handler (0 without one).
    static int32_t EngineDropCallback(VTextEngine* engine, const void* data, int32_t length,
                                      int32_t kind, Point mouse, bool sameFrame,
                                      const void* dropDescription, void* callbackData);

    // Puts the selected text on a drag out of the frame as Unicode text; a password frame puts
    // nothing on it. False when nothing was put.
    bool AddSelectionToDrag(VDragScrap* scrap);

private:
    // The engine's half of a key: the classic record of the key event.
    void HandleEngineKey(VKeySwitch& key, const EventRecord& record);
    // Password text (option 0x200) never leaves the frame: no copy, cut or drag out.
    bool IsPassword();
};

// Markers of a keyboard or text-input event that the application has seen, each a one-byte
// true value of type 'TEXT': key down, auto-key (a held key's repeat) and key up.
constexpr EventParamName kEventParamKzKeyDown = 0x4B7A4B44; // 'KzKD'
constexpr EventParamName kEventParamKzAutoKey = 0x4B7A4B41; // 'KzKA'
constexpr EventParamName kEventParamKzKeyUp = 0x4B7A4B50;   // 'KzKP'
// The event kind that tells the application an input method confirmed text.
constexpr EventKind kInlineInputConfirmedEvent = 44;

// The process-wide dead-key-pending flag: a dead key was seen (or, on the newer engine, any
// key of a one-byte script), so the next Unicode key event goes to the application.
bool IsDeadKeyPending();
void SetDeadKeyPending(bool pending);

// What a drop hands to the owner's drop handler. Kind 2: UTF-16 characters ('utxt'); kind 3:
// bytes in the Mac character set ('TEXT'). The record owns its copy of the data, followed by
// two zero bytes.
constexpr int32_t kDropKindUnicode = 2;
constexpr int32_t kDropKindMacText = 3;

class VFrameTextEditDropInfo {
public:
    // flags: the drop description's three flags.
    VFrameTextEditDropInfo(int32_t offset, const void* data, int32_t length, int32_t kind,
                           bool sameFrame, const uint8_t flags[3]);
    virtual ~VFrameTextEditDropInfo();
    VFrameTextEditDropInfo(const VFrameTextEditDropInfo&) = delete;
    VFrameTextEditDropInfo& operator=(const VFrameTextEditDropInfo&) = delete;

    // -1 when there is no character under the drop point.
    int32_t GetOffset() const { return fOffset; }
    // The dropped text.
    void GetText(VString& text) const;
    const uint8_t* GetData() const { return fData; }
    int32_t GetLength() const { return fLength; }
    int32_t GetKind() const { return fKind; }
    bool IsSameFrame() const { return fSameFrame != 0; }
    uint8_t GetFlag(int32_t index) const { return fFlags[index]; }

private:
    int32_t fOffset;
    uint8_t* fData = nullptr;
    int32_t fLength;
    int32_t fKind;
    uint8_t fSameFrame;
    uint8_t fFlags[3];
};
// End of keys, clipboard, undo and drag and drop

// Suspends the drawing of a text-edit frame (option 0x800000) for a scope while its owner
// changes several attributes, and sets the option back to what it was. A null frame: nothing.
class VNoDrawFrameTextEdit {
public:
    explicit VNoDrawFrameTextEdit(VFrameTextEdit* frame);
    virtual ~VNoDrawFrameTextEdit();
    VNoDrawFrameTextEdit(const VNoDrawFrameTextEdit&) = delete;
    VNoDrawFrameTextEdit& operator=(const VNoDrawFrameTextEdit&) = delete;

private:
    int32_t fSaved = 0;
    VFrameTextEdit* fFrame;
};
