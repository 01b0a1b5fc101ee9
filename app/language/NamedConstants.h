// The named constants of the application's 'KzK#' resources as method lines store them. A
// constant is an item "name:type:value" of such a string list; its group is the resource's id
// and its item number its place in the list. Groups below 15000 keep their numbers from one
// installation to the next, so a line stores their constants by number: the encoded reference
// (5 bytes: the byte 2, then the group id and the item number, big-endian). A constant of a
// group from 15000 on is stored by its own name. A group id below 15000 counts once (its first
// resource in the chain), ids from 15000 on count every time, as the constants table loads them.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr ResType kNamedConstantsType = 0x4B7A4B23; // 'KzK#'
constexpr int16_t kFirstNamedConstantGroup = 15000;
constexpr int32_t kConstantNameMax = 80;

// Whether `name` names a constant (names compare as method names do, the spaces around an item's
// name left out); when it does, `name` becomes what a line stores for it. Damaged lists are read
// no further than their bytes.
bool ResolveNamedConstant(Str255 name);
