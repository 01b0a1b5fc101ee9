/*
 * Carries out the conversions, comparisons, raw copies and stream transfers of the scalar values.
 * One set of template members serves five kinds, and ScalarTraits supplies what differs between
 * them: how a number is converted, which getter or setter of another value is called, and how many
 * bytes the stream form takes. A setter converts its argument through the traits and hands it to
 * Store; a getter takes Value and converts it on the way out. Without storage, Value gives zero
 * and Store does nothing, so the members need no separate path for that case. The null flag is
 * kept apart from the stored number, which is why the members set the two in separate steps.
 */
#include "toolbox/core/VScalar.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "toolbox/core/VStream.h"
#include "toolbox/core/VString.h"

#include <kzmac/DateTimeUtils.h>

namespace {

// Keeps the low 16 bits and reads them as signed: 70000 becomes 4464 and 40000 becomes -25536.
// Going through unsigned types makes the cut a plain masking of bits, also for negative values.
int16_t Low16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}
int32_t Low32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Two values that are neither equal nor greater give -1, so an unordered pair of reals would land
// there too.
template <typename T> int32_t CompareOrdered(T a, T b) {
    return a == b ? 0 : (a > b ? 1 : -1);
}

// The kind goes out as a long in front of the value only under the value tag; with other tags the
// stream gets the bare value.
int32_t PutKind(VStream* stream, uint32_t tag, VValueKind kind) {
    if (tag == kStreamTagValue) stream->PutLong(static_cast<int32_t>(kind));
    return stream->GetError();
}

// Only the bytes at hand are consumed, up to the few a scalar takes.
constexpr int32_t kScalarStreamMax = 16;

// The raw form of a scalar is its value's bytes in memory order; a view without storage
// skips them on load and writes zero bytes on save.
template <typename T> const char* LoadRawValue(T* storage, const char* source) {
    // Copying bytes instead of dereferencing lets the source stand at an odd address, as it may
    // when values of different sizes are packed one after another.
    if (storage) std::memcpy(storage, source, sizeof(T));
    return source + sizeof(T);
}
template <typename T> char* SaveRawValue(T value, char* destination) {
    std::memcpy(destination, &value, sizeof(T));
    return destination + sizeof(T);
}

} // namespace

// The limits are tested before the cast because converting an out-of-range real or a NaN to an
// integer is undefined in C++. The NaN needs its own test, since it fails both comparisons. Within
// the range the cast drops the fraction: -3.7 gives -3.
int32_t RealToLongSaturated(double x) {
    if (std::isnan(x)) return std::numeric_limits<int32_t>::min();
    if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

int64_t RealToLong8Saturated(double x) {
    if (std::isnan(x)) return std::numeric_limits<int64_t>::min();
    // 2^63 is the first double above the range.
    if (x >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    // The lower limit, -2^63, is exactly representable as a double, so nothing between it and the
    // cast can fall out of range.
    if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

bool StreamHasBytes(VStream* stream, int32_t count) {
    if (stream->GetError() != 0) return false;
    // Widened before the subtraction so that the difference is taken in 64 bits.
    int64_t left = static_cast<int64_t>(stream->GetSize()) - stream->GetPos();
    if (stream->GetError() != 0) return false;
    if (left >= count) return true;
    // Too few bytes are left. Asking for the full count makes the stream run into its own end:
    // with 3 bytes left and a count of 8, the read asks for 8 and the tail is used up. The request
    // is capped at the scratch buffer's size.
    uint8_t scratch[kScalarStreamMax];
    int32_t n = count < kScalarStreamMax ? count : kScalarStreamMax;
    stream->ReadData(scratch, &n);
    // A stream that reported less than it holds still ends here without a partial value.
    return false;
}

// The two byte orders swap roles with the direction: on reading, the first describes the stream
// and the second the caller; on writing it is the other way round. The extended size applies only
// when the stream side alone uses the old extended form; if both sides use it, the size is the
// plain raw one.
int32_t StreamRealSize(VStream* stream, bool writing) {
    int16_t streamSide = writing ? stream->GetSecondByteOrder() : stream->GetFirstByteOrder();
    int16_t callerSide = writing ? stream->GetFirstByteOrder() : stream->GetSecondByteOrder();
    bool extended = streamSide == kByteOrderOldExtended && callerSide != kByteOrderOldExtended;
    return extended ? kExtendedRealSize : kRawSizeReal;
}

// ---- VEmpty ----

VEmpty::VEmpty() {
    // Calls the base version by name because this class's own SetNull ignores its arguments and
    // would leave the flag unset.
    VValue::SetNull(true, kCurrentElement);
}

VValue* VEmpty::Clone() const {
    return new VEmpty();
}
bool VEmpty::IsComparable() const {
    return false;
}
void VEmpty::SetNull(bool, int32_t) {}
VValueKind VEmpty::GetValueKind() const {
    return VValueKind::Empty;
}
int32_t VEmpty::CompareTo(const VValue*, bool, int32_t) const {
    return kCompareNotComparable;
}
// An empty value has no bytes of its own, so nothing is read and the stream's present code is the
// answer.
int32_t VEmpty::LoadFromStream(VStream* stream, uint32_t) {
    return stream ? stream->GetError() : kErrNotOpen;
}
int32_t VEmpty::SaveToStream(VStream* stream, uint32_t tag) {
    return stream ? PutKind(stream, tag, VValueKind::Empty) : kErrNotOpen;
}

// ---- The per-kind details ----

namespace {

// The integer kinds: widening is exact, narrowing keeps the low bits, a real comes in
// saturated.
template <typename T> struct IntegerConversions {
    static int32_t ToLong(T value) { return value; }
    static int64_t ToLong8(T value) { return value; }
    static double ToReal(T value) { return value; }
    static T FromInteger(int64_t value) {
        if constexpr (sizeof(T) == sizeof(int16_t)) {
            return Low16(value);
        } else {
            return Low32(value);
        }
    }
    // A real is first limited to 32 bits and only then narrowed. For the 16-bit kind, 70000.0
    // therefore gives 4464, and 1e10 becomes 2147483647, whose low 16 bits read as -1.
    static T FromDouble(double value) { return FromInteger(RealToLongSaturated(value)); }
};

// The per-kind table the template members draw on. CopyTo and GiveTo serve CopyToValue and
// GetValue; TakeValue and TakeSameKind serve FromValue and FromValueSameKind. A kind without a
// specialization does not compile.
template <VValueKind Kind> struct ScalarTraits;

template <> struct ScalarTraits<VValueKind::Boolean> {
    using Owner = VBoolean;
    static constexpr bool kNumeric = false;
    static constexpr bool kAnswersBoolean = true;
    static constexpr int32_t kRawSize = kRawSizeBoolean;

    // Storage may hold a byte other than 0 or 1, for example after a raw load, so a true value is
    // brought to 1 here.
    static int32_t ToLong(uint8_t value) { return value != 0 ? 1 : 0; }
    // The stored byte itself.
    static int64_t ToLong8(uint8_t value) { return value; }
    static double ToReal(uint8_t value) { return value != 0 ? 1.0 : 0.0; }
    static uint8_t FromInteger(int64_t value) { return value != 0 ? 1 : 0; }
    // A NaN is not zero, so it stores true.
    static uint8_t FromDouble(double value) { return value != 0.0 ? 1 : 0; }

    static void CopyTo(VValue* target, uint8_t value) {
        target->FromLong(ToLong(value), kCurrentElement);
    }
    static void GiveTo(VValue* target, uint8_t value) {
        target->FromBoolean(value != 0, kCurrentElement);
    }
    // Asks for the other value's integer, so a real of 0.5 reads as 0 and gives false, whereas
    // FromReal(0.5) tests the real itself and stores true.
    static uint8_t TakeValue(const VValue* other) {
        return other->GetLong(kCurrentElement) != 0 ? 1 : 0;
    }
    static uint8_t TakeSameKind(const VValue* other) {
        return other->GetBoolean(kCurrentElement) ? 1 : 0;
    }
    // False orders before true, and two true values are equal whatever their stored bytes are.
    static int32_t Compare(uint8_t value, const VValue* other) {
        bool mine = value != 0;
        if (mine == other->GetBoolean(kCurrentElement)) return 0;
        return mine ? 1 : -1;
    }

    // A boolean takes a whole word on the stream, although its raw form is a single byte.
    static int32_t StreamSize(VStream*) { return 2; }
    static uint8_t Read(VStream* stream) { return stream->GetWordValue() != 0 ? 1 : 0; }
    // The stored byte itself goes out for true.
    static void Write(VStream* stream, uint8_t value) {
        stream->PutWord(static_cast<int16_t>(value));
    }
};

template <> struct ScalarTraits<VValueKind::Word> : IntegerConversions<int16_t> {
    using Owner = VWord;
    static constexpr bool kNumeric = true;
    static constexpr bool kAnswersBoolean = true;
    static constexpr int32_t kRawSize = kRawSizeWord;

    static void CopyTo(VValue* target, int16_t value) { target->FromWord(value, kCurrentElement); }
    static void GiveTo(VValue* target, int16_t value) { target->FromWord(value, kCurrentElement); }
    static int16_t TakeValue(const VValue* other) { return Low16(other->GetLong(kCurrentElement)); }
    static int16_t TakeSameKind(const VValue* other) { return other->GetWord(kCurrentElement); }
    // Compared as 32-bit numbers: narrowing the other side first would make 70000 equal to a
    // stored 4464.
    static int32_t Compare(int16_t value, const VValue* other) {
        return CompareOrdered<int32_t>(value, other->GetLong(kCurrentElement));
    }

    static int32_t StreamSize(VStream*) { return 2; }
    static int16_t Read(VStream* stream) { return stream->GetWordValue(); }
    static void Write(VStream* stream, int16_t value) { stream->PutWord(value); }
};

template <> struct ScalarTraits<VValueKind::Long> : IntegerConversions<int32_t> {
    using Owner = VLong;
    static constexpr bool kNumeric = true;
    static constexpr bool kAnswersBoolean = true;
    static constexpr int32_t kRawSize = kRawSizeLong;

    static void CopyTo(VValue* target, int32_t value) { target->FromLong(value, kCurrentElement); }
    static void GiveTo(VValue* target, int32_t value) { target->FromLong(value, kCurrentElement); }
    static int32_t TakeValue(const VValue* other) { return other->GetLong(kCurrentElement); }
    static int32_t TakeSameKind(const VValue* other) { return other->GetLong(kCurrentElement); }
    // The comparison runs in this value's kind. A long of 2 equals a real of 2.9, which answers 2
    // as a long, while the real compared with that long gives 1.
    static int32_t Compare(int32_t value, const VValue* other) {
        return CompareOrdered(value, other->GetLong(kCurrentElement));
    }

    static int32_t StreamSize(VStream*) { return 4; }
    static int32_t Read(VStream* stream) { return stream->GetLongValue(); }
    static void Write(VStream* stream, int32_t value) { stream->PutLong(value); }
};

template <> struct ScalarTraits<VValueKind::Real> {
    using Owner = VReal;
    static constexpr bool kNumeric = true;
    static constexpr bool kAnswersBoolean = true;
    static constexpr int32_t kRawSize = kRawSizeReal;

    static int32_t ToLong(double value) { return RealToLongSaturated(value); }
    static int64_t ToLong8(double value) { return RealToLong8Saturated(value); }
    static double ToReal(double value) { return value; }
    // Exact for 32-bit integers; a 64-bit one beyond 2^53 may be rounded to the nearest double.
    static double FromInteger(int64_t value) { return static_cast<double>(value); }
    static double FromDouble(double value) { return value; }

    static void CopyTo(VValue* target, double value) { target->FromReal(value, kCurrentElement); }
    static void GiveTo(VValue* target, double value) { target->FromReal(value, kCurrentElement); }
    static double TakeValue(const VValue* other) { return other->GetReal(kCurrentElement); }
    static double TakeSameKind(const VValue* other) { return other->GetReal(kCurrentElement); }
    static int32_t Compare(double value, const VValue* other) {
        double theirs = other->GetReal(kCurrentElement);
        if (std::isnan(value) || std::isnan(theirs)) return -1;
        return CompareOrdered(value, theirs);
    }

    // Asks for the reading direction because LoadFromStream is the one that uses this size.
    static int32_t StreamSize(VStream* stream) { return StreamRealSize(stream, false); }
    static double Read(VStream* stream) { return stream->GetRealValue(); }
    static void Write(VStream* stream, double value) { stream->PutReal(value); }
};

template <> struct ScalarTraits<VValueKind::Hour> : IntegerConversions<int32_t> {
    using Owner = VHour;
    // These two switches make a time report itself as not numeric and send GetBoolean and
    // FromBoolean to the base class.
    static constexpr bool kNumeric = false;
    static constexpr bool kAnswersBoolean = false;
    static constexpr int32_t kRawSize = kRawSizeHour;

    // CopyTo passes the seconds on as a plain long, while GiveTo uses FromHour so that the target
    // learns it is a time.
    static void CopyTo(VValue* target, int32_t value) { target->FromLong(value, kCurrentElement); }
    static void GiveTo(VValue* target, int32_t value) { target->FromHour(value, kCurrentElement); }
    static int32_t TakeValue(const VValue* other) { return other->GetLong(kCurrentElement); }
    static int32_t TakeSameKind(const VValue* other) { return other->GetHour(kCurrentElement); }
    static int32_t Compare(int32_t value, const VValue* other) {
        return CompareOrdered(value, other->GetHour(kCurrentElement));
    }

    static int32_t StreamSize(VStream*) { return 4; }
    static int32_t Read(VStream* stream) { return stream->GetLongValue(); }
    static void Write(VStream* stream, int32_t value) { stream->PutLong(value); }
};

} // namespace

// ---- VScalarInMem ----

template <typename T, VValueKind Kind> VValue* VScalarInMem<T, Kind>::Clone() const {
    // The clone is the storage-owning class, so it stays valid after the storage behind a view is
    // gone. A view without storage clones as zero.
    return new typename ScalarTraits<Kind>::Owner(Value());
}
template <typename T, VValueKind Kind> bool VScalarInMem<T, Kind>::IsComparable() const {
    return true;
}
template <typename T, VValueKind Kind> bool VScalarInMem<T, Kind>::IsNumeric() const {
    return ScalarTraits<Kind>::kNumeric;
}
// Leaves a zero that counts as a real value, not as null.
template <typename T, VValueKind Kind> void VScalarInMem<T, Kind>::Clear(int32_t) {
    Store(T{});
    SetNull(false, kCurrentElement);
}
template <typename T, VValueKind Kind> VValueKind VScalarInMem<T, Kind>::GetValueKind() const {
    return Kind;
}

template <typename T, VValueKind Kind> bool VScalarInMem<T, Kind>::GetBoolean(int32_t index) const {
    if constexpr (ScalarTraits<Kind>::kAnswersBoolean) {
        return Value() != T{};
    } else {
        return VValueSingle::GetBoolean(index);
    }
}
template <typename T, VValueKind Kind> int16_t VScalarInMem<T, Kind>::GetWord(int32_t) const {
    // Passes through the 32-bit form first, so a real is saturated there before its low 16 bits
    // are taken.
    return Low16(ScalarTraits<Kind>::ToLong(Value()));
}
template <typename T, VValueKind Kind> int32_t VScalarInMem<T, Kind>::GetLong(int32_t) const {
    return ScalarTraits<Kind>::ToLong(Value());
}
template <typename T, VValueKind Kind> int64_t VScalarInMem<T, Kind>::GetLong8(int32_t) const {
    return ScalarTraits<Kind>::ToLong8(Value());
}
template <typename T, VValueKind Kind> int32_t VScalarInMem<T, Kind>::GetHour(int32_t) const {
    return ScalarTraits<Kind>::ToLong(Value());
}
template <typename T, VValueKind Kind> double VScalarInMem<T, Kind>::GetReal(int32_t) const {
    return ScalarTraits<Kind>::ToReal(Value());
}
template <typename T, VValueKind Kind>
void VScalarInMem<T, Kind>::CopyToValue(VValue* target, int32_t) const {
    if (target) ScalarTraits<Kind>::CopyTo(target, Value());
}
template <typename T, VValueKind Kind>
void VScalarInMem<T, Kind>::GetValue(VValue* target, int32_t) const {
    if (target) ScalarTraits<Kind>::GiveTo(target, Value());
}

// Every setter stores the converted value and clears the null flag.
template <typename T, VValueKind Kind>
void VScalarInMem<T, Kind>::FromBoolean(bool value, int32_t index) {
    if constexpr (ScalarTraits<Kind>::kAnswersBoolean) {
        Store(ScalarTraits<Kind>::FromInteger(value ? 1 : 0));
        SetNull(false, kCurrentElement);
    } else {
        VValueSingle::FromBoolean(value, index);
    }
}
template <typename T, VValueKind Kind>
void VScalarInMem<T, Kind>::FromWord(int16_t value, int32_t) {
    Store(ScalarTraits<Kind>::FromInteger(value));
    SetNull(false, kCurrentElement);
}
template <typename T, VValueKind Kind>
void VScalarInMem<T, Kind>::FromLong(int32_t value, int32_t) {
    Store(ScalarTraits<Kind>::FromInteger(value));
    SetNull(false, kCurrentElement);
}
template <typename T, VValueKind Kind>
void VScalarInMem<T, Kind>::FromLong8(int64_t value, int32_t) {
    Store(ScalarTraits<Kind>::FromInteger(value));
    SetNull(false, kCurrentElement);
}
template <typename T, VValueKind Kind>
void VScalarInMem<T, Kind>::FromHour(int32_t seconds, int32_t) {
    Store(ScalarTraits<Kind>::FromInteger(seconds));
    SetNull(false, kCurrentElement);
}
template <typename T, VValueKind Kind> void VScalarInMem<T, Kind>::FromReal(double value, int32_t) {
    Store(ScalarTraits<Kind>::FromDouble(value));
    SetNull(false, kCurrentElement);
}

template <typename T, VValueKind Kind>
void VScalarInMem<T, Kind>::FromValue(const VValue* other, int32_t) {
    if (!other) return;
    // The flag is taken over first because it decides the next step: from a null source no value
    // is read, and the storage keeps its earlier number.
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(ScalarTraits<Kind>::TakeValue(other));
}
template <typename T, VValueKind Kind>
void VScalarInMem<T, Kind>::FromValueSameKind(const VValue* other, int32_t) {
    if (!other) return;
    // Here the value is taken over even when the source is null, so storage and flag both follow
    // the source.
    Store(ScalarTraits<Kind>::TakeSameKind(other));
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
}
template <typename T, VValueKind Kind>
int32_t VScalarInMem<T, Kind>::CompareTo(const VValue* other, bool, int32_t) const {
    if (!other) return kCompareNotComparable;
    return ScalarTraits<Kind>::Compare(Value(), other);
}

template <typename T, VValueKind Kind>
const char* VScalarInMem<T, Kind>::LoadRaw(const char* source, int32_t) {
    if (!source) return source;
    // The raw form holds only the value's bytes and has no mark for null, so a loaded value counts
    // as not null.
    SetNull(false, kCurrentElement);
    return LoadRawValue(fStorage, source);
}
template <typename T, VValueKind Kind>
char* VScalarInMem<T, Kind>::SaveRaw(char* destination, int32_t) const {
    // Returns the position just past the bytes written, so calls can be chained through one
    // buffer; a null destination comes back as null. The caller provides room for GetRawSize
    // bytes.
    return destination ? SaveRawValue<T>(Value(), destination) : destination;
}
template <typename T, VValueKind Kind> int32_t VScalarInMem<T, Kind>::GetRawSize() const {
    // Loading and saving move sizeof(T) bytes, so the size announced to callers has to match it; a
    // mismatch stops the build.
    static_assert(sizeof(T) == ScalarTraits<Kind>::kRawSize);
    return ScalarTraits<Kind>::kRawSize;
}

template <typename T, VValueKind Kind>
int32_t VScalarInMem<T, Kind>::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotOpen;
    int32_t size = ScalarTraits<Kind>::StreamSize(stream);
    // Checked before reading so that a short stream leaves the storage as it was.
    if (!StreamHasBytes(stream, size)) return stream->GetError();
    // Without storage the bytes are still stepped over, which keeps the stream in place for
    // whatever follows.
    if (!fStorage) return stream->SetPosBy(size);
    // Reading starts at the value itself. A kind written in front by SaveToStream is not consumed
    // here, so the caller must have read it already.
    T value = ScalarTraits<Kind>::Read(stream);
    if (stream->GetError() == 0) Store(value);
    return stream->GetError();
}
template <typename T, VValueKind Kind>
int32_t VScalarInMem<T, Kind>::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotOpen;
    // The result can be dropped because the stream's code is fetched after the value is written.
    // With the value tag a word takes 6 bytes: 4 for the kind and 2 for the number.
    PutKind(stream, tag, Kind);
    ScalarTraits<Kind>::Write(stream, Value());
    return stream->GetError();
}

// These must stay below the member definitions, since an explicit instantiation emits only members
// already defined at that point. The header declares the same five as extern, so other sources
// rely on the code generated here. A further kind needs a traits specialization, a line here and
// one in the header.
template class VScalarInMem<uint8_t, VValueKind::Boolean>;
template class VScalarInMem<int16_t, VValueKind::Word>;
template class VScalarInMem<int32_t, VValueKind::Long>;
template class VScalarInMem<double, VValueKind::Real>;
template class VScalarInMem<int32_t, VValueKind::Hour>;

// ---- The views' own parts ----

void VBoolInMem::Store(bool value) {
    if (fStorage) *fStorage = value ? 1 : 0;
}
void VBoolInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    const VValue* source = text;
    SetNull(source->IsNull(kCurrentElement), kCurrentElement);
    // Stored without a null test, unlike in the word, long and real versions below, which keep the
    // old number when the text is null.
    Store(source->GetBoolean(kCurrentElement));
}
void VWordInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    const VValue* source = text;
    SetNull(source->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(source->GetWord(kCurrentElement));
}
void VLongInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    const VValue* source = text;
    SetNull(source->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(source->GetLong(kCurrentElement));
}
void VRealInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    const VValue* source = text;
    SetNull(source->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(source->GetReal(kCurrentElement));
}

void VHourInMem::SetToCurrentTime() {
    uint32_t now = 0;
    GetDateTime(&now);
    DateTimeRec clock{};
    SecondsToDate(now, &clock);
    // Only the time of day is kept and the date is dropped: 13:05:30 becomes 46800 + 300 + 30 =
    // 47130.
    Store(clock.hour * kSecondsPerHour + clock.minute * kSecondsPerMinute + clock.second);
    SetNull(false, kCurrentElement);
}

int16_t VHourInMem::GetHours() const {
    return Low16(Value() / kSecondsPerHour);
}
int16_t VHourInMem::GetMinutes() const {
    int32_t s = Value();
    // Whole minutes less those that belong to full hours: 47130 / 60 = 785, less 13 * 60 = 780,
    // leaves 5. Division truncates toward zero, so the parts of a negative time are each negative
    // or zero.
    return Low16(s / kSecondsPerMinute - (s / kSecondsPerHour) * kSecondsPerMinute);
}
int16_t VHourInMem::GetSeconds() const {
    return Low16(Value() % kSecondsPerMinute);
}

// The sums stay within 32 bits: each part is at most 32767 hours or minutes.
void VHourInMem::SetHours(int16_t hours) {
    // The other two parts are read from the old value before Store replaces it.
    Store(hours * kSecondsPerHour + GetMinutes() * kSecondsPerMinute + GetSeconds());
}
void VHourInMem::SetMinutes(int16_t minutes) {
    // The argument is not limited to 59; the surplus carries over. Setting 90 minutes on 1:00:00
    // stores 3600 + 5400 = 9000, which reads back as 2:30:00.
    Store(GetHours() * kSecondsPerHour + minutes * kSecondsPerMinute + GetSeconds());
}
void VHourInMem::SetSeconds(int16_t seconds) {
    // Carries in the same way: 75 seconds set on 0:01:00 store 135, which reads as 0:02:15.
    Store(GetHours() * kSecondsPerHour + GetMinutes() * kSecondsPerMinute + seconds);
}
