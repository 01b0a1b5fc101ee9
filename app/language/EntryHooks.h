// Hooks of the language runtime that other subsystems call at the start of an operation.
#pragma once

// Called once at the start of a dozen operations; it has no effect.
void UnusedEntryHook();
