// The value protocol: every scalar, string, value array and list answers it, so that values
// cross the layers without their classes being known.
#pragma once

#include "language/DateRecord.h"

#include <cstdint>

#include "toolbox/core/VObject.h"

class VString;
class VItemRef;
template <typename T> class VListOf;

// The toolbox's own value kinds; kept apart from the language's and the fields' kind codes.
enum class VValueKind : int32_t {
    Empty = 0, // also every list
    Boolean = 1,
    Word = 2,
    Long = 3,
    Real = 5,
    Hour = 6,
    Date = 7,
    String = 8,
    Blob = 9,
    Picture = 10,
    Pointer = 13,
    BooleanArray = 100,
    WordArray = 101,
    LongArray = 102,
    RealArray = 104,
    DateArray = 106,
    StringArray = 107,
    PictureArray = 109,
};

// Element index meaning the current element (value arrays); scalars ignore the index.
constexpr int32_t kCurrentElement = -1;
// Answer of CompareTo for a class that does not order its values.
constexpr int32_t kCompareNotComparable = -1000;
// The list kind that every list of the application is built with.
constexpr int16_t kDefaultListKind = -1;

class VValue : public VObject {
public:
    VValue() = default;
    ~VValue() override = default;

    virtual VValue* Clone() const = 0;
    virtual bool IsComparable() const = 0;
    virtual bool IsArray() const;
    virtual bool IsNumeric() const;
    // A hook: no class of the toolbox keeps a modified state.
    virtual void SetModified(bool flag, int32_t index);
    virtual bool IsModified(int32_t index) const;
    virtual void SetNull(bool flag, int32_t index);
    virtual bool IsNull(int32_t index) const;
    virtual void Clear(int32_t index);
    virtual VValueKind GetValueKind() const = 0;

    virtual bool GetBoolean(int32_t index) const;
    virtual int16_t GetWord(int32_t index) const;
    virtual int32_t GetLong(int32_t index) const;
    virtual int64_t GetLong8(int32_t index) const;
    virtual int32_t GetHour(int32_t index) const;
    virtual double GetReal(int32_t index) const;
    // Has the target take this value through its FromValueSameKind.
    virtual void CopyToValue(VValue* target, int32_t index) const;
    virtual void GetDate(DateRecord& date, int32_t index) const;
    // format: a display format, or null.
    virtual void GetFormattedString(VString* target, const VString* format, int32_t index) const;
    virtual void GetValue(VValue* target, int32_t index) const;

    virtual void FromBoolean(bool value, int32_t index);
    virtual void FromWord(int16_t value, int32_t index);
    virtual void FromLong(int32_t value, int32_t index);
    virtual void FromLong8(int64_t value, int32_t index);
    virtual void FromHour(int32_t seconds, int32_t index);
    virtual void FromReal(double value, int32_t index);
    virtual void FromValue(const VValue* other, int32_t index);
    virtual void FromDate(const DateRecord& date, int32_t index);
    virtual void FromString(const VString* text, int32_t index);
    virtual void FromValueSameKind(const VValue* other, int32_t index);

    // 1 greater, 0 equal, -1 smaller, kCompareNotComparable when the class does not order.
    // option is handed to string comparison; null flags take no part.
    virtual int32_t CompareTo(const VValue* other, bool option, int32_t index) const = 0;

    // Answer the address just past the bytes read or written.
    virtual const char* LoadRaw(const char* source, int32_t index);
    virtual char* SaveRaw(char* destination, int32_t index) const;
    virtual int32_t GetRawSize() const;

private:
    bool fNull = false;
};

class VValueSingle : public VValue {
public:
    VValueSingle() = default;
    ~VValueSingle() override = default;
};

class VValueMultiple;

// An item of a container that has a list under it.
struct VChildListEntry {
    int32_t position;
    VValueMultiple* list;
};

// The containers: value arrays and lists. They answer kind 0, compare as not comparable and
// make no clones unless a subclass says otherwise.
class VValueMultiple : public VValue {
public:
    explicit VValueMultiple(int16_t listKind);
    ~VValueMultiple() override;
    VValueMultiple(const VValueMultiple&) = delete;
    VValueMultiple& operator=(const VValueMultiple&) = delete;

    VValue* Clone() const override;
    bool IsComparable() const override;
    VValueKind GetValueKind() const override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;

    // A new reference positioned by Init (position, mode), owned by the caller; null for
    // containers that make none and when memory runs out.
    virtual VItemRef* NewItemRefAt(int32_t position, int32_t mode);
    // The element count plus the total counts of the lists hung under the items.
    virtual int32_t GetTotalCount() const;

    // Every container answers these two first: its element count and a bare item reference
    // (null for containers that make none).
    virtual int32_t GetCount() const = 0;
    virtual VItemRef* NewItemRef() = 0;

    // The child list is not owned; entries are expected in ascending order of position.
    VListOf<VChildListEntry>* GetChildList() const { return fChildList; }
    void SetChildList(VListOf<VChildListEntry>* list) { fChildList = list; }
    int16_t GetListKind() const { return fListKind; }
    void SetListKind(int16_t kind) { fListKind = kind; }

protected:
    VObject* fAuxiliary = nullptr; // owned
    VListOf<VChildListEntry>* fChildList = nullptr;
    int32_t fValue = 0;
    int16_t fListKind;
};
