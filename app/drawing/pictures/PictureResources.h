// Picture resources by id or by name: the application's pictures (negative ids) and the
// structure's, with the structure's list of picture names.
//
// The structure's picture list, 'PIC#' 128, big-endian: a 16-bit entry count, then entries of
// 34 bytes each: a length-byte name in 32 bytes (at most 31 characters), then the 16-bit
// picture id. Only entries that lie wholly inside the resource are read, and a name's length
// never reaches past its 32 bytes.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>

#include <cstdint>

constexpr ResType kPictureResourceType = 0x50494354; // 'PICT'
constexpr ResType kPictureNameListType = 0x50494323; // 'PIC#'
constexpr int16_t kPictureNameListId = 128;
constexpr int32_t kPictureNameListEntrySize = 34;
constexpr int32_t kPictureNameListNameSize = 32;

// Id below 0: the application's 'PICT' -id, else the application's 'PICT' of that name. Id 0
// or above: the structure's 'PICT' id, else the id that the structure's name list gives the
// name, fetched from the structure. Null when nothing is found. The handle stays the resource
// file's.
PicHandle GetPictureResource(int16_t id, ConstStr255Param name);

// The id that the name list in the block gives the name (compared as names are); false when
// the list has no such entry.
bool FindPictureNameInList(const uint8_t* list, int32_t size, ConstStr255Param name, int16_t* id);
