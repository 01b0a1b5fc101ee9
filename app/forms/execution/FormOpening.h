// Opening, loading and closing a record form: the sub-handlers of the structural event kinds
// (16 open, 21 load a record, 17 close) and the operations the event handler runs with them.
//
// These are the least forms the event handler needs until the record form's own opening code
// comes: they do what the handler reads back from them and no more, as each comment says.
#pragma once

struct FormHandlerState;
class saisierec;

// Kind 16. Now: a form opened during a stop raises the count of such forms; a form whose
// objects are not built yet is loaded with its methods (the table's form of formNumber), and a
// form that cannot be loaded (no form number, or the load failed) ends the entry as refused:
// live 0, entryDone 1, entryCancelled 1. A loaded form shows its start page.
void OpenForm(FormHandlerState& state);
// Kind 21. Now: clears the entry's end marks, the drop marks and the saved value, marks the
// menu states dirty and the button states clean.
void LoadRecord(FormHandlerState& state);
// Kind 17. Now: a form opened during a stop lowers the count of such forms; a live form drops
// its saved value and deletes its detail context; the pending splitter moves go and the form
// timer stops.
void CloseForm(FormHandlerState& state);
// Before closing: frees the hierarchical lists that active objects still own. Now: the lists
// belong to the dialogs' hierarchical-list service, which comes later; there are none to free.
void DisposeFormHierLists(FormHandlerState& state);
// Delivers the pending drop. Now: the drop's target method and area event come with the form
// events and plug-in areas; delivering changes nothing yet.
void DeliverDrop(FormHandlerState& state);
// The window's modal state. Now: nothing to update (the modal windows come with the record
// forms' modal runs).
void UpdateWindowModalState(saisierec* context);
