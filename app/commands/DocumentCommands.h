// The document commands: 264 opens a document, 265 opens it at its end, 266 creates it (one
// implementation with the append and create flags), 267 closes it, 159 deletes one and 905
// lets the user choose documents.
//
// A document reference is the reference number of the document's open data fork, answered in a
// time cell (0 when nothing was opened) and registered (commands/DocumentReferences.h) until
// 267 closes it: 267 closes registered documents only, any other number answering -51 with no
// file touched. A name or path is resolved without a dialog, an empty one lets the user choose
// (commands/CommandDialogs.h); "DOCUMENT" holds the full path of the document last chosen.
//
// 266 replaces an existing document of the name; a file the application holds open (the
// structure and its companion, a data segment, a resource file, an open document) is busy: the
// command answers -47 with the create alert, and the file stays as it was. 159 refuses such a
// file the same way, and 264 and 265 open the open database's files for reading only.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kOpenDocumentCommand = 264;
constexpr int16_t kAppendToDocumentCommand = 265;
constexpr int16_t kCreateDocumentCommand = 266;
constexpr int16_t kCloseDocumentCommand = 267;
constexpr int16_t kDeleteDocumentCommand = 159;
constexpr int16_t kChooseDocumentsCommand = 905;

// Messages of the file error alert.
constexpr int16_t kOpenDocumentAlert = 75;
constexpr int16_t kCreateDocumentAlert = 76;
constexpr int16_t kDeleteDocumentAlert = 110;

// The open modes of 264 to 266; any other number leaves the command's default permission.
constexpr int32_t kModeReadWrite = 0;
constexpr int32_t kModeWriteOnly = 1;
constexpr int32_t kModeReadOnly = 2;
constexpr int32_t kModeChooseOnly = 3;

// The default types: a new document's, and all types when opening.
constexpr OSType kNewDocumentType = 0x54455854; // 'TEXT'
constexpr OSType kAnyDocumentType = 0x40404040; // '@@@@'

// The process variable of the document last chosen, and the most it keeps.
constexpr uint8_t kDocumentVariable[] = "\x08"
                                        "DOCUMENT";
constexpr int32_t kDocumentPathMax = 255;

// 264 to 266, by the call's command number.
void OpenDocumentCommand(CommandCall* call);
void CloseDocumentCommand(CommandCall* call);
void DeleteDocumentCommand(CommandCall* call);
void ChooseDocumentsCommand(CommandCall* call);

// Creates the file with the application's creator and the type, an existing file of the name
// deleted and made again. A file the application holds open (the open database's files, a file
// with an open fork: a document, a resource file) is busy (-47) and a folder of the name stays
// (-48); both are left as they were.
OSErr CreateReplacingFile(const FSSpec& spec, OSType type);

// "DOCUMENT" receives the path (at most 255 bytes): an inline-string variable keeps its form,
// shortened to its capacity; any other becomes a text.
void StoreDocumentVariable(const uint8_t* path, int32_t length);
