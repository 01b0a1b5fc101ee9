/*
 * Carries values between a host variable and the memory an ODBC call reads or writes. A bind owns
 * a zero-filled value buffer, a parallel array of lengths and, once UseODBCElements is called, a
 * third buffer of ODBC-width integers. NewBindBase checks the pointers and sizes the first two;
 * UpdateBuffer then fills them from the variables before a call, and UpdateVar writes them back
 * afterwards. The ODBC-width integers never meet the variable directly: they pass through the
 * value buffer in both directions, which fixes the order of steps in both methods.
 */
#include "BindBase.h"

#include <KzPluginAPI.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "Environment.h"

namespace {

const char kBadPointerMessage[] = "The pointer is a bad reference";
const char kUndeclaredMessage[] = "This variable is not declared";
const char kMemoryMessage[] = "memory allocation failure";

// The largest block the host's memory manager hands out; a bind's buffer is held to it.
constexpr int64_t kLargestBuffer = std::numeric_limits<int32_t>::max();
// Every element slot holds at least an SQLLEN: ODBC writes 8-byte lengths and attribute values
// into the buffers of one-shot reads whatever the variable's own size.
constexpr int32_t kSmallestElement = sizeof(SQLLEN);
// ODBC 3's interval type shares its number with the older time type; both read as doubles.
constexpr SQLSMALLINT kSQLInterval = 10;

// The checks of a host pointer, in their order: given, a variable or a field, and a variable
// that is declared. The error code, or 0 when the pointer designates something usable.
int32_t PointerError(PA_Pointer pointer, const VariantAbstract* value) {
    if (!pointer) return kODBCErrorNoPointer;
    const PA_PointerKind kind = PA_GetPointerKind(pointer);
    if (kind != ePK_PointerToVariable && kind != ePK_PointerToField) return kODBCErrorBadPointer;
    if (!value || !value->GetPointer()) return kODBCErrorBadPointer;
    // An undefined kind means an undeclared name only when the pointer is to a variable; for a
    // field it counts as a bad reference.
    if (value->GetKind() == eVK_Undefined)
        return kind == ePK_PointerToVariable ? kODBCErrorUndeclaredVariable : kODBCErrorBadPointer;
    return 0;
}

// Codes without a text of their own, the missing pointer included, share the bad reference
// message.
const char* MessageOf(int32_t code) {
    switch (code) {
    case kODBCErrorUndeclaredVariable:
        return kUndeclaredMessage;
    case kODBCErrorMemory:
        return kMemoryMessage;
    default:
        return kBadPointerMessage;
    }
}

// An indicator that sends no value from the buffer: NULL, or data given later in pieces.
bool SaysNoValue(SQLLEN indicator) {
    // ODBC encodes a deferred length as the offset minus the length, so with an offset of -100 a
    // 20-byte value arrives as -120 and the <= test catches it. SQL_NTS, -3, is not among these
    // and counts as a value.
    return indicator == SQL_NULL_DATA || indicator == SQL_DATA_AT_EXEC ||
           indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET;
}

bool IsTextOrBlob(PA_VariableKind kind) {
    return kind == eVK_Unistring || kind == eVK_ArrayUnistring || kind == eVK_Blob;
}

// A zero-filled block of count × size bytes, computed in 64 bits; null past the limit or
// without memory.
void* ZeroedBlock(int64_t count, int64_t size, int64_t* bytes) {
    *bytes = 0;
    // Dividing the limit avoids forming a product that could overflow. With size 8 the largest
    // count is 268435455. When calloc itself fails, bytes already holds the product, so callers
    // must test the pointer.
    if (count < 1 || size < 1 || count > kLargestBuffer / size) return nullptr;
    *bytes = count * size;
    return std::calloc(static_cast<size_t>(count), static_cast<size_t>(size));
}

} // namespace

// Returns null with the last error set when the value pointer is unusable or memory runs out. An
// unsuitable indicator is no error: the bind is simply made without one.
std::unique_ptr<BindBase> BindBase::NewBindBase(PA_Pointer value, int32_t countHint,
                                                PA_Pointer indicator, EBindType type) {
    Environment& environment = Environment::GetEnvironment();
    std::unique_ptr<VariantAbstract> held;
    // Pointers that are invalid or lead to a table get no wrapper; PointerError turns them down by
    // kind before it looks at the null value.
    if (value && PA_GetPointerKind(value) != ePK_InvalidPointer &&
        PA_GetPointerKind(value) != ePK_PointerToTable)
        held = std::make_unique<VariantAbstract>(value);
    if (const int32_t error = PointerError(value, held.get())) {
        environment.SetLastError(error, MessageOf(error));
        return nullptr;
    }

    std::unique_ptr<BindBase> bind(new (std::nothrow) BindBase());
    if (!bind) {
        environment.SetLastError(kODBCErrorMemory, kMemoryMessage);
        return nullptr;
    }
    bind->fType = type;
    if (indicator && PA_GetPointerKind(indicator) == ePK_PointerToVariable) {
        auto candidate = std::make_unique<VariantAbstract>(indicator);
        if (candidate->GetPointer() &&
            (candidate->GetKind() == eVK_Longint || candidate->GetKind() == eVK_ArrayLongint))
            bind->fIndicator = std::move(candidate);
    }

    // For a hint of 5 and an array of 3 elements, an input bind gets 3 rows, the other two types
    // 5. The floor of 1 matters because ZeroedBlock refuses a count of 0 and IndicatorToLengths
    // writes row 0 of a scalar.
    int64_t count = countHint;
    if (type == kInputOutput)
        count = std::max<int64_t>(countHint, held->GetCount());
    else if (type == kInput)
        count = held->GetCount();
    if (count < 1) count = 1;

    int64_t bytes = 0;
    const int64_t element = std::max(held->GetElementSize(), kSmallestElement);
    bind->fBuffer = ZeroedBlock(count, element, &bytes);
    int64_t lengthBytes = 0;
    bind->fLengths = static_cast<SQLLEN*>(ZeroedBlock(count, sizeof(SQLLEN), &lengthBytes));
    // One block may have been allocated when the other failed; returning destroys the bind, whose
    // destructor releases it.
    if (!bind->fBuffer || !bind->fLengths) {
        environment.SetLastError(kODBCErrorMemory, kMemoryMessage);
        return nullptr;
    }
    bind->fBufferSize = bytes;
    // The narrowing loses nothing, since ZeroedBlock has already held the count below the 32-bit
    // limit.
    bind->fCount = static_cast<int32_t>(count);
    bind->fValue = std::move(held);
    return bind;
}

// The blocks come from calloc, hence free; a null pointer is harmless here, so a half-built bind
// can be destroyed too.
BindBase::~BindBase() {
    std::free(fBuffer);
    std::free(fLengths);
    std::free(fODBCBuffer);
}

namespace {

// Element i of the value's layout in a buffer, as a number; 0 for a kind without numbers.
int64_t NumberAt(const void* buffer, PA_VariableKind kind, int32_t i) {
    const char* at = static_cast<const char*>(buffer);
    switch (kind) {
    case eVK_ArrayInteger: {
        int16_t value;
        std::memcpy(&value, at + 2 * size_t(i), sizeof value);
        return value;
    }
    case eVK_Longint:
    case eVK_ArrayLongint: {
        int32_t value;
        std::memcpy(&value, at + 4 * size_t(i), sizeof value);
        return value;
    }
    case eVK_Real:
    case eVK_ArrayReal: {
        double value;
        std::memcpy(&value, at + 8 * size_t(i), sizeof value);
        // Casting a double outside the int64 range is undefined, so the bounds stay just inside
        // it. NaN fails both comparisons and gives 0; fractions are cut, 3.9 becoming 3.
        return value >= -9.2e18 && value <= 9.2e18 ? static_cast<int64_t>(value) : 0;
    }
    default:
        return 0;
    }
}

// The counterpart of NumberAt, using the same packed offsets. Numbers are pinned to the kind's
// range, so 40000 lands in a 16-bit element as 32767; other kinds leave the buffer untouched.
void PutNumberAt(void* buffer, PA_VariableKind kind, int32_t i, int64_t number) {
    char* at = static_cast<char*>(buffer);
    switch (kind) {
    case eVK_ArrayInteger: {
        const auto value = static_cast<int16_t>(std::clamp<int64_t>(
            number, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
        std::memcpy(at + 2 * size_t(i), &value, sizeof value);
        break;
    }
    case eVK_Longint:
    case eVK_ArrayLongint: {
        const auto value = static_cast<int32_t>(std::clamp<int64_t>(
            number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        std::memcpy(at + 4 * size_t(i), &value, sizeof value);
        break;
    }
    case eVK_Real:
    case eVK_ArrayReal: {
        const auto value = static_cast<double>(number);
        std::memcpy(at + 8 * size_t(i), &value, sizeof value);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Accepts only the two widths the conversions handle; another width returns false without setting
// an error. The new buffer starts at zero, so input values reach it only at the next UpdateBuffer
// that copies the value.
bool BindBase::UseODBCElements(int32_t width) {
    if (width != sizeof(SQLUSMALLINT) && width != sizeof(SQLULEN)) return false;
    int64_t bytes = 0;
    void* buffer = ZeroedBlock(fCount, width, &bytes);
    if (!buffer) {
        Environment::GetEnvironment().SetLastError(kODBCErrorMemory, kMemoryMessage);
        return false;
    }
    // The old buffer goes only once its replacement exists, so a failed allocation leaves the bind
    // as it was.
    std::free(fODBCBuffer);
    fODBCBuffer = buffer;
    fODBCWidth = width;
    return true;
}

void BindBase::ValueToODBC() {
    if (!fODBCBuffer) return;
    for (int32_t i = 0; i < fCount; ++i) {
        const int64_t number = NumberAt(fBuffer, fValue->GetKind(), i);
        char* at = static_cast<char*>(fODBCBuffer) + size_t(i) * size_t(fODBCWidth);
        if (fODBCWidth == sizeof(SQLUSMALLINT)) {
            // A bare cast would wrap 70000 to 4464; clamping gives 65535, and -5 gives 0.
            const auto value = static_cast<SQLUSMALLINT>(std::clamp<int64_t>(number, 0, 0xFFFF));
            std::memcpy(at, &value, sizeof value);
        } else {
            // Without the floor, -1 would turn into the largest unsigned number.
            const auto value = static_cast<SQLULEN>(std::max<int64_t>(number, 0));
            std::memcpy(at, &value, sizeof value);
        }
    }
}

void BindBase::ODBCToValue() {
    if (!fODBCBuffer) return;
    for (int32_t i = 0; i < fCount; ++i) {
        const char* at = static_cast<const char*>(fODBCBuffer) + size_t(i) * size_t(fODBCWidth);
        int64_t number = 0;
        if (fODBCWidth == sizeof(SQLUSMALLINT)) {
            SQLUSMALLINT value;
            std::memcpy(&value, at, sizeof value);
            number = value;
        } else {
            SQLULEN value;
            std::memcpy(&value, at, sizeof value);
            // The cap is applied while the value is still unsigned, so an all-ones result reads as
            // 2147483647 instead of -1. PutNumberAt narrows it further for 16-bit elements.
            number =
                static_cast<int64_t>(std::min<SQLULEN>(value, std::numeric_limits<int32_t>::max()));
        }
        PutNumberAt(fBuffer, fValue->GetKind(), i, number);
    }
}

// Elements count from 1 here, while fLengths counts from 0; callers pass i + 1.
SQLLEN BindBase::HeldLength(int32_t element) const {
    const SQLLEN length = fValue->GetStrLen(element);
    if (!IsTextOrBlob(fValue->GetKind())) return length;
    // What the buffer holds of the value: a text keeps room for its terminator.
    const SQLLEN room =
        fValue->GetKind() == eVK_Blob ? fValue->GetStride() : fValue->GetStride() - 1;
    // With a stride of 11, a text of 20 is reported as 10, so the driver is never told of more
    // than the buffer holds. The inner max keeps the upper bound from falling below 0, which clamp
    // does not allow.
    return std::clamp<SQLLEN>(length, 0, std::max<SQLLEN>(room, 0));
}

void BindBase::IndicatorToLengths() {
    if (!fIndicator) return;
    // Rows past the end of a short indicator array stay 0: with 5 rows and 3 elements, the last
    // two. UpdateBuffer then replaces that 0 with the real length.
    std::vector<SQLINTEGER> values(static_cast<size_t>(fCount), 0);
    PA_Variable indicator = PA_GetPointerValue(fIndicator->GetPointer());
    if (indicator.fType == eVK_Longint) {
        values[0] = PA_GetLongintVariable(indicator);
    } else if (indicator.fType == eVK_ArrayLongint) {
        const int32_t n = std::min(fCount, PA_GetArrayNbElements(indicator));
        for (int32_t i = 1; i <= n; ++i)
            values[static_cast<size_t>(i - 1)] = PA_GetLongintInArray(indicator, i);
    }
    for (int32_t i = 0; i < fCount; ++i)
        fLengths[i] = values[static_cast<size_t>(i)];
}

// Indicators are read first because the loop below tests them, and ValueToODBC comes last because
// it reads the freshly filled fBuffer.
bool BindBase::UpdateBuffer(bool force) {
    if (!fValue || !fBuffer) return false;
    IndicatorToLengths();
    // An output bind takes only its lengths from the indicator; force makes it send its current
    // value as well.
    if (fType == kOutput && !force) return true;
    fValue->UpdateBuffer(fBuffer, fCount);
    // A row marked -1 keeps its NULL, while other rows get the length held. Without an indicator
    // every row is recomputed, as fLengths may still carry what the previous call left.
    for (int32_t i = 0; i < fCount; ++i)
        if (!fIndicator || !SaysNoValue(fLengths[i])) fLengths[i] = HeldLength(i + 1);
    ValueToODBC();
    return true;
}

bool BindBase::UpdateVar() {
    // An input bind has nothing to bring back, so this counts as success.
    if (fType == kInput) return true;
    if (!fValue || !fBuffer) return false;
    if (fIndicator) {
        // The indicator variable holds longints: lengths beyond them are pinned to the range.
        std::vector<SQLINTEGER> values(static_cast<size_t>(fCount));
        for (int32_t i = 0; i < fCount; ++i)
            values[static_cast<size_t>(i)] = static_cast<SQLINTEGER>(
                std::clamp<SQLLEN>(fLengths[i], std::numeric_limits<SQLINTEGER>::min(),
                                   std::numeric_limits<SQLINTEGER>::max()));
        fIndicator->Update(values.data(), nullptr, fCount);
    }
    // Must precede Update, which reads fBuffer; otherwise the variable would receive the old
    // contents instead of the driver's integers.
    ODBCToValue();
    return fValue->Update(fBuffer, fLengths, fCount);
}

// Overwrites every length from the value itself, NULL marks included. The indicator variable is
// neither read nor written.
void BindBase::UpdateIndicator() {
    if (!fValue || !fLengths) return;
    for (int32_t i = 0; i < fCount; ++i)
        fLengths[i] = HeldLength(i + 1);
}

// Zeroes only the rows' own bytes: 10 rows with a row stride of 2 clear 20 bytes of an 80-byte
// block. Lengths and the ODBC-width buffer keep their contents.
void BindBase::Clean() {
    if (!fValue || !fBuffer) return;
    const int64_t stride = std::max(fValue->GetRowStride(), 0);
    const int64_t bytes = std::min<int64_t>(int64_t{fCount} * stride, fBufferSize);
    if (bytes > 0) std::memset(fBuffer, 0, static_cast<size_t>(bytes));
}

// The contents are not carried over, and the buffer's address changes, so a driver given the
// earlier address must be bound again.
bool BindBase::ResizeBuffer(int32_t elementSize) {
    if (!fValue || elementSize < 1) return false;
    int64_t bytes = 0;
    void* buffer = ZeroedBlock(fCount, elementSize, &bytes);
    if (!buffer) {
        Environment::GetEnvironment().SetLastError(kODBCErrorMemory, kMemoryMessage);
        return false;
    }
    std::free(fBuffer);
    fBuffer = buffer;
    fBufferSize = bytes;
    // Set only after the allocation succeeded, so stride and buffer always change together;
    // HeldLength derives its room from this stride.
    fValue->SetStride(elementSize);
    return true;
}

SQLUSMALLINT BindBase::GetSQLBindType() const {
    switch (fType) {
    case kOutput:
        return SQL_PARAM_OUTPUT;
    case kInputOutput:
        return SQL_PARAM_INPUT_OUTPUT;
    default:
        return SQL_PARAM_INPUT;
    }
}

SQLSMALLINT BindBase::GetCType(SQLSMALLINT sqlType, const VariantAbstract& value) {
    switch (sqlType) {
    // A type of 0 leaves the choice to the variable's own kind.
    case 0:
        return VariantAbstract::MapToCType(value.GetKind());
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_LONGVARCHAR:
        return SQL_C_CHAR;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
    case kSQLInterval:
        return SQL_C_DOUBLE;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
        return sqlType;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        return SQL_C_TYPE_TIME;
    case SQL_TYPE_DATE:
        return SQL_C_TYPE_DATE;
    case SQL_BIT:
        return SQL_C_BIT;
    case SQL_LONGVARBINARY:
    case SQL_VARBINARY:
    case SQL_BINARY:
        return SQL_C_BINARY;
    // Types not listed above yield 0.
    default:
        return 0;
    }
}
