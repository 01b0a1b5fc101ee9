#include "forms/execution/FormKeys.h"

#include "forms/execution/FormWindowEvents.h"

void HandleKey(FormHandlerState&) {}
