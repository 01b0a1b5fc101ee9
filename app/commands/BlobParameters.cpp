/*
 * Reads the slots of a command call as numbers, reals, the operator `*` or BLOBs, and puts
 * numbers, BLOB handles and the OK flag back. A command takes a BLOB with GetBlobParameter,
 * changes its handle, then hands it to StoreBlobParameter. OK lives in the process's services
 * until StoreCommandOK copies it to the language's variable, so that call belongs after the last
 * SetCommandOK.
 */
#include "commands/BlobParameters.h"

#include <kzmac/MacMemory.h>

#include "access/AccessServices.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/TokenFormat.h"
#include "storage/StorageServices.h"
#include "toolbox/core/NumericUtils.h"

namespace {

const uint8_t* SlotBytes(const CommandCall* call, int16_t n) {
    // Null stands alike for a missing call, an n outside 1 to parameterCount, a missing array and
    // an empty slot, so callers have one thing to test.
    if (!call || n < 1 || n > call->parameterCount || !call->parameters) return nullptr;
    return static_cast<const uint8_t*>(call->parameters[n - 1]);
}

} // namespace

int32_t TruncateToLong(double x) {
    // Only a NaN differs from itself. The range tests must come before the cast, which C++ leaves
    // undefined for a double outside the long range: -3.9 gives -3, 3e9 gives 2147483647.
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

CommandParameters ParametersOf(const CommandCall* call) {
    CommandParameters p;
    p.result = call->result;
    p.parameters = call->parameters;
    // The count drops to 0 without an array, so the view never claims slots that have nothing
    // behind them.
    p.count = call->parameters ? call->parameterCount : 0;
    p.database = GetOpenDataFile();
    if (const MethodContext* context = CurrentMethodContext())
        p.tableContext = static_cast<Handle>(context->defaultTableContext);
    return p;
}

bool HasParameter(const CommandCall* call, int16_t n) {
    return SlotBytes(call, n) != nullptr;
}

bool IsStarParameter(const CommandCall* call, int16_t n) {
    const uint8_t* bytes = SlotBytes(call, n);
    return bytes && bytes[0] == kTokenOperator && bytes[1] != 0 && bytes[2] == kOperatorStar;
}

int32_t NumberParameter(const CommandCall* call, int16_t n, int32_t absent) {
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell) return absent;
    switch (cell->fType) {
    case ValueKind::kLongint:
    case ValueKind::kTime:
        return cell->uValue.fLongint;
    case ValueKind::kReal: {
        // Reals are rounded on the way in but cut on the way out: 2.7 is read here as 3, while
        // SetNumberResult stores it in a long result as 2.
        const double real = cell->uValue.fReal;
        return RoundToLong(&real);
    }
    default:
        return absent;
    }
}

double RealParameter(const CommandCall* call, int16_t n) {
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell) return 0;
    switch (cell->fType) {
    case ValueKind::kLongint:
    case ValueKind::kTime:
        return cell->uValue.fLongint;
    case ValueKind::kReal:
        return cell->uValue.fReal;
    default:
        return 0;
    }
}

void SetNumberResult(const CommandCall* call, double value) {
    ValueCell* result = call->result;
    if (!result) return;
    if (result->fType == ValueKind::kLongint) {
        result->uValue.fLongint = TruncateToLong(value);
        return;
    }
    result->fType = ValueKind::kReal;
    result->uValue.fReal = value;
}

void SetCommandOK(int16_t ok) {
    if (int16_t* flag = AccessProcessServices().OKValue()) *flag = ok;
}

int16_t CommandOK() {
    const int16_t* flag = AccessProcessServices().OKValue();
    return flag ? *flag : 0;
}

void StoreCommandOK() {
    AccessLanguageServices().StoreOKVariable(CommandOK());
}

BlobParameter GetBlobParameter(const CommandCall* call, int16_t n) {
    BlobParameter blob;
    blob.handle = GetParamPictureOrBlob(ParametersOf(call), n, ValueKind::kBlob, &blob.cell);
    return blob;
}

void StoreBlobParameter(const CommandCall* call, int16_t n, BlobParameter& blob, bool made) {
    // An element of a BLOB array holds its handle alone: changed in place, it is stored.
    const ParsedParameter p =
        HasParameter(call, n) ? ReadParameterRecord(call->parameters[n - 1]) : ParsedParameter{};
    if (!made && p.kind == kParameterVariable && p.element != -1) return;
    if (made) {
        // blob.cell was read while the parameter held no BLOB, so it takes no part in storing a
        // made handle.
        SetParamPictureOrBlob(ParametersOf(call), n, blob.handle, ValueKind::kBlob);
        return;
    }
    (void)SetParamHandle(ParametersOf(call), n, blob.handle, ValueKind::kBlob, &blob.cell);
}
