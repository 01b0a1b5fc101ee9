// The value arrays that own their elements: strings and pictures. An element holds one object
// or none (an empty element); replacing, shrinking, deleting and destroying delete the objects.
#pragma once

#include <cstdint>

#include "toolbox/core/VArrayValue.h"

class VPictData;
class VResourceFile;

// Element size of the owned-object arrays: a 32-bit reference.
constexpr int32_t kElementSizeRef = 4;
// The stream's code of an empty element of a string array.
constexpr int32_t kStreamNullElement = 0x4E554C4C; // 'NULL'
// Capacities of the strings that setters make for empty elements.
constexpr int32_t kElementStringShort = 31;
constexpr int32_t kElementStringLong = 80;
// Capacity of the text a value is compared and searched as.
constexpr int32_t kElementCompareText = 255;

// The shared ownership of the two: references in the handle, disposal and duplication.
class VArrayOwned : public VArrayValue {
public:
    ~VArrayOwned() override;

    void SetCount(int32_t n, bool exact) override;
    void DuplicateElements() override;
    void DisposeElements(int32_t index, int32_t number) override;

protected:
    explicit VArrayOwned(int32_t initialCount) : VArrayValue(kElementSizeRef, initialCount) {}
    VArrayOwned(const VArrayOwned& source) : VArrayValue(source) {}

    VValue* ObjectAt(int32_t position) const;
    // Stores the reference without deleting what was there.
    void PutObject(int32_t position, VValue* object);
    // Deletes the element's object and stores the new one.
    void ReplaceObject(int32_t position, VValue* object);
};

class VArrayString : public VArrayOwned {
public:
    explicit VArrayString(int32_t initialCount = 0);
    ~VArrayString() override = default;

    VValue* Clone() const override;
    bool IsComparable() const override;
    VValueKind GetValueKind() const override;
    VValueKind GetElementKind() const override;

    bool GetBoolean(int32_t index) const override;
    int16_t GetWord(int32_t index) const override;
    int32_t GetLong(int32_t index) const override;
    int32_t GetHour(int32_t index) const override;
    double GetReal(int32_t index) const override;
    void GetDate(DateRecord& date, int32_t index) const override;
    void CopyToValue(VValue* target, int32_t index) const override;
    void GetFormattedString(VString* target, const VString* format, int32_t index) const override;
    void GetValue(VValue* target, int32_t index) const override;
    void FromBoolean(bool value, int32_t index) override;
    void FromWord(int16_t value, int32_t index) override;
    void FromLong(int32_t value, int32_t index) override;
    void FromHour(int32_t seconds, int32_t index) override;
    void FromReal(double value, int32_t index) override;
    void FromValue(const VValue* other, int32_t index) override;
    void FromDate(const DateRecord& date, int32_t index) override;
    void FromString(const VString* text, int32_t index) override;
    void FromValueSameKind(const VValue* other, int32_t index) override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;
    int32_t Find(const VValue* value, int32_t start, bool forward, int32_t code) const override;
    int32_t CompareElements(const void* a, const void* b) const override;

    // Lent: the array keeps owning it. Null for an empty element or no element.
    VString* GetStringPtr(int32_t index) const;
    // Takes ownership; deleted at once when the index designates no element. No re-sort.
    void SetStringPtr(VString* string, int32_t index);
    // Appends the object itself; answers the new index (0 when it could not be added, the
    // object then being deleted).
    int32_t AppendStringPtr(VString* string, bool growLinked);
    // The strings of the file's 'STR#' list id replace the elements. Defined with the resource
    // files, so only their users link it.
    void LoadStringList(VResourceFile* file, int16_t id);

protected:
    VArrayString(const VArrayString& source);
    int32_t SaveElements(VStream* stream) override;
    int32_t LoadElements(VStream* stream) override;
    int64_t MinStreamBytes(int64_t count, VStream* stream) const override;
    bool HasStreamForm() const override;

private:
    VString* StringAt(int32_t index) const { return GetStringPtr(index); }
    // The element's string, or a new one from make stored there; null for no element.
    template <typename Make> VString* StringOrNew(int32_t index, Make make);
    template <int32_t Capacity, typename Set> void SetAsText(int32_t index, Set set);
};

class VArrayImage : public VArrayOwned {
public:
    explicit VArrayImage(int32_t initialCount = 0);

    VValue* Clone() const override;
    bool IsComparable() const override;
    VValueKind GetValueKind() const override;
    VValueKind GetElementKind() const override;
    // A picture of kind 10 is copied in; anything else empties the element.
    void FromValueSameKind(const VValue* other, int32_t index) override;
    void GetValue(VValue* target, int32_t index) const override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;
    int32_t Find(const VValue* value, int32_t start, bool forward, int32_t code) const override;
    // Pictures keep their order.
    void Sort(bool descending) override;
    int32_t CompareElements(const void* a, const void* b) const override;

    VPictData* GetPictPtr(int32_t index) const;
    // Takes ownership as SetStringPtr does.
    void SetPictPtr(VPictData* picture, int32_t index);

protected:
    VArrayImage(const VArrayImage& source);
};
