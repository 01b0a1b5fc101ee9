// What the runtime form objects ask of the form contexts that show them. The contexts live in
// the layer above (form execution), so the objects hold them as a declared class and reach
// them through this interface, which execution installs when it starts.
//
// Defaults (nothing installed): a context maps rectangles unchanged, shows page 1, is no list
// (so it has no bands), has no window, port or entry context, shows everything (its content
// rectangle is the unbounded -32000..32000 square), edits no row, invalidates and scrolls
// nothing, counts no layout change, merges no reference into a text (the text stays as
// defined), has no parent; an object's method runs nothing (answer 0), its form events reach
// no method, and a static object is drawn from its record by the form definitions' drawers
// (forms/definitions/StaticObjectDrawing.h). The display-detail flag is off.
//
// Lifetime: an installed implementation must outlive every call made while it is installed;
// installing null puts the defaults back.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

class VFormContext;
class VFormObject;

// The four marker lines of a list context in form coordinates, H <= D <= B <= F.
struct FormListLines {
    int16_t header = 0;
    int16_t detail = 0;
    int16_t breakLine = 0;
    int16_t footer = 0;
};

class IFormObjectContexts {
public:
    virtual ~IFormObjectContexts() = default;

    // The form rectangle in window coordinates for a row (-1: the context's current row).
    virtual Rect MapRectToWindow(VFormContext* context, const Rect& rect, int32_t row);
    virtual int32_t GetCurrentPage(VFormContext* context);
    // The list flag of the context and, for a list, its marker lines.
    virtual bool IsListContext(VFormContext* context);
    virtual FormListLines GetListLines(VFormContext* context);
    // In form coordinates the header line H and the detail line D; else their window
    // positions: the header area's bottom and the rows area's bottom.
    virtual int16_t GetHeaderLine(VFormContext* context, bool inForm);
    virtual int16_t GetDetailLine(VFormContext* context, bool inForm);
    // The content rectangle in window coordinates through the enclosing subform contexts; with
    // clip, intersected with each parent's.
    virtual Rect GetOriginInWindow(VFormContext* context, bool clip);
    // Adds to the window's pending update region; nothing for an empty rectangle.
    virtual void InvalidateRect(VFormContext* context, const Rect& rect);
    virtual void MarkLayoutChanged(VFormContext* context, VFormObject* object);
    // The port of the context's window, or null.
    virtual GrafPtr GetWindowPort(VFormContext* context);
    // The row being edited (-1 none) and the entry context's object in entry (null none).
    virtual int32_t GetEditedRow(VFormContext* context);
    virtual VFormObject* GetObjectInEntry(VFormContext* context);
    // Merges the references of the text in place with the context's table and current record;
    // false when memory ran out (the text is then left as it was).
    virtual bool MergeReferences(VFormContext* context, Handle text);
    virtual void ScrollRectIntoView(VFormContext* context, const Rect& rect, int32_t row);
    // The enclosing context, and for a subform list context the subform object that shows it
    // in that enclosing context (null for any other context).
    virtual VFormContext* GetParentContext(VFormContext* context);
    virtual VFormObject* GetSubformObject(VFormContext* context);
    // Set while a list context runs the display-detail methods of its rows.
    virtual bool IsDisplayDetailPass();
    // Runs the object's method for a form event; the method's answer.
    virtual int32_t RunObjectMethod(VFormObject* object, int32_t event);
    // Sends a form event to the object (its method and the form's).
    virtual void SendObjectEvent(VFormObject* object, int32_t event);
    // Draws a static object (rectangles, rounded rectangles, ovals, lines, pictures, groups,
    // matrices, static texts and group boxes) by its record in the current port.
    virtual void DrawStaticObject(VFormObject* object, FormRecordHandle record);
};

IFormObjectContexts& FormObjectContexts();
void SetFormObjectContexts(IFormObjectContexts* contexts);

// The form objects' answers to what the static and value drawers of the form definitions ask
// (forms/definitions/StaticObjectDrawing.h): a record with a runtime object is drawn at that
// object's bounds in the window (the current row of a list); the rest keeps the record-based
// defaults. Installed by the form execution's start-up; removing puts the defaults back.
void InstallFormObjectDrawing();
void RemoveFormObjectDrawing();
