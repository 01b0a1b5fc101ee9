// The scripts of a frame form object's sub-objects (for a list box, its columns and headers) and
// the pending event its content frame reports: the references to the sub-objects' methods, the
// pending script context, and the owner interface through which the content frame hands a
// context over and asks for it to be dispatched.
//
// Ownership: the owner's reference list owns its references (emptying it deletes them) and the
// owner owns its one pending context; a context owns its pointer, a reference its pointer.
// A reference keeps its method's loaded lines, null until first needed, and frees them as it
// goes.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/VObject.h"

class VKzPointer;
struct PointerBlock;

// Which sub-object methods a pending context lets run: every one, only those of the method
// filter, or none (any other value behaves as none).
constexpr uint8_t kScriptScopeAll = 0;
constexpr uint8_t kScriptScopeMethod = 1;
constexpr uint8_t kScriptScopeNone = 2;
// The event code of a context that sends the event of the frame event arming it.
constexpr uint8_t kFrameEventNone = 255;

// The method of one sub-object.
class VSubObjectScriptRef : public VObject {
public:
    // The name is cut to 31 characters (null: empty); the reference owns the pointer.
    VSubObjectScriptRef(ConstStr255Param name, int16_t methodId, uint32_t maskWord0,
                        uint32_t maskWord1, VKzPointer* pointer);
    // Frees the method lines, then the pointer.
    ~VSubObjectScriptRef() override;
    VSubObjectScriptRef(const VSubObjectScriptRef&) = delete;
    VSubObjectScriptRef& operator=(const VSubObjectScriptRef&) = delete;

    // The current object of the language while this method runs for the event: the
    // sub-object's pointer record (a variable's name turned into its compiled reference while
    // compiled code runs), or an empty record without a pointer. Null out: nothing.
    virtual void GetPointer(PointerBlock* out, int32_t event);

    const uint8_t* GetName() const { return fName; }
    int16_t GetMethodId() const { return fMethodId; }
    const FormEventMask& GetEventMask() const { return fEventMask; }
    int32_t GetLastResult() const { return fLastResult; }
    void SetLastResult(int32_t result) { fLastResult = result; }
    const VKzPointer* GetSubObjectPointer() const { return fPointer; }

    // The loaded method lines (a handle list of lineCount entries), null until loaded. The
    // reference takes what it is given and frees what it held.
    Handle GetLines() const { return fLines; }
    int16_t GetLineCount() const { return fLineCount; }
    void SetLines(Handle lines, int16_t count);
    int16_t GetRunningCount() const { return fRunningCount; }
    void SetRunningCount(int16_t count) { fRunningCount = count; }

protected:
    // The record of the pointer into out, as GetPointer gives it.
    static void CopyPointerRecord(const VKzPointer* pointer, PointerBlock* out);

private:
    uint8_t fName[kFormRecordNameSize] = {};
    int16_t fMethodId;
    FormEventMask fEventMask;
    Handle fLines = nullptr;
    int16_t fLineCount = 0;
    int16_t fRunningCount = 0;
    int32_t fLastResult = 0;
    VKzPointer* fPointer;
};

// A form event waiting to run for a frame form object: stored unarmed, armed by the frame event
// that then sends it, and retired when that frame event ends.
class VFrameScriptContext : public VObject {
public:
    // Takes ownership of the pointer (may be null: the event concerns the whole object).
    VFrameScriptContext(uint8_t event, VKzPointer* pointer, uint8_t scope, int16_t methodFilter);
    ~VFrameScriptContext() override;
    VFrameScriptContext(const VFrameScriptContext&) = delete;
    VFrameScriptContext& operator=(const VFrameScriptContext&) = delete;

    uint8_t GetEvent() const { return fEvent; }
    const VKzPointer* GetPointer() const { return fPointer; }
    int16_t GetMethodFilter() const { return fMethodFilter; }
    uint8_t GetScope() const { return fScope; }
    bool IsArmed() const { return fArmed != 0; }
    int32_t GetArmedDepth() const { return fArmedDepth; }
    void Arm(int32_t depth) {
        fArmedDepth = depth;
        fArmed = 1;
    }
    void Disarm() { fArmed = 0; }
    bool IsArmedAt(int32_t depth) const { return fArmed != 0 && fArmedDepth == depth; }

private:
    uint8_t fEvent;
    VKzPointer* fPointer;
    int16_t fMethodFilter;
    uint8_t fScope;
    int32_t fArmedDepth = 0;
    uint8_t fArmed = 0;
};

// What a frame form object offers the frame that draws its content.
class IFrameOwner {
public:
    IFrameOwner() = default;
    // Deletes the pending context, then every reference.
    virtual ~IFrameOwner();
    IFrameOwner(const IFrameOwner&) = delete;
    IFrameOwner& operator=(const IFrameOwner&) = delete;

    // Runs the pending context; the interface itself runs nothing and answers 0.
    virtual int32_t DispatchPendingEvent();

    // Appends the reference; the list owns it from then on (null is ignored).
    void AddScriptRef(VSubObjectScriptRef* reference);
    // Deletes the pending context and stores the new one (null: none), unarmed.
    void SetScriptContext(VFrameScriptContext* context);
    // The last result of the first reference with the method id, and true; 0 and false when no
    // reference has it. Results are cleared at the end of every frame event.
    bool GetScriptResult(int16_t methodId, int32_t* result) const;

    VFrameScriptContext* GetScriptContext() const { return fScriptContext; }
    int32_t CountScriptRefs() const { return int32_t(fScriptRefs.size()); }
    // 1-based; null outside the list.
    VSubObjectScriptRef* GetScriptRef(int32_t index) const;

protected:
    void ClearScriptResults();

private:
    std::vector<std::unique_ptr<VSubObjectScriptRef>> fScriptRefs;
    VFrameScriptContext* fScriptContext = nullptr;
};
