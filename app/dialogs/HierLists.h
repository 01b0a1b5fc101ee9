// Hierarchical lists, least form: items with a text (a length-byte string) and a 32-bit
// reference, each under a parent item (0: the top level), kept in the order they were appended
// until sorted. The lists that the built-in dialogs show (the login dialog's user names) are
// built with these calls; the dialogs' own lists replace this in place.
#pragma once

#include <cstdint>

struct HListRecord;
using HListRef = HListRecord*;

// A new empty list, or null when memory fails.
HListRef HListInit();
void HListDispose(HListRef list);
// Appends an item under the item whose reference is `parent` (0: the top level); false when
// memory fails or the parent is not in the list.
bool HListAppendItem(HListRef list, int32_t parent, const unsigned char* text, int32_t reference);
// Sorts the items under each parent by their texts (the system's text order), ascending or
// descending; items of equal texts keep their order.
void HListSort(HListRef list, bool ascending);
int32_t HListCountItems(HListRef list);
// Item index (0 first): its text (out holds 256 bytes), reference and parent; false outside
// the list.
bool HListGetItem(HListRef list, int32_t index, unsigned char* text, int32_t* reference,
                  int32_t* parent);

// An item's icon (0: none), and the width of the list's icon column (0 when never set).
bool HListSetItemIcon(HListRef list, int32_t index, int16_t icon);
int16_t HListGetItemIcon(HListRef list, int32_t index);
void HListSetIconColumnWidth(HListRef list, int16_t width);
int16_t HListGetIconColumnWidth(HListRef list);
// The size of icon (or picture) id from the resource chain: an 'ics#' is 16 by 16, an 'ICN#'
// 32 by 32, a 'PICT' its frame; false when there is none.
bool GetIconOrPictureSize(int16_t id, int16_t* width, int16_t* height);

// The field lists of the storage engine (storage/records/RecordServices.h): lists made with the calls
// above and handed to the engine as numbers, looked up among the live ones before use; an
// item is numbered by its place in its list (1 first).
void InstallStorageListServices();
void RemoveStorageListServices();
// The list of a number the engine was given, or null.
HListRef StorageListOf(int32_t number);

// The user lists, alerts and login dialog of database access (access/AccessServices.h): lists
// through the calls above, stored in the list variables of the dialogs run pass by pass
// (dialogs/DialKzDialogs.h), which also serve the login dialog; the error alert of STR# 91
// through ErrorAlertOS; the access-denied alert, items 5 and 6 of STR# 56, as an attention
// alert.
void InstallAccessDialogServices();
void RemoveAccessDialogServices();
