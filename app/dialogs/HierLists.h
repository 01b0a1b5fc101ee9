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

// The user lists, alerts and login dialog of database access (access/AccessServices.h): lists
// through the calls above, stored in the list variables of the dialogs run pass by pass
// (dialogs/DialKzDialogs.h), which also serve the login dialog; the error alert of STR# 91
// through ErrorAlertOS; the access-denied alert, items 5 and 6 of STR# 56, as an attention
// alert.
void InstallAccessDialogServices();
void RemoveAccessDialogServices();
