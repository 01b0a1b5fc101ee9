/*
 * Clears the caller's block before looking at the record, so each early return after that leaves
 * the empty reference behind.
 */
#include "forms/execution/ObjectDataSources.h"

#include <cstring>

#include "forms/objects/VFormObject.h"
#include "toolbox/core/Ref32.h"

void GetObjectDataSourceRef(FormRecordHandle record, PointerBlock* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    if (!record || !*record) return;
    if (VFormObject* object = FromRef32As<VFormObject>((*record)->runtimeObject))
        object->GetDataSourceRef(out);
}
