// The built-in dialogs on forms run pass by pass, least form: a dialog keeps its variables by
// name (texts, the enterable and visible states, a hierarchical list with its selection) and
// the variable that has the focus; each pass of its modal loop is answered by the responder
// installed (a script, in tests), and cancelled when there is none, as the headless
// application does. A dialog of a process that is asked to abort comes back cancelled. The
// form engine replaces this with the real dialogs.
//
// Variable and object names are length-byte strings compared without regard to case. Nothing
// of a dialog's variables is ever written out (a password may be among them).
#pragma once

#include <cstdint>

struct DialKzDialog;
struct HListRecord;
using HListRef = HListRecord*;

// What one pass answers: the name of the last object hit (length-byte, empty for none), and
// whether the dialog was validated or cancelled.
struct DialKzAnswer {
    unsigned char hit[256];
    bool validated;
    bool cancelled;
};

// Answers one pass of the dialog on the named form; it may read and change the dialog's
// variables meanwhile. The answer starts with no object hit, neither validated nor cancelled.
using DialKzResponder = void (*)(DialKzDialog* dialog, const unsigned char* form,
                                 DialKzAnswer* answer);
// Null removes the responder: every pass is cancelled.
void SetDialKzResponder(DialKzResponder responder);

// A new dialog without variables, or null when memory fails.
DialKzDialog* DialKzNewDialog();
// Opens the dialog on the named form; false for an empty name or a dialog already open.
bool DialKzOpenDialog(DialKzDialog* dialog, const unsigned char* form);
// One pass of the open dialog's modal loop: true when it was validated or cancelled, with the
// last object hit (hit: 256 bytes, may be null) and the cancelled flag.
bool DialKzModalDialog(DialKzDialog* dialog, unsigned char* hit, bool* cancelled);
// Forgets the validation of the last pass.
void DialKzClearValidated(DialKzDialog* dialog);
bool DialKzIsValidated(const DialKzDialog* dialog);
// Closes the dialog and frees it (a list stored in it stays its owner's).
void DialKzCloseDialog(DialKzDialog* dialog);
// Whether the pointer is a dialog made here and not yet closed.
bool DialKzIsLive(const void* dialog);

void DialKzSetString(DialKzDialog* dialog, const unsigned char* variable,
                     const unsigned char* text);
// out holds 256 bytes; false, and the empty text, for a variable the dialog does not have.
bool DialKzGetString(const DialKzDialog* dialog, const unsigned char* variable, unsigned char* out);
void DialKzSetEnterable(DialKzDialog* dialog, const unsigned char* variable, bool enterable);
bool DialKzIsEnterable(const DialKzDialog* dialog, const unsigned char* variable);
void DialKzShowHideVariable(DialKzDialog* dialog, const unsigned char* variable, bool show);
bool DialKzIsVisible(const DialKzDialog* dialog, const unsigned char* variable);
void DialKzGotoVariable(DialKzDialog* dialog, const unsigned char* variable);
// The variable that has the focus (out: 256 bytes), empty for none.
void DialKzGetFocus(const DialKzDialog* dialog, unsigned char* out);
bool DialKzNameEquals(const unsigned char* name, const unsigned char* other);

// Shows the list in the hierarchical list variable, nothing selected; the list stays the
// caller's and must outlive its use by the dialog.
void DialKzSetHList(DialKzDialog* dialog, const unsigned char* variable, HListRef list);
// Selects the item of the variable's list with this reference; false when there is none.
bool DialKzSelectHListItem(DialKzDialog* dialog, const unsigned char* variable, int32_t reference);
// The selected item: its reference and text (256 bytes); false when nothing is selected.
bool DialKzGetListCurrentItem(const DialKzDialog* dialog, const unsigned char* variable,
                              int32_t* reference, unsigned char* text);

// A number variable: a check box, a radio button, or the selected element of an array (1
// first, 0 none); 0 for a variable the dialog lacks.
void DialKzSetLong(DialKzDialog* dialog, const unsigned char* variable, int32_t value);
int32_t DialKzGetLong(const DialKzDialog* dialog, const unsigned char* variable);
// The elements of an array variable: texts (length-byte strings) or numbers; its selection is
// its number (DialKzSetLong). Element n is 1-based; an element outside the array reads empty
// (false) or 0.
void DialKzSetTextArray(DialKzDialog* dialog, const unsigned char* variable,
                        const unsigned char* const* items, int32_t count);
void DialKzSetLongArray(DialKzDialog* dialog, const unsigned char* variable, const int32_t* items,
                        int32_t count);
int32_t DialKzCountArray(const DialKzDialog* dialog, const unsigned char* variable);
bool DialKzGetArrayText(const DialKzDialog* dialog, const unsigned char* variable, int32_t element,
                        unsigned char* out);
int32_t DialKzGetArrayLong(const DialKzDialog* dialog, const unsigned char* variable,
                           int32_t element);
// Whether the object of a variable can be used (a button, a list); true for one never set.
void DialKzSetEnable(DialKzDialog* dialog, const unsigned char* variable, bool enabled);
bool DialKzIsEnabled(const DialKzDialog* dialog, const unsigned char* variable);
