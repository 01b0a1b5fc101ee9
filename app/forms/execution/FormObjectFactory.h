// The form object factory: the runtime class of an object record by its type and, for active
// objects, its display kind; and the disposal of a form together with the runtime objects its
// records hold.
#pragma once

#include <cstdint>
#include <span>

#include "shell/windows/FormRecords.h"

class VFormContext;
class VFormObject;

enum class FormObjectClass : uint8_t {
    kBase,          // VFormObject
    kControl,       // VFormObject_Control
    kPlugin,        // VFormObject_Plugin
    kArray,         // VFormObject_Array
    kPictureMenu,   // VFormObject_PictureMenu
    kBevelButton,   // VFormObject_BevelButton
    kList,          // VFormObject_List
    kComboBox,      // VFormObject_ComboBox
    kPictureButton, // VFormObject_PictureButton
    kSubform,       // VFormObject_Subform
    kGrid,          // VFormGrid
};

// One row of the factory's table: a record type, a display kind (-1: any kind of that type, for
// the types without kinds; kAnyOtherKind: the kinds no earlier row of the type names) and the
// class. kAnyOtherType: every type no earlier row names.
constexpr int16_t kAnyKind = -1;
constexpr int16_t kAnyOtherKind = -2;
constexpr int16_t kAnyOtherType = -1;
struct FormObjectFactoryRow {
    int16_t recordType;
    int16_t displayKind;
    FormObjectClass objectClass;
};

// The table, in its order; the first matching row decides.
std::span<const FormObjectFactoryRow> FormObjectFactoryTable();
// The class the table gives a record of that type and display kind.
FormObjectClass FormObjectClassFor(uint8_t recordType, uint8_t displayKind);
// The class's name, as the code calls it.
const char* FormObjectClassName(FormObjectClass objectClass);
// The runtime object of the record, constructed with (context, record, page); null when memory
// ran out.
VFormObject* MakeFormObject(VFormContext* context, FormRecordHandle record, int32_t page);

// Deletes the runtime object of every record of the form (clearing each record's link), then
// disposes the form's records (DisposeFormRecords, full) and clears *form.
void DisposeFormAndObjects(FormRecordHandle* form);
