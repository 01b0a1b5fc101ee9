#include "language/EntryHooks.h"

void UnusedEntryHook() {}
