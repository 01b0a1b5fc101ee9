// The array variables of a dialog on a form: the list objects, pop-up menus, scrollable areas
// and picture lists of its form show them. Created, set, appended to, read, searched and
// deleted from here, and text arrays filled from string lists, text lists and menus. The
// operations work on the dialog's table itself (DialKzGetVariable / DialKzSetVariable of
// DialKzVariables.h, no switching) and reach the elements through the language's element
// functions (language/LanguageArrays.h), which check every index against the array.
//
// Names are zero-terminated, as in DialKzVariables.h. Element numbers start at 1; element 0
// exists in every array. A setter given an element number below 0 or above the count appends
// instead (count + 1); a variable of a kind the operation does not take is left alone. When an
// element cannot be added (memory) the count stays.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

struct DataFileContext;
struct DialKzRecord;

// The width of the string arrays that DialKzNewArrayString makes (a length byte and 79
// characters).
constexpr int16_t kDialKzStringArrayWidth = 80;
// The most characters DialKzGetArrayString answers.
constexpr int32_t kDialKzArrayStringMax = 79;
// The resource kinds the text arrays fill from.
constexpr ResType kDialKzStringListType = 0x53545223; // 'STR#'
constexpr ResType kDialKzTextListType = 0x54585423;   // 'TXT#'
constexpr ResType kDialKzMenuType = 0x4D454E55;       // 'MENU'

// ---- Creation: the previous value is freed, then the variable is an empty array ----

bool DialKzNewArrayString(DialKzRecord* record, const char* name);
bool DialKzNewArrayText(DialKzRecord* record, const char* name);
bool DialKzNewArrayLong(DialKzRecord* record, const char* name);
bool DialKzNewArrayReal(DialKzRecord* record, const char* name);
bool DialKzNewArrayPicture(DialKzRecord* record, const char* name);
bool DialKzNewArrayDate(DialKzRecord* record, const char* name);
bool DialKzNewArrayBoolean(DialKzRecord* record, const char* name);

// ---- Setting an element (or appending) ----

// Text and string arrays; an element of a string array of width w holds its length byte and at
// most w - 1 characters, so a longer string is cut to w - 1.
void DialKzSetArrayString(DialKzRecord* record, const char* name, int32_t element,
                          ConstStr255Param value);
// Text and string arrays: a copy of the handle's text.
void DialKzSetArrayText(DialKzRecord* record, const char* name, int32_t element, Handle text);
// Real, integer and long arrays; an integer array keeps the low 16 bits.
void DialKzSetArrayLong(DialKzRecord* record, const char* name, int32_t element, int32_t value);
// Real, integer and long arrays: set into an integer or long element the value is truncated
// toward zero, appended it is rounded to the nearest integer (ties to even).
void DialKzSetArrayReal(DialKzRecord* record, const char* name, int32_t element, double value);
// Picture arrays: a copy of the handle (null stays null; an entry without picture when the copy
// fails); the picture it replaces is freed.
void DialKzSetArrayPicture(DialKzRecord* record, const char* name, int32_t element, Handle picture);
void DialKzSetArrayDate(DialKzRecord* record, const char* name, int32_t element, int16_t day,
                        int16_t month, int16_t year);
void DialKzSetArrayBoolean(DialKzRecord* record, const char* name, int32_t element, bool value);

// Picture arrays: appends a copy of each 'PICT' resource of the ids (an entry without picture
// for one that is missing or cannot be copied).
void DialKzSetArrayPictureFromResources(DialKzRecord* record, const char* name, const int16_t* ids,
                                        int32_t count);

// Array kinds only: the language's element deletion (a position below 1 starts at 1, the count
// is cut at the end, what the elements own freed).
void DialKzDeleteArrayElements(DialKzRecord* record, const char* name, int32_t position,
                               int32_t count);

// Arrays of kinds 13 to 22: the elements sorted by their own values, ascending or descending,
// with the language's multi-array sort (element 0 stays); other variables are left alone.
void DialKzSortArray(DialKzRecord* record, const char* name, bool ascending);

// ---- Text arrays filled from resources: a new array, element 0 empty ----

// Items 1, 2, ... of the 'STR#' list up to the first empty one (a missing list gives the empty
// array).
void DialKzSetArrayFromStringList(DialKzRecord* record, const char* name, int16_t id);
// Each counted item of the 'TXT#' resource (a missing one leaves the variable alone).
void DialKzSetArrayFromTextList(DialKzRecord* record, const char* name, int16_t id);
// One element per item of the menu, installed or loaded from its 'MENU' resource (none: the
// variable is left alone).
void DialKzSetArrayFromMenu(DialKzRecord* record, const char* name, int16_t id);
// By the resource kind ('STR#', 'TXT#' or 'MENU'); another kind changes nothing.
void DialKzSetArrayTextFromResource(DialKzRecord* record, const char* name, ResType kind,
                                    int16_t id);

// The flag that asks for the structure's display titles (the title list) in the table and field
// lists.
constexpr int32_t kDialKzTitledListsFlag = 911;

// The names of the open structure's tables: without titled (or without a title list) every
// table not marked invisible, in table order; with titled and a title list its entries in
// their order (at most as many as there are tables), each by its display name, skipping the
// invisible tables and those that hold only subtable fields unless the current process is the
// design process. No database gives the empty array.
void DialKzSetArrayTextFromTableList(const DataFileContext* db, DialKzRecord* record,
                                     const char* name, bool titled);
// The names of a table's fields: with titled and a title list the table is the one at that
// position of the titled table list and its entry's field titles (when it titles fields) are
// listed in their order; otherwise the table of that number and the names of its fields not
// hidden, in field order. With a filter (zero-terminated, null: none) only the fields whose
// type code is one of its characters. A table outside the list (and no database) gives the
// empty array.
void DialKzSetArrayTextFromFieldList(const DataFileContext* db, DialKzRecord* record,
                                     const char* name, int32_t table, bool titled,
                                     const char* typeFilter);
// Elements from a text, its lines ended by returns (the characters below 32 after each line
// skipped): mode 0 one element per line, cut into pieces of 255 characters; 1 the first cell
// of every line (up to the first tab, at most 255 characters); 2 one element per column of the
// first line, holding that column's cells of all lines each followed by a tab (at most 255
// characters, a character below 32 ends a cell); 3 the cells of the first line; other modes
// the empty array.
void DialKzSetArrayTextFromText(DialKzRecord* record, const char* name, Handle text, int16_t mode);

// ---- Reads and searches ----

// The element count; -1 for a variable that is no array.
int32_t DialKzGetArraySize(DialKzRecord* record, const char* name);
double DialKzGetArrayReal(DialKzRecord* record, const char* name, int32_t element);
int32_t DialKzGetArrayLong(DialKzRecord* record, const char* name, int32_t element);
bool DialKzGetArrayBoolean(DialKzRecord* record, const char* name, int32_t element);
// out: 256 bytes, at most 79 characters of a text or string element.
void DialKzGetArrayString(DialKzRecord* record, const char* name, int32_t element, uint8_t* out);
// The handle is emptied, then takes the text element's characters; false when there is no such
// element or the handle could not grow.
bool DialKzGetArrayText(DialKzRecord* record, const char* name, int32_t element, Handle text);
// The first element from start on that holds the value; -1 for none.
int32_t DialKzFindArrayLong(DialKzRecord* record, const char* name, int32_t value, int32_t start);
int32_t DialKzFindArrayReal(DialKzRecord* record, const char* name, double value, int32_t start);
int32_t DialKzFindArrayString(DialKzRecord* record, const char* name, ConstStr255Param value,
                              int32_t start);
