// The hierarchical lists the form objects reach through the dialogs layer above, which installs
// IFormChoiceLists (without it no list exists, none can be read and no value is in one), and the
// lists the objects keep for their choice lists: below the choice lists, the array values and
// the object factory, which all ask for lists.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <functional>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/ValueCell.h"

struct HListRecord;

// The test an item's label (a length-byte string) is given; true accepts it.
using ChoiceLabelTest = std::function<bool(ConstStr255Param label)>;

class IFormChoiceLists {
public:
    virtual ~IFormChoiceLists() = default;
    // A new empty list, or null. Default: null.
    virtual HListRecord* NewList();
    // Disposes a live list and frees it. Default: nothing.
    virtual void DisposeList(HListRecord* list);
    // Whether the pointer is a live list. Default: false.
    virtual bool IsValidList(const HListRecord* list);
    // The 32-bit reference a variable holds for a live list and back (0 and null for none).
    virtual int32_t ReferenceOfList(const HListRecord* list);
    virtual HListRecord* ListOfReference(int32_t reference);
    // The list cleared and given the items of 'List' id of the structure; noErr, or the error
    // with the items read so far. Default: resNotFound.
    virtual OSErr LoadList(int16_t id, HListRecord* list);
    // The top-level items: their count and the text of item index (1 first).
    virtual int32_t CountTopLevelItems(const HListRecord* list);
    virtual bool GetTopLevelItemText(const HListRecord* list, int32_t index, Str255 text);
    // Gives every item's label to the test, depth first (an item's children right after it),
    // and stops at the first one it accepts; true then. Default: false.
    virtual bool WalkItems(const HListRecord* list, const ChoiceLabelTest& test);
    // The list's owner (a form object record): attaching fails for a list that is not live or
    // has another owner; clearing takes it away only from that owner.
    virtual bool AttachOwner(HListRecord* list, FormRecordHandle owner);
    virtual void ClearOwner(HListRecord* list, FormRecordHandle owner);
};
// Null puts the defaults back.
void SetFormChoiceLists(IFormChoiceLists* lists);
IFormChoiceLists& FormChoiceLists();

// Marks a list as one an object keeps for its choice list: only these are disposed with an
// object. False when the mark could not be made (out of memory).
bool KeepObjectChoiceList(const HListRecord* list);
// Disposes the list the object keeps for its choice list (the form is going); a variable that
// still holds its reference then names no live list.
void DisposeObjectChoiceList(FormRecordHandle record);
// Whether a value (a long or a real) references a live list.
bool IsHierListReference(const ValueCell& value);
