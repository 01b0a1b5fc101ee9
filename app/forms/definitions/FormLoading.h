// Forms found by name in their table's forms list and loaded from the structure file as 'FOKz'
// resources into runtime records (shell/windows/FormRecords.h), with the inherited form's
// objects merged in front of page 0.
//
// A form's data is a form definition stream (FormStream.h) when it begins with "FORM" or its
// byte-reversed form, or the legacy layout when its first byte is 13; anything else is 9001.
//
// Forms list of a table (the table descriptor's loaded 'TFKz', big-endian): int16 count at 0,
// 4 bytes, then count entries of 270 bytes: a length-byte name of up to 31 characters (32
// bytes), the form's 'FOKz' id (int16), the rest the table definitions'. Forms are numbered
// 1..count in list order.
//
// In application-resources mode (a built-in dialog showing one of the application's own forms)
// forms are taken from the platform's resource chain instead, by id or by name.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

#include "shell/windows/FormRecords.h"

struct DataFileContext;

constexpr int32_t kFormsListHeaderSize = 6;
constexpr int32_t kFormEntrySize = 270;
constexpr int32_t kFormEntryIdAt = 32;
// Form data of no layout the loader knows.
constexpr int16_t kErrUnknownFormData = 9001;
// A form of the legacy layout (LegacyFormRecords.h): the first byte 13, the page count at 2,
// the pages' byte code from 4.
constexpr uint8_t kLegacyFormMarker = 13;
constexpr int32_t kLegacyFormHeaderSize = 4;

// The ids of the forms a load has taken in so far, which stops inheritance cycles.
using FormIdList = std::vector<int16_t>;

// The 1-based position of the first form of the table (its descriptor) named name, or 0; an
// empty name answers 0 at once.
int16_t FindFormByName(Handle tableDescriptor, const unsigned char* name);
// The same over a forms list, answering fallback when no entry matches.
int16_t FindFormIndexInList(const unsigned char* name, int16_t fallback, Handle formsList);
// The table's forms list, loaded when the descriptor holds none yet; null for none.
Handle GetTableFormsList(Handle tableDescriptor);
// The 'FOKz' id of form index (1-based) of the list; 0 outside it.
int16_t FormResourceIdAt(Handle formsList, int16_t index);

// Loads and builds form id: the header goes to the last loaded form (none when nothing was
// built), the error to the application's last-error word (0 on success). With merge set the
// inherited form is merged in, id joining loaded (or a list of its own when none is given); a
// form inherited from a table is looked up among the database's tables (none without one).
// Answers the home resource file in application-resources mode, else 0.
int16_t LoadFormResource(const DataFileContext* db, int16_t id, FormIdList* loaded, bool merge);
// Whether form id loads as a form: it is loaded and built as LoadFormResource does it without the
// merge, and what was built is disposed at once. The last-error word and the last loaded form
// are left as they were.
bool FormDefinitionReadable(const DataFileContext* db, int16_t id);
// Takes the inherited form's pages 0 and 1 into the front of the header's page 0, each record
// not yet marked marked with the inherited table and form id. Never fails the load: an
// inherited form that is missing, already loaded or cannot be read is not merged.
void MergeInheritedForm(const DataFileContext* db, FormRecordHandle header, FormIdList* loaded);

// The header the last LoadFormResource built, which its caller takes at once.
FormRecordHandle GetLastLoadedForm();
