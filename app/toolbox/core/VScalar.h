// The scalar values: empty, boolean, 16-bit and 32-bit integers, reals and times of day. Each
// InMem class reads and writes its value through a pointer to storage that may lie outside
// the object; the plain class holds that storage inline.
#pragma once

#include <cstdint>

#include "toolbox/core/VValue.h"

// Raw sizes of the scalar kinds.
constexpr int32_t kRawSizeBoolean = 1;
constexpr int32_t kRawSizeWord = 2;
constexpr int32_t kRawSizeLong = 4;
constexpr int32_t kRawSizeReal = 8;
constexpr int32_t kRawSizeHour = 4;

constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;

// Real to integer, toward zero: beyond the range the nearest limit, a NaN the lowest value.
int32_t RealToLongSaturated(double x);
int64_t RealToLong8Saturated(double x);

// The length checks of the stream loads: true when the stream is readable and holds count
// more bytes. Otherwise the stream's code is set (a short tail is consumed) and false comes
// back, so that nothing of a partial value is stored.
class VStream;
bool StreamHasBytes(VStream* stream, int32_t count);
// Bytes a real takes on the stream when reading (10 in the older form).
int32_t StreamRealSize(VStream* stream, bool writing);

class VEmpty : public VValueSingle {
public:
    VEmpty();

    VValue* Clone() const override;
    bool IsComparable() const override;
    // An empty value stays null.
    void SetNull(bool flag, int32_t index) override;
    VValueKind GetValueKind() const override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;
};

// What every scalar view answers alike: the storage it does not own, the conversions, the
// comparison, the raw form and the stream form. The per-kind details sit beside the
// definitions, instantiated there for the five kinds only.
template <typename T, VValueKind Kind> class VScalarInMem : public VValueSingle {
public:
    explicit VScalarInMem(T* storage) : fStorage(storage) {}
    VScalarInMem(const VScalarInMem&) = delete;
    VScalarInMem& operator=(const VScalarInMem&) = delete;

    VValue* Clone() const override;
    bool IsComparable() const override;
    bool IsNumeric() const override;
    void Clear(int32_t index) override;
    VValueKind GetValueKind() const override;
    bool GetBoolean(int32_t index) const override;
    int16_t GetWord(int32_t index) const override;
    int32_t GetLong(int32_t index) const override;
    int64_t GetLong8(int32_t index) const override;
    int32_t GetHour(int32_t index) const override;
    double GetReal(int32_t index) const override;
    void CopyToValue(VValue* target, int32_t index) const override;
    void GetValue(VValue* target, int32_t index) const override;
    void FromBoolean(bool value, int32_t index) override;
    void FromWord(int16_t value, int32_t index) override;
    void FromLong(int32_t value, int32_t index) override;
    void FromLong8(int64_t value, int32_t index) override;
    void FromHour(int32_t seconds, int32_t index) override;
    void FromReal(double value, int32_t index) override;
    void FromValue(const VValue* other, int32_t index) override;
    void FromValueSameKind(const VValue* other, int32_t index) override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;
    const char* LoadRaw(const char* source, int32_t index) override;
    char* SaveRaw(char* destination, int32_t index) const override;
    int32_t GetRawSize() const override;
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

protected:
    T Value() const { return fStorage ? *fStorage : T{}; }
    void Store(T value) {
        if (fStorage) *fStorage = value;
    }

    T* fStorage;
};

extern template class VScalarInMem<uint8_t, VValueKind::Boolean>;
extern template class VScalarInMem<int16_t, VValueKind::Word>;
extern template class VScalarInMem<int32_t, VValueKind::Long>;
extern template class VScalarInMem<double, VValueKind::Real>;
extern template class VScalarInMem<int32_t, VValueKind::Hour>;

class VBoolInMem : public VScalarInMem<uint8_t, VValueKind::Boolean> {
public:
    // storage may be null: the value then reads as false and keeps nothing.
    explicit VBoolInMem(uint8_t* storage) : VScalarInMem(storage) {}

    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    void FromString(const VString* text, int32_t index) override;

protected:
    bool Value() const { return fStorage && *fStorage != 0; }
    void Store(bool value);
};

class VBoolean : public VBoolInMem {
public:
    explicit VBoolean(bool value = false) : VBoolInMem(&fValue), fValue(value ? 1 : 0) {}

private:
    uint8_t fValue;
};

class VWordInMem : public VScalarInMem<int16_t, VValueKind::Word> {
public:
    explicit VWordInMem(int16_t* storage) : VScalarInMem(storage) {}

    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    void FromString(const VString* text, int32_t index) override;
};

class VWord : public VWordInMem {
public:
    explicit VWord(int16_t value = 0) : VWordInMem(&fValue), fValue(value) {}

private:
    int16_t fValue;
};

class VLongInMem : public VScalarInMem<int32_t, VValueKind::Long> {
public:
    explicit VLongInMem(int32_t* storage) : VScalarInMem(storage) {}

    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    void FromString(const VString* text, int32_t index) override;
};

class VLong : public VLongInMem {
public:
    explicit VLong(int32_t value = 0) : VLongInMem(&fValue), fValue(value) {}

private:
    int32_t fValue;
};

// CompareTo is exact and answers -1 when either side is a NaN.
class VRealInMem : public VScalarInMem<double, VValueKind::Real> {
public:
    explicit VRealInMem(double* storage) : VScalarInMem(storage) {}

    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    void FromString(const VString* text, int32_t index) override;
};

class VReal : public VRealInMem {
public:
    explicit VReal(double value = 0.0) : VRealInMem(&fValue), fValue(value) {}

private:
    double fValue;
};

// Seconds since midnight. A time answers no boolean: GetBoolean and FromBoolean keep the
// value protocol's defaults.
class VHourInMem : public VScalarInMem<int32_t, VValueKind::Hour> {
public:
    explicit VHourInMem(int32_t* storage) : VScalarInMem(storage) {}

    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    // The engine evaluates the text; the time is never null afterwards.
    void FromString(const VString* text, int32_t index) override;

    // The null flag stays unless said otherwise.
    void SetToCurrentTime(); // then not null
    int16_t GetHours() const;
    int16_t GetMinutes() const;
    int16_t GetSeconds() const;
    void SetHours(int16_t hours);
    void SetMinutes(int16_t minutes);
    void SetSeconds(int16_t seconds);
};

class VHour : public VHourInMem {
public:
    explicit VHour(int32_t seconds = 0) : VHourInMem(&fValue), fValue(seconds) {}

private:
    int32_t fValue;
};
