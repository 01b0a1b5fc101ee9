/*
 * Moves the keyboard focus among the objects of a running form, and finds objects by shortcut or
 * entry order. Tabbing, focus by reference and leaving an entry ask the focused object to leave
 * first, and a refusal stops the change. Requests made while methods run wait in the context's
 * pending fields until ApplyPendingFocus takes them at method depth 0. The walks step along the
 * linked records of the current page, and subforms have a context and page of their own, so
 * several functions distinguish the record form's context from the one holding the object.
 * FocusChange scopes count focus changes in progress on the context.
 */
#include "forms/execution/FormFocus.h"

#include <kzmac/MacWindows.h>

#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_Plugin.h"
#include "forms/objects/VFormObject_Subform.h"
#include "shell/helpers/TextSortTables.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

// Answers null for a null handle and for one whose record is gone, so the walks can pass the end
// of a chain straight in.
VFormObject* ObjectOf(FormRecordHandle record) {
    return record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
}

bool IsPluginArea(VFormObject* object) {
    return dynamic_cast<VFormObject_Plugin*>(object) != nullptr;
}

// The subform context that holds the object: its own context when that is not the record
// form itself.
VFormContext* HoldingSubformContext(saisierec* context, VFormObject* object) {
    // An object of the record form itself and one without a context both give null, so comparing
    // two results tells whether two objects sit in the same subform or both outside any.
    VFormContext* own = object ? object->GetFormContext() : nullptr;
    return own && own != static_cast<VFormContext*>(context) ? own : nullptr;
}

// A subform object's own context, null for other objects or a subform without one.
VFormContext* SubformOwnContext(VFormObject* object) {
    auto* subform = dynamic_cast<VFormObject_Subform*>(object);
    return subform ? subform->GetListContext() : nullptr;
}

// The window's record gets its modal-active state; a user's choice brings it to the front.
void BringFormForward(saisierec* context, int32_t direction) {
    UpdateWindowModalState(context);
    if (direction == kFocusByUser && context->window)
        SelectAppWindowLayered(context->window, true, false);
}

// Scopes nest: MoveFocusInEntryOrder holds one while FormContextSetFocusObject opens another, so
// the depth reaches 2 and falls back on every return path. The destructor writes to the context,
// which must therefore outlive the scope.
struct FocusChange {
    explicit FocusChange(saisierec* c) : context(c) { ++context->focusChangeDepth; }
    ~FocusChange() { --context->focusChangeDepth; }
    FocusChange(const FocusChange&) = delete;
    FocusChange& operator=(const FocusChange&) = delete;
    saisierec* context;
};

// Maps a character through the text base table, so that two characters with the same table entry
// compare as equal in shortcuts.
uint8_t Folded(uint8_t c) {
    return GetTextBaseTable()[c];
}

bool IsKeyEvent(const EventRecord& event) {
    return event.what == keyDown || event.what == autoKey;
}

// The first focusable object after (or before) the anchor in the context, wrapping, or the
// first one without an anchor.
VFormObject* NeighbourOf(VFormContext* context, VFormObject* anchor, bool forward, bool wrap) {
    // Without an anchor the forward walk begins at the first record of the page and the backward
    // walk at the last.
    return forward ? NextFocusableObject(context, anchor, wrap)
                   : PreviousFocusableObject(context, anchor, wrap);
}

} // namespace

ObjectShortcut GetObjectShortcut(FormRecordHandle record) {
    ObjectShortcut shortcut;
    if (!record || !*record || (*record)->type != kActiveObjectRecordType) return shortcut;
    const ActiveObjectRecord* active = RecordAs<ActiveObjectRecord>(record);
    // The low byte holds the character and the high byte the key code: 0x2341 gives character 0x41
    // and key code 0x23. The modifiers have a word of their own.
    const uint16_t key = uint16_t(active->varWordA);
    shortcut.character = uint8_t(key & 0xFF);
    shortcut.keyCode = uint8_t(key >> 8);
    shortcut.modifiers = uint16_t(active->varWordB);
    return shortcut;
}

void SetObjectShortcut(FormRecordHandle record, const ObjectShortcut& shortcut) {
    if (!record || !*record || (*record)->type != kActiveObjectRecordType) return;
    ActiveObjectRecord* active = RecordAs<ActiveObjectRecord>(record);
    // Packs the two bytes the way GetObjectShortcut splits them; the shift binds tighter than the
    // or, so key code 0x23 and character 0x41 make 0x2341.
    active->varWordA = int16_t(uint16_t(shortcut.keyCode) << 8 | shortcut.character);
    active->varWordB = int16_t(shortcut.modifiers);
}

// True means that nothing refused the change, not that the object now has the focus: it is also
// the answer when the object cannot take the focus, or lies inside the subform that is focused. A
// caller that depends on the focus must test HasFocus afterwards, as ApplyPendingFocus does. A
// null object asks the current one to leave, and answers false when there is none.
bool FormContextSetFocusObject(saisierec* p, VFormObject* object, int32_t direction) {
    if (!p) return false;
    FocusChange change(p);
    VFormObject* const current = FocusedObject(p);
    bool answer = false;
    if (!object) {
        answer = current ? current->LeaveObject(true, true) : false;
    } else if (object->HasFocus()) {
        BringFormForward(p, direction);
        // A plug-in area the user chose is left where it is; every other case scrolls the object
        // into view.
        if (!(IsPluginArea(object) && direction == kFocusByUser)) object->ScrollIntoView();
        answer = true;
    } else {
        // Asked before the current object leaves, so that a target which cannot take the focus
        // does not cost the current object its own.
        const bool ok = object->CanTakeFocus(direction);
        answer = true;
        bool insideSubform = false;
        if (current) {
            VFormContext* const own = SubformOwnContext(current);
            if (own && own == object->GetFormContext()) {
                // The target belongs to the focused subform's own context, so the subform is not
                // asked to leave and the focusing step below is skipped.
                insideSubform = true;
            } else if (!ok) {
                // The current object stays focused and is merely redrawn; the answer is true.
                answer = RedrawCurrentObject(p);
            } else {
                answer = current->LeaveObject(true, false);
                // Crossing a subform boundary can take two departures: once the inner object has
                // left, whatever holds the focus then, such as the subform object itself, must
                // leave too. Between two objects of the same subform both sides compare equal and
                // the second step is skipped.
                if (answer && HoldingSubformContext(p, current) != HoldingSubformContext(p, object))
                    if (VFormObject* now = FocusedObject(p)) answer = now->LeaveObject(true, false);
            }
        }
        if (answer && ok && !insideSubform) {
            BringFormForward(p, direction);
            object->FocusObject(direction);
            // The focus is read again because the object that holds it after FocusObject need not
            // be the one passed in.
            VFormObject* const now = FocusedObject(p);
            if (now && !(IsPluginArea(object) && direction == kFocusByUser)) now->ScrollIntoView();
        }
    }
    return answer;
}

// Tabs to the next or previous object. Inside a list context the walk does not wrap, so passing
// its edge continues in the record form around the subform; other contexts wrap on their own page.
// A beep and false tell that no object was found.
bool MoveFocusInEntryOrder(saisierec* p, bool forward) {
    if (!p) return false;
    VFormObject* const current = CurrentNonSubformObject(p);
    if (!current) {
        // The anchor is the focused subform object, if any.
        VFormObject* const anchor = FocusedObject(p);
        // A list form with nothing focused has no starting point, so the key does nothing there.
        if (!anchor && p->IsListMode()) return false;
        VFormObject* next = NeighbourOf(p, anchor, forward, true);
        return next && FormContextSetFocusObject(p, next, kFocusByEntryOrder);
    }
    FocusChange change(p);
    // The object must leave before a neighbour is looked for. A pending reference found at this
    // point wins over the tab order: the move stops and ApplyPendingFocus decides where the focus
    // goes.
    if (!current->LeaveObject(true, false) || p->pendingFocusRef) return false;
    VFormContext* const own = current->GetFormContext() ? current->GetFormContext() : p;
    VFormObject* neighbour = NeighbourOf(own, current, forward, !own->IsListMode());
    if (neighbour) return FormContextSetFocusObject(p, neighbour, kFocusByEntryOrder);
    if (own != static_cast<VFormContext*>(p)) {
        // Past the edge of a subform: the object after (or before) the subform's own object
        // in the record form.
        VFormObject* holder = nullptr;
        // The holder is found by comparing contexts along the record form's page; it then serves
        // as the anchor, so the walk resumes right beside the subform.
        for (FormRecordHandle r = p->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
            if (SubformOwnContext(ObjectOf(r)) == own) holder = ObjectOf(r);
        if (holder)
            if (VFormObject* next = NeighbourOf(p, holder, forward, true))
                return FormContextSetFocusObject(p, next, kFocusByEntryOrder);
    }
    SysBeep(1);
    return false;
}

// Zero counts as forward.
bool FormContextMoveFocus(saisierec* context, int32_t direction) {
    return MoveFocusInEntryOrder(context, direction >= 0);
}

// Reading the rejection also clears it, so a second call for the same refusal can answer
// differently. The pending field test is not cleared here.
bool FormContextFocusRefused(saisierec* context, VFormObject* object) {
    if (!context) return false;
    const bool rejected = context->entryRejected != 0;
    context->entryRejected = 0;
    return rejected || IsPendingGotoField(context, object);
}

void FormContextSetObjectRef(saisierec* context, VFormObjectRef* reference) {
    if (!context) return;
    // The new reference is retained before the old one is released, so setting the same reference
    // again cannot drop its last count in between. The context owns one count until it is replaced
    // or ApplyPendingFocus releases it.
    if (reference) reference->Retain();
    if (auto* previous = static_cast<VFormObjectRef*>(context->pendingFocusRef))
        previous->Release();
    context->pendingFocusRef = reference;
    context->pendingFocusIndex = kNoPendingFocusIndex;
    context->pendingFocusFlag = 0;
}

void FormContextSetObjectRefWithArgument(saisierec* context, VFormObjectRef* reference,
                                         int32_t argument) {
    if (!context) return;
    FormContextSetObjectRef(context, reference);
    // The index and flag are set after the call above, which resets both.
    context->pendingFocusIndex = argument;
    context->pendingFocusFlag = 1;
}

// Carries out the focus request left in the context, once no method is running. Without a request
// it checks that the current object may still keep the focus, and moves on or leaves when it may
// not.
void ApplyPendingFocus(saisierec* p) {
    if (!p || p->methodDepth != 0) return;
    auto* target = static_cast<VFormObjectRef*>(p->pendingFocusRef);
    const int32_t argument = p->pendingFocusIndex;
    const bool withArgument = p->pendingFocusFlag != 0;
    // The request is taken out of the context before anything moves. A new request made during the
    // focus change then lands in empty fields and survives for the next call, and its setter
    // cannot release the reference still used here.
    p->pendingFocusRef = nullptr;
    p->pendingFocusIndex = kNoPendingFocusIndex;
    p->pendingFocusFlag = 0;
    VFormObject* const current = FocusedObject(p);
    // While the focus sits on the rejected field, the request is dropped without being applied;
    // its reference is still released at the end.
    if (!IsPendingGotoField(p, current)) {
        if (target) {
            for (FormRecordHandle r = p->GetPageObjects(); r; r = FormRecordFromRef((*r)->next)) {
                VFormObject* object = ObjectOf(r);
                // A match that cannot take the focus is passed over, so a later object matching
                // the same reference may get it.
                if (!object || !object->MatchesRef(target) ||
                    !object->CanTakeFocus(kFocusByReference))
                    continue;
                // The row is selected when the object really has the focus, since a true answer
                // alone does not prove it.
                if (FormContextSetFocusObject(p, object, kFocusByReference) && withArgument &&
                    object->HasFocus())
                    object->GotoRow(argument);
                break;
            }
            // A list form's search of its rows for the reference comes with list forms.
        } else if (current && !current->CanTakeFocus(kFocusByReference)) {
            VFormObject* next = NextFocusableObject(p, current, true);
            // The wrapping walk can come round to the current object itself, which counts as
            // finding no other; the object then leaves without a successor.
            if (next && next != current) {
                FormContextSetFocusObject(p, next, kFocusByReference);
            } else {
                FocusChange change(p);
                current->LeaveObject(true, false);
            }
        }
    }
    if (target) target->Release();
}

// Answers false as soon as an object refuses to leave; with no context or nothing focused there is
// nothing to refuse. In a list form the current row is validated after the objects have left.
bool ValidateLeaveCurrentObject(saisierec* p, bool validate) {
    if (!p) return true;
    VFormObject* const object = FocusedObject(p);
    if (!object) return true;
    FocusChange change(p);
    if (!object->LeaveObject(validate, true)) return false;
    // An object that took the focus while the first one left is asked too.
    VFormObject* const now = FocusedObject(p);
    if (now && now != object && !now->LeaveObject(validate, true)) return false;
    if (p->IsListMode()) p->ValidateCurrentRow();
    return true;
}

// Asks through CanLoseFocus instead of LeaveObject; a form with nothing focused passes.
bool FocusedEntryPasses(saisierec* context) {
    VFormObject* object = FocusedObject(context);
    return !object || object->CanLoseFocus(true);
}

// Always answers true, so FormContextSetFocusObject can use it as the result when the current
// object keeps the focus.
bool RedrawCurrentObject(saisierec* p) {
    VFormObject* const object = p ? FocusedObject(p) : nullptr;
    if (!object) return true;
    object->InvalidateIfVisible(true);
    return true;
}

// Answers 2 for a control with a view, 1 for one with a record control and no view, and 0 for
// anything else; the view is tested first and wins when both exist.
int32_t CurrentObjectControlKind(saisierec* p) {
    auto* control = dynamic_cast<VFormObject_Control*>(p ? FocusedObject(p) : nullptr);
    if (!control) return 0;
    if (control->HasView()) return 2;
    return control->GetRecordControl() ? 1 : 0;
}

VFormObject* CurrentNonSubformObject(saisierec* p) {
    VFormObject* const object = p ? FocusedObject(p) : nullptr;
    return dynamic_cast<VFormObject_Subform*>(object) ? nullptr : object;
}

// A focused subform object gives its own context, and an object inside a subform gives the context
// holding it; an object of the record form gives null.
VFormContext* CurrentSubformContext(saisierec* p) {
    VFormObject* const object = p ? FocusedObject(p) : nullptr;
    if (!object) return nullptr;
    if (dynamic_cast<VFormObject_Subform*>(object)) return SubformOwnContext(object);
    return HoldingSubformContext(p, object);
}

VFormListContext* NavigationListContext(saisierec* p) {
    if (!p) return nullptr;
    // The subform whose records a sub-record form edits comes with sub-record forms.
    VFormContext* const subform = CurrentSubformContext(p);
    return AsFormListContext(subform ? subform : p);
}

// Tells whether the object is the field recorded in rejectFieldA (table) and rejectFieldB (field).
// A zero field number means none is recorded and never matches.
bool IsPendingGotoField(saisierec* p, VFormObject* object) {
    if (!p || !object || !object->GetRecord() || !*object->GetRecord()) return false;
    if ((*object->GetRecord())->type != kFieldRecordType) return false;
    const FieldRecord* field = RecordAs<FieldRecord>(object->GetRecord());
    int32_t a = field->tableNumber;
    int32_t b = p->rejectFieldA;
    const int32_t formTable = p->tableNumber;
    // Table 0 stands for the form's own table on either side. With form table 3, a field of table
    // 3 matches a recorded 0, which becomes 3, and a field of table 0 matches a recorded 3, which
    // becomes 0. A field of table 4 does not match a recorded 0.
    if (a != 0 && b == 0) b = formTable;
    if (a == 0 && b == formTable) b = 0;
    return p->rejectFieldB != 0 && p->rejectFieldB == field->fieldNumber && a == b;
}

// A null node gives the first record. Wrapping from the last record gives the first, except on a
// page of one record, where null keeps a walk from stepping in place.
FormRecordHandle NextNode(VFormContext* context, FormRecordHandle node, bool wrap) {
    if (!context) return nullptr;
    const FormRecordHandle first = context->GetPageObjects();
    if (!node) return first;
    const FormRecordHandle next = FormRecordFromRef((*node)->next);
    if (next) return next;
    return wrap && node != first ? first : nullptr;
}

FormRecordHandle PreviousNode(VFormContext* context, FormRecordHandle node, bool wrap) {
    if (!context) return nullptr;
    FormRecordHandle previous = nullptr;
    for (FormRecordHandle r = context->GetPageObjects(); r; r = FormRecordFromRef((*r)->next)) {
        // The chain links forward only, so the predecessor is the record seen just before. The
        // first record gives null even with wrap; WalkFocusable does that wrap itself. A node that
        // is not on this page also gives null.
        if (node && r == node) return previous;
        previous = r;
    }
    // A null start with wrap answers the last record.
    return !node && wrap ? previous : nullptr;
}

bool NodeCanTakeFocus(FormRecordHandle node, int32_t direction) {
    VFormObject* const object = ObjectOf(node);
    // The object's whole focus test: shown on the current page and an active object (a static
    // text or picture never takes the focus), then its own rules for the direction.
    return object && object->CanBeFocused(direction, -1);
}

namespace {

// One full turn of the page from the record after (or before) the start, answering the first
// record whose object takes the focus in entry order. Going backwards, the walk wraps from the
// first record to the last when asked to.
FormRecordHandle WalkFocusable(VFormContext* context, FormRecordHandle start, bool forward,
                               bool wrap) {
    if (!context || !context->GetPageObjects()) return nullptr;
    auto step = [&](FormRecordHandle r) {
        if (forward) return NextNode(context, r, wrap);
        FormRecordHandle previous = PreviousNode(context, r, wrap);
        if (!previous && r && wrap) {
            previous = PreviousNode(context, nullptr, true);
            // On a page of one record the last is the start itself, so there is nowhere to step.
            if (previous == r) previous = nullptr;
        }
        return previous;
    };
    FormRecordHandle r = step(start);
    const FormRecordHandle first = r;
    // The page's records bound the walk, whatever the chain does.
    int32_t guard = 0;
    for (FormRecordHandle c = context->GetPageObjects(); c; c = FormRecordFromRef((*c)->next))
        ++guard;
    // With records A, B and C, a wrapping forward walk from B tests C, A and then B, and stops
    // when it would reach C again. The start is tested last, so it can be the answer when no other
    // object takes the focus. The guard allows one pass more than the page has records.
    while (r && guard-- >= 0) {
        if (NodeCanTakeFocus(r, kFocusByEntryOrder)) return r;
        r = step(r);
        if (r == first) break;
    }
    return nullptr;
}

} // namespace

FormRecordHandle NextFocusableNode(VFormContext* context, FormRecordHandle node, bool wrap) {
    return WalkFocusable(context, node, true, wrap);
}

VFormObject* NextFocusableObject(VFormContext* context, VFormObject* object, bool wrap) {
    return ObjectOf(WalkFocusable(context, object ? object->GetRecord() : nullptr, true, wrap));
}

VFormObject* PreviousFocusableObject(VFormContext* context, VFormObject* object, bool wrap) {
    FormRecordHandle start = object ? object->GetRecord() : nullptr;
    if (!start) {
        // Without a start the walk begins at the last record itself.
        const FormRecordHandle last = PreviousNode(context, nullptr, true);
        // The walk tests from the record before its start, so the last record has to be tested
        // here or it would be skipped or come last.
        if (NodeCanTakeFocus(last, kFocusByEntryOrder)) return ObjectOf(last);
        start = last;
        if (!start) return nullptr;
    }
    return ObjectOf(WalkFocusable(context, start, false, wrap));
}

// The key word has the character in its low byte and the key code in its high byte. A zero
// character means no shortcut and matches nothing.
bool EventMatchesShortcut(const EventRecord& event, uint16_t key, uint16_t modifiers) {
    if (!IsKeyEvent(event)) return false;
    const uint8_t character = uint8_t(key & 0xFF);
    if (character == 0) return false;
    const uint8_t typed = uint8_t(event.message & charCodeMask);
    if (Folded(typed) != Folded(character)) return false;
    // Modifiers outside the mask are ignored on both sides; those inside must agree exactly, so an
    // extra one held down prevents the match.
    if ((event.modifiers & kShortcutModifierMask) != (modifiers & kShortcutModifierMask))
        return false;
    // Function keys all send the same character, so the key code has to tell them apart. For other
    // characters the key code is not compared.
    if (character == kFunctionKeyCharacter &&
        uint8_t((event.message & keyCodeMask) >> 8) != uint8_t(key >> 8))
        return false;
    return true;
}

VFormObject* FindShortcutObject(VFormContext* context, const EventRecord& event,
                                bool defaultButton) {
    if (!context || !IsKeyEvent(event)) return nullptr;
    for (FormRecordHandle r = context->GetPageObjects(); r; r = FormRecordFromRef((*r)->next)) {
        if ((*r)->type != kActiveObjectRecordType) continue;
        VFormObject* const object = ObjectOf(r);
        if (!object) continue;
        // The first default button on the page is answered for any key event; neither the typed
        // key nor the disabled state is looked at here, so a caller that cares must test them.
        if (defaultButton) {
            if (RecordAs<ActiveObjectRecord>(r)->displayKind == kDefaultButtonDisplayKind)
                return object;
            continue;
        }
        const ObjectShortcut shortcut = GetObjectShortcut(r);
        const uint16_t key = uint16_t(uint16_t(shortcut.keyCode) << 8 | shortcut.character);
        if (!EventMatchesShortcut(event, key, shortcut.modifiers)) continue;
        // A disabled object does not take its shortcut; the walk goes on.
        if (!object->IsDisabled()) return object;
    }
    return nullptr;
}

// Records whether a modal-layer window has something to act on: a default button or an object that
// takes the focus in entry order. List forms, windows of other layers and the window that already
// is the modal focus window keep their state.
void UpdateWindowModalState(saisierec* context) {
    if (!context || context->IsListMode() || !context->window) return;
    WindowRef const window = context->window;
    if (GetModalFocusWindow() == window || GetWindowTypeCode(window) != kLayerModal) return;
    bool active = false;
    for (FormRecordHandle r = context->GetPageObjects(); r && *r && !active;
         r = FormRecordFromRef((*r)->next)) {
        if ((*r)->type == kActiveObjectRecordType &&
            RecordAs<ActiveObjectRecord>(r)->displayKind == kDefaultButtonDisplayKind) {
            active = true;
            break;
        }
        // One focusable object is enough; the loop condition ends the walk on it.
        active = NodeCanTakeFocus(r, kFocusByEntryOrder);
    }
    SetWindowModalState(window, active);
}
