// The commands that move a whole document fork into a BLOB and back, the bytes unchanged (the
// resource fork as raw bytes): 525 reads the data fork (or with `*` the resource fork) into the
// BLOB, 526 writes the BLOB as the fork, creating the document (type 'BLOB', the application's
// creator) when it is missing.
//
// The document is parameter 1: a name alone is taken in the default folder (the open
// structure's), a colon path in the folder it names. Errors show the file error alert naming
// the document: message 75 for 525, 76 for 526. A failing 525 leaves the BLOB as it was, and a
// fork longer than a BLOB can hold is refused (-108), never cut. A failing 526 deletes the
// document only when it made it itself: a document that was there keeps its other fork.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kDocumentToBlob = 525;
constexpr int16_t kBlobToDocument = 526;
constexpr int16_t kDocumentToBlobAlert = 75;
constexpr int16_t kBlobToDocumentAlert = 76;
constexpr OSType kBlobDocumentType = 0x424C4F42; // 'BLOB'

// 525 and 526, by the call's command number.
void DocumentBlobsCommand(CommandCall* call);
