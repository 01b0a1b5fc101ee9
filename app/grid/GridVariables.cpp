/*
 * Guards the language's variable tables: the reference and the scope are both checked before a
 * variable is looked up or stored.
 */
#include "grid/GridVariables.h"

#include "KzPluginTypes.h"
#include "language/VariableTables.h"

namespace {

bool IsVariableScope(int32_t scope) {
    return scope >= kVariableScopeLocal && scope <= kVariableScopeInterprocess;
}

} // namespace

bool HasGridVariableReference(const uint8_t* reference) {
    // A length byte of 31 passes and 32 does not, because the byte itself takes one of the 32.
    return reference[0] != 0 && reference[0] < kGridVariableReferenceSize;
}

GridVariableRead ReadGridVariable(const uint8_t* reference, int32_t scope) {
    GridVariableRead r;
    r.cell.fType = ValueKind::kUndefined;
    if (!HasGridVariableReference(reference) || !IsVariableScope(scope)) return r;
    r.found = GetVariable(nullptr, int16_t(scope), reference, &r.cell, nullptr, nullptr, &r.stamp);
    if (!r.found) {
        // Whatever the failed lookup left in the cell or the stamp is dropped.
        r.cell = ValueCell{};
        r.cell.fType = ValueKind::kUndefined;
        r.stamp = 0;
    }
    return r;
}

bool WriteGridVariable(const uint8_t* reference, int32_t scope, const ValueCell& cell) {
    if (!HasGridVariableReference(reference) || !IsVariableScope(scope)) return false;
    return SetVariable(nullptr, int16_t(scope), reference, &cell);
}
