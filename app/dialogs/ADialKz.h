// The base class of the application's own dialogs on forms. An ADialKz wraps one dialog record
// of the dialog engine: it opens the named 'FOKz' form modal or modeless, runs the modal loop,
// and turns the engine's events and object hits into calls of a few hooks that each derived
// dialog overrides. It draws nothing itself: the form engine draws and runs the objects, and
// values cross between the dialog and its caller only through the dialog's variables.
//
// Ownership: the object owns its record and closes it, window included, in its destructor. A
// modeless dialog deletes itself when its form reports that it ended, so it must be made with
// new. The engine's callbacks find the object among the live dialogs of this class by its
// record, so a record no live object owns reaches nobody.
//
// Lifecycle: created (a record with its own variables, not open) -> open (LoadForm) -> for a
// modal dialog RunModal until the form's ended flag, ObjectHit setting ended, or the process's
// abort flag -> destroyed (record closed).
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

struct DialKzRecord;

// A receiver of messages between objects. No class of the system overrides these.
class VMsgHandler : public VObject {
public:
    VMsgHandler() = default;
    ~VMsgHandler() override = default;

    // Answers 0.
    virtual int32_t HandleMessage(VMsgHandler* sender, int32_t message, void* param);
    // Hands the message to ReceiveMessage and answers its result.
    virtual int32_t ForwardMessage(VMsgHandler* sender, int32_t message, void* param);
    // Answers 0.
    virtual int32_t ReceiveMessage(VMsgHandler* sender, int32_t message, void* param);
    // Answers 0.
    virtual int32_t QueryMessage(VMsgHandler* sender, int32_t message, void* param);

protected:
    uint32_t fMessageData = 0;
};

// Window kind of the dialogs until a derived dialog chooses another before opening.
constexpr int16_t kADialKzDefaultWindowKind = 5;
// Dialog kinds given to the engine.
constexpr int16_t kADialKzModeless = 0;
constexpr int16_t kADialKzModal = 1;
// The shell's layer kind for the window of a modal dialog.
constexpr int32_t kADialKzModalLayerKind = 4;
// Form events the class acts on.
constexpr uint8_t kADialKzBeforeKeystroke = 17;
constexpr uint8_t kADialKzMenuEvent = 18;
constexpr uint8_t kADialKzClickEvent = 4;
constexpr uint8_t kADialKzDoubleClickEvent = 13;
constexpr uint8_t kADialKzDropEvent = 16;
// Menus whose items 1 to 8 are the form's own edit commands in a modeless dialog.
constexpr int16_t kADialKzEditMenu = 262;
constexpr int16_t kADialKzEditMenuAlternate = 259;
constexpr int16_t kADialKzLastEditItem = 8;
// Positions TrackListTransfer answers besides a drop element.
constexpr int32_t kTransferAppend = -1;
constexpr int32_t kTransferRemoveSelected = -2;

class ADialKz : public VMsgHandler {
public:
    // Makes a record with its own variables (none when memory fails); the name is kept, not
    // copied, and must outlive the object.
    explicit ADialKz(const char* formName);
    // Closes the record and its window.
    ~ADialKz() override;
    ADialKz(const ADialKz&) = delete;
    ADialKz& operator=(const ADialKz&) = delete;

    virtual bool OpenModal(const char* formName);
    virtual bool OpenModeless(const char* formName);
    // Opens the form: false without a record or when no form of the name exists (the object
    // then keeps no record).
    virtual bool LoadForm(const char* formName, const Rect& rect, int16_t dialogKind,
                          int16_t windowKind, bool closeBox);
    // Runs the modal dialog to its end: the last ObjectHit result, 0 when it ended cancelled.
    virtual int32_t RunModal();
    // The engine's report of form event formEvent; answers 1.
    virtual int32_t HandleEvent(EventRecord* event, const unsigned char* objectName,
                                uint8_t formEvent, uint8_t flag);
    // Before the form is loaded: derived dialogs fill their variables here.
    virtual void BeforeOpen();
    // Once the form is open, inside a variable update batch.
    virtual void InitItems();
    // Once, when the modal dialog has ended.
    virtual void ModalEnded(bool cancelled);
    // An object was hit (objectName: length-byte); the hook may end the dialog through ended.
    virtual int32_t ObjectHit(int16_t page, const unsigned char* objectName, bool cancelled,
                              bool& ended);
    virtual void MenuSelected(int16_t menu, int16_t item, int16_t modifiers);
    // The empty rectangle asks the engine to place the window.
    virtual void GetWindowRect(Rect& rect);

    // OpenModal with the form given at construction, then RunModal; 0 when it does not open.
    int32_t Run();
    // Inside RunModal: whether the current pass's object has this name; false outside.
    bool IsHit(const char* name) const;
    void SetObjectEnabled(const char* name, bool enabled);
    // Whether the event asks to move entries between the source and the target list objects:
    // delete or backspace on the target removes its selected entry (position -2, is-move);
    // a double click on the source appends (position -1); a drop on the target from this
    // dialog's source copies in, from the target itself reorders (is-move), at the drop element.
    bool TrackListTransfer(const EventRecord* event, const unsigned char* objectName,
                           uint8_t formEvent, const char* sourceList, const char* targetList,
                           int32_t* position, bool* isMove);

    // The callbacks handed to the engine.
    static int32_t ModalEventCallback(DialKzRecord* record, EventRecord* event,
                                      const unsigned char* objectName, uint8_t formEvent,
                                      uint8_t flag);
    static int32_t ModelessEventCallback(DialKzRecord* record, EventRecord* event,
                                         WindowRef window);

    DialKzRecord* GetRecord() const { return fRecord; }
    int16_t GetWindowKind() const { return fWindowKind; }
    void SetWindowKind(int16_t kind) { fWindowKind = kind; }
    const char* GetFormName() const { return fFormName; }
    // The live dialog of this class that owns the record, or null.
    static ADialKz* FromRecord(const DialKzRecord* record);

protected:
    DialKzRecord* fRecord = nullptr;
    int16_t fWindowKind = kADialKzDefaultWindowKind;
    unsigned char* fHitName = nullptr;
    const char* fFormName = nullptr;
    uint8_t fSuppressHit = 0;

private:
    // The registry of live dialogs of this class.
    ADialKz* fNextLive = nullptr;
    ADialKz* fPreviousLive = nullptr;
};
