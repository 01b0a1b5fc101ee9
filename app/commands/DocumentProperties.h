// The document property commands: what the file system records about a document and where an
// open document stands. 477 reads and 478 changes the locked and invisible states and the
// creation and modification dates and times; 479 answers a document's size (of an open
// document or of a path, its resource fork with `*`), 480 sets an open document's size, 481
// answers and 482 moves its position; 528 and 529 answer the type and the creator, 530 and 531
// set them.
//
// Documents are named by their paths as the document commands name them (commands/
// DocumentPaths.h). 479 to 482 take the registered document references of commands/
// DocumentReferences.h only: any other number is a closed reference (-51), so no command here
// reaches a file the application holds for itself.
//
// The locked state is the document's write permission: locking takes every write bit, unlocking
// gives back the owner's. Type, creator and the invisible flag live in the Finder information
// of the document's companion. A 478 that unlocked a document and then fails locks it again
// before the error shows; a date or time parameter of another type keeps the stored part.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kReadDocumentPropertiesCommand = 477;
constexpr int16_t kSetDocumentPropertiesCommand = 478;
constexpr int16_t kDocumentSizeCommand = 479;
constexpr int16_t kSetDocumentSizeCommand = 480;
constexpr int16_t kDocumentPositionCommand = 481;
constexpr int16_t kSetDocumentPositionCommand = 482;
constexpr int16_t kDocumentTypeCommand = 528;
constexpr int16_t kDocumentCreatorCommand = 529;
constexpr int16_t kSetDocumentTypeCommand = 530;
constexpr int16_t kSetDocumentCreatorCommand = 531;

// The message of the file error alert these commands show.
constexpr int16_t kDocumentPropertiesAlert = 75;

void ReadDocumentPropertiesCommand(CommandCall* call);
void SetDocumentPropertiesCommand(CommandCall* call);
void DocumentSizeCommand(CommandCall* call);
void SetDocumentSizeCommand(CommandCall* call);
void DocumentPositionCommand(CommandCall* call);
void SetDocumentPositionCommand(CommandCall* call);
// 528 and 529, and 530 and 531, by the call's command number.
void DocumentTypeOrCreatorCommand(CommandCall* call);
void SetDocumentTypeOrCreatorCommand(CommandCall* call);

// Sets the item's content-modification date to now; when that equals the stored date to the
// second and fraction, one second later. The file system's status (noErr when the date could
// not be read, nothing changed then).
OSErr TouchCatalogItem(const FSRef* item);
// Whether the document's locked attribute is set (false for none or on error).
bool IsFileLocked(const FSSpec& spec);
// Writes the item's Finder type (creator false) or creator (true) as the code, the rest of its
// Finder information kept.
OSErr SetFileTypeOrCreator(const FSSpec& spec, bool creator, OSType code);
// Locks the document (every write permission taken) or unlocks it (the owner's given back).
OSErr SetFileLocked(const FSSpec& spec, bool locked);
