// The native controls a record form window keeps for its objects: each with the object's number
// and a flag byte, redrawn by object and deleted with the form.
#pragma once

class VFormWindow;

// Deletes the window's list of native controls and clears it. Now: no form window keeps such a
// list yet (the objects own their controls and free them when they detach), so there is
// nothing to delete.
void DisposeObjectControlList(VFormWindow* window);
