/*
 * Judges from the resources present in a pseudo resource file whether a structure is compiled, and
 * keeps the stored counter of its compiled state. Detection only looks up and counts entries,
 * while the counter is read, raised and written back in one call.
 */
#include "dbfiles/CompiledStructure.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr ResType kVariableTableType = 0x56415254; // 'VART'
constexpr int16_t kVariableTableId = 0;
constexpr ResType kMethodType = 0x43434B7A;     // 'CCKz'
constexpr ResType kNativeCodeType = 0x4D505043; // 'MPPC'

} // namespace

int16_t DetectCompiledStructure(int16_t fileRef) {
    CPseudoResFile* file = PseudoFindResFile(fileRef);
    if (!file) return kStructureInterpreted;
    int16_t typeIndex = 0, entryIndex = 0;
    // The variable table decides first: without it the answer is 0 whatever methods or native code
    // the file holds.
    if (!file->FindEntry(kVariableTableType, kVariableTableId, &typeIndex, &entryIndex, true))
        return kStructureInterpreted;
    if (file->CountResources(kMethodType, true) == 0) return kStructureCompiledOnly;
    return file->CountResources(kNativeCodeType, true) > 0 ? kStructureCompiledWithMethods
                                                           : kStructureInterpreted;
}

bool IsCompiledStructure() {
    // Answer 2 gives false here: a structure that still has its method resources does not count.
    return DetectCompiledStructure(PseudoCurResFile()) == kStructureCompiledOnly;
}

bool IncrementCompileCounter(int16_t fileRef) {
    CPseudoResFile* file = PseudoFindResFile(fileRef);
    if (!file || file->IsReadOnly()) return false;
    uint32_t count = 0;
    // A missing or short resource leaves count at 0, so the first stored value is 1.
    if (file->GetResourceSize(kCompileCounterType, kCompileCounterId) >= 4) {
        // The handle is a copy this function owns, so it is disposed of even when too short to be
        // read.
        Handle old = file->ReadResourceCopy(kCompileCounterType, kCompileCounterId, nullptr);
        if (old && GetHandleSize(old) >= 4) count = LoadU32BE(*old);
        if (old) DisposeHandle(old);
    }
    uint8_t bytes[4];
    // Stored high byte first: 255 becomes 00 00 01 00. The unsigned sum wraps from 0xFFFFFFFF to
    // 0.
    Store32BE(bytes, count + 1);
    return file->AddResourceFromData(bytes, 4, kCompileCounterType, kCompileCounterId, 0) &&
           file->Update();
}
