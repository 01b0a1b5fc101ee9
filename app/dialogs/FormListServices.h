// The hierarchical lists for the form layer (forms/definitions/FormHierLists.h): the list
// objects and hierarchical pop-up menus of forms and the drawing of their records reach the
// lists of dialogs/HierLists.h through it. The lists' owners are the records of those objects:
// the owner view (dialogs/HierListDrawing.h) answers from the record's object its direction
// (its language, else its form's), its look, and invalidates it.
//
// Fields the form objects read and set, by their meaning for the objects: the changed flag is
// userActed, the edited-item mark lastEditedRow, the look flag triangleLook, the fixed look
// appearanceSet, the layout-pending flag lineHeightChanged, the two option flags of the
// object's extended properties editable and formScrollBarOption; the active-window flag
// windowActive and the keep-state flag keepViewState are the list's memory-only fields.
#pragma once

// Installed with the dialogs' other services (DialogsInstallation); removing puts the defaults
// back.
void InstallFormListServices();
void RemoveFormListServices();
