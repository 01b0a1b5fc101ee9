/*
 * Keeps the trail of file error records and turns failed memory steps into result codes. Records
 * enter by Push, which takes over the caller's object, or by PushCopy, which builds a separate one
 * and hands it to Push. Both leave ownership clear by one rule: the stack owns a record only after
 * a 0 result.
 */
#include "toolbox/core/FileErrors.h"

#include "toolbox/core/VMemoryMgr.h"

namespace {

// The fallback code keeps a failure from being answered as 0, which callers read as success.
int32_t MemoryFailure() {
    int32_t code = gMemoryMgr ? gMemoryMgr->GetLastError() : 0;
    return code != 0 ? code : kErrMemory;
}

} // namespace

bool VFileError::SetDetail(const VString& detail) {
    return fDetail.FromString(detail);
}

VFileError* VFileErrorStack::GetAt(int32_t position) const {
    if (position < 1 || position > fRecords.GetCount()) return nullptr;
    return FromRef32As<VFileError>(fRecords.GetItem(position));
}

int32_t VFileErrorStack::Push(VFileError* record) {
    uint32_t ref = ToRef32(record);
    // Only a record of the low arena has a 32-bit form; anything else is not ours to keep.
    if (ref == 0) return kErrNotSupported;
    // The count before and after AddTail tells whether the entry was really stored.
    int32_t before = fRecords.GetCount();
    fRecords.AddTail(ref);
    return fRecords.GetCount() == before + 1 ? 0 : MemoryFailure();
}

int32_t VFileErrorStack::PushCopy(const VFileError& record) {
    auto* copy = new VFileError;
    if (!copy) return MemoryFailure();
    copy->fSystemError = record.fSystemError;
    copy->fCode = record.fCode;
    if (!copy->fDetail.FromString(record.fDetail) || !copy->fMessage.FromString(record.fMessage)) {
        delete copy;
        return MemoryFailure();
    }
    // Push did not take the copy on a nonzero result, so it is freed here.
    int32_t result = Push(copy);
    if (result != 0) delete copy;
    return result;
}
