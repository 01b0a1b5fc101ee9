// Handle array of object references, optionally owning its objects and saving them to a
// record stream.
#pragma once

#include "toolbox/core/VArray.h"

// Version of the record-stream form; it is stored negated ahead of the count.
constexpr int32_t kObjectArrayVersion = 1;
// Load result for a stream whose header or count cannot be right.
constexpr int32_t kErrObjectArrayFormat = -1;
// Bytes an object takes in the stream at the least: its kind when typed. Untyped objects may
// store nothing, so only typed counts can be bounded by the stream's size.
constexpr int32_t kObjectArrayKindSize = 4;

// Elements are the 32-bit references of the objects (see Ref32.h).
class VObjectPtrArray : public VArray {
public:
    VObjectPtrArray(int16_t growStep, uint16_t flags, bool ownsItems, bool typed);
    ~VObjectPtrArray() override;

    int32_t LoadFromRecordStream(RecordStream* stream, int32_t argument) override;
    int32_t SaveToRecordStream(RecordStream* stream, int32_t argument) override;
    void DeleteItem(int32_t index) override;
    void DeleteItems(int32_t index, int32_t n) override;
    void RemoveAll() override;
    // Refused (false, nothing changes) when this array owns its objects: a copy of the
    // references would give the objects two owners.
    bool CopyFrom(VArray* other) override;

    // A new object of the kind, made by the classes that load their items; null here.
    virtual VStreamableObject* CreateItem(int32_t kind);
    virtual int32_t GetItemKind(VObject* object);
    virtual void DisposeItem(int32_t index, VObject* object);
    // Sets the version this class writes and answers whether it reads the one passed in.
    virtual bool GetVersion(int32_t* version);

    // The object at the index, null outside the array.
    VObject* GetObjectAt(int32_t index) const;
    bool OwnsItems() const { return fOwnsItems != 0; }
    bool IsTyped() const { return fTyped != 0; }

protected:
    // Disposes the objects of [first, end) from the last to the first.
    void DisposeRange(int32_t first, int32_t end);

    uint8_t fOwnsItems;
    uint8_t fTyped;
};
