#include "forms/execution/FormActivation.h"

#include "forms/execution/FormWindowEvents.h"

void HandleActivate(FormHandlerState&) {}

void HandleUpdate(FormHandlerState&) {}

void IdlePass(saisierec*) {}

void NotifySaveRecord(saisierec*) {}
