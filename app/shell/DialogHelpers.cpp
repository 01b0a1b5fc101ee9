/*
 * Gives the low-memory alert an empty body: callers continue at once.
 */
#include "shell/DialogHelpers.h"

void RunLowMemoryDialog() {}
