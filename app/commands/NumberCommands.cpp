#include "commands/NumberCommands.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "commands/TextCells.h"
#include "language/CompiledMode.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/PStringUtils.h"
#include "toolbox/core/ValueCell.h"

bool RunsTranslated = false;

namespace {

using K = ValueKind;

constexpr int16_t kIntegerPart = 8;
constexpr int16_t kDecimalPart = 9;
constexpr int16_t kRoundToPlaces = 94;
constexpr int16_t kTruncateToPlaces = 95;
constexpr int16_t kRemainder = 98;
constexpr int16_t kAbsoluteValue = 99;
constexpr int16_t kFirstFunction = 17;
constexpr int16_t kLastFunction = 22;

// The rounding mode at nearest while the command computes, and put back to nearest when it
// ends, whichever way it ends.
struct NearestMode {
    NearestMode() { SetRoundingMode(kRoundToNearest); }
    NearestMode(const NearestMode&) = delete;
    NearestMode& operator=(const NearestMode&) = delete;
    ~NearestMode() { SetRoundingMode(kRoundToNearest); }
};

bool IsLong(const ValueCell& cell) {
    return cell.fType == K::kLongint || cell.fType == K::kTime;
}

// A numeric parameter as a real: a long or time converted, an 8-byte integer by its value.
double RealOf(const ValueCell& cell) {
    if (IsLong(cell)) return cell.uValue.fLongint;
    if (cell.fType == K::kInteger64) return Int64ToReal(&cell.uValue.fInteger64);
    if (cell.fType == K::kReal) return cell.uValue.fReal;
    return 0;
}

// The whole number below (toward minus infinity).
double CutDown(double x) {
    if (RunsTranslated) return std::floor(x);
    SetRoundingMode(kRoundDownward);
    const double cut = RoundToNearestInt(&x);
    SetRoundingMode(kRoundToNearest);
    return cut;
}

// The value rounded to whole with halves away from zero, a scaled fraction of 0.4999999 and more
// counting as a half.
double RoundHalfAwayFromZero(double value) {
    const double a = std::fabs(value);
    const double fraction = a - CutDown(a);
    const double rounded =
        fraction >= kHalfFraction ? CutDown(a + kHalfUpStep) : CutDown(a + kHalfStep);
    return value < 0 ? -rounded : rounded;
}

double TenToThe(double places) {
    const double ten = 10;
    return RaiseToPower(&ten, &places);
}

// The integer part of a real taken from its text: the digits before the decimal separator read
// back, which cuts toward zero. A text in exponent form has no digits to cut; its real is
// already whole (or too small to have a whole part).
double IntegerPartFromText(double x) {
    uint8_t text[kPascalBufferSize + kCarriedRealSize] = {0};
    RealToText(&x, text, 0);
    bool exponentForm = false;
    for (int32_t i = 1; i <= text[0]; ++i)
        exponentForm = exponentForm || text[i] == 'e' || text[i] == 'E';
    if (exponentForm) return std::fabs(x) < 1 ? 0 : x;
    const int16_t at = FindPStringInPString(gDecimalSeparatorText, text);
    if (at > 0) text[0] = static_cast<uint8_t>(at - 1);
    return TextToReal(text, nullptr);
}

// The decimal part of a real as a non-negative real.
double DecimalPartOf(double x) {
    if (x < kTextFractionLimit) {
        uint8_t text[kPascalBufferSize + kCarriedRealSize] = {0};
        RealToText(&x, text, 0);
        const int16_t at = FindPStringInPString(gDecimalSeparatorText, text);
        if (at <= 0) return 0;
        uint8_t digits[kPascalBufferSize] = {0};
        CopyPascalSubstring(digits, kPascalBufferSize, text, at + 1, text[0] - at);
        const uint8_t zero[2] = {1, '0'};
        uint8_t joined[kPascalBufferSize] = {0};
        ConcatPascalStrings(joined, kPascalBufferSize, zero, gDecimalSeparatorText, digits,
                            kConcatEnd);
        return TextToReal(joined, nullptr);
    }
    const double g = std::fabs(x);
    double e = std::floor(g);
    if (g - e > kNearlyWhole) e += 1;
    const double part = std::fabs(g - e);
    return part < kFractionNoise ? 0 : part;
}

// The real integer part of a real: positive reals below 1e13 through their text, others cut
// downward.
double IntegerPartOf(double x) {
    if (x > 0 && x < kTextIntegerLimit) return IntegerPartFromText(x);
    return CutDown(x);
}

// The result cell's form: a long or an 8-byte result stays, any other becomes a real.
K PrepareResult(ValueCell& result) {
    if (result.fType != K::kLongint && result.fType != K::kInteger64) result.fType = K::kReal;
    return result.fType;
}

// A real result into the prepared cell: a long rounded to nearest, an 8-byte integer rounded.
void StoreReal(ValueCell& result, double value) {
    if (result.fType == K::kLongint)
        result.uValue.fLongint = RoundToLong(&value);
    else if (result.fType == K::kInteger64)
        Int64FromReal(&value, &result.uValue.fInteger64);
    else
        result.uValue.fReal = value;
}

void StoreInt64(ValueCell& result, int64_t value) {
    result.uValue.fInteger64 = Int64Halves(value);
}

void IntegerPart(ValueCell& result, const ValueCell& p) {
    if (result.fType == K::kLongint) {
        // Read by value: the packed cell's real may be misaligned.
        const double x = p.uValue.fReal;
        if (p.fType == K::kInteger64)
            result.uValue.fLongint = Int64ToLong(&p.uValue.fInteger64);
        else if (IsLong(p))
            result.uValue.fLongint = p.uValue.fLongint;
        else
            result.uValue.fLongint = RoundToLong(&x);
        return;
    }
    if (p.fType == K::kInteger64) {
        if (result.fType == K::kInteger64)
            result.uValue.fInteger64 = p.uValue.fInteger64;
        else
            result.uValue.fReal = Int64ToReal(&p.uValue.fInteger64);
        return;
    }
    StoreReal(result, IsLong(p) ? p.uValue.fLongint : IntegerPartOf(p.uValue.fReal));
}

void DecimalPart(ValueCell& result, const ValueCell& p) {
    if (result.fType == K::kLongint) {
        result.uValue.fLongint = 0;
        return;
    }
    const bool whole = IsLong(p) || p.fType == K::kInteger64;
    StoreReal(result, whole ? 0.0 : DecimalPartOf(p.uValue.fReal));
}

void RoundToPlaces(ValueCell& result, const ValueCell& value, const ValueCell& places) {
    const double factor = TenToThe(RealOf(places));
    StoreReal(result, RoundHalfAwayFromZero(factor * RealOf(value)) / factor);
}

void TruncateToPlaces(ValueCell& result, const ValueCell& value, const ValueCell& places) {
    const double factor = TenToThe(RealOf(places));
    StoreReal(result, CutDown(factor * RealOf(value) + kTruncationSlack) / factor);
}

// An operand of the remainder made whole (to nearest, ties to even).
double WholeOperand(const ValueCell& cell) {
    if (IsLong(cell)) return cell.uValue.fLongint;
    double x = RealOf(cell);
    return RoundToNearestInt(&x);
}

// The remainder's sign is the dividend's; a divisor of 0 gives the dividend, and the most
// negative value divided by -1 (which has no quotient in its width) gives 0.
template <typename Int> Int WholeRemainder(Int dividend, Int divisor) {
    if (divisor == 0) return dividend;
    if (divisor == -1) return 0;
    return dividend % divisor;
}

void Remainder(ValueCell& result, const ValueCell& a, const ValueCell& b) {
    if (result.fType == K::kInteger64 && a.fType == K::kInteger64 && b.fType == K::kInteger64) {
        StoreInt64(result, WholeRemainder(Int64Value(a.uValue.fInteger64),
                                          Int64Value(b.uValue.fInteger64)));
        return;
    }
    if (result.fType == K::kLongint && a.fType == K::kLongint && b.fType == K::kLongint) {
        result.uValue.fLongint = WholeRemainder(a.uValue.fLongint, b.uValue.fLongint);
        return;
    }
    SetRoundingMode(kRoundToNearest);
    const double dividend = WholeOperand(a);
    const double divisor = WholeOperand(b);
    if (divisor == 0) {
        StoreReal(result, dividend);
        return;
    }
    double q = dividend / divisor;
    q = q < kTextFractionLimit ? IntegerPartFromText(q) : CutDown(q);
    StoreReal(result, dividend - q * divisor);
}

void AbsoluteValue(ValueCell& result, const ValueCell& p) {
    if (p.fType == K::kInteger64) {
        const int64_t v = Int64Value(p.uValue.fInteger64);
        // The most negative value keeps its bits, as the 64-bit negation wraps.
        const int64_t magnitude = v < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v;
        if (result.fType == K::kLongint)
            result.uValue.fLongint = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        else if (result.fType == K::kInteger64)
            StoreInt64(result, magnitude);
        else
            result.uValue.fReal = std::fabs(Int64ToReal(&p.uValue.fInteger64));
        return;
    }
    if (result.fType == K::kLongint) {
        if (IsLong(p)) {
            const int32_t v = p.uValue.fLongint;
            result.uValue.fLongint = v < 0 ? static_cast<int32_t>(0 - static_cast<uint32_t>(v)) : v;
            return;
        }
        const double x = p.uValue.fReal;
        const int32_t r = RoundToLong(&x);
        result.uValue.fLongint = r < 1 ? static_cast<int32_t>(0 - static_cast<uint32_t>(r)) : r;
        return;
    }
    StoreReal(result, std::fabs(RealOf(p)));
}

} // namespace

void NumberPartCommand(CommandCall* call) {
    const NearestMode nearest;
    const int16_t needed = call->commandNumber == kRoundToPlaces ||
                                   call->commandNumber == kTruncateToPlaces ||
                                   call->commandNumber == kRemainder
                               ? 2
                               : 1;
    const ValueCell* first = ValueParameter(call, 1);
    const ValueCell* second = needed == 2 ? ValueParameter(call, 2) : first;
    if (!call->result || !first || !second) return;
    ValueCell& result = *call->result;
    PrepareResult(result);
    switch (call->commandNumber) {
    case kIntegerPart:
        IntegerPart(result, *first);
        break;
    case kDecimalPart:
        DecimalPart(result, *first);
        break;
    case kRoundToPlaces:
        RoundToPlaces(result, *first, *second);
        break;
    case kTruncateToPlaces:
        TruncateToPlaces(result, *first, *second);
        break;
    case kRemainder:
        Remainder(result, *first, *second);
        break;
    case kAbsoluteValue:
        AbsoluteValue(result, *first);
        break;
    default:
        break;
    }
}

void NumberFunctionCommand(CommandCall* call) {
    const NearestMode nearest;
    const ValueCell* p = ValueParameter(call, 1);
    const int16_t n = call->commandNumber;
    if (!call->result || !p || n < kFirstFunction || n > kLastFunction) return;
    const double x = RealOf(*p);
    double (*const functions[])(const double*) = {Sine,       Cosine,      Tangent,
                                                  ArcTangent, Exponential, NaturalLog};
    call->result->fType = K::kReal;
    call->result->uValue.fReal = functions[n - kFirstFunction](&x);
}

void SetRealToleranceCommand(CommandCall* call) {
    const NearestMode nearest;
    const ValueCell* p = ValueParameter(call, 1);
    if (!p) return;
    const double level = RealOf(*p);
    if (!(level >= 0 && level <= kMaxRealTolerance)) return;
    gRealEpsilon = level;
    CallCompiledCode(kCompiledRequestRealTolerance);
}
