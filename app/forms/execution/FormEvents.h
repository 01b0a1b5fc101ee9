// Form events to methods: the dispatch of a form event to the methods of a running form (an
// extra method, the object's method, the subform's table and form methods, the record form's
// table and form methods, in that order), the form and table method runners, the broadcast of
// an event to the sub-record forms, and the call-back of built-in dialogs that rides on the
// same path.
//
// The record form context's methodDepth is the event nesting count: raised for the length of
// every dispatch and dialog call-back; the end-of-event work runs when the outermost one ends.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

class saisierec;
class VFormContext;
class VFormObject;

// Form event numbers the execution code sends.
constexpr int32_t kFormEventLoad = 1;
constexpr int32_t kFormEventOutsideCall = 10;
constexpr int32_t kFormEventLosingFocus = 14;
constexpr int32_t kFormEventGettingFocus = 15;
constexpr int32_t kFormEventUnloadRecord = 24;
constexpr int32_t kFormEventResized = 29;

// The soft stop value a method may leave as the current error; the dispatch clears it.
constexpr int16_t kSoftStopError = -1000;

// Events after which a built-in dialog's current-object name stays as the object set it;
// after every other event the name it had before is put back.
bool KeepsDialogObjectName(int32_t event);

// Runs the methods of a form event (the object method's result, 0 when it did not run):
// - the event is tested against the record form's mask, the subform's form mask (subformContext,
//   the context of the subform whose form holds the object) and the object's own; with none
//   on and no extra method nothing runs;
// - extraMethodId (non-zero) names a method that runs first, with the event as raised;
// - then the object's method, the subform's table and form methods, the record form's table
//   method (none for a list form), for event 10 every subform's form method on the current
//   page (subforms without a context are skipped), and the record form's form method;
// - a soft stop error left by the methods is cleared; when the outermost dispatch ends the
//   active-override flag is put back; with updateAfter the form is refreshed;
// - always, for a built-in dialog: the dialog call-back (IFormEventDialogs).
int32_t RunFormEventMethods(saisierec* recordContext, int32_t event, int16_t extraMethodId,
                            VFormObject* object, VFormContext* subformContext, bool updateAfter);
// Runs the context's form method for the event (nothing without a form method id or lines);
// the process's current-object rectangle is cleared for the run. Answers the context.
VFormContext* RunFormMethod(VFormContext* context, int32_t event, int16_t argumentCount,
                            void* arguments);
// Runs the context's table method for the event, only while the structure's table-method
// preference is set, for a context with a table number and no dialog.
void RunTableMethod(VFormContext* context, int32_t event, int16_t argumentCount, void* arguments);
// Sends a form event to the objects of every page, the table method (unless skipTableMethod)
// and the form method; answers 0. Nothing runs unless the current page has objects and the
// form enables the event; a method error stops the object loop.
int32_t SendEventToSubRecordForms(VFormContext* context, int32_t event, bool skipTableMethod);
// The bounds of the record's runtime object in its window (all zero for a null record or one
// without an object).
void GetObjectBoundsRect(FormRecordHandle record, Rect* out);
