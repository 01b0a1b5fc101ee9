// Dialog Manager: the procedure pointers of user items.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

typedef struct OpaqueDialogPtr* DialogRef;
typedef int16_t DialogItemIndex;

// Draws a user item of a dialog.
typedef void (*UserItemProcPtr)(DialogRef theDialog, DialogItemIndex itemNo);
// In this native build a procedure pointer calls the procedure directly.
typedef UserItemProcPtr UserItemUPP;

UserItemUPP NewUserItemUPP(UserItemProcPtr userRoutine);
// Null is ignored.
void DisposeUserItemUPP(UserItemUPP userUPP);

} // extern "C"
