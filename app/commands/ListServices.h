// What the hierarchical list commands need of the lists, which are built above them
// (dialogs/HierLists.h). A list is named by its 32-bit reference; every answer looks the
// reference up among the live lists first, so a reference that is not live (a freed list, a
// forged number) is no list. An item is addressed by reference (0: the last top-level item) or
// as the current row's item. The lists install their answers when the dialogs start; until then
// the defaults hold: no list is live, nothing is made, read or changed.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

// An item of a list: the current row's item, or the first with the reference (0: the last
// top-level item unless `search` is set, which looks for reference 0 too).
struct ListItemAddress {
    bool current = false;
    int32_t reference = 0;
    bool search = false;
};

// A sublist given with an item: none, or a list to attach with its expanded state.
struct ListSublistGiven {
    bool given = false;
    int32_t list = 0;
    bool expanded = false;
};

// What a command reads of an item.
struct ListItemRead {
    int32_t reference = 0;
    Str255 text = {0};
    int32_t sublist = 0;
    bool expanded = false;
};

// An item's display properties.
struct ListItemLook {
    bool enterable = false;
    int32_t style = 0;
    int32_t icon = 0;
    int32_t colour = -1;
};

// A list's display properties as the commands give and read them: look 1 triangle, 2 plus/minus
// (0 when setting: unchanged); double-click 0 when a double click expands.
struct ListLook {
    int32_t look = 0;
    int32_t icon = 0;
    int32_t rowHeight = 0;
    int32_t doubleClick = 0;
    int32_t multipleSelection = 0;
    int32_t editable = 0;
};

class IListCommandServices {
public:
    virtual bool IsLive(int32_t list);
    // A new empty list (the item texts cut to maxTextLength, keeping the sublists its items
    // refer to when freed, drawn with its own colours off); 0 when memory fails.
    virtual int32_t NewList(int16_t maxTextLength);
    // Frees the list and its items; withSublists frees every live list its items refer to as
    // well, each once.
    virtual void Free(int32_t list, bool withSublists);
    virtual void MarkDirty(int32_t list);
    // Rebuilds the visible rows when the list is dirty.
    virtual void UpdateRows(int32_t list);
    // A new item (enterable) at the end of the top level, or before the item addressed (nothing
    // when there is none); a sublist given that is live becomes the item's children unless the
    // item lies in that sublist's own tree, which would make the tree hold itself. False when
    // nothing was added.
    virtual bool AppendItem(int32_t list, ConstStr255Param text, int32_t reference,
                            const ListSublistGiven& sublist);
    virtual bool InsertItem(int32_t list, const ListItemAddress& before, ConstStr255Param text,
                            int32_t reference, const ListSublistGiven& sublist);
    // Changes the item's text and reference; with `sublist` given its list is read as -1 keep,
    // 0 detach (without freeing), a live list attach (refused as above); other values keep it.
    virtual void ChangeItem(int32_t list, const ListItemAddress& item, ConstStr255Param text,
                            int32_t reference, const ListSublistGiven& sublist);
    // The item of a visible row (1 first); false, with `out` as it was, when there is none.
    // makeSublist gives an item whose children have no list a list of its own over them.
    virtual bool ReadRow(int32_t list, int32_t row, bool makeSublist, ListItemRead* out);
    // The current row (0 in multiple selection without a selected row), the visible row count,
    // the count of items at all levels (those of attached sublists included).
    virtual int32_t CurrentRow(int32_t list);
    virtual int32_t RowCount(int32_t list);
    virtual int32_t ItemCount(int32_t list);
    // The current item's reference, 0 without one.
    virtual int32_t CurrentReference(int32_t list);
    // In row order, the position (or reference) of every selected row with multiple selection
    // allowed; without it, the current row (or its item's reference) when there is one.
    virtual std::vector<int32_t> SelectedRows(int32_t list, bool references);
    // The row becomes current; with `rows` and multiple selection allowed, those rows are
    // selected; without `rows`, multiple selection is left.
    virtual void SelectRow(int32_t list, int32_t row, const std::vector<int32_t>* rows);
    // The item of the reference (0: the last top-level item) becomes current with its
    // ancestors and its children expanded; with `references`, likewise each of them in a
    // multiple selection.
    virtual void SelectReference(int32_t list, int32_t reference,
                                 const std::vector<int32_t>* references);
    virtual void DeleteItem(int32_t list, const ListItemAddress& item, bool withSublists);
    // The reference of the item's parent; 0 at the top level or without the item.
    virtual int32_t ParentReference(int32_t list, const ListItemAddress& item);
    // A new list holding a copy of the items; 0 when the list is not live or memory fails.
    virtual int32_t Copy(int32_t list);
    // The visible row of the first item with the reference (0 included); an item hidden in a
    // collapsed branch is shown first, the current item kept. 0 when none has it.
    virtual int32_t PositionOf(int32_t list, int32_t reference);
    virtual void Sort(int32_t list, bool ascending);
    // False, changing or reading nothing, when the item does not exist.
    virtual bool SetItemLook(int32_t list, const ListItemAddress& item, const ListItemLook& look,
                             bool withColour);
    virtual bool GetItemLook(int32_t list, const ListItemAddress& item, ListItemLook* out);
    // The first `given` properties of `look` (1 to 6, in the order of ListLook).
    virtual void SetListLook(int32_t list, const ListLook& look, int16_t given);
    virtual ListLook GetListLook(int32_t list);
    // Empties the list, keeping its properties.
    virtual void Clear(int32_t list);
    // The texts and references of the top-level items, in order.
    virtual void TopLevelItems(int32_t list, std::vector<std::vector<uint8_t>>* texts,
                               std::vector<int32_t>* references);
    // Appends a top-level item made from an array (enterable, both array flags set).
    virtual bool AppendArrayItem(int32_t list, ConstStr255Param text, int32_t reference);
    // The structure's 'List' resource of the id into the list, and the list into it; 0 or the
    // error (paramErr by default); a load takes the resource's properties and makes its first row
    // current.
    virtual OSErr LoadFromResource(int16_t id, int32_t list);
    virtual OSErr SaveToResource(int16_t id, int32_t list);

protected:
    ~IListCommandServices() = default;
};

// Null puts the defaults back; what is installed stays its installer's.
void SetListCommandServices(IListCommandServices* services);
IListCommandServices& ListCommandServices();
