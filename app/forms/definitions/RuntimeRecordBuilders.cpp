/*
 * Turns the layout objects of a form into runtime records through their MakeRuntimeRecord methods.
 * The methods share one sequence: take a new record from RuntimeRecords, copy the common part with
 * FillCommon, then add the type's own fields, with font and look resolved where the type has them.
 * Fields and active objects go on to attach separately allocated blocks and then append the
 * display format, which resizes the record itself. A failure in that later part goes through
 * Abandon, which disposes the half-made record. Text handles, and pictures that are not library
 * references, move from the object into the record instead of being copied.
 */
#include "forms/definitions/RuntimeRecordBuilders.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <cstring>

#include "drawing/quickdraw/StyleSheets.h"
#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/LabelReferences.h"
#include "forms/definitions/PictureObjects.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/definitions/TextObjects.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/LayoutExtras.h"
#include "storage/Tables.h"

namespace {

// The look an active object of the application's own forms takes for "the form's look".
constexpr int16_t kApplicationFormLook = 6;
// The entry filter that survives on a system whose script is not Roman: digits only.
constexpr unsigned char kDigitsOnlyFilter[] = {7, '&', '"', '0', '-', '9', '"'};
// The scroll-bar bytes of the extras block.
constexpr int32_t kExtrasVerticalScrollBar = 7;
constexpr int32_t kExtrasHorizontalScrollBar = 68;

bool InApplicationResourcesMode() {
    return gCurrentProcessRecord && gCurrentProcessRecord->applicationResourcesMode != 0;
}

// Disposes a record that could not be completed; the memory error stays the last error.
Handle Abandon(FormRecordHandle record) {
    // The error is read before the disposal, which may itself change gLastError. If no error was
    // noted, memFullErr is set, so a null answer from here comes with a nonzero last error.
    const int16_t error = gLastError;
    DisposeFormRecordList(&record);
    gLastError = error != noErr ? error : int16_t(memFullErr);
    return nullptr;
}

void FillCommon(FormRecordHandle record, const LayoutObject* object) {
    FillRecordCommon(record, object->bounds, object->name, object->optionByte,
                     object->rowDisplayMode, object->hidden != 0);
}

struct FontChoice {
    int16_t number;
    int16_t size;
    int16_t face;
};

// A style sheet gives the font number and size and adds its face to the object's.
FontChoice ChooseFont(int16_t styleSheet, int16_t number, int16_t size, int16_t face) {
    // Without a style sheet the object's own three values pass through unchanged.
    if (styleSheet == kNoStyleSheet) return {number, size, face};
    FontChoice font{0, 0, 0};
    GetStyleSheetFontInfo(styleSheet, &font.number, &font.size, &font.face);
    // Styles are added, never removed: a sheet that is bold (1) on an object that is italic (2)
    // gives 3, both. The object's own number and size are dropped in this case.
    font.face = int16_t(font.face | face);
    return font;
}

// A copy of a handle block; true (and *out null) for none.
bool CopyBlock(Handle source, uint32_t* out) {
    *out = 0;
    // A missing source is a success with reference 0, so callers can treat false purely as an
    // allocation failure.
    if (!source) return true;
    Handle copy = nullptr;
    if (CopyHandleChecked(source, &copy) != noErr || !copy) return false;
    *out = ToRef32(copy);
    return true;
}

// The record's extras block: made when a scroll bar is shown and there is none, then the
// scroll-bar bytes set. False when the block could not be made.
bool ApplyScrollBars(uint32_t* extras, bool vertical, bool horizontal) {
    // With no scroll bar wanted the block is neither made nor touched; bytes already set in a
    // copied block stay set.
    if (!vertical && !horizontal) return true;
    Handle block = HandleFromRef(*extras);
    if (!block) {
        block = NewLayoutObjectExtras();
        if (!block) return false;
        *extras = ToRef32(block);
    }
    // Offset 68 exists only in a block of at least 69 bytes. A shorter block is left as it is, and
    // that does not count as a failure. The size test also covers the vertical byte at offset 7.
    if (GetHandleSize(block) <= kExtrasHorizontalScrollBar) return true;
    if (vertical) (*block)[kExtrasVerticalScrollBar] = 1;
    if (horizontal) (*block)[kExtrasHorizontalScrollBar] = 1;
    return true;
}

// An entry filter other than digits only is cleared in the record's copy.
void KeepOnlyDigitsFilter(uint32_t extras) {
    Handle block = HandleFromRef(extras);
    if (!block || GetHandleSize(block) <= kExtrasEntryFilter) return;
    auto* filter = reinterpret_cast<uint8_t*>(*block) + kExtrasEntryFilter;
    // The filter is a Pascal string, so one byte of the remaining space is its length. With 8
    // bytes from kExtrasEntryFilter to the end of the block, room is 7, and a stored length of 20
    // is treated as 7 to keep the comparison inside the block.
    const int32_t room = int32_t(GetHandleSize(block)) - kExtrasEntryFilter - 1;
    const int32_t length = filter[0] <= room ? filter[0] : room;
    if (length == 0) return;
    if (length == kDigitsOnlyFilter[0] &&
        std::memcmp(filter + 1, kDigitsOnlyFilter + 1, size_t(length)) == 0)
        return;
    // Setting the length byte to 0 is enough to empty the string; the characters after it stay in
    // the block.
    filter[0] = 0;
}

// Whether a field's label format is resolved: unless its table is known and the field number
// lies outside the table's fields.
bool FieldFormatResolves(const FieldObject* field) {
    LayoutObjectOwner* owner = field->owner;
    // Without an owner, or with a table number outside 1 to the table count, nothing can be
    // checked, and the format is resolved. The test also keeps GetTableDescriptor from being asked
    // for a table that is out of range.
    if (!owner || field->tableNumber < 1 || field->tableNumber > owner->GetDatabaseTableCount())
        return true;
    Handle descriptor = owner->GetTableDescriptor(field->tableNumber);
    if (!descriptor) return true;
    // In a table of 12 fields, numbers 1 to 12 resolve, while 0 and 13 do not; for those
    // StoreRecordDisplayFormat keeps a format starting with ':' as it is written.
    return field->fieldNumber >= 1 && field->fieldNumber <= DescriptorFieldCount(descriptor);
}

// For these kinds VarObject passes resolve as false, so a display format that starts with ':' is
// stored literally.
bool IsRangeKind(int32_t kind) {
    return kind == 18 || kind == 19 || kind == 20;
}

} // namespace

bool DisplayOptionClearsFocus(int32_t displayOption) {
    switch (displayOption) {
    case 12:
    case 13:
    case 14:
    case 28:
    case 29:
    case 30:
    case 33:
        return true;
    default:
        return false;
    }
}

// The answer is null for a type outside the five below, before anything is allocated. For
// kMatrixRecordType the object must really be a MatrixObject, because it is cast to one without a
// check.
FormRecordHandle MakeShapeRecord(const DrawingObject* object, uint8_t type) {
    const bool matrix = type == kMatrixRecordType;
    FormRecordHandle record = nullptr;
    switch (type) {
    case kRectRecordType:
        record = NewRectRecord();
        break;
    case kRoundRectRecordType:
        record = NewRoundRectRecord();
        break;
    case kOvalRecordType:
        record = NewOvalRecord();
        break;
    case kLineRecordType:
        record = NewLineRecord();
        break;
    case kMatrixRecordType:
        record = NewMatrixRecord();
        break;
    default:
        return nullptr;
    }
    if (!record) return nullptr;
    FillCommon(record, object);
    // The unsorted rectangle is kept because the order of its corners carries a line's direction,
    // which is lost once bounds is sorted. FillCommon has already stored the unsorted one; the
    // sorted one replaces it further down.
    const Rect design = object->bounds;
    Rect bounds = design;
    if (bounds.top > bounds.bottom) std::swap(bounds.top, bounds.bottom);
    if (bounds.left > bounds.right) std::swap(bounds.left, bounds.right);
    uint8_t fillOrDirection = object->filled;
    if (type == kLineRecordType) {
        const bool down = design.bottom >= design.top;
        const bool right = design.right >= design.left;
        // The flag is 1 when the line runs up to the right or down to the left. From top 10, left
        // 10 to bottom 50, right 5, down is true and right is false, giving 1. With both corners
        // reversed the two values are equal and the flag is 0, as for a line from top left to
        // bottom right.
        fillOrDirection = down != right ? 1 : 0;
        // Without a theme variant, a vertical or horizontal line would have an empty rectangle, so
        // it is widened by the pen: left and right both 40 with a pen width of 2 give a right edge
        // of 42. If both dimensions are zero, only the width grows.
        if (object->themeVariant == 0) {
            if (bounds.left == bounds.right)
                bounds.right = int16_t(bounds.right + object->penWidth);
            else if (bounds.top == bounds.bottom)
                bounds.bottom = int16_t(bounds.bottom + object->penHeight);
        }
    }
    (*record)->bounds = bounds;
    const RecordLook look = ResolveRecordLook(object->themeLook, object->themeVariant);
    // The two shape structs share their layout up to the back colour.
    auto fill = [&](auto* shape) {
        shape->penWidth = object->penWidth;
        shape->penHeight = object->penHeight;
        shape->fillOrDirection = fillOrDirection;
        shape->fineLine = object->fineLine;
        std::memcpy(shape->fillPattern, object->fillPattern, sizeof shape->fillPattern);
        // The record has no separate flag for the frame here: a marker written at the start of
        // framePattern stands for "no frame".
        if (object->hasFrame)
            std::memcpy(shape->framePattern, object->framePattern, sizeof shape->framePattern);
        else
            std::memcpy(shape->framePattern, kNoFrameMarker, sizeof kNoFrameMarker);
        shape->foreColor = object->foreColor;
        shape->backColor = object->backColor;
        shape->lookHandler = look.handler;
        shape->themeVariant = look.variant;
    };
    if (matrix) {
        MatrixRecord* shape = RecordAs<MatrixRecord>(record);
        fill(shape);
        const auto* grid = static_cast<const MatrixObject*>(object);
        shape->rowCount = grid->rowCount;
        shape->columnCount = grid->columnCount;
    } else {
        fill(RecordAs<ShapeRecord>(record));
    }
    return record;
}

Handle DrawingObject::MakeRuntimeRecord() {
    return reinterpret_cast<Handle>(MakeShapeRecord(this, uint8_t(GetRuntimeType())));
}

// The record is made with the type NewTextRecord gives and then takes the object's own runtime
// type, so subclasses can share this method.
Handle TextObject::MakeRuntimeRecord() {
    FormRecordHandle record = NewTextRecord();
    if (!record) return nullptr;
    (*record)->type = uint8_t(GetRuntimeType());
    FillCommon(record, this);
    const FontChoice font = ChooseFont(styleSheet, fontNumber, fontSize, face);
    TextRecord* out = RecordAs<TextRecord>(record);
    std::memcpy(out->backgroundPattern, backgroundPattern, sizeof out->backgroundPattern);
    out->face = uint8_t(font.face);
    out->fontNumber = font.number;
    out->fontSize = font.size;
    out->justification = justification;
    out->foreColor = foreColor;
    out->backColor = backColor;
    out->opaque = opaque;
    {
        const RecordLook look = ResolveRecordLook(themeLook, themeVariant);
        out->lookHandler = look.handler;
        out->themeVariant = look.variant;
    }
    // The text moves into the record; a label reference is replaced by its text.
    Handle moved = text;
    // Clearing the object's pointer leaves the handle with a single owner, the record. From here
    // on nothing returns null, so the text cannot be lost with a failed record.
    text = nullptr;
    RecordAs<TextRecord>(record)->text = ToRef32(moved);
    // This text has no length byte; the handle's size is its length. A lone ':' is too short to be
    // looked up.
    if (moved && GetHandleSize(moved) > 1 && (*moved)[0] == ':') {
        Str255 label = {0};
        const Size size = GetHandleSize(moved);
        // ResolveIndexedStringReference works on a Pascal string, so at most the first 255 bytes
        // are offered to it.
        label[0] = uint8_t(size > 255 ? 255 : size);
        std::memcpy(label + 1, *moved, label[0]);
        Str255 written;
        std::memcpy(written, label, sizeof written);
        ResolveIndexedStringReference(label);
        // A text that holds no reference stays whole (it may be longer than the part looked
        // at); without room for the result the text stays as it was written.
        const bool resolved = std::memcmp(written, label, size_t(label[0]) + 1) != 0;
        // The comparison above includes the length byte, so a change of length alone counts as
        // resolved. An 8-byte text that resolves to "Cancel" is resized to 6 bytes. The resize
        // must come before the copy, both for room and because it may move the block, so *moved is
        // read again afterwards.
        if (resolved && SetHandleSizeChecked(moved, label[0]) == noErr)
            std::memcpy(*moved, label + 1, label[0]);
    }
    return reinterpret_cast<Handle>(record);
}

Handle ImageObject::MakeRuntimeRecord() {
    AcquirePicture();
    FormRecordHandle record = NewPictureRecord();
    if (record) {
        FillCommon(record, this);
        PictureRecord* out = RecordAs<PictureRecord>(record);
        int16_t id = 0;
        Str31 libraryName = {0};
        // A library reference is stored as id and name under its own record type, and the record's
        // picture field stays 0. In that case the object keeps any picture it holds.
        if (GetLibraryReference(&id, libraryName)) {
            (*record)->type = kLibraryPictureRecordType;
            out->libraryPictureId = id;
            std::memcpy(out->libraryPictureName, libraryName, sizeof out->libraryPictureName);
        } else {
            // The picture handle passes to the record. The object's pointer is cleared so that
            // ReleasePicture below no longer finds the handle there.
            out->picture = ToRef32(picture);
            picture = nullptr;
        }
        out->transparent = transparent;
        out->displayMode = displayMode;
        out->pictureOption = pictureOption;
    }
    // Runs on every path, also when no record could be made, to pair with AcquirePicture above.
    ReleasePicture();
    return reinterpret_cast<Handle>(record);
}

Handle SubFormObject::MakeRuntimeRecord() {
    FormRecordHandle record = NewSubformRecord();
    if (!record) return nullptr;
    FillCommon(record, this);
    SubformRecord* out = RecordAs<SubformRecord>(record);
    out->subformFlags = subformFlags;
    out->subformTable = subformTable;
    out->modeA = subformModeA;
    out->modeB = subformModeB;
    out->modeC = subformModeC;
    std::memcpy(out->detailFormName, detailFormName, sizeof out->detailFormName);
    std::memcpy(out->listFormName, listFormName, sizeof out->listFormName);
    {
        const RecordLook look = ResolveRecordLook(themeLook, themeVariant);
        out->lookHandler = look.handler;
        out->themeVariant = look.variant;
    }
    return reinterpret_cast<Handle>(record);
}

Handle GroupObject::MakeRuntimeRecord() {
    FormRecordHandle record = NewGroupRecord();
    if (!record) return nullptr;
    FillCommon(record, this);
    GroupRecord* out = RecordAs<GroupRecord>(record);
    {
        const RecordLook look = ResolveRecordLook(themeLook, themeVariant);
        out->lookHandler = look.handler;
        out->themeVariant = look.variant;
    }
    return reinterpret_cast<Handle>(record);
}

Handle FieldObject::MakeRuntimeRecord() {
    FormRecordHandle record = NewFieldRecord();
    if (!record) return nullptr;
    FillCommon(record, this);
    const FontChoice font = ChooseFont(styleSheet, fontNumber, fontSize, face);
    FieldRecord* out = RecordAs<FieldRecord>(record);
    out->face = uint8_t(font.face);
    out->fontNumber = font.number;
    out->fontSize = font.size;
    out->fieldNumber = fieldNumber;
    out->entryByte = entryByte;
    out->justification = uint8_t(justification);
    out->entryOption = entryOption;
    out->foreColor = foreColor;
    // A transparent field ignores its own back colour here; in active objects the same happens
    // only for display kinds 0 and 1.
    out->backColor = transparent ? FormColor::kAutomaticBack : backColor;
    out->methodId = methodId;
    {
        const RecordLook look = ResolveRecordLook(themeLook, themeVariant);
        out->lookHandler = look.handler;
        out->themeVariant = look.variant;
    }
    out->focusable = focusable;
    out->keyboardFocusable = keyboardFocusable;
    out->helpTips[0] = helpTipA;
    out->helpTips[1] = helpTipB;
    out->helpTips[2] = helpTipC;
    out->eventMask = eventMask;
    // Needs a transparent field with neither scroll bar; either bar alone makes it 0.
    out->autoFlag = transparent && !verticalScrollBar && !horizontalScrollBar ? 1 : 0;
    out->editableLong = editableLong;
    out->optionC = optionC;
    out->optionD = optionD;
    out->tailByte = fieldTailByte;
    uint32_t extras = 0;
    if (!CopyBlock(extendedProperties, &extras)) return Abandon(record);
    const bool madeExtras = ApplyScrollBars(&extras, verticalScrollBar, horizontalScrollBar);
    // The reference is stored before the result is checked, so that a copied block already hangs
    // on the record when Abandon disposes it. The record is reached anew through its handle
    // because the allocations in between may have moved it.
    RecordAs<FieldRecord>(record)->extendedProperties = extras;
    if (!madeExtras) return Abandon(record);
    uint32_t dragDrop = 0;
    if (!MakeRecordDragDrop(draggable, droppable, &dragDrop)) return Abandon(record);
    RecordAs<FieldRecord>(record)->dragDrop = dragDrop;
    // This call resizes the record, so the pointer in out must not be used after it.
    if (!StoreRecordDisplayFormat(record, kFieldRecordFixedSize, formatText,
                                  FieldFormatResolves(this)))
        return Abandon(record);
    // Table number 0 stands for the form's own table. The number is also written back into the
    // object; without an owner it stays 0. Since this comes after the format step,
    // FieldFormatResolves still sees the 0 and answers true.
    if (tableNumber == 0 && owner) tableNumber = owner->GetFormTableNumber();
    RecordAs<FieldRecord>(record)->tableNumber = uint8_t(tableNumber);
    return reinterpret_cast<Handle>(record);
}

Handle VarObject::MakeRuntimeRecord() {
    // This changes the object itself, not only the record, and must happen before
    // ResolveRecordLook reads themeLook.
    if (InApplicationResourcesMode() && themeLook == -1) themeLook = kApplicationFormLook;
    FormRecordHandle record = NewActiveObjectRecord();
    if (!record) return nullptr;
    FillCommon(record, this);
    const FontChoice font = ChooseFont(styleSheet, fontNumber, fontSize, face);
    const uint8_t kind = uint8_t(displayKind);
    ActiveObjectRecord* out = RecordAs<ActiveObjectRecord>(record);
    out->focusable = focusable;
    out->keyboardFocusable = keyboardFocusable;
    out->fontNumber = font.number;
    out->face = uint8_t(font.face);
    out->fontSize = font.size;
    out->entryByte = entryByte;
    out->justification = uint8_t(justification);
    out->foreColor = foreColor;
    out->backColor =
        transparent && (kind == 0 || kind == 1) ? FormColor::kAutomaticBack : backColor;
    out->displayKind = kind;
    out->displayOption = uint8_t(displayOption);
    out->methodId = methodId;
    // Display kinds other than 0 and 1 get 1 whatever the object says; only for those two does
    // entryOption decide.
    out->entryOption = entryOption || (kind != 0 && kind != 1) ? 1 : 0;
    out->varWordA = varWordA;
    out->varWordB = varWordB;
    {
        const RecordLook look = ResolveRecordLook(themeLook, themeVariant);
        out->lookHandler = look.handler;
        out->themeVariant = look.variant;
    }
    out->varByteA = varByteA;
    out->interprocess = interprocess;
    // The byte is kept for kind 29, and for kind 7 with display option 16; otherwise the record
    // holds 0.
    out->varByteB = kind == 29 || (kind == 7 && displayOption == 16) ? varByteB : 0;
    // Kinds 6 and 23 are marked as having a scroll bar even if the object asks for none. The
    // extras block is different: ApplyScrollBars further down goes by the object's own settings
    // alone.
    out->hasScrollBar = kind == 6 || kind == 23 ? 1 : verticalScrollBar;
    out->helpTips[0] = helpTipA;
    out->helpTips[1] = helpTipB;
    out->helpTips[2] = helpTipC;
    std::memcpy(out->variableName, variableName, sizeof out->variableName);
    out->eventMask = eventMask;
    out->autoFlag = transparent && !verticalScrollBar && !horizontalScrollBar ? 1 : 0;
    out->editableLong = editableLong;
    out->optionC = optionC;
    out->optionD = optionD;
    out->tailByte = varTailByte;
    uint32_t copy = 0;
    if (!CopyBlock(extendedProperties, &copy)) return Abandon(record);
    RecordAs<ActiveObjectRecord>(record)->extendedProperties = copy;
    // Only the record's copy is changed, and only in application resources mode on a system whose
    // script is not Roman. A copy reference of 0 is accepted and does nothing.
    if (InApplicationResourcesMode() && GetScriptManagerVariable(smSysScript) != smRoman)
        KeepOnlyDigitsFilter(copy);
    if (!CopyBlock(valueList, &copy)) return Abandon(record);
    RecordAs<ActiveObjectRecord>(record)->valueList = copy;
    // The variable copy now holds the value list, so the extras reference has to be read back from
    // the record.
    uint32_t extras = RecordAs<ActiveObjectRecord>(record)->extendedProperties;
    const bool madeExtras = ApplyScrollBars(&extras, verticalScrollBar, horizontalScrollBar);
    RecordAs<ActiveObjectRecord>(record)->extendedProperties = extras;
    if (!madeExtras) return Abandon(record);
    if (!MakeRecordDragDrop(draggable, droppable, &copy)) return Abandon(record);
    RecordAs<ActiveObjectRecord>(record)->dragDrop = copy;
    if (!StoreRecordDisplayFormat(record, kActiveObjectRecordFixedSize, formatText,
                                  !IsRangeKind(kind)))
        return Abandon(record);
    // StoreRecordDisplayFormat may have moved the record while resizing it, so the pointer is
    // taken again before more fields are set.
    out = RecordAs<ActiveObjectRecord>(record);
    out->varByteD = 0;
    out->secondFocus = 0;
    // These cases start from the focusable value copied from the object, and they must run before
    // the display option below can clear it.
    switch (kind) {
    case 4:
        out->varByteD = varByteD;
        break;
    case 21:
    case 23:
        out->secondFocus = out->focusable;
        break;
    case 25:
        out->focusable = 1;
        out->secondFocus = 1;
        break;
    case 26:
        // The test takes the record, not the object, so it has to wait until the record's fields
        // are filled in.
        if (IsTextEntryObject(record)) {
            RecordAs<ActiveObjectRecord>(record)->secondFocus =
                RecordAs<ActiveObjectRecord>(record)->focusable;
        } else {
            RecordAs<ActiveObjectRecord>(record)->focusable = 0;
            RecordAs<ActiveObjectRecord>(record)->secondFocus = 0;
        }
        break;
    default:
        break;
    }
    // Comes last so that it overrides the switch, but it leaves secondFocus alone: kind 25 with
    // display option 12 ends with focusable 0 and secondFocus 1.
    if (DisplayOptionClearsFocus(displayOption))
        RecordAs<ActiveObjectRecord>(record)->focusable = 0;
    return reinterpret_cast<Handle>(record);
}
