// The documents the document commands opened, registered by the reference number of their open
// data fork. A number that a method gives as a document reference is used only while it is
// registered: a stale or forged number answers -51 (a closed reference) and never reaches a
// file the application holds for itself (the structure, a data segment, a resource file).
//
// Process-wide, like the file system's table of open forks that it mirrors: a document opened
// in one process may be read or closed in another. The built-in commands' removal (their entry
// of the process-wide table, at shut-down and between tests) closes what is left.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

// The answer for a number outside the registry.
constexpr OSErr kClosedDocumentReference = rfNumErr;

// Registers the open fork as a document; 0 is never registered.
void RegisterDocumentReference(int16_t file);
// The fork's reference number when the number (all 32 bits of it) is a registered document,
// else 0.
int16_t DocumentFileOfReference(int32_t reference);
// Closes the registered document and takes it out of the registry: the close's result, kept
// as the last error. A number outside the registry closes nothing and answers -51, also kept.
OSErr CloseDocumentReference(int32_t reference);
int32_t OpenDocumentCount();
// Closes every registered document.
void CloseAllDocumentReferences();
