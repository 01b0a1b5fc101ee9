// Dates: a view over a date record that may belong to someone else, the date value that holds
// its own record, and the proleptic Gregorian day arithmetic that normalises them.
#pragma once

#include <cstdint>

#include "toolbox/core/VValue.h"

constexpr int32_t kRawSizeDate = 6;
constexpr int64_t kSecondsPerDay = 86400;

// Day number of day/month/year (month 1 to 12) in the proleptic Gregorian count.
int64_t DayNumber(int64_t day, int64_t month, int64_t year);
// Seconds from 1 January of year 0 to the date; day 0 is the last day of the previous month
// and months beyond 1 to 12 carry into the year.
int64_t DateRecordToSeconds(const DateRecord& date);
// The valid date the record stands for. The zero date stays the zero date.
DateRecord NormalizeDate(const DateRecord& date);

class VDateInMem : public VValueSingle {
public:
    // storage may be null: the value then reads as the zero date and keeps nothing.
    explicit VDateInMem(DateRecord* storage) : fStorage(storage) {}
    VDateInMem(const VDateInMem&) = delete;
    VDateInMem& operator=(const VDateInMem&) = delete;

    VValue* Clone() const override;
    bool IsComparable() const override;
    void Clear(int32_t index) override;
    VValueKind GetValueKind() const override;
    void GetDate(DateRecord& date, int32_t index) const override;
    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    void GetValue(VValue* target, int32_t index) const override;
    void FromDate(const DateRecord& date, int32_t index) override;
    void FromString(const VString* text, int32_t index) override;
    void FromValueSameKind(const VValue* other, int32_t index) override;
    // Year, then month, then day.
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;
    // Day, month, year in the host's order.
    const char* LoadRaw(const char* source, int32_t index) override;
    char* SaveRaw(char* destination, int32_t index) const override;
    int32_t GetRawSize() const override;
    // Year, month, day.
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

    // The null flag stays unless said otherwise.
    void SetToCurrentDate(); // then not null
    // 1 when the stored date is later, -1 earlier, 0 the same.
    int32_t CompareToDate(const DateRecord& date) const;
    int64_t ToSeconds() const;
    void Normalize();

protected:
    DateRecord Value() const { return fStorage ? *fStorage : DateRecord{0, 0, 0}; }
    void Store(const DateRecord& date);

    DateRecord* fStorage;
};

class VDate : public VDateInMem {
public:
    VDate() : VDateInMem(&fValue), fValue{0, 0, 0} {}
    explicit VDate(const DateRecord& date) : VDateInMem(&fValue), fValue(date) {}

private:
    DateRecord fValue;
};
