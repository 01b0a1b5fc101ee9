// Form events to methods: the form events the record form's event handler sends.
//
// The least forms the event handler needs until the form event dispatch comes: the record
// form's own form method runs for an event its form enables; object, subform and table
// methods and the dialog call-back do not run yet.
#pragma once

#include <cstdint>

class saisierec;
class VFormContext;
class VFormObject;

// Form event numbers the handler sends.
constexpr int32_t kFormEventLoad = 1;
constexpr int32_t kFormEventOutsideCall = 10;
constexpr int32_t kFormEventUnloadRecord = 24;
constexpr int32_t kFormEventResized = 29;

// Runs the methods of a form event. Now: the record context's form method, when its form
// enables the event (with the methods-running count raised meanwhile); answers 0 (no object
// method runs).
int32_t RunFormEventMethods(saisierec* recordContext, int32_t event, int16_t extraMethodId,
                            VFormObject* object, VFormContext* subformContext, bool updateAfter);
// Runs the context's form method lines for the event (nothing when it has none).
void RunFormMethod(VFormContext* context, int32_t event, int16_t argumentCount, void* arguments);
// Sends a form event to the sub-record forms of the current page, then the form method. Now:
// only the form method runs, when the form enables the event; answers 0.
int32_t SendEventToSubRecordForms(saisierec* context, int32_t event, bool skipTableMethod);
