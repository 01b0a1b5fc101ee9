// Dialog Manager: user-item procedure pointers are the procedures themselves, as in every
// native build; nothing is allocated, so there is nothing to give back.
#include <kzmac/Dialogs.h>

extern "C" {

UserItemUPP NewUserItemUPP(UserItemProcPtr userRoutine) {
    return userRoutine;
}

void DisposeUserItemUPP(UserItemUPP) {}

} // extern "C"
