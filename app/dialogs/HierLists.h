// Hierarchical lists: items with a text (a length-byte string), a 32-bit reference, a picture,
// a style and an editable flag, each under a parent item or at the top level, kept in the order
// they were appended until sorted. A list lives in the arena, so that its address fits the
// 32-bit reference the language and the form objects keep; a pointer is used only once
// HListIsValid has found it among the live lists. A list may have one owner, the form object
// that shows it. Lists are read from the 'List' resources of the structure.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <functional>

struct HListRecord;
using HListRef = HListRecord*;

// A new empty list, or null when memory fails.
HListRef HListInit();
// Disposes and frees a live list; nothing for any other pointer (a list disposed twice too).
void HListDispose(HListRef list);
// Whether the pointer is a live list.
bool HListIsValid(const HListRecord* list);
// Removes every item; the list stays live with its properties.
void HListClear(HListRef list);
// The 32-bit reference of a list (0 for null) and the live list of a reference (null for none).
int32_t HListReference(const HListRecord* list);
HListRef HListFromReference(int32_t reference);
// The owner: attaching is refused for a list that is not live or has another owner (a null
// owner clears it); clearing takes it away only from that owner (kAnyHListOwner: from any).
bool HListAttachOwner(HListRef list, const void* owner);
void HListClearOwner(HListRef list, const void* owner);
const void* HListGetOwner(const HListRecord* list);
inline const void* const kAnyHListOwner = reinterpret_cast<const void*>(intptr_t(-1));
// Appends an item under the item whose reference is `parent` (0: the top level); false when
// memory fails or the parent is not in the list.
bool HListAppendItem(HListRef list, int32_t parent, const unsigned char* text, int32_t reference);
// Sorts the items under each parent by their texts (the system's text order), ascending or
// descending; items of equal texts keep their order.
void HListSort(HListRef list, bool ascending);
int32_t HListCountItems(HListRef list);
// Item index (0 first): its text (out holds 256 bytes), reference and parent; false outside
// the list.
bool HListGetItem(HListRef list, int32_t index, unsigned char* text, int32_t* reference,
                  int32_t* parent);

// An item's icon (0: none), and the width of the list's icon column (0 when never set).
bool HListSetItemIcon(HListRef list, int32_t index, int16_t icon);
int16_t HListGetItemIcon(HListRef list, int32_t index);
void HListSetIconColumnWidth(HListRef list, int16_t width);
int16_t HListGetIconColumnWidth(HListRef list);
// What an item holds besides its text and reference: its picture, style and editable flag, and
// the index of its parent item (-1 at the top level).
struct HListItemInfo {
    int32_t picture = 0;
    uint8_t style = 0;
    uint8_t editable = 0;
    int32_t parentIndex = -1;
};
bool HListGetItemInfo(HListRef list, int32_t index, HListItemInfo* info);
// The list's properties a 'List' resource carries, and its current row (1 first, 0 none).
struct HListProperties {
    int32_t disclosurePicture = 0;
    uint8_t editable = 0;
    int16_t minLineHeight = 0;
};
HListProperties HListGetProperties(const HListRecord* list);
int16_t HListGetCurrentRow(const HListRecord* list);
// The index of the first top-level item, -1 for an empty list.
int32_t HListFirstItem(const HListRecord* list);

// The test WalkHierListItems gives every label; true accepts it.
using HListItemTest = std::function<bool(const unsigned char* label, const void* value)>;
// Calls the test on the label of the item `first` and of each sibling after it, each item's
// children (to any depth) right after the item, and stops at the first item it accepts: true
// then.
bool WalkHierListItems(const HListItemTest& test, HListRef list, int32_t first, const void* value);

// The 'List' resource format: a 44-byte header (the disclosure picture at 32, the editable
// flag at 37, the minimal line height at 38), then the top-level items as an item sequence:
// for each item the word 1, its 50-byte record (picture, reference, style, editable, a text of
// up to 31 characters in 36 bytes, the has-children and long-text flags at 46 and 47), the text
// as a length-byte string when the long-text flag is set, and the children's sequence when the
// item has children; the word 0 ends a sequence. Every number is big-endian.
constexpr ResType kHierListResourceType = 0x4C697374; // 'List'
constexpr int32_t kListResourceHeaderSize = 44;
constexpr int32_t kListResourceItemSize = 50;
// The error of a stream that ends inside a record.
constexpr OSErr kListResourceShort = -1;
// Clears the list and reads 'List' id of the structure into it: the editable flag only when
// takeEditable is set, the first row current. The resource's error when it is missing (the list
// empty); kListResourceShort when the stream ends early, the items read so far kept.
OSErr LoadHierListFromResource(int16_t id, HListRef list, bool takeEditable);
// The same from the resource's bytes.
OSErr LoadHierListFromBytes(const uint8_t* bytes, int32_t size, HListRef list, bool takeEditable);

// The size of icon (or picture) id from the resource chain: an 'ics#' is 16 by 16, an 'ICN#'
// 32 by 32, a 'PICT' its frame; false when there is none.
bool GetIconOrPictureSize(int16_t id, int16_t* width, int16_t* height);

// The field lists of the storage engine (storage/records/RecordServices.h): lists made with the
// calls above and handed to the engine as numbers, looked up among the live ones before use; an
// item is numbered by its place in its list (1 first).
void InstallStorageListServices();
void RemoveStorageListServices();
// The list of a number the engine was given, or null.
HListRef StorageListOf(int32_t number);

// The user lists, alerts and login dialog of database access (access/AccessServices.h): lists
// through the calls above, stored in the list variables of the dialogs run pass by pass
// (dialogs/DialKzDialogs.h), which also serve the login dialog; the error alert of STR# 91
// through ErrorAlertOS; the access-denied alert, items 5 and 6 of STR# 56, as an attention
// alert.
void InstallAccessDialogServices();
void RemoveAccessDialogServices();

// The lists of the form objects and of the entry checks (forms/execution/ChoiceLists.h and
// forms/execution/EntryValues.h): these lists, read from the structure's 'List' resources.
void InstallFormChoiceLists();
void RemoveFormChoiceLists();
