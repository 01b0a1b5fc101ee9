// The list box's columns and headers as objects of the language, the references to the
// columns' methods, and the operations a list box queues for its next refresh.
//
// VGridItemIterator finds, for an object reference, the list box itself, then each matching
// column, then each matching header. VGridColumnScriptRef tells the language which variable is
// the current object while a column's method runs. A VGridAsyncOperation waits in the list box
// form object until its refresh, which runs it after the view has followed the arrays, so that
// what a method asked for still holds when the same method grows the arrays afterwards.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/objects/FrameScripts.h"
#include "toolbox/core/VStack.h"

class VFormGrid;
class VFormGridView;
class VFormObjectRef;
class VKzPointer;
class VString;

// What VGridItemIterator::Next found.
constexpr uint8_t kGridItemListBox = 0;
constexpr uint8_t kGridItemColumn = 1;
constexpr uint8_t kGridItemHeader = 2;
constexpr uint8_t kGridItemNone = 255;

// The header events of a list box: a header clicked, the rows sorted by a header click.
constexpr int32_t kGridEventHeaderClick = 42;
constexpr int32_t kGridEventSorted = 30;

// Built as a local value by the object commands; neither the form object nor the reference is
// owned, and both must outlive the iteration.
class VGridItemIterator {
public:
    // Everything is to be tested; users clear what they cannot act on.
    VGridItemIterator(VFormGrid* formObject, const VFormObjectRef* reference);
    virtual ~VGridItemIterator() = default;
    VGridItemIterator(const VGridItemIterator&) = delete;
    VGridItemIterator& operator=(const VGridItemIterator&) = delete;

    void SetTestListBox(bool on) { testListBox = on ? 1 : 0; }
    void SetTestColumns(bool on) { testColumns = on ? 1 : 0; }
    void SetTestHeaders(bool on) { testHeaders = on ? 1 : 0; }

    // True when something was found: kind kGridItemListBox, kGridItemColumn (the column's
    // number in *column) or kGridItemHeader (its column's number); kGridItemNone and 0
    // otherwise. Outputs may be null. Callers loop until it answers false.
    bool Next(uint8_t* kind, int32_t* column);

private:
    // The view of the form object; null when it has none of the list box's kind.
    VFormGridView* View() const;
    bool NameMatches(const VString& name) const;
    // Whether column c (its header with headers) is what the reference names.
    bool Matches(VFormGridView& view, int32_t c, bool headers) const;
    // Walks the columns (or headers) on from index; the column found or 0.
    int32_t Search(VFormGridView& view, bool headers);

    VFormGrid* formObject;
    const VFormObjectRef* reference;
    uint8_t testListBox = 1;
    uint8_t testColumns = 1;
    uint8_t testHeaders = 1;
    int32_t index = 0;
};

// The reference to one column's method: the column's array is the current object of the
// language while the method runs, but for the header events its header's variable.
class VGridColumnScriptRef : public VSubObjectScriptRef {
public:
    // Owns both pointers (either may be null).
    VGridColumnScriptRef(ConstStr255Param name, int16_t methodId, uint32_t maskWord0,
                         uint32_t maskWord1, VKzPointer* columnPointer, VKzPointer* headerPointer);
    // Deletes the header pointer; the base part frees the lines and the column pointer.
    ~VGridColumnScriptRef() override;
    VGridColumnScriptRef(const VGridColumnScriptRef&) = delete;
    VGridColumnScriptRef& operator=(const VGridColumnScriptRef&) = delete;

    // Events 30 and 42: the header pointer's record (empty without one); others: the column's.
    void GetPointer(PointerBlock* out, int32_t event) override;

    const VKzPointer* GetHeaderPointer() const { return fHeaderPointer; }

private:
    VKzPointer* fHeaderPointer;
};

// An operation the list box's form object runs at its next refresh, then deletes. Its
// operands are pushed on its stack by whoever queues it.
class VGridAsyncOperation {
public:
    VGridAsyncOperation() = default;
    virtual ~VGridAsyncOperation() = default;
    VGridAsyncOperation(const VGridAsyncOperation&) = delete;
    VGridAsyncOperation& operator=(const VGridAsyncOperation&) = delete;

    // Whether the list box must be redrawn; the base does nothing.
    virtual bool Execute(VFormGridView* view);

    // 0, or the memory manager's error when the operand could not be stored.
    int32_t Push(int32_t operand) { return operands.Push(operand); }

protected:
    // An operand missing from the stack reads 0.
    int32_t Pop() { return operands.Pop(); }

private:
    VLongStack operands;
};

// Scrolls a row into view in the view's current pane: operands the row (-1: the first
// selected row), then the to-top flag (nonzero: true).
class VGridAsyncOpScrollList : public VGridAsyncOperation {
public:
    VGridAsyncOpScrollList() = default;
    ~VGridAsyncOpScrollList() override = default;

    // False without a view; else scrolls, without redrawing, and answers true.
    bool Execute(VFormGridView* view) override;
};
