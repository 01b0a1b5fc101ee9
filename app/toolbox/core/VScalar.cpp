#include "toolbox/core/VScalar.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "toolbox/core/VStream.h"
#include "toolbox/core/VString.h"

#include <kzmac/DateTimeUtils.h>

namespace {

int16_t Low16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}
int32_t Low32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

template <typename T> int32_t CompareOrdered(T a, T b) {
    return a == b ? 0 : (a > b ? 1 : -1);
}

int32_t PutKind(VStream* stream, uint32_t tag, VValueKind kind) {
    if (tag == kStreamTagValue) stream->PutLong(static_cast<int32_t>(kind));
    return stream->GetError();
}

// Only the bytes at hand are consumed, up to the few a scalar takes.
constexpr int32_t kScalarStreamMax = 16;

// The raw form of a scalar is its value's bytes in memory order; a view without storage
// skips them on load and writes zero bytes on save.
template <typename T> const char* LoadRawValue(T* storage, const char* source) {
    if (storage) std::memcpy(storage, source, sizeof(T));
    return source + sizeof(T);
}
template <typename T> char* SaveRawValue(T value, char* destination) {
    std::memcpy(destination, &value, sizeof(T));
    return destination + sizeof(T);
}

} // namespace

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
    if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

bool StreamHasBytes(VStream* stream, int32_t count) {
    if (stream->GetError() != 0) return false;
    int64_t left = static_cast<int64_t>(stream->GetSize()) - stream->GetPos();
    if (stream->GetError() != 0) return false;
    if (left >= count) return true;
    uint8_t scratch[kScalarStreamMax];
    int32_t n = count < kScalarStreamMax ? count : kScalarStreamMax;
    stream->ReadData(scratch, &n);
    // A stream that reported less than it holds still ends here without a partial value.
    return false;
}

int32_t StreamRealSize(VStream* stream, bool writing) {
    int16_t streamSide = writing ? stream->GetSecondByteOrder() : stream->GetFirstByteOrder();
    int16_t callerSide = writing ? stream->GetFirstByteOrder() : stream->GetSecondByteOrder();
    bool extended = streamSide == kByteOrderOldExtended && callerSide != kByteOrderOldExtended;
    return extended ? kExtendedRealSize : kRawSizeReal;
}

// ---- VEmpty ----

VEmpty::VEmpty() {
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
int32_t VEmpty::LoadFromStream(VStream* stream, uint32_t) {
    return stream ? stream->GetError() : kErrNotOpen;
}
int32_t VEmpty::SaveToStream(VStream* stream, uint32_t tag) {
    return stream ? PutKind(stream, tag, VValueKind::Empty) : kErrNotOpen;
}

// ---- VBoolInMem ----

void VBoolInMem::Store(bool value) {
    if (fStorage) *fStorage = value ? 1 : 0;
}

VValue* VBoolInMem::Clone() const {
    return new VBoolean(Value());
}
bool VBoolInMem::IsComparable() const {
    return true;
}
void VBoolInMem::Clear(int32_t) {
    Store(false);
    SetNull(false, kCurrentElement);
}
VValueKind VBoolInMem::GetValueKind() const {
    return VValueKind::Boolean;
}
bool VBoolInMem::GetBoolean(int32_t) const {
    return Value();
}
int16_t VBoolInMem::GetWord(int32_t) const {
    return Value() ? 1 : 0;
}
int32_t VBoolInMem::GetLong(int32_t) const {
    return Value() ? 1 : 0;
}
int64_t VBoolInMem::GetLong8(int32_t) const {
    return fStorage ? static_cast<int64_t>(*fStorage) : 0;
}
int32_t VBoolInMem::GetHour(int32_t) const {
    return Value() ? 1 : 0;
}
double VBoolInMem::GetReal(int32_t) const {
    return Value() ? 1.0 : 0.0;
}
void VBoolInMem::CopyToValue(VValue* target, int32_t) const {
    if (target) target->FromLong(GetLong(kCurrentElement), kCurrentElement);
}
void VBoolInMem::GetValue(VValue* target, int32_t) const {
    if (target) target->FromBoolean(Value(), kCurrentElement);
}
void VBoolInMem::FromBoolean(bool value, int32_t) {
    Store(value);
    SetNull(false, kCurrentElement);
}
void VBoolInMem::FromWord(int16_t value, int32_t) {
    FromBoolean(value != 0, kCurrentElement);
}
void VBoolInMem::FromLong(int32_t value, int32_t) {
    FromBoolean(value != 0, kCurrentElement);
}
void VBoolInMem::FromLong8(int64_t value, int32_t) {
    FromBoolean(value != 0, kCurrentElement);
}
void VBoolInMem::FromHour(int32_t seconds, int32_t) {
    FromBoolean(seconds != 0, kCurrentElement);
}
void VBoolInMem::FromReal(double value, int32_t) {
    // A NaN is not zero, so it stores true.
    FromBoolean(value != 0.0, kCurrentElement);
}
void VBoolInMem::FromValue(const VValue* other, int32_t) {
    if (!other) return;
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(other->GetLong(kCurrentElement) != 0);
}
void VBoolInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    const VValue* source = text;
    SetNull(source->IsNull(kCurrentElement), kCurrentElement);
    Store(source->GetBoolean(kCurrentElement));
}
void VBoolInMem::FromValueSameKind(const VValue* other, int32_t) {
    if (!other) return;
    Store(other->GetBoolean(kCurrentElement));
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
}
int32_t VBoolInMem::CompareTo(const VValue* other, bool, int32_t) const {
    if (!other) return kCompareNotComparable;
    bool mine = Value();
    if (mine == other->GetBoolean(kCurrentElement)) return 0;
    return mine ? 1 : -1;
}
const char* VBoolInMem::LoadRaw(const char* source, int32_t) {
    if (!source) return source;
    if (fStorage) *fStorage = static_cast<uint8_t>(*source);
    SetNull(false, kCurrentElement);
    return source + kRawSizeBoolean;
}
char* VBoolInMem::SaveRaw(char* destination, int32_t) const {
    if (!destination) return destination;
    *destination = static_cast<char>(fStorage ? *fStorage : 0);
    return destination + kRawSizeBoolean;
}
int32_t VBoolInMem::GetRawSize() const {
    return kRawSizeBoolean;
}
int32_t VBoolInMem::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotOpen;
    if (!StreamHasBytes(stream, 2)) return stream->GetError();
    if (!fStorage) return stream->SetPosBy(2);
    int16_t word = stream->GetWordValue();
    if (stream->GetError() == 0) Store(word != 0);
    return stream->GetError();
}
int32_t VBoolInMem::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotOpen;
    PutKind(stream, tag, VValueKind::Boolean);
    // The stored byte itself goes out for true.
    stream->PutWord(static_cast<int16_t>(fStorage ? *fStorage : 0));
    return stream->GetError();
}

// ---- VWordInMem ----

void VWordInMem::Store(int16_t value) {
    if (fStorage) *fStorage = value;
}

VValue* VWordInMem::Clone() const {
    return new VWord(Value());
}
bool VWordInMem::IsComparable() const {
    return true;
}
bool VWordInMem::IsNumeric() const {
    return true;
}
void VWordInMem::Clear(int32_t) {
    Store(0);
    SetNull(false, kCurrentElement);
}
VValueKind VWordInMem::GetValueKind() const {
    return VValueKind::Word;
}
bool VWordInMem::GetBoolean(int32_t) const {
    return Value() != 0;
}
int16_t VWordInMem::GetWord(int32_t) const {
    return Value();
}
int32_t VWordInMem::GetLong(int32_t) const {
    return Value();
}
int64_t VWordInMem::GetLong8(int32_t) const {
    return Value();
}
int32_t VWordInMem::GetHour(int32_t) const {
    return Value();
}
double VWordInMem::GetReal(int32_t) const {
    return Value();
}
void VWordInMem::CopyToValue(VValue* target, int32_t) const {
    if (target) target->FromWord(Value(), kCurrentElement);
}
void VWordInMem::GetValue(VValue* target, int32_t) const {
    if (target) target->FromWord(Value(), kCurrentElement);
}
void VWordInMem::FromBoolean(bool value, int32_t) {
    FromWord(value ? 1 : 0, kCurrentElement);
}
void VWordInMem::FromWord(int16_t value, int32_t) {
    Store(value);
    SetNull(false, kCurrentElement);
}
void VWordInMem::FromLong(int32_t value, int32_t) {
    FromWord(Low16(value), kCurrentElement);
}
void VWordInMem::FromLong8(int64_t value, int32_t) {
    FromWord(Low16(value), kCurrentElement);
}
void VWordInMem::FromHour(int32_t seconds, int32_t) {
    FromWord(Low16(seconds), kCurrentElement);
}
void VWordInMem::FromReal(double value, int32_t) {
    FromWord(Low16(RealToLongSaturated(value)), kCurrentElement);
}
void VWordInMem::FromValue(const VValue* other, int32_t) {
    if (!other) return;
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(Low16(other->GetLong(kCurrentElement)));
}
void VWordInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    const VValue* source = text;
    SetNull(source->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(source->GetWord(kCurrentElement));
}
void VWordInMem::FromValueSameKind(const VValue* other, int32_t) {
    if (!other) return;
    Store(other->GetWord(kCurrentElement));
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
}
int32_t VWordInMem::CompareTo(const VValue* other, bool, int32_t) const {
    if (!other) return kCompareNotComparable;
    return CompareOrdered<int32_t>(Value(), other->GetLong(kCurrentElement));
}
const char* VWordInMem::LoadRaw(const char* source, int32_t) {
    if (!source) return source;
    SetNull(false, kCurrentElement);
    return LoadRawValue(fStorage, source);
}
char* VWordInMem::SaveRaw(char* destination, int32_t) const {
    return destination ? SaveRawValue<int16_t>(Value(), destination) : destination;
}
int32_t VWordInMem::GetRawSize() const {
    return kRawSizeWord;
}
int32_t VWordInMem::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotOpen;
    if (!StreamHasBytes(stream, 2)) return stream->GetError();
    if (!fStorage) return stream->SetPosBy(2);
    int16_t word = stream->GetWordValue();
    if (stream->GetError() == 0) Store(word);
    return stream->GetError();
}
int32_t VWordInMem::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotOpen;
    PutKind(stream, tag, VValueKind::Word);
    stream->PutWord(Value());
    return stream->GetError();
}

// ---- VLongInMem ----

void VLongInMem::Store(int32_t value) {
    if (fStorage) *fStorage = value;
}

VValue* VLongInMem::Clone() const {
    return new VLong(Value());
}
bool VLongInMem::IsComparable() const {
    return true;
}
bool VLongInMem::IsNumeric() const {
    return true;
}
void VLongInMem::Clear(int32_t) {
    Store(0);
    SetNull(false, kCurrentElement);
}
VValueKind VLongInMem::GetValueKind() const {
    return VValueKind::Long;
}
bool VLongInMem::GetBoolean(int32_t) const {
    return Value() != 0;
}
int16_t VLongInMem::GetWord(int32_t) const {
    return Low16(Value());
}
int32_t VLongInMem::GetLong(int32_t) const {
    return Value();
}
int64_t VLongInMem::GetLong8(int32_t) const {
    return Value();
}
int32_t VLongInMem::GetHour(int32_t) const {
    return Value();
}
double VLongInMem::GetReal(int32_t) const {
    return Value();
}
void VLongInMem::CopyToValue(VValue* target, int32_t) const {
    if (target) target->FromLong(Value(), kCurrentElement);
}
void VLongInMem::GetValue(VValue* target, int32_t) const {
    if (target) target->FromLong(Value(), kCurrentElement);
}
void VLongInMem::FromBoolean(bool value, int32_t) {
    FromLong(value ? 1 : 0, kCurrentElement);
}
void VLongInMem::FromWord(int16_t value, int32_t) {
    FromLong(value, kCurrentElement);
}
void VLongInMem::FromLong(int32_t value, int32_t) {
    Store(value);
    SetNull(false, kCurrentElement);
}
void VLongInMem::FromLong8(int64_t value, int32_t) {
    FromLong(Low32(value), kCurrentElement);
}
void VLongInMem::FromHour(int32_t seconds, int32_t) {
    FromLong(seconds, kCurrentElement);
}
void VLongInMem::FromReal(double value, int32_t) {
    FromLong(RealToLongSaturated(value), kCurrentElement);
}
void VLongInMem::FromValue(const VValue* other, int32_t) {
    if (!other) return;
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(other->GetLong(kCurrentElement));
}
void VLongInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    const VValue* source = text;
    SetNull(source->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(source->GetLong(kCurrentElement));
}
void VLongInMem::FromValueSameKind(const VValue* other, int32_t) {
    if (!other) return;
    Store(other->GetLong(kCurrentElement));
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
}
int32_t VLongInMem::CompareTo(const VValue* other, bool, int32_t) const {
    if (!other) return kCompareNotComparable;
    return CompareOrdered(Value(), other->GetLong(kCurrentElement));
}
const char* VLongInMem::LoadRaw(const char* source, int32_t) {
    if (!source) return source;
    SetNull(false, kCurrentElement);
    return LoadRawValue(fStorage, source);
}
char* VLongInMem::SaveRaw(char* destination, int32_t) const {
    return destination ? SaveRawValue<int32_t>(Value(), destination) : destination;
}
int32_t VLongInMem::GetRawSize() const {
    return kRawSizeLong;
}
int32_t VLongInMem::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotOpen;
    if (!StreamHasBytes(stream, 4)) return stream->GetError();
    if (!fStorage) return stream->SetPosBy(4);
    int32_t value = stream->GetLongValue();
    if (stream->GetError() == 0) Store(value);
    return stream->GetError();
}
int32_t VLongInMem::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotOpen;
    PutKind(stream, tag, VValueKind::Long);
    stream->PutLong(Value());
    return stream->GetError();
}

// ---- VRealInMem ----

void VRealInMem::Store(double value) {
    if (fStorage) *fStorage = value;
}

VValue* VRealInMem::Clone() const {
    return new VReal(Value());
}
bool VRealInMem::IsComparable() const {
    return true;
}
bool VRealInMem::IsNumeric() const {
    return true;
}
void VRealInMem::Clear(int32_t) {
    Store(0.0);
    SetNull(false, kCurrentElement);
}
VValueKind VRealInMem::GetValueKind() const {
    return VValueKind::Real;
}
bool VRealInMem::GetBoolean(int32_t) const {
    return Value() != 0.0;
}
int16_t VRealInMem::GetWord(int32_t) const {
    return Low16(RealToLongSaturated(Value()));
}
int32_t VRealInMem::GetLong(int32_t) const {
    return RealToLongSaturated(Value());
}
int64_t VRealInMem::GetLong8(int32_t) const {
    return RealToLong8Saturated(Value());
}
int32_t VRealInMem::GetHour(int32_t) const {
    return RealToLongSaturated(Value());
}
double VRealInMem::GetReal(int32_t) const {
    return Value();
}
void VRealInMem::CopyToValue(VValue* target, int32_t) const {
    if (target) target->FromReal(Value(), kCurrentElement);
}
void VRealInMem::GetValue(VValue* target, int32_t) const {
    if (target) target->FromReal(Value(), kCurrentElement);
}
void VRealInMem::FromBoolean(bool value, int32_t) {
    FromReal(value ? 1.0 : 0.0, kCurrentElement);
}
void VRealInMem::FromWord(int16_t value, int32_t) {
    FromReal(value, kCurrentElement);
}
void VRealInMem::FromLong(int32_t value, int32_t) {
    FromReal(value, kCurrentElement);
}
void VRealInMem::FromLong8(int64_t value, int32_t) {
    FromReal(static_cast<double>(value), kCurrentElement);
}
void VRealInMem::FromHour(int32_t seconds, int32_t) {
    FromReal(seconds, kCurrentElement);
}
void VRealInMem::FromReal(double value, int32_t) {
    Store(value);
    SetNull(false, kCurrentElement);
}
void VRealInMem::FromValue(const VValue* other, int32_t) {
    if (!other) return;
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(other->GetReal(kCurrentElement));
}
void VRealInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    const VValue* source = text;
    SetNull(source->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(source->GetReal(kCurrentElement));
}
void VRealInMem::FromValueSameKind(const VValue* other, int32_t) {
    if (!other) return;
    Store(other->GetReal(kCurrentElement));
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
}
int32_t VRealInMem::CompareTo(const VValue* other, bool, int32_t) const {
    if (!other) return kCompareNotComparable;
    double mine = Value();
    double theirs = other->GetReal(kCurrentElement);
    if (std::isnan(mine) || std::isnan(theirs)) return -1;
    return CompareOrdered(mine, theirs);
}
const char* VRealInMem::LoadRaw(const char* source, int32_t) {
    if (!source) return source;
    SetNull(false, kCurrentElement);
    return LoadRawValue(fStorage, source);
}
char* VRealInMem::SaveRaw(char* destination, int32_t) const {
    return destination ? SaveRawValue<double>(Value(), destination) : destination;
}
int32_t VRealInMem::GetRawSize() const {
    return kRawSizeReal;
}
int32_t VRealInMem::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotOpen;
    int32_t size = StreamRealSize(stream, false);
    if (!StreamHasBytes(stream, size)) return stream->GetError();
    if (!fStorage) return stream->SetPosBy(size);
    double value = stream->GetRealValue();
    if (stream->GetError() == 0) Store(value);
    return stream->GetError();
}
int32_t VRealInMem::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotOpen;
    PutKind(stream, tag, VValueKind::Real);
    stream->PutReal(Value());
    return stream->GetError();
}

// ---- VHourInMem ----

void VHourInMem::Store(int32_t value) {
    if (fStorage) *fStorage = value;
}

VValue* VHourInMem::Clone() const {
    return new VHour(Value());
}
bool VHourInMem::IsComparable() const {
    return true;
}
void VHourInMem::Clear(int32_t) {
    Store(0);
    SetNull(false, kCurrentElement);
}
VValueKind VHourInMem::GetValueKind() const {
    return VValueKind::Hour;
}
int16_t VHourInMem::GetWord(int32_t) const {
    return Low16(Value());
}
int32_t VHourInMem::GetLong(int32_t) const {
    return Value();
}
int64_t VHourInMem::GetLong8(int32_t) const {
    return Value();
}
int32_t VHourInMem::GetHour(int32_t) const {
    return Value();
}
double VHourInMem::GetReal(int32_t) const {
    return Value();
}
void VHourInMem::CopyToValue(VValue* target, int32_t) const {
    if (target) target->FromLong(Value(), kCurrentElement);
}
void VHourInMem::GetValue(VValue* target, int32_t) const {
    if (target) target->FromHour(Value(), kCurrentElement);
}
void VHourInMem::FromWord(int16_t value, int32_t) {
    FromHour(value, kCurrentElement);
}
void VHourInMem::FromLong(int32_t value, int32_t) {
    FromHour(value, kCurrentElement);
}
void VHourInMem::FromLong8(int64_t value, int32_t) {
    FromHour(Low32(value), kCurrentElement);
}
void VHourInMem::FromHour(int32_t seconds, int32_t) {
    Store(seconds);
    SetNull(false, kCurrentElement);
}
void VHourInMem::FromReal(double value, int32_t) {
    FromHour(RealToLongSaturated(value), kCurrentElement);
}
void VHourInMem::FromValue(const VValue* other, int32_t) {
    if (!other) return;
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
    if (!IsNull(kCurrentElement)) Store(other->GetLong(kCurrentElement));
}
void VHourInMem::FromValueSameKind(const VValue* other, int32_t) {
    if (!other) return;
    Store(other->GetHour(kCurrentElement));
    SetNull(other->IsNull(kCurrentElement), kCurrentElement);
}
int32_t VHourInMem::CompareTo(const VValue* other, bool, int32_t) const {
    if (!other) return kCompareNotComparable;
    return CompareOrdered(Value(), other->GetHour(kCurrentElement));
}
const char* VHourInMem::LoadRaw(const char* source, int32_t) {
    if (!source) return source;
    SetNull(false, kCurrentElement);
    return LoadRawValue(fStorage, source);
}
char* VHourInMem::SaveRaw(char* destination, int32_t) const {
    return destination ? SaveRawValue<int32_t>(Value(), destination) : destination;
}
int32_t VHourInMem::GetRawSize() const {
    return kRawSizeHour;
}
int32_t VHourInMem::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrNotOpen;
    if (!StreamHasBytes(stream, 4)) return stream->GetError();
    if (!fStorage) return stream->SetPosBy(4);
    int32_t value = stream->GetLongValue();
    if (stream->GetError() == 0) Store(value);
    return stream->GetError();
}
int32_t VHourInMem::SaveToStream(VStream* stream, uint32_t tag) {
    if (!stream) return kErrNotOpen;
    PutKind(stream, tag, VValueKind::Hour);
    stream->PutLong(Value());
    return stream->GetError();
}

void VHourInMem::SetToCurrentTime() {
    uint32_t now = 0;
    GetDateTime(&now);
    DateTimeRec clock{};
    SecondsToDate(now, &clock);
    Store(clock.hour * kSecondsPerHour + clock.minute * kSecondsPerMinute + clock.second);
    SetNull(false, kCurrentElement);
}

int16_t VHourInMem::GetHours() const {
    return Low16(Value() / kSecondsPerHour);
}
int16_t VHourInMem::GetMinutes() const {
    int32_t s = Value();
    return Low16(s / kSecondsPerMinute - (s / kSecondsPerHour) * kSecondsPerMinute);
}
int16_t VHourInMem::GetSeconds() const {
    return Low16(Value() % kSecondsPerMinute);
}

// The sums stay within 32 bits: each part is at most 32767 hours or minutes.
void VHourInMem::SetHours(int16_t hours) {
    Store(hours * kSecondsPerHour + GetMinutes() * kSecondsPerMinute + GetSeconds());
}
void VHourInMem::SetMinutes(int16_t minutes) {
    Store(GetHours() * kSecondsPerHour + minutes * kSecondsPerMinute + GetSeconds());
}
void VHourInMem::SetSeconds(int16_t seconds) {
    Store(GetHours() * kSecondsPerHour + GetMinutes() * kSecondsPerMinute + seconds);
}
