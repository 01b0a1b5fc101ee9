// The runtime records of a loaded form: one form header (type 17) with a page table, and one
// object record per form object, each in a relocatable block (a handle) and addressed through it.
// Every layer that reads the records (the shell's disposal, the database files' variable names,
// the form definitions that build them, the looks and the form objects) reads them through the
// structs below; they live here, in the lowest layer that reads them.
//
// Layout rules (memory only, never written to a file):
//  - 2-byte packing: a 16- or 32-bit field starts on an even offset; the structs spell out the
//    fields in their order and static_asserts fix the offsets that other code relies on. A
//    32-bit field may sit on an offset that is not a multiple of 4, so fields are read and
//    assigned by value: no reference or pointer is bound to one.
//  - Every reference field (next link, handles, the runtime object, the look handler, the
//    drag-and-drop object, the system control) is 4 bytes: an arena address in its 32-bit form
//    (toolbox/core/Ref32.h). 0 is none.
//  - A field or active-object record ends with its display format, a length byte and up to
//    255 characters; its handle is sized to the fixed part plus the format's length.
//  - The header's page table follows its fixed part: for page p = 0..N the first and the last
//    record of the page's chain (0, 0 for an empty page); the handle holds exactly N + 1 pairs.
//  - The records of a page form one chain through their next links in entry order; page 0's
//    chain ends with 0 while it is stored (a page walk may link it on to page p for a while).
//  - Colours of form objects are 0xRRGGBB (FormColor), never the painters' 0x00BBGGRR.
//
// Ownership: a record owns its text (types 5, 20), its picture (10), its extended-properties and
// value-list copies, the list handle of a text-entry object (type 9's group link), its
// drag-and-drop object and its display format; a list box (22) owns its drag-and-drop object
// and its stored state until its runtime object takes the state over (and clears the field);
// the header owns the chains of its pages. A group (18) built from a stream has no member list
// of its own; one built from the legacy layout owns the chain its first member starts.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "toolbox/core/Ref32.h"

// Record types.
enum FormRecordType : uint8_t {
    kFieldRecordType = 1,
    kRectRecordType = 2,
    kRoundRectRecordType = 3,
    kOvalRecordType = 4,
    kTextRecordType = 5,
    kLineRecordType = 6,
    kActiveObjectRecordType = 9,
    kPictureRecordType = 10,
    kSubformRecordType = 11,
    kFormHeaderRecordType = 17,
    kGroupRecordType = 18,
    kMatrixRecordType = 19,
    kGroupBoxRecordType = 20,
    kLibraryPictureRecordType = 21,
    kListBoxRecordType = 22,
};

// The flags byte of the common part: hidden, and the bit a new record clears with it.
constexpr uint8_t kFormRecordHiddenFlag = 0x40;
constexpr uint8_t kFormRecordClearedFlags = 0x40 | 0x80;

// Row display modes of an object in a list form.
constexpr uint8_t kRowDisplayAlways = 0;
constexpr uint8_t kRowDisplayHighlighted = 1;
constexpr uint8_t kRowDisplayNotHighlighted = 2;

// Back colour of an object drawn without background; fore and back automatic colours; any other
// negative value is a look colour code.
enum class FormColor : int32_t { kAutomaticFore = -1, kAutomaticBack = -2 };
constexpr FormColor MakeFormColor(int32_t value) {
    return static_cast<FormColor>(value);
}
constexpr int32_t FormColorValue(FormColor color) {
    return static_cast<int32_t>(color);
}
constexpr FormColor FormColorFromBytes(uint8_t red, uint8_t green, uint8_t blue) {
    return MakeFormColor(int32_t(red) << 16 | int32_t(green) << 8 | int32_t(blue));
}

// Packed like the records that hold it, so that it may sit on any even offset.
#pragma pack(push, 2)
// The form events that reach a form's or an object's method: event e (0..63) is bit e mod 32 of
// word e div 32.
struct FormEventMask {
    uint32_t words[2];

    constexpr bool Has(int32_t event) const {
        return event >= 0 && event < 64 && (words[event / 32] >> (event % 32) & 1u) != 0;
    }
    constexpr void Set(int32_t event, bool on) {
        if (event < 0 || event >= 64) return;
        const uint32_t bit = 1u << (event % 32);
        words[event / 32] = on ? words[event / 32] | bit : words[event / 32] & ~bit;
    }
    constexpr bool operator==(const FormEventMask&) const = default;
};
static_assert(sizeof(FormEventMask) == 8 && alignof(FormEventMask) == 2, "two 32-bit words");
#pragma pack(pop)

// The event mask of a new form as the design side makes it, also the mask old forms' masks are
// cut down to: it leaves out the events 11, 12, 14, 15, 17, 22, 24, 29 to 37, 41 and 42.
constexpr FormEventMask kDefaultFormEventMask{{0x1EBD27FFu, 0xFFFFF9C0u}};
// The event mask of a new form header record and of a legacy form.
constexpr FormEventMask kNewFormHeaderEventMask{{0x1EBD3FFFu, 0u}};
// The default event masks of an enterable object and of any other field or active object.
constexpr FormEventMask kDefaultEnterableEventMask{{0x009801F0u, 0u}};
constexpr FormEventMask kDefaultObjectEventMask{{0x009801FAu, 0u}};

// The size of a length-byte name field: the length and up to 31 characters.
constexpr int32_t kFormRecordNameSize = 32;
constexpr int32_t kFormRecordNameMax = 31;

#pragma pack(push, 2)

// The common part of every record.
struct FormObjectRecord {
    uint32_t next;          // next record of the chain
    uint32_t runtimeObject; // the form object shown for this record, while its form is shown
    uint8_t type;           // FormRecordType
    uint8_t optionByte;
    uint8_t rowDisplayMode;
    uint8_t commonPad0;
    int16_t inheritedTable; // the inherited form's table and resource id it was taken from
    int16_t inheritedForm;
    uint8_t flags;
    uint8_t name[kFormRecordNameSize];
    uint8_t commonPad1;
    Rect bounds;
};
static_assert(sizeof(FormObjectRecord) == 58);
static_assert(offsetof(FormObjectRecord, flags) == 16 && offsetof(FormObjectRecord, name) == 17);

using FormRecordHandle = FormObjectRecord**;

// The first 4 bytes of a frame pattern of a shape drawn without frame (big-endian).
constexpr uint8_t kNoFrameMarker[4] = {0x01, 0x02, 0x03, 0x04};

// Rectangles, rounded rectangles, ovals and lines (2, 3, 4, 6).
struct ShapeRecord {
    FormObjectRecord common;
    int16_t penWidth;
    int16_t penHeight;
    uint8_t fillOrDirection; // 2, 3, 4: filled; 6: 1 for a line from bottom-left to top-right
    uint8_t fineLine;
    uint8_t fillPattern[8];
    uint8_t framePattern[8]; // without frame, its first 4 bytes hold kNoFrameMarker
    FormColor foreColor;
    FormColor backColor;
    uint32_t lookHandler;
    int32_t themeVariant;
};
static_assert(sizeof(ShapeRecord) == 96);

// Matrix (19): the shape's fields, then its counts ahead of the look.
struct MatrixRecord {
    FormObjectRecord common;
    int16_t penWidth;
    int16_t penHeight;
    uint8_t fillOrDirection; // 2, 3, 4: filled; 6: 1 for a line from bottom-left to top-right
    uint8_t fineLine;
    uint8_t fillPattern[8];
    uint8_t framePattern[8]; // without frame, its first 4 bytes hold kNoFrameMarker
    FormColor foreColor;
    FormColor backColor;
    int16_t rowCount;
    int16_t columnCount;
    uint32_t lookHandler;
    int32_t themeVariant;
};
static_assert(sizeof(MatrixRecord) == 100);

// Static text (5) and group box (20).
struct TextRecord {
    FormObjectRecord common;
    uint8_t backgroundPattern[8];
    uint8_t face;
    uint8_t pad0;
    int16_t fontNumber;
    int16_t fontSize;
    int16_t justification;
    FormColor foreColor;
    FormColor backColor;
    int16_t reservedWord;
    uint8_t opaque; // 1 in a new record
    uint8_t pad1;
    uint32_t text; // handle of the text, owned
    uint32_t lookHandler;
    int32_t themeVariant;
};
static_assert(sizeof(TextRecord) == 98);

// Active object (9): a variable shown in a display kind. Ends with the display format.
struct ActiveObjectRecord {
    FormObjectRecord common;
    uint8_t reserved[4];
    uint8_t focusable;
    uint8_t keyboardFocusable;
    int16_t highlightCheck; // run time: kind 9's highlight drawn by inversion (1) or colour (2)
    int16_t reservedWord0;
    int16_t fontNumber;
    uint8_t face;
    uint8_t pad0;
    int16_t fontSize;
    uint8_t entryByte;
    uint8_t justification;
    FormColor foreColor;
    FormColor backColor;
    uint8_t displayKind;
    uint8_t displayOption; // the standard-action code of the button-like kinds
    int16_t methodId;      // 'CCKz' id of the object method, 0 none
    uint8_t entryOption;
    uint8_t spare; // the legacy layout's event-mask choice byte
    int16_t varWordA;
    int16_t varWordB;
    // A plug-in area keeps here its routine by number, below its select pair flag, its area
    // reference and its second pair flag (pluginhost/PluginAreaCalls.h).
    int16_t reservedWord1;
    uint32_t lookHandler;
    int32_t themeVariant; // 0: no frame around the object
    uint32_t extendedProperties;
    uint32_t controlRef; // run time: the system control the object owns while shown
    uint8_t varByteA;    // the value is drawn inverted
    uint8_t secondFocus; // the object takes the focus from the keyboard's direction 2
    uint8_t modified;    // run time
    uint8_t reservedByte;
    uint8_t interprocess;
    uint8_t varByteB; // splitter option
    uint8_t hasScrollBar;
    uint8_t varByteD;       // three-state check box
    int16_t topRow;         // run time
    int16_t scrollPosition; // run time
    uint32_t groupLink;     // radio group anchor, linked scrollable area, or owned run-time data
    int16_t lineHeight;
    int16_t helpTips[3];
    int32_t frameTick; // run time, -1 in a new record
    int32_t reservedLong0;
    uint8_t variableName[kFormRecordNameSize];
    FormEventMask eventMask;
    int32_t reservedLong1;
    uint32_t valueList;
    uint8_t autoFlag;     // transparent without scroll bars: the background is not erased
    uint8_t rollover;     // run time
    int32_t editableLong; // the object's language id; -2 in a new record
    int16_t reservedWord2;
    uint32_t dragDrop; // VDragDropProperties, owned
    uint8_t optionC;
    uint8_t optionD;
    uint8_t tailByte;
    uint8_t displayFormat[1]; // length byte, then the characters
};
// A plug-in area's routine name (its display format) whose first character is this gives the
// routine by number (reservedWord1).
constexpr uint8_t kPluginAreaRoutineByNumber = 0xFE;
constexpr int32_t kActiveObjectRecordFixedSize =
    int32_t(offsetof(ActiveObjectRecord, displayFormat)) + 1;
static_assert(offsetof(ActiveObjectRecord, variableName) == 144 &&
              kActiveObjectRecordFixedSize == 208);

// Field (1). Ends with the display format.
struct FieldRecord {
    FormObjectRecord common;
    uint8_t face;
    uint8_t pad0;
    int16_t fontNumber;
    int16_t fontSize;
    int16_t fieldNumber;
    uint8_t entryByte;
    uint8_t tableNumber;   // low byte of the table number
    uint8_t reservedByte0; // the legacy layout's event-mask choice byte
    uint8_t justification;
    uint8_t entryOption;
    uint8_t reservedByte1; // the legacy builder's byte after the entry option
    FormColor foreColor;
    FormColor backColor;
    int16_t methodId;
    int16_t reservedWord;
    uint32_t lookHandler;
    int32_t themeVariant; // 0: no frame around the field
    uint8_t focusable;
    uint8_t keyboardFocusable;
    uint8_t modified; // run time
    uint8_t pad1;
    uint32_t controlRef; // run time: the field's vertical scroll bar
    uint32_t extendedProperties;
    int16_t scrollPosition; // run time
    int16_t helpTips[3];
    FormEventMask eventMask;
    uint8_t autoFlag;
    uint8_t pad2;
    int32_t editableLong; // -2 in a new record
    uint32_t dragDrop;
    uint8_t optionC;
    uint8_t optionD;
    uint8_t tailByte;
    uint8_t displayFormat[1];
};
constexpr int32_t kFieldRecordFixedSize = int32_t(offsetof(FieldRecord, displayFormat)) + 1;
static_assert(kFieldRecordFixedSize == 134);

// Picture (10) and library picture (21).
struct PictureRecord {
    FormObjectRecord common;
    uint32_t picture; // type 10: the picture handle, owned
    uint8_t transparent;
    uint8_t pad0;
    int16_t libraryPictureId;
    uint8_t libraryPictureName[kFormRecordNameSize];
    int16_t displayMode; // 1 centred, 2 tiled, else scaled
    uint8_t pictureOption;
    uint8_t pad1;
};
static_assert(sizeof(PictureRecord) == 102);

// Subform (11).
struct SubformRecord {
    FormObjectRecord common;
    uint16_t subformFlags;
    int16_t subformTable;
    uint8_t modeA;
    uint8_t modeB;
    int32_t modeC;
    uint8_t detailFormName[kFormRecordNameSize];
    uint8_t listFormName[kFormRecordNameSize];
    uint32_t lookHandler;
    int32_t themeVariant;
};
static_assert(sizeof(SubformRecord) == 140);

// Group (18).
struct GroupRecord {
    FormObjectRecord common;
    uint32_t firstMember; // 0 when built from a stream: the members follow in the chain
    uint32_t lookHandler;
    int32_t themeVariant;
};
static_assert(sizeof(GroupRecord) == 70);

// List box (22): a block of 128 bytes.
struct ListBoxRecord {
    FormObjectRecord common;
    uint8_t variableName[kFormRecordNameSize];
    uint8_t variableScope; // 1 process, 2 interprocess
    uint8_t unset;
    int16_t methodId;
    FormEventMask eventMask;
    int32_t themeVariant;   // the frame is drawn when not 0
    uint32_t storedState;   // the saved list-box view, handed to the list box's runtime object
    uint32_t runningObject; // set while a column method runs
    uint32_t dragDrop;
    int32_t optionLong;
    uint8_t tail[6];
};
constexpr int32_t kListBoxRecordSize = 128;
static_assert(sizeof(ListBoxRecord) == kListBoxRecordSize);

// One page's chain in the header's page table.
struct FormPageEntry {
    uint32_t first;
    uint32_t last;
};

// Form header (17), followed by its page table.
struct FormHeaderRecord {
    FormObjectRecord common;
    int16_t pageCount; // N: pages 0..N exist
    FormEventMask eventMask;
    uint8_t headerByte;
    uint8_t pad0;
    int16_t headerWords[2];
    uint8_t sizeOption;
    uint8_t automaticSize;
    int16_t horizontalSize; // > 0 fixed width; <= 0 automatic with a margin of its absolute value
    int16_t verticalSize;
    uint8_t sizeReferenceObject[kFormRecordNameSize];
    uint8_t fixedWidth;
    uint8_t fixedHeight;
    int16_t minimumWidth;
    int16_t minimumHeight;
    int16_t maximumWidth;
    int16_t maximumHeight;
    uint8_t formOptionByte;
    uint8_t pad1;
    uint32_t lookHandler;
    int16_t inheritedTableNumber;
    uint8_t inheritedFormName[kFormRecordNameSize];
    FormPageEntry pages[1]; // pages 0..pageCount
};
constexpr int32_t kFormHeaderFixedSize = int32_t(offsetof(FormHeaderRecord, pages));
static_assert(kFormHeaderFixedSize == 162);
// The size of a header whose page table holds pages 0..pageCount.
constexpr int32_t FormHeaderSize(int32_t pageCount) {
    return kFormHeaderFixedSize + (pageCount + 1) * int32_t(sizeof(FormPageEntry));
}

#pragma pack(pop)

// A record handle from its 32-bit reference and back.
inline FormRecordHandle FormRecordFromRef(uint32_t ref) {
    return reinterpret_cast<FormRecordHandle>(FromRef32(ref));
}
inline uint32_t FormRecordRef(FormRecordHandle record) {
    return ToRef32(record);
}
inline Handle HandleFromRef(uint32_t ref) {
    return reinterpret_cast<Handle>(FromRef32(ref));
}
// A handle the memory manager knows; anything else a record's field held is no handle.
bool IsLiveHandle(Handle h);
// The record's block typed as the struct of its type (the caller has checked the type).
template <typename T> T* RecordAs(FormRecordHandle record) {
    return reinterpret_cast<T*>(*record);
}

// The pages in the header's page table (its pageCount + 1, cut to what the handle holds).
int32_t FormHeaderPageSlots(FormRecordHandle header);

// The record's block as an active object record; null unless the handle holds a whole one.
ActiveObjectRecord* ActiveObjectRecordOf(FormRecordHandle record);

// The display kinds whose variable is an array: pop-up menus and drop-down lists, scrollable
// areas, tab controls, combo boxes.
bool IsArrayDisplayKind(uint8_t displayKind);

// Disposes the records of *list and clears it; the memory result goes to the last-error word.
// A form header: with full set the form's current page is reset first; page 0 is detached from
// the page it was last shown with, then every page's chain from the last page to page 0 goes,
// and the header. A chain: per record what it owns, its runtime object, and the record.
void DisposeFormRecords(FormRecordHandle* list, bool full);
// DisposeFormRecords with full set.
void DisposeFormRecordList(FormRecordHandle* list);

// The records as the database files resolve their variable names (dbfiles/FormVariableNames.h).
void InstallFormVariableRecords();
void RemoveFormVariableRecords();
