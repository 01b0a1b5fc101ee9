// The value arrays of plain data: booleans packed eight to a byte, 16-bit and 32-bit
// integers, reals and dates.
#pragma once

#include <cstdint>

#include "toolbox/core/DateRecord.h"
#include "toolbox/core/VArrayValue.h"
#include "toolbox/core/VScalar.h"

// Element sizes in the handle; booleans take one bit each.
constexpr int32_t kElementSizeBit = 0;
constexpr int32_t kElementSizeWord = 2;
constexpr int32_t kElementSizeLong = 4;
constexpr int32_t kElementSizeReal = 8;
constexpr int32_t kElementSizeDate = 6;

class VArrayBoolean : public VArrayValue {
public:
    explicit VArrayBoolean(int32_t initialCount = 0);

    VValue* Clone() const override;
    bool IsComparable() const override;
    VValueKind GetValueKind() const override;
    VValueKind GetElementKind() const override;

    bool GetBoolean(int32_t index) const override;
    int16_t GetWord(int32_t index) const override;
    int32_t GetLong(int32_t index) const override;
    int32_t GetHour(int32_t index) const override;
    double GetReal(int32_t index) const override;
    void CopyToValue(VValue* target, int32_t index) const override;
    void GetValue(VValue* target, int32_t index) const override;
    void FromBoolean(bool value, int32_t index) override;
    void FromWord(int16_t value, int32_t index) override;
    void FromLong(int32_t value, int32_t index) override;
    void FromHour(int32_t seconds, int32_t index) override;
    void FromReal(double value, int32_t index) override;
    void FromValue(const VValue* other, int32_t index) override;
    void FromString(const VString* text, int32_t index) override;
    void FromValueSameKind(const VValue* other, int32_t index) override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;

    // Equality only: the first element from start, in the asked direction, whose bit equals
    // the value; the code is not used.
    int32_t Find(const VValue* value, int32_t start, bool forward, int32_t code) const override;
    void Sort(bool descending) override;
    void Reverse() override;
    void Reorder(const int32_t* order) override;
    void MoveElements(int32_t source, int32_t destination, int32_t number) override;
    int32_t CompareElements(const void* a, const void* b) const override;

protected:
    VArrayBoolean(const VArrayBoolean& source) : VArrayValue(source) {}
    int32_t SaveElements(VStream* stream) override;
    int32_t LoadElements(VStream* stream) override;
    int64_t MinStreamBytes(int64_t count, VStream* stream) const override;
    bool HasStreamForm() const override;

private:
    bool Bit(int32_t position) const;
    void SetBit(int32_t position, bool value);
};

// The numeric arrays share everything but the element type, its scalar view (which gives the
// conversions) and the stream transfer.
template <typename T, typename View> class VArrayNumberOf : public VArrayValue {
public:
    bool IsComparable() const override { return true; }
    bool IsNumeric() const override { return true; }
    VValueKind GetValueKind() const override;
    VValueKind GetElementKind() const override;

    bool GetBoolean(int32_t index) const override;
    int16_t GetWord(int32_t index) const override;
    int32_t GetLong(int32_t index) const override;
    int32_t GetHour(int32_t index) const override;
    double GetReal(int32_t index) const override;
    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    void CopyToValue(VValue* target, int32_t index) const override;
    void GetValue(VValue* target, int32_t index) const override;
    void FromBoolean(bool value, int32_t index) override;
    void FromWord(int16_t value, int32_t index) override;
    void FromLong(int32_t value, int32_t index) override;
    void FromHour(int32_t seconds, int32_t index) override;
    void FromReal(double value, int32_t index) override;
    void FromValue(const VValue* other, int32_t index) override;
    void FromString(const VString* text, int32_t index) override;
    void FromValueSameKind(const VValue* other, int32_t index) override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;
    int32_t Find(const VValue* value, int32_t start, bool forward, int32_t code) const override;
    int32_t CompareElements(const void* a, const void* b) const override;

    // Exactly n elements copied from source, sorted when the array is kept sorted.
    void SetElements(const T* source, int32_t n);

protected:
    explicit VArrayNumberOf(int32_t initialCount) : VArrayValue(sizeof(T), initialCount) {}
    VArrayNumberOf(const VArrayNumberOf& source) : VArrayValue(source) {}
    bool HasStreamForm() const override { return true; }
    int32_t SaveElements(VStream* stream) override;
    int32_t LoadElements(VStream* stream) override;
    int64_t MinStreamBytes(int64_t count, VStream* stream) const override;

    // The element's storage, or null for an index that designates no element.
    T* Slot(int32_t index) const {
        int32_t position = Resolve(index);
        return position ? reinterpret_cast<T*>(ElementAt(position)) : nullptr;
    }
    T Value(int32_t index) const {
        T* slot = Slot(index);
        return slot ? *slot : T{};
    }
    // The native setter's storing: re-sorts a kept-sorted array.
    void Store(int32_t index, T value);
    // The other value read in the element kind.
    virtual T Read(const VValue* other) const;
    int32_t FindNumber(const VValue* value, int32_t start, bool forward, bool scanForward,
                       int32_t code) const;

private:
    // Through the scalar view, so that the conversions are the scalars' own.
    template <typename Set> void SetThrough(int32_t index, Set set);
    // The element read through the scalar view.
    template <typename Get> auto GetThrough(int32_t index, Get get) const;
};

class VArrayWord : public VArrayNumberOf<int16_t, VWordInMem> {
public:
    explicit VArrayWord(int32_t initialCount = 0) : VArrayNumberOf(initialCount) {}

    VValue* Clone() const override;
    // Always scans toward the end; forward only allows the binary search.
    int32_t Find(const VValue* value, int32_t start, bool forward, int32_t code) const override;

protected:
    VArrayWord(const VArrayWord& source) : VArrayNumberOf(source) {}
};

class VArrayLong : public VArrayNumberOf<int32_t, VLongInMem> {
public:
    explicit VArrayLong(int32_t initialCount = 0) : VArrayNumberOf(initialCount) {}

    VValue* Clone() const override;

protected:
    VArrayLong(const VArrayLong& source) : VArrayNumberOf(source) {}
};

class VArrayReal : public VArrayNumberOf<double, VRealInMem> {
public:
    explicit VArrayReal(int32_t initialCount = 0) : VArrayNumberOf(initialCount) {}

    VValue* Clone() const override;

protected:
    VArrayReal(const VArrayReal& source) : VArrayNumberOf(source) {}
};

class VArrayDate : public VArrayValue {
public:
    explicit VArrayDate(int32_t initialCount = 0);

    VValue* Clone() const override;
    bool IsComparable() const override;
    VValueKind GetValueKind() const override;
    VValueKind GetElementKind() const override;

    void GetDate(DateRecord& date, int32_t index) const override;
    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    void GetValue(VValue* target, int32_t index) const override;
    // Stored as given, not normalised.
    void FromDate(const DateRecord& date, int32_t index) override;
    void FromString(const VString* text, int32_t index) override;
    void FromValueSameKind(const VValue* other, int32_t index) override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;
    int32_t Find(const VValue* value, int32_t start, bool forward, int32_t code) const override;
    int32_t CompareElements(const void* a, const void* b) const override;

protected:
    VArrayDate(const VArrayDate& source) : VArrayValue(source) {}
    int32_t SaveElements(VStream* stream) override;
    int32_t LoadElements(VStream* stream) override;
    int64_t MinStreamBytes(int64_t count, VStream* stream) const override;
    bool HasStreamForm() const override;

private:
    DateRecord* Slot(int32_t index) const;
};
