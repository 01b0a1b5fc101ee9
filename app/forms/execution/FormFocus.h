// Focus and entry order: one object of a running record form at a time is the current entry
// object (saisierec::focusObject). The focus moves to an object a click or a method chose, in
// entry order (Tab and Shift-Tab), or to the object a pending reference names; leaving the
// current object is validated first. Entry order is the order of the records in the current
// page's chain; the walks may wrap from the last record to the first and back.
//
// Focus directions the objects get: 1 a click or a selection by the user, 2 entry-order
// navigation, 3 a method's goto by reference, 4 the focus given back when a form resumes.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

class saisierec;
class VFormContext;
class VFormListContext;
class VFormObject;
class VFormObjectRef;

constexpr int32_t kFocusByUser = 1;
constexpr int32_t kFocusByEntryOrder = 2;
constexpr int32_t kFocusByReference = 3;
constexpr int32_t kFocusOnResume = 4;

// The modifier bits that take part in shortcut comparisons (command, shift, option, control).
constexpr uint16_t kShortcutModifierMask = 0x1B00;
// The function-key character: its shortcuts also compare key codes.
constexpr uint8_t kFunctionKeyCharacter = 16;
// The display kind of the default button.
constexpr uint8_t kDefaultButtonDisplayKind = 28;

// An active object's keyboard shortcut, kept in its record: the character in varWordA's low
// byte (0 none), the key code in its high byte, the modifiers in varWordB.
struct ObjectShortcut {
    uint8_t character = 0;
    uint8_t keyCode = 0;
    uint16_t modifiers = 0;
};
ObjectShortcut GetObjectShortcut(FormRecordHandle record);
void SetObjectShortcut(FormRecordHandle record, const ObjectShortcut& shortcut);

// Moves the focus to the object in the direction; a null object only leaves the current one
// (false without a current one). False when the current object refused to let the focus go.
bool FormContextSetFocusObject(saisierec* context, VFormObject* object, int32_t direction);
// Tab (forward) and Shift-Tab: the next or previous focusable object in entry order, wrapping.
bool MoveFocusInEntryOrder(saisierec* context, bool forward);
// FormContextMoveFocus's directions: 1 and Enter's 0 move forwards, -1 backwards.
bool FormContextMoveFocus(saisierec* context, int32_t direction);
// Whether the focus was refused after the data-change event of the object: a method rejected
// the entry (entryRejected, which this answer consumes) or named the object as the field the
// focus goes back to (the pending field goto).
bool FormContextFocusRefused(saisierec* context, VFormObject* object);

// The pending focus target (retained; the previous one released), argument -1 and flag 0; with
// the argument, the flag 1.
void FormContextSetObjectRef(saisierec* context, VFormObjectRef* reference);
void FormContextSetObjectRefWithArgument(saisierec* context, VFormObjectRef* reference,
                                         int32_t argument);
// Carries out the pending target outside form events: the first object of the page that the
// target names and that can take the focus gets it (direction 3); without a target, an object
// that can no longer take the focus gives it to the next one.
void ApplyPendingFocus(saisierec* context);
// Asks the current entry object (and, when it changed meanwhile, the new one) to let the focus
// go, validating its entry when `validate`; true when it may or there is none.
bool ValidateLeaveCurrentObject(saisierec* context, bool validate);
// Checks the focused object's entry without leaving it; true when it passes (also without a
// focused object).
bool FocusedEntryPasses(saisierec* context);
// The current object redraws itself; true when there is none.
bool RedrawCurrentObject(saisierec* context);
// 0 when the current object is not a control, 2 when the control has a view, 1 when it has a
// system control.
int32_t CurrentObjectControlKind(saisierec* context);
// The current object unless it is a subform object.
VFormObject* CurrentNonSubformObject(saisierec* context);
// The subform context of the current object: a subform object's own context, else the
// context holding the current object when that is not the record form; null otherwise.
VFormContext* CurrentSubformContext(saisierec* context);
// The list context that entry-order navigation works in: the current subform context, else the
// record form itself, as a list context (null when it is none).
VFormListContext* NavigationListContext(saisierec* context);
// Whether the object is the field the pending field goto (rejectFieldA: table, rejectFieldB:
// field) names.
bool IsPendingGotoField(saisierec* context, VFormObject* object);

// Entry-order walks on the context's current page chain.
FormRecordHandle NextNode(VFormContext* context, FormRecordHandle node, bool wrap);
FormRecordHandle PreviousNode(VFormContext* context, FormRecordHandle node, bool wrap);
bool NodeCanTakeFocus(FormRecordHandle node, int32_t direction);
FormRecordHandle NextFocusableNode(VFormContext* context, FormRecordHandle node, bool wrap);
VFormObject* NextFocusableObject(VFormContext* context, VFormObject* object, bool wrap);
VFormObject* PreviousFocusableObject(VFormContext* context, VFormObject* object, bool wrap);

// The active object of the current page whose shortcut the key event is; with defaultButton,
// the page's first default button.
VFormObject* FindShortcutObject(VFormContext* context, const EventRecord& event,
                                bool defaultButton);
// Whether the key event is the shortcut: key holds the character in its low byte and the key
// code in its high byte, as varWordA does.
bool EventMatchesShortcut(const EventRecord& event, uint16_t key, uint16_t modifiers);

// The window's modal state, for a form that is no list form in a window of the modal layer
// kind that does not hold the modal focus: the window takes its input as active exactly when
// some object of the current page can take the focus or is a default button. (The objects
// keep no own-drawing mark yet, so that test is not made.)
void UpdateWindowModalState(saisierec* context);
