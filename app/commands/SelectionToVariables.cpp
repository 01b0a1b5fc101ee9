#include "commands/SelectionToVariables.h"

#include "access/AccessServices.h"
#include "access/CurrentRecords.h"
#include "access/SelectionToArrays.h"
#include "commands/BlobParameters.h"
#include "language/ParameterAccess.h"
#include "language/RuntimeErrors.h"
#include "storage/Tables.h"

#include <cstring>

namespace {

AccessTargetVariable TargetVariableOf(const ParsedParameter& p) {
    AccessTargetVariable v;
    std::memcpy(v.fName, p.name, sizeof v.fName);
    v.fElement = p.element;
    v.fSecond = -1;
    v.fScope = p.scope;
    v.fKind = kTargetVariableOwned;
    v.fFrame = p.frame;
    return v;
}

// Whether the field of a pair lies in a subtable or is a subtable field itself.
bool IsSubtablePair(const CommandParameters& p, const FieldReference& field) {
    if (field.fDepth != 0) return true;
    Handle descriptor = nullptr;
    const int16_t n = ResolveFieldDescriptor(p.database, field, &descriptor, p.tableContext);
    return n > 0 && GetFieldType(descriptor, n) == FieldType::kSubtable;
}

} // namespace

void SelectionRangeToVariables(CommandCall* call) {
    const CommandParameters p = ParametersOf(call);
    if (!p.database || p.count < 2) return;
    int32_t first = NumberParameter(call, 1, 0) - 1;
    int32_t last = NumberParameter(call, 2, 0) - 1;
    if (last < first) last = first - 1;
    ACVCritArray list(*p.database, p.tableContext ? DescriptorTableNumber(p.tableContext) : 0);
    list.SetKeepCurrentRecords(true);
    for (int16_t n = 3; n + 1 <= p.count; n += 2) {
        const ParsedParameter field = ReadParameterRecord(p.parameters[n - 1]);
        const ParsedParameter variable = ReadParameterRecord(p.parameters[n]);
        if (field.kind == kParameterField && IsSubtablePair(p, field.field)) {
            RaiseRuntimeError(kErrSubtableFieldPair);
            return;
        }
        if (field.kind != kParameterField || variable.kind != kParameterVariable ||
            AddVariableTarget(list, TargetVariableOf(variable), field.field) < 0)
            return;
    }
    (void)SelectionRangeToArrays(list, first, last, false);
}
