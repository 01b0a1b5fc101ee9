// The hierarchical list commands: a method builds, changes, reads, selects, sorts and copies
// lists (376 to 387, 391, 624 to 626, 629 to 633), moves them to and from arrays (287, 288) and
// to and from the structure's list resources (383, 384). The lists are reached through
// commands/ListServices.h: a list parameter is a 32-bit reference, looked up among the live
// lists; one that is not live raises runtime error 68 (378 does nothing, 287 and 288 take it as
// no list). An item is addressed by reference (0: the last top-level item) or by the operator
// `*` (the current row's item).
//
// A sublist given to 376, 385 or 625 is attached only when the receiving item is not in the
// sublist's own tree: a tree that holds itself could never be walked or freed whole. A list that
// 287 or 288 names by a resource name is a list of its own made for the command and freed
// whichever way the command ends.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

// The runtime error of a list reference that is not live.
constexpr int16_t kErrorNotAList = 68;
// The messages of the error alerts of a list resource that cannot be read, or written.
constexpr int16_t kAlertListLoadFailed = 62;
constexpr int16_t kAlertListSaveFailed = 77;
// The longest list name a command takes, and what of it a name in 287 and 288 keeps.
constexpr int32_t kListNameParameterMax = 80;
constexpr int32_t kListNameFromArraysMax = 30;
// The text length of the lists these commands make.
constexpr int16_t kCommandListTextLength = 255;
// The expand icon ids that the two looks take by default.
constexpr int32_t kTriangleLookIcon = 140;
constexpr int32_t kPlusMinusLookIcon = 138;

// One implementation per command, chosen by the call's number.
void HierarchicalListCommand(CommandCall* call);
