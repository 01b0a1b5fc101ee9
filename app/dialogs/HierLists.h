// Hierarchical lists: a tree of text items that the language's list commands build and query,
// that form objects show as an outline or a pop-up menu, and that the structure stores as 'List'
// resources. A list is an HList record in the arena, so that its address fits the 32-bit
// reference the language and the form objects keep; every live list is linked in the chain of
// gHListChain, and a pointer is used only once HListIsValid has found it there. Items are
// relocatable blocks (HListItemHandle) linked as siblings (next) and children (firstChild); an
// item may take its children from another list (its sublist). The rows array flattens the items
// shown, in display order; rows are 1-based.
//
// Every walk of the tree stops at kHListMaxDepth levels and does not enter a sublist that is
// already being walked, so a sublist that leads back to an ancestor ends the walk.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/MacTypes.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>

struct HListRecord;
using HListRef = HListRecord*;
using HList = HListRecord;
struct HListItem;
using HListItemHandle = HListItem**;
struct HListRowDrawBlock;
// A row-drawing procedure that replaces the standard drawing of an item
// (dialogs/HierListDrawing.h).
using HListDrawProc = void (*)(const HListRowDrawBlock* block);

// The deepest tree any walk follows (levels 0 to kHListMaxDepth - 1).
constexpr int32_t kHListMaxDepth = 256;
// The magic of a live list.
constexpr uint32_t kHListMagic = 0x44aa41bb;
// The field number that matches every field of a table in the table and field searches.
constexpr int16_t kHListAnyField = -32744;
// The fewest text bytes an item block has room for.
constexpr int32_t kHListItemTextRoom = 36;

struct HListItem {
    int16_t mark;
    int32_t reference;
    int16_t number;
    int32_t picture;
    int32_t userData;
    HListDrawProc drawProc;
    HListItemHandle next;
    HListItemHandle firstChild;
    HListItemHandle parent;
    HListRecord* sublist;
    uint8_t style;
    uint8_t choosable;
    uint8_t editable;
    uint8_t thirdButton;
    int16_t level;
    uint8_t siblingsHaveChildren;
    uint8_t expanded;
    uint8_t selected;
    uint8_t reserved;
    int32_t colour;
    unsigned char text[kHListItemTextRoom]; // a length-byte string; the block grows for longer
};
// The bytes of an item's fixed fields.
constexpr int32_t kHListItemFixedSize = int32_t(offsetof(HListItem, text));

// One entry of a list's view states: what that list keeps of an item apart from the item.
struct HListViewState {
    HListItemHandle item;
    uint8_t expanded;
    int16_t level;
    int32_t colour;
};

struct HListRecord {
    uint32_t magic;
    uint8_t collapsible;
    uint8_t hasHierarchy;
    HListRecord* next;
    HListRecord* previous;
    HListItemHandle firstItem;
    HListItemHandle lastItem;
    int32_t disclosurePicture;
    int16_t disclosureWidth;
    int16_t disclosureHeight;
    int16_t minLineHeight;
    int16_t maxTextLength;
    uint8_t triangleLook;
    uint8_t appearanceSet;
    uint8_t keepSublists;
    uint8_t viewSetUp;
    uint8_t dialogMode;
    int16_t okItem;
    int16_t thirdItem;
    int16_t expandItem;
    const void* owner;
    void* frameHolder;
    void* scrollBar;
    int16_t rowCount;
    int16_t topRow;
    int16_t pageRows;
    int16_t currentRow;
    int32_t scrollToken;
    uint8_t editPending;
    int32_t editArmTick;
    uint8_t multiAllowed;
    uint8_t multiActive;
    Rect clickArea;
    Rect bounds;
    Rect content;
    int32_t lastClickTime;
    Handle rows;        // HListItemHandle per row
    Handle viewStates;  // HListViewState entries
    Handle linkedLists; // HListRecord* entries
    int32_t rebuildCount;
    uint8_t dirty;
    uint8_t enabled;
    void* editor;
    int32_t lastEditedRow;
    uint8_t editable;
    uint8_t charFilter;
    uint8_t allowedChars[32];
    uint8_t doubleClickToggles;
    uint8_t doubleClickEdits;
    int16_t fontNumber;
    int16_t fontSize;
    int32_t textColour;
    int32_t backColour;
    int16_t rowHeight;
    int16_t ascent, descent, widMax, leading;
    uint8_t userActed;
    uint8_t centreOnSetup;
    uint8_t keepEditor;
    uint8_t collapsedEvent, expandedEvent, selectionEvent;
    uint8_t focusRing;
    uint8_t lineHeightChanged;
    uint8_t switchResources;
    void* editorWindow;
    int16_t iconColumnWidth; // the icon column of the storage's field lists
    // --- drawing (dialogs/HierListDrawing.h) ---
    uint8_t ownsScrollBar; // the view setup made the scroll bar in the list's window
    // --- form objects (dialogs/FormListServices.h) ---
    uint8_t windowActive;        // the window the list is drawn in is the active one
    uint8_t keepViewState;       // a refresh of the owner rebuilds the rows without a new layout
    uint8_t formScrollBarOption; // the owner's vertical-scroll-bar option
};

// The most recently initialised live list; lists are linked through next and previous.
extern HListRecord* gHListChain;

// --- lists ---

// A new empty list in the arena with the initial fields, linked at the head of the chain; null
// when memory fails. maxTextLength: 255 for general lists, 31 for field lists.
HListRef HListInit(bool centreOnSetup = false, int16_t maxTextLength = 255);
// Does nothing unless the list is live. Takes it out of the chain first (so that no walk
// reaches it any more), disposes its rows, view states, linked lists and items (the attached
// sublists too unless keepSublists is set), and frees the record.
void HListDispose(HListRef list);
// Whether the pointer is non-null and found in the chain of live lists.
bool HListIsValid(const HListRecord* list);
// Removes every item (as HListDispose does); the list stays live with its properties.
void HListClear(HListRef list);
// Disposes the chain from first, each item's children with it: HListDisposeItemsOwning also
// disposes the live sublists it meets (and frees them), HListDisposeItems leaves them alone.
void HListDisposeItemsOwning(HListRef list, HListItemHandle first);
void HListDisposeItems(HListRef list, HListItemHandle first);
// The 32-bit reference of a list (0 for null) and the live list of a reference (null for none).
int32_t HListReference(const HListRecord* list);
HListRef HListFromReference(int32_t reference);
// The owner: attaching is refused for a list that is not live or has another owner (a null
// owner clears it); clearing takes it away only from that owner (kAnyHListOwner: from any).
bool HListAttachOwner(HListRef list, const void* owner);
void HListClearOwner(HListRef list, const void* owner);
const void* HListGetOwner(const HListRecord* list);
inline const void* const kAnyHListOwner = reinterpret_cast<const void*>(intptr_t(-1));

// --- items ---

// A new unlinked item: the text cut to the list's maxTextLength without splitting a two-byte
// character, mark, the low 16 bits of reference as number (and as reference: callers that
// give the item a reference store the full value after), userData, drawProc, choosable,
// thirdButton and style; null when memory fails. Marks the list dirty either way.
HListItemHandle HListCreateItem(HListRef list, const unsigned char* text, int32_t reference,
                                int16_t mark, int32_t userData, HListDrawProc drawProc,
                                uint8_t choosable, uint8_t thirdButton, uint8_t style);
// Creates an item and links it after last (as first when first is null); last becomes it.
// Null when memory fails (nothing is linked).
HListItemHandle HListAppendItem(HListRef list, const unsigned char* text, int32_t reference,
                                int16_t mark, int32_t userData, HListDrawProc drawProc,
                                uint8_t choosable, uint8_t thirdButton, uint8_t style,
                                HListItemHandle* first, HListItemHandle* last);
// Changes an item's text (cut as above); the text is left as it was when memory fails.
void HListSetItemText(HListRef list, HListItemHandle item, const unsigned char* text);
// The children of an item: its live sublist's items, else its firstChild chain (none for an
// item whose sublist is no longer live).
HListItemHandle HListChildrenOf(HListItemHandle item);
// Depth-first, pre-order: the first item whose reference is the one given, or null.
HListItemHandle HListFindItemByRef(HListItemHandle first, int32_t reference);
// A search over the whole list when reference is non-zero or force is set, else lastItem.
HListItemHandle HListFindItem(HListRef list, int32_t reference, bool force);
// The first item whose userData is table and whose number is field (kHListAnyField: any).
HListItemHandle HListFindTableField(HListItemHandle first, int32_t table, int16_t field);
HListItemHandle HListFindTableFieldInList(HListRef list, int32_t table, int16_t field);
// The previous sibling of item (null when it is the first of its chain); parent becomes the
// item whose children hold it (left as it was at the top level); found tells whether it is in
// the tree at all.
HListItemHandle HListFindPredecessor(HListItemHandle first, HListItemHandle item,
                                     HListItemHandle* parent, bool* found);
// The top-level chain's last item.
HListItemHandle HListLastItem(HListRef list);
// Unlinks item from the list and disposes it with its children (and its sublists when
// withSublists is set).
void HListRemoveItem(HListRef list, HListItemHandle item, bool withSublists);
// Links item in front of before.
void HListInsertBefore(HListRef list, HListItemHandle before, HListItemHandle item);
// A copy of the chain from first with the children of every item (a sublist's items become
// plain children of the copy); items that cannot be copied are left out.
HListItemHandle HListCopyChain(HListItemHandle first);
// Replaces the destination's items by a copy of the source's; false unless both are live and
// distinct.
bool HListCopy(HListRef source, HListRef destination);
// Number of items of the whole tree, collapsed ones and those of live sublists included.
int32_t HListCountAllItems(HListRef list);

// --- the state a list keeps of its items ---

bool HListGetExpanded(HListItemHandle item, HListRef list);
void HListSetExpanded(HListItemHandle item, HListRef list, bool expanded);
int16_t HListGetLevel(HListItemHandle item, HListRef list);
int32_t HListGetItemColor(HListItemHandle item, HListRef list);
void HListSetItemColor(HListItemHandle item, HListRef list, int32_t colour);

// --- rows ---

void HListMarkDirty(HListRef list);
void HListMarkLinkedDirty(HListRef list);
// Rebuilds the rows when the list is dirty or has items and no rows; whether it rebuilt.
bool HListUpdateRows(HListRef list);
// Rebuilds the rows array from the items: every top-level item and, when expanded (always
// when the list is not collapsible), its children.
void HListRebuildRows(HListRef list);
// The item of row (1 first), null outside 1..rowCount; the current row's item.
HListItemHandle HListGetItem(HListRef list, int32_t row);
HListItemHandle HListGetSelectedItem(HListRef list);
// The row whose item's block data is at data, 0 when none.
int16_t HListFindRowOfData(const void* data, HListRef list);

// --- the rows in the view ---
// The view (dialogs/HierListDrawing.h) lays the rows out and draws them; what the rebuild and
// the selection need of its layout is here.

// The row height used while a list has none (before its view setup).
constexpr int16_t kHListDefaultRowHeight = 16;
int16_t HListDefaultRowHeight();
// rowHeight, or the default before the view setup.
int16_t HListRowHeight(const HListRecord* list);
// The whole rows the content shows (content height / rowHeight), and the largest topRow.
int16_t HListVisibleRows(const HListRecord* list);
int16_t HListMaxTopRow(const HListRecord* list);
// The list's own scroll bar, null for none (or -1 in pop-up mode).
ControlRef HListScrollBarOf(const HListRecord* list);
// The scroll bar's view size and maximum from the rows and the whole visible rows (hidden while
// they change, its bounds invalidated when shown); topRow follows a value below it.
void HListAdjustScrollBar(HListRef list);
// The topRow that shows the current row wholly: topRow itself when it does already, when there
// is no current row or when no view is laid out (pageRows 0).
int32_t HListTopRowShowingCurrent(const HListRecord* list);
// topRow becomes newTop without drawing; the scroll bar's value and the open editor follow.
void HListMoveTopRow(HListRef list, int32_t newTop);

// --- the in-place editor ---

// What the list functions here need of the in-place editor, which is built above them
// (dialogs/HierListInput.h): end an open edit, keeping its text or not, and move or hide the
// open editor with the rows. The editing code installs its answers when it opens its first
// editor; before that no list has an editor, and the defaults do nothing.
class IHListEditing {
public:
    virtual void CommitEdit(HListRef list);
    virtual void CancelEdit(HListRef list);
    virtual void MoveEditor(HListRef list, int16_t dv);
    virtual void ShowEditor(HListRef list, bool show);

protected:
    ~IHListEditing() = default;
};
// Null puts the defaults back.
void SetHListEditing(IHListEditing* editing);
IHListEditing& HListEditing();

// --- selection ---
// The single selection is currentRow; the multiple selection is the set of rows whose item has
// its selected flag, in force only while both multiAllowed and multiActive are set.

// Makes item current: every collapsed ancestor on its path is expanded (the item too when
// expandItself is set and it has children), the rows are rebuilt when needed, multiple
// selection is left when the row changes, and the row is scrolled into view unless scrollToken
// is the one of the last call (-1 always scrolls). False when the item is not in the list.
bool HListSelectItem(HListRef list, HListItemHandle item, bool expandItself, int32_t scrollToken);
// Selects item when it is in the list; when it is not the item of table and field (or is not
// given or not found), the item of table and field is selected instead. True when item was
// found, else whether the item of table and field was.
bool HListSelectTableFieldItem(HListRef list, int32_t table, int16_t field, HListItemHandle item,
                               bool expand);
// Clears the selected flag of fromRow's item and sets toRow's; rows outside the list are
// ignored.
void HListMoveSelectionFlag(HListRef list, int32_t fromRow, int32_t toRow);
// Enters (on) or leaves multiple-selection state; a change clears the selected flag of every
// row but the current one.
void HListSetMultipleSelection(HListRef list, bool on);
// In multiple-selection state, sets the selected flag of every row.
void HListSelectAll(HListRef list);
bool HListMultiAllowed(const HListRecord* list);
bool HListMultiActive(const HListRecord* list);
// currentRow; in multiple-selection state currentRow when some row is selected, else 0.
int16_t HListSelectionPosition(HListRef list);
// currentRow; in multiple-selection state the first selected row, else 0.
int16_t HListFirstSelectedRow(HListRef list);

// --- sorting ---
// Direction of a sort: by the language's text comparison, ascending or descending.
constexpr int16_t kHListSortAscending = 1;
constexpr int16_t kHListSortDescending = 2;

// Sorts every chain of the list by the items' texts; the current item of the list (and of every
// live linked list) stays current. A list made over an item's children gives that item its new
// first child. The sort is not stable. A chain whose block of items cannot be allocated keeps
// its order; its child chains are still sorted.
void HListSort(HListRef list, bool ascending);
// Sorts items[low..high] in place (Hoare partition around the middle item).
void HListQuickSort(HListItemHandle* items, int32_t low, int32_t high, int16_t direction);
// Sorts the chain from first and, below it, every chain of children (a live sublist gets its
// new first item); answers the chain's new first item.
HListItemHandle HListSortChain(HListItemHandle first, int16_t direction);

// --- the items by their place in the tree ---
// An index counts the items in the tree's order (each item, then its children, then its next
// sibling), 0 first, the items of live sublists included.

// Appends an item at the end of the children of the item whose reference is `parent` (0: the
// top level); false when memory fails, the parent is not in the list or its children would lie
// deeper than kHListMaxDepth.
bool HListAppendItem(HListRef list, int32_t parent, const unsigned char* text, int32_t reference);
// Item index: its text (out holds 256 bytes), reference and its parent's reference (0 at the
// top level); false outside the list.
bool HListGetItem(HListRef list, int32_t index, unsigned char* text, int32_t* reference,
                  int32_t* parent);

// An item's icon (0: none): its picture, an icon of the application icon list drawn before its
// text (dialogs/HierListDrawing.h). The width of the list's icon column is what the storage's
// field lists ask for (0 when never set); each row places its picture by the picture's own size.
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
// children right after the item, and stops at the first item it accepts: true then.
bool WalkHierListItems(const HListItemTest& test, HListRef list, int32_t first, const void* value);

// --- 'List' resources and list records ---
// A 44-byte header (ListResourceHeader), then the top-level items as an item sequence: for
// each item the word 1, its 50-byte record (ListResourceItem), the text as a length-byte string
// when the long-text flag is set, and the children's sequence when the item has children; the
// word 0 ends a sequence. The words and the header's and records' integers are in the stream's
// order (the host's, the other one when the stream swaps; swap templates 131 and 130 describe
// the header and the record). 'List' resources are big-endian: their streams swap on a
// little-endian host.
constexpr ResType kHierListResourceType = 0x4C697374; // 'List'
constexpr int32_t kListResourceHeaderSize = 44;
constexpr int32_t kListResourceItemSize = 50;
// The longest text a record holds itself.
constexpr int32_t kListResourceInlineText = 31;
struct ListResourceHeader {
    uint8_t name[32]; // written with length 0; ignored when read
    uint8_t disclosurePicture[4];
    uint8_t marker; // 255 when written; ignored when read
    uint8_t editable;
    uint8_t minLineHeight[2];
    uint8_t reserved[4];
};
struct ListResourceItem {
    uint8_t picture[4];
    uint8_t reference[4];
    uint8_t style;
    uint8_t editable;
    uint8_t text[36]; // up to 31 characters; length 0 with the long-text flag
    uint8_t hasChildren;
    uint8_t longText;
    uint8_t reserved[2];
};
static_assert(sizeof(ListResourceHeader) == kListResourceHeaderSize);
static_assert(sizeof(ListResourceItem) == kListResourceItemSize);
// The error of a stream that ends inside a record, or of a tree deeper than kHListMaxDepth.
constexpr OSErr kListResourceShort = -1;

struct ValueStream;
// Reads an item sequence from the stream at the given depth (0: the top level) and appends its
// items after *last (as *first when null), their children below them. Any error ends every
// level; the items read before it stay linked.
OSErr ReadListItems(ValueStream* stream, HListRef list, HListItemHandle* first,
                    HListItemHandle* last, int32_t depth);
// Writes the item sequence of the chain from first (children from firstChild); the first write
// error ends it.
OSErr WriteListItems(ValueStream* stream, HListItemHandle first, int32_t depth);
// The header of the list (its disclosure picture, editable flag and row height; the name
// empty, the marker 255), and what a reader takes of a header.
OSErr WriteListHeader(ValueStream* stream, const HListRecord* list);
struct ListHeaderValues {
    int32_t disclosurePicture = 0;
    uint8_t editable = 0;
    int16_t minLineHeight = 0;
};
OSErr ReadListHeader(ValueStream* stream, ListHeaderValues* values);
// Whether a 'List' resource's stream swaps: on a little-endian host.
constexpr bool kListResourceSwap = std::endian::native == std::endian::little;
// Clears the list and reads 'List' id of the structure into it: the editable flag only when
// takeEditable is set, the first row current. The resource's error when it is missing (the list
// empty); kListResourceShort when the stream ends early or the tree is too deep, the items read
// so far kept.
OSErr LoadHierListFromResource(int16_t id, HListRef list, bool takeEditable);
// The same from the resource's bytes.
OSErr LoadHierListFromBytes(const uint8_t* bytes, int32_t size, HListRef list, bool takeEditable);
// Stores the list as 'List' id of the structure. The new resource replaces the old one only
// once it is complete and added: on any error the stored one is left as it was.
OSErr SaveHierListToResource(int16_t id, HListRef list);

// The language's 'List' stream (language/ListResources.h): the calls above.
void InstallLanguageListStreams();
void RemoveLanguageListStreams();

// The field lists of the storage engine (storage/Records.h): lists made with the
// calls above and handed to the engine as numbers, looked up among the live ones before use; an
// item is numbered by its place in its list (1 first).
void InstallStorageListServices();
void RemoveStorageListServices();
// The list of a number the engine was given, or null.
HListRef StorageListOf(int32_t number);
// Whether the engine holds none of these lists.
bool AreStorageListsAtStart();

// The lists of the form objects and of the entry checks (forms/execution/ChoiceLists.h and
// forms/execution/EntryValues.h): these lists, read from the structure's 'List' resources.
void InstallFormChoiceLists();
void RemoveFormChoiceLists();
