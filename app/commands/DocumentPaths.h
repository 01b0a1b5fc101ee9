// How the document commands find the document a name or a path names: a name without a folder
// part lies in the default folder (the open structure's), a colon path in the folder it names,
// which must exist (-43). A name too long for an FSSpec goes through its long form
// (the dialogs' MakeFSSpecFromLongName).
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"

// The document's name or path from parameter n: an inline string's string, a text's first 255
// bytes. False when the parameter holds none (name empty).
bool DocumentNameParameter(const CommandCall* call, int16_t n, Str255 name);

// Where a document lies: the folder and the name in it.
struct DocumentPlace {
    int16_t volume = 0;
    int32_t folder = 0;
    Str255 name = {0};
};
// The folder and name of the path; -43 when a named folder is not there.
OSErr PlaceOfDocument(ConstStr255Param path, DocumentPlace* place);
// The FSSpec of the document at the place; -43 (with the FSSpec filled)
// when the folder holds no such item.
OSErr SpecOfDocument(const DocumentPlace& place, FSSpec* spec);
// Both steps: the FSSpec of the item the path names.
OSErr SpecOfDocumentPath(ConstStr255Param path, FSSpec* spec);

// Whether the file is one of the open database's: its structure or the structure's companion, a
// data segment (the data file is the first) or the data file's companion. The application holds
// them while the database is open, also when no fork of one is open at the moment, so the
// document commands treat them as busy (-47) and never delete or replace them.
bool IsOpenDatabaseFile(const FSSpec& spec);
