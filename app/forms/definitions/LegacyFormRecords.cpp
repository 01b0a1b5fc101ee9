/*
 * Turns the byte-coded object list of an old form into a chain of runtime records.
 * BuildLegacyObjects walks the data from state->position: a type byte picks a layout object, which
 * reads its own bytes, makes its runtime record and is deleted, and the Finish functions then fill
 * in what that object does not supply. A group recurses for its members with the same
 * LegacyReadState, so the position, the depth and the chain of kind-6 objects carry on through the
 * levels. The first error stored in the state ends the loops at all levels.
 */
#include "forms/definitions/LegacyFormRecords.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cstring>

#include "forms/definitions/DesignReader.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/LayoutObject.h"
#include "forms/definitions/TextObjects.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"

namespace {

// Type bytes of the records that get treatment here beyond their layout object's own reading.
constexpr uint8_t kFieldType = 1;
constexpr uint8_t kActiveObjectType = 9;
constexpr uint8_t kTextType = 5;
constexpr uint8_t kGroupBoxType = 20;
constexpr uint8_t kGroupType = 18;
// This and the next are display kinds found inside a type 9 record, not record types.
constexpr uint8_t kListKind = 6;
constexpr uint8_t kHierarchicalKind = 23;
constexpr int16_t kApplicationFont = 1;
constexpr int16_t kApplicationFontSize = 12;
constexpr int16_t kApplicationFormFontSize = 10;

bool InApplicationResourcesMode() {
    return gCurrentProcessRecord && gCurrentProcessRecord->applicationResourcesMode != 0;
}

// Only the exact pair of font 1 and size 12 is changed, to size 10, and only in application
// resources mode; font 1 at 14 keeps its size.
void ApplicationFontSize(int16_t font, int16_t* size) {
    if (InApplicationResourcesMode() && font == kApplicationFont && *size == kApplicationFontSize)
        *size = kApplicationFormFontSize;
}

// The display kinds that keep the focus flags an old form gives them.
bool KindKeepsFocus(uint8_t kind) {
    switch (kind) {
    case 0:
    case 1:
    case 11:
    case 21:
    case 23:
    case 25:
    case 26:
        return true;
    default:
        return false;
    }
}

// The new record's link is cleared first, so that it ends the chain whatever it held before. An
// empty chain has *last null, and then *first is set as well.
void Append(FormRecordHandle* first, FormRecordHandle* last, FormRecordHandle record) {
    (*record)->next = 0;
    if (*last)
        (**last)->next = FormRecordRef(record);
    else
        *first = record;
    *last = record;
}

// The first error stays: a later failure while the recursion unwinds cannot hide the cause.
void Fail(LegacyReadState* state, int32_t error) {
    if (state->error == 0) state->error = error;
}

// What the legacy layout gives a field's record beyond the design object's reading.
void FinishFieldRecord(FormRecordHandle record, const uint8_t* bytes) {
    FieldRecord* r = RecordAs<FieldRecord>(record);
    // The offsets are those of FieldObject::ReadLegacyRecord; byte 18 is the one that chose the
    // event mask there.
    r->reservedByte0 = bytes[18];
    // A stored 1 becomes 255 and a stored 0 stays 0; the layout object held the raw byte.
    r->entryOption = bytes[20] != 0 ? 255 : 0;
    r->reservedByte1 = bytes[21];
    r->focusable = r->keyboardFocusable = 1;
    ApplicationFontSize(r->fontNumber, &r->fontSize);
}

void FinishActiveRecord(FormRecordHandle record, const uint8_t* bytes, bool insideGroup,
                        LegacyReadState* state) {
    ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(record);
    const uint8_t kind = r->displayKind;
    // The legacy record has no focus flags: an old form's objects take them as streams of
    // version 0 give them.
    r->focusable = 1;
    r->keyboardFocusable = 1;
    // Must come after both flags are set: it takes back focusable alone, so an object of another
    // kind can still have keyboardFocusable 1.
    if (!KindKeepsFocus(kind) && !ShellDialogs().IsDrivingBuiltInDialog()) r->focusable = 0;
    std::memset(r->reserved, 0, sizeof r->reserved);
    r->highlightCheck = 0;
    r->reservedWord0 = 0;
    r->entryOption = bytes[36];
    r->spare = bytes[37];
    r->helpTips[1] = r->helpTips[2] = 0;
    r->controlRef = 0;
    r->modified = 0;
    r->varByteA = 0;
    r->topRow = 0;
    r->scrollPosition = 0;
    r->groupLink = 0;
    r->secondFocus = 0;
    r->lineHeight = 0;
    r->hasScrollBar = 1;
    r->dragDrop = 0;
    // The display format must be the single character "!" (length byte 1). Kind 23 keeps its focus
    // above, so secondFocus becomes 1 here.
    if (kind == kHierarchicalKind && r->displayFormat[0] == 1 && r->displayFormat[1] == '!')
        r->secondFocus = r->focusable;
    // Each object goes in front of the chain, so A, B, C read in turn give C, B, A and the head is
    // the one read last. All lose the scroll bar here; EqualiseListHeights gives it back to the
    // head.
    if (insideGroup && kind == kListKind) {
        r->hasScrollBar = 0;
        r->groupLink = FormRecordRef(state->kind6Head);
        state->kind6Head = record;
    }
    ApplicationFontSize(r->fontNumber, &r->fontSize);
}

// Every kind-6 member of the list gets the line height of the tallest font among them.
void EqualiseListHeights(FormRecordHandle members, LegacyReadState* state) {
    if (state->kind6Head) RecordAs<ActiveObjectRecord>(state->kind6Head)->hasScrollBar = 1;
    // Starting at -1 lets the first measured font win even with a line height of 0. The box height
    // is taken from the object with the tallest font, not from the tallest box: line heights 12
    // and 16 in boxes 200 and 90 high give both objects 16 and 90.
    int16_t largest = -1;
    int16_t height = 0;
    for (FormRecordHandle m = members; m; m = FormRecordFromRef((*m)->next)) {
        if ((*m)->type != kActiveObjectType) continue;
        const ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(m);
        if (r->displayKind != kListKind) continue;
        int16_t lineHeight = 0, baseline = 0;
        // A negative font size is measured by its magnitude, -12 as 12.
        const int16_t size = int16_t(r->fontSize < 0 ? -r->fontSize : r->fontSize);
        MeasureObjectFont(kNoStyleSheet, r->fontNumber, size, r->face, &lineHeight, &baseline);
        if (lineHeight > largest) {
            largest = lineHeight;
            height = int16_t(r->common.bounds.bottom - r->common.bounds.top);
        }
    }
    // Without a kind-6 member, or when the chosen box is empty or upside down, line heights and
    // bounds stay as they were read.
    if (height <= 0) return;
    for (FormRecordHandle m = members; m; m = FormRecordFromRef((*m)->next)) {
        if ((*m)->type != kActiveObjectType) continue;
        ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(m);
        if (r->displayKind != kListKind) continue;
        r->lineHeight = largest;
        // The top stays and the bottom moves: with a height of 90, a box with its top at 20 ends
        // at 110.
        r->common.bounds.bottom = int16_t(r->common.bounds.top + height);
    }
}

} // namespace

void BuildLegacyObjects(FormRecordHandle* first, FormRecordHandle* last, bool insideGroup,
                        LegacyReadState* state) {
    if (!state->resource || !*state->resource) {
        Fail(state, kLegacyDataShort);
        return;
    }
    const int32_t size = int32_t(GetHandleSize(state->resource));
    while (state->error == 0) {
        // A type unit takes 2 bytes. Data that stops without an end unit is therefore an error,
        // not a quiet end of the list.
        if (state->position < 0 || size - state->position < 2) {
            Fail(state, kLegacyDataShort);
            return;
        }
        const auto* data = reinterpret_cast<const uint8_t*>(*state->resource);
        // Only the first byte of the unit tells the type; the second is stepped over unread.
        const uint8_t type = data[state->position];
        const int32_t chunk = LegacyRecordChunk(type);
        if (chunk == 0) { // 0 or a type without a record: the list ends
            state->position += 2;
            return;
        }
        state->position += 2;
        LayoutObject* object = NewLayoutObjectForChunk(chunk, nullptr);
        if (!object) {
            Fail(state, gLastError != 0 ? int32_t(gLastError) : int32_t(memFullErr));
            return;
        }
        const int32_t available = size - state->position;
        const uint8_t* bytes = data + state->position;
        const int32_t used = object->ReadLegacyRecord(bytes, available);
        // A reader may answer more than is available: a shape with 20 bytes left reads nothing and
        // answers 34. The second test catches that before the position moves.
        if (used < 0 || used > available) {
            delete object;
            // A record that does not fit, or memory that ran out while it was read.
            Fail(state, MemError() != noErr ? int32_t(MemError()) : kLegacyDataShort);
            return;
        }
        // The Finish functions run when the layout object is gone and take their bytes from this
        // copy. Byte 37 is the highest they look at, so 48 bytes are enough.
        uint8_t fixed[48];
        std::memcpy(fixed, bytes, size_t(used < 48 ? used : 48));
        state->position += used;
        // Text gets its size changed before the record is made from the object; fields and active
        // objects get it in the finished record. A group box is a TextObject too, so the cast
        // holds for both types.
        if (type == kTextType || type == kGroupBoxType) {
            auto* text = static_cast<TextObject*>(object);
            ApplicationFontSize(text->fontNumber, &text->fontSize);
        }
        FormRecordHandle record = reinterpret_cast<FormRecordHandle>(object->MakeRuntimeRecord());
        delete object;
        if (!record) {
            Fail(state, gLastError != 0 ? int32_t(gLastError) : int32_t(memFullErr));
            return;
        }
        if (type == kFieldType) FinishFieldRecord(record, fixed);
        if (type == kActiveObjectType) FinishActiveRecord(record, fixed, insideGroup, state);
        if (type != kGroupType) {
            Append(first, last, record);
            continue;
        }
        // The group's record is in no chain yet, so it must be disposed here; the caller could not
        // reach it.
        if (state->depth >= kMaxLegacyGroupDepth) {
            DisposeFormRecordList(&record);
            Fail(state, kLegacyDataShort);
            return;
        }
        // Only an outermost group starts a new kind-6 chain. Inner groups add to it, so that the
        // objects under one outer group are linked together.
        if (!insideGroup) state->kind6Head = nullptr;
        FormRecordHandle membersFirst = nullptr, membersLast = nullptr;
        ++state->depth;
        BuildLegacyObjects(&membersFirst, &membersLast, true, state);
        --state->depth;
        // Done once, when the outermost group is complete. If group records are dropped, the
        // members of inner groups are already spliced into this list and are levelled with the
        // rest.
        if (!insideGroup && state->error == 0) EqualiseListHeights(membersFirst, state);
        if (state->keepGroupRecords) {
            // A kept group record holds its members as its own sub-list, which it disposes: they
            // are not put in the chain as well.
            RecordAs<GroupRecord>(record)->firstMember = FormRecordRef(membersFirst);
            Append(first, last, record);
        } else {
            DisposeFormRecordList(&record);
        }
        // The members take the group's place: A, then a group of B and C, gives A, B, C. This also
        // runs after an error in the recursion, so that the records made so far reach the chain
        // the caller disposes.
        if (!state->keepGroupRecords && membersFirst) {
            if (*last)
                (**last)->next = FormRecordRef(membersFirst);
            else
                *first = membersFirst;
            *last = membersLast;
        }
    }
}
