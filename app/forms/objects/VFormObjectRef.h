// A designation of form objects for the language's object commands: by object name, or by the
// field or variable that the objects show. The commands test every object of a form with
// VFormObject::MatchesRef.
//
// Names are length-byte strings of at most 31 characters and are only ever compared: a name
// that holds an encoded reference to a compiled variable is a run of bytes, never an address.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/LanguageNames.h"
#include "language/TokenFormat.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VPointer.h"

// The sub-table indexes that a pointer block has room for after its kind, scope, field, table
// and count: (42 - 8) / 2.
constexpr int32_t kPointerBlockIndexRoom = (kPointerBlockSize - 8) / 2;

class VFormObjectRef : public VObject, public IRefCountable {
public:
    using VObject::operator new;
    using VObject::operator delete;

    // With a token, a new pointer built from it and no name; without, no pointer and the name
    // (null: empty), cut to 31 characters. The count starts at 1.
    VFormObjectRef(const MethodToken* token, ConstStr255Param name);
    ~VFormObjectRef() override;
    VFormObjectRef(const VFormObjectRef&) = delete;
    VFormObjectRef& operator=(const VFormObjectRef&) = delete;

    bool HasName() const { return fName[0] != 0; }
    // The name into a 32-byte length-byte string (empty when none).
    void GetName(uint8_t out[kFormRecordNameSize]) const;
    // Null when the reference designates by name (or memory ran out).
    const VKzPointer* GetPointer() const { return fPointer; }
    bool IsFieldPointer() const;
    bool IsVariablePointer() const;

private:
    friend VFormObjectRef* VFormObjectRefOfRecordSource(FormRecordHandle record,
                                                        const PointerBlock& source);
    friend VFormObjectRef* VFormObjectRefByVariable(ConstStr255Param name, bool interprocess);

    uint8_t fName[kFormRecordNameSize] = {0};
    VKzPointer* fPointer = nullptr;
};

// The record's object name and a pointer that the record's form object fills with its data
// source (empty without an object); null for no record or short memory.
VFormObjectRef* VFormObjectRefFromRecord(FormRecordHandle record);
// The record's object name and a pointer to the source; null for no record or short memory.
// (VFormObjectRefFromRecord is defined with the objects, VFormObject.cpp.)
VFormObjectRef* VFormObjectRefOfRecordSource(FormRecordHandle record, const PointerBlock& source);
// A variable pointer: kind 1, owner word -1, the name as given (cut to 31), scope 2 when
// interprocess else 1. Null on short memory.
VFormObjectRef* VFormObjectRefByVariable(ConstStr255Param name, bool interprocess);

// The pointer of a field token (kind 3: field, table, the sub-table indexes) or a variable
// token (kind 9: the name, interprocess when its scope byte is 2). Any other token, none, or a
// field token with more indexes than the block has room for (or a negative count) gives the
// null pointer with a cleared block.
void VKzPointerFromToken(VKzPointer* pointer, const MethodToken* token);
// The pointer of a field of the list's table (fieldList: a table's or a subtable's descriptor),
// with an empty sub-table path.
void VKzPointerFromField(VKzPointer* pointer, const StructureNames* names, Handle fieldList,
                         int16_t field);
