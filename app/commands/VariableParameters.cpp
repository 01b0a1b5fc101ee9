#include "commands/VariableParameters.h"

#include <algorithm>
#include <cstdint>

#include "language/Integer64.h"
#include "language/ParameterAccess.h"
#include "language/VariableTables.h"
#include "toolbox/core/NumericUtils.h"

namespace {

// An operator record is an alpha cell whose flag byte is set, the code in its first payload
// byte.
constexpr int32_t kOperatorCodeAt = 2;

} // namespace

const uint8_t* ParameterRecordAt(const CommandCall* call, int16_t n) {
    if (!call || !call->parameters || n < 1 || n > call->parameterCount) return nullptr;
    return static_cast<const uint8_t*>(call->parameters[n - 1]);
}

uint8_t OperatorParameterAt(const CommandCall* call, int16_t n) {
    const uint8_t* record = ParameterRecordAt(call, n);
    if (!record || record[0] != static_cast<uint8_t>(ValueKind::kStringField) || record[1] == 0)
        return 0;
    return record[kOperatorCodeAt];
}

bool VariableParameterAt(const CommandCall* call, int16_t n, VariableRef* ref) {
    const uint8_t* record = ParameterRecordAt(call, n);
    if (!record) return false;
    const ParsedParameter p = ReadParameterRecord(record);
    if (p.kind != kParameterVariable) return false;
    *ref = MakeVariableRef(p.name, p.element, p.scope, p.frame);
    return true;
}

int32_t LongOfNumber(const ValueCell& cell) {
    switch (cell.fType) {
    case ValueKind::kLongint:
    case ValueKind::kTime:
        return cell.uValue.fLongint;
    case ValueKind::kReal: {
        const double real = cell.uValue.fReal; // aligned for the call
        return RoundToLong(&real);
    }
    case ValueKind::kInteger64: {
        const int64_t v = Int64Value(cell.uValue.fInteger64);
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
    default:
        return 0;
    }
}

void StoreNumberResult(const CommandCall* call, int32_t value) {
    if (call && call->result) LongToValue(*call->result, value);
}
