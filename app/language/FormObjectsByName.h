// The common back-end of the commands that act on form objects by designation: an object name
// (a pattern that may designate several objects) or the variable or field the objects show.
// Each operation builds one object reference, walks every object of every page of a form in
// form order, applies its work to the objects the reference designates (or to the first list
// box only, for the queries) and releases the reference.
//
// The form objects stand above the language: they are reached through IFormObjectWalk, which
// the form execution installs. Its defaults know no form and no object, so every walk finds
// nothing until then. Form contexts, objects, references and list boxes are opaque here; the
// installed walk checks each against its live objects before it uses it.
//
// Rectangles are top, left, bottom, right (signed 16-bit). An object of kind 6 (a line) keeps
// its definition rectangle normalised and its direction in two bits beside it: kDirectionLeftward
// when its right end lies left of its left end, kDirectionUpward when its bottom lies above its
// top.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <functional>

#include "language/TokenFormat.h"

// The direction bits of a kind-6 object.
constexpr uint8_t kDirectionLeftward = 0x02;
constexpr uint8_t kDirectionUpward = 0x04;

// What the back-end uses of the form objects. Defaults: no form, no object, nothing done.
class IFormObjectWalk {
public:
    // visit(object, kind, page) for every object of every page of the form context's form, page
    // by page in form order, until it answers false.
    using ObjectVisit = std::function<bool(void* object, uint8_t kind, int32_t page)>;
    virtual void ForEachObject(void* formContext, const ObjectVisit& visit);
    // The form's current page (0 for none).
    virtual int32_t CurrentPage(void* formContext);
    // Whether the context is shown in a window; then InvalidateContext invalidates its whole
    // area in the window.
    virtual bool IsShown(void* formContext);
    virtual void InvalidateContext(void* formContext);

    // A new reference (count 1): by the data source when a field or variable token is given,
    // otherwise by the name (cut to 31 characters). Null when it cannot be made.
    virtual void* NewObjectRef(const MethodToken* dataSource, ConstStr255Param name);
    virtual void ReleaseObjectRef(void* reference);
    virtual bool MatchesRef(void* object, void* reference);

    virtual Rect GetDefinitionRect(void* object);
    // Whether the bounds changed.
    virtual bool SetBounds(void* object, const Rect& rect, bool redraw);
    // The direction bits of a kind-6 object (0 for others) and their replacement.
    virtual uint8_t GetDirectionBits(void* object);
    virtual void SetDirectionBits(void* object, uint8_t bits);
    virtual void MarkDirty(void* object, bool forced);
    // The display format into output (a 256-byte length-byte string).
    virtual void GetDisplayFormat(void* object, StringPtr output, void* reference);
    // 0, 8, 9 or 11.
    virtual int16_t GetJustification(void* object, void* reference);
    // The selection of the object's editing view as character offsets, with the view's text
    // when text is given; false when the object has no editing view.
    virtual bool GetViewSelection(void* object, int32_t* start, int32_t* end, Handle* text);

    // The list box of an object of kind 22, null when it is none.
    virtual void* AsListBox(void* object);
    virtual int32_t GetColumnCount(void* listBox, void* reference);
    // position is 1 to the count + 1 already. The variables are 42-byte pointer records.
    virtual void InsertColumn(void* listBox, int32_t position, ConstStr255Param columnName,
                              ConstStr255Param headerName, const uint8_t* columnVariable,
                              uint8_t columnScope, const uint8_t* headerVariable,
                              uint8_t headerScope, void* reference);
    virtual void RemoveColumns(void* listBox, int32_t first, int32_t count, void* reference);

protected:
    ~IFormObjectWalk() = default;
};
// Null puts the defaults back; what is installed must outlive its installation.
void SetFormObjectWalk(IFormObjectWalk* walk);
IFormObjectWalk& FormObjectWalk();

// The callback of ApplyToMatchingFormObjects: the object, whether it is on the current page
// (its page is 0 or the form's current page), the three values and the reference.
using FormObjectCallback = void (*)(void* object, bool onCurrentPage, void* value1, void* value2,
                                    void* value3, void* reference);

// Calls the callback for every designated object of the context's form; nothing without a
// form context.
void ApplyToMatchingFormObjects(void* formContext, const MethodToken* dataSource,
                                ConstStr255Param name, FormObjectCallback callback, void* value1,
                                void* value2, void* value3);
// Moves or resizes every designated object. Absolute: rect is the new rectangle. Relative: rect
// holds the vertical and horizontal moves and the vertical and horizontal resizes, in that order.
// The result is normalised; when the context is shown and an object changed, its whole area is
// invalidated.
void MoveResizeMatchingObjects(void* formContext, const MethodToken* dataSource,
                               ConstStr255Param name, const Rect& rect, bool absolute);
// The smallest rectangle holding every designated object's definition rectangle; 0, 0, 0, 0
// when none is designated or there is no form context.
void GetMatchingObjectsRect(void* formContext, const MethodToken* dataSource, ConstStr255Param name,
                            Rect* out);

// The callbacks of the reading and redrawing commands. Format: value 1 is the output string.
// Justification: value 1 points to the language's code (a 16-bit word): 0 gives 1, 8 gives 2,
// 11 gives 3, 9 gives 4, anything else leaves it. Selection: value 1 and value 2 point to the
// start and the end (32-bit), value 3 to the found flag (a byte); the first object of the
// current page with an editing view answers, with 1-based positions (byte positions with
// two-byte text). Redraw: the object is marked for redrawing.
void GetObjectFormatCallback(void* object, bool onCurrentPage, void* value1, void* value2,
                             void* value3, void* reference);
void GetObjectJustificationCallback(void* object, bool onCurrentPage, void* value1, void* value2,
                                    void* value3, void* reference);
void GetObjectSelectionCallback(void* object, bool onCurrentPage, void* value1, void* value2,
                                void* value3, void* reference);
void RedrawObjectCallback(void* object, bool onCurrentPage, void* value1, void* value2,
                          void* value3, void* reference);

// The list-box back-ends walk the form context's form, or without one the form of the current
// method context's second context; only objects of kind 22 that are list boxes count.
// A list-box operation: the list box, its arguments and the reference.
using ListBoxOperation = std::function<void(void* listBox, void* reference)>;
void ApplyToMatchingListBoxes(void* formContext, const MethodToken* dataSource,
                              ConstStr255Param name, const ListBoxOperation& operation);
// The first designated list box into *listBox (null when none) and its reference, which the
// caller releases (null when there is no list box).
void* FindFirstMatchingListBox(void* formContext, const MethodToken* dataSource,
                               ConstStr255Param name, void** listBox);

// Column insertion: the position is raised to 1 and lowered to the column count + 1. The
// variables are 42-byte pointer records (a length-byte name in the first 32 bytes, the scope at
// byte 40); in compiled mode a compiled name's first code gives the scope (1 interprocess,
// 7 process).
void InsertListBoxColumn(void* formContext, const MethodToken* dataSource, ConstStr255Param name,
                         int32_t position, ConstStr255Param columnName, ConstStr255Param headerName,
                         const uint8_t* columnVariable, const uint8_t* headerVariable);
// Removes count columns from first on, in every designated list box.
void RemoveListBoxColumns(void* formContext, const MethodToken* dataSource, ConstStr255Param name,
                          int32_t first, int32_t count);
// The column count of the first designated list box; 0 when none.
int32_t CountListBoxColumns(void* formContext, const MethodToken* dataSource,
                            ConstStr255Param name);
