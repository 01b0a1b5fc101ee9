/*
 * Stores the method references of a frame object's sub-objects and its single pending event, and
 * leaves running them to classes that override DispatchPendingEvent. References join the owner's
 * list in call order and are found again by 1-based index or by method id. A result set on a
 * reference stays readable through GetScriptResult until ClearScriptResults zeroes it.
 */
#include "forms/objects/FrameScripts.h"

#include <algorithm>
#include <cstring>

#include "language/MethodCalls.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/VPointer.h"

VSubObjectScriptRef::VSubObjectScriptRef(ConstStr255Param name, int16_t methodId,
                                         uint32_t maskWord0, uint32_t maskWord1,
                                         VKzPointer* pointer)
    : fMethodId(methodId), fEventMask{{maskWord0, maskWord1}}, fPointer(pointer) {
    if (!name) return;
    // The first byte of a Pascal string is its length, so a 40-byte name keeps its first 31 bytes
    // and fName[0] becomes 31.
    const uint8_t length = std::min<uint8_t>(name[0], kFormRecordNameMax);
    fName[0] = length;
    std::memcpy(fName + 1, name + 1, length);
}

VSubObjectScriptRef::~VSubObjectScriptRef() {
    SetLines(nullptr, 0);
    delete fPointer;
}

void VSubObjectScriptRef::SetLines(Handle lines, int16_t count) {
    // Passing the list already held only updates the count; disposing of it here would leave
    // fLines pointing at freed handles.
    if (fLines && fLines != lines) {
        int32_t held = fLineCount;
        DisposeHandleList(&fLines, &held);
    }
    fLines = lines;
    fLineCount = lines ? count : 0;
}

void VSubObjectScriptRef::GetPointer(PointerBlock* out, int32_t) {
    CopyPointerRecord(fPointer, out);
}

void VSubObjectScriptRef::CopyPointerRecord(const VKzPointer* pointer, PointerBlock* out) {
    if (!out) return;
    if (!pointer) {
        std::memset(out, 0, sizeof *out);
        return;
    }
    *out = pointer->GetBlock();
    // The conversion works on the caller's copy, so the stored pointer keeps its own block for
    // later calls.
    ConvertPointerBlockForCompiledCode(*out);
}

VFrameScriptContext::VFrameScriptContext(uint8_t event, VKzPointer* pointer, uint8_t scope,
                                         int16_t methodFilter)
    : fEvent(event), fPointer(pointer), fMethodFilter(methodFilter), fScope(scope) {}

VFrameScriptContext::~VFrameScriptContext() {
    delete fPointer;
}

IFrameOwner::~IFrameOwner() {
    SetScriptContext(nullptr);
    fScriptRefs.clear();
}

int32_t IFrameOwner::DispatchPendingEvent() {
    return 0;
}

void IFrameOwner::AddScriptRef(VSubObjectScriptRef* reference) {
    if (reference) fScriptRefs.emplace_back(reference);
}

void IFrameOwner::SetScriptContext(VFrameScriptContext* context) {
    // The field is cleared before the old context goes, so that nothing its deletion reaches
    // finds it half gone.
    VFrameScriptContext* old = fScriptContext;
    fScriptContext = context;
    // Storing the current context again must not delete it, since the field still points to it.
    if (old != context) delete old;
}

bool IFrameOwner::GetScriptResult(int16_t methodId, int32_t* result) const {
    for (const auto& reference : fScriptRefs) {
        // When several references share a method id, the earliest added one answers.
        if (reference->GetMethodId() != methodId) continue;
        if (result) *result = reference->GetLastResult();
        return true;
    }
    if (result) *result = 0;
    return false;
}

VSubObjectScriptRef* IFrameOwner::GetScriptRef(int32_t index) const {
    // With three references, index 3 reads slot 2, while 0 and 4 give null.
    if (index < 1 || index > CountScriptRefs()) return nullptr;
    return fScriptRefs[size_t(index - 1)].get();
}

void IFrameOwner::ClearScriptResults() {
    for (const auto& reference : fScriptRefs)
        reference->SetLastResult(0);
}
