// The variable names of form objects resolved through the language runtime's variable lookup
// hook, which the form runtime installs (and the structure open removes): an active object
// bound to a variable by its name is rebound to the reference that the hook answers for the
// name. Without the hook nothing changes.
//
// The form records belong to the layers above the database files; they are read here only
// through IFormVariableRecords, which their owner installs (null puts the default back: a
// record has no variable field and a form no page, so nothing is resolved).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct FormObjectRecord;
// A record lives in a handle (shell/windows/FormRecords.h).
using FormRecordHandle = FormObjectRecord**;

// The object's variable field: 32 bytes, a length-byte name of at most 31 characters; once
// resolved, kind 5 (the length byte), sub-kind 3, the 32-bit reference (big-endian) and the
// first character of the name.
constexpr int32_t kVariableFieldSize = 32;
constexpr uint8_t kResolvedVariableKind = 5;
constexpr uint8_t kResolvedVariableSubKind = 3;
// The kinds of name the hook is asked about.
constexpr int16_t kLookupVariableKind = 4;
constexpr int16_t kLookupArrayKind = 13;
// The objects of a form whose names are resolved: active objects, except plug-in areas.
constexpr int16_t kActiveObjectType = 9;
constexpr uint8_t kPluginAreaDisplayKind = 11;

class IFormVariableRecords {
public:
    // The object's variable field (kVariableFieldSize bytes), null when it has none.
    virtual uint8_t* VariableField(FormRecordHandle object);
    // The object shows an array variable.
    virtual bool IsArrayObject(FormRecordHandle object);
    // The record type of the object and its display kind.
    virtual int16_t ObjectType(FormRecordHandle object);
    virtual uint8_t DisplayKind(FormRecordHandle object);
    // The pages of a form record, the first object of a page's chain and the next of an object.
    virtual int16_t PageCount(FormRecordHandle form);
    virtual FormRecordHandle FirstPageObject(FormRecordHandle form, int16_t page);
    virtual FormRecordHandle NextObject(FormRecordHandle object);
    // Rebuilds the form's index of its objects.
    virtual void RebuildObjectIndex(FormRecordHandle form);

protected:
    ~IFormVariableRecords() = default;
};

void SetFormVariableRecords(IFormVariableRecords* records);
IFormVariableRecords& FormVariableRecords();

// With the hook installed: the object's name, upper case without diacritics, is looked up as a
// variable (an array for an array object); a reference rewrites the variable field as above
// and answers true. False without the hook, without a name, or when the hook knows none.
bool ResolveObjectVariableName(FormRecordHandle object);
// With the hook installed: the same for every active object (not a plug-in area) of every page
// of the form, the form's object index rebuilt before and after.
void ResolveFormVariableNames(FormRecordHandle form);
// The compiled-database step of a loaded form: with the structure's compiled code in use (the
// lookup hook is installed only for it) the variable names of the form's active objects become
// compiled references, as ResolveFormVariableNames does; without it nothing changes.
void CompileFormVariableNames(FormRecordHandle form);
