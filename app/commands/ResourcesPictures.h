// The commands on single resources and on pictures: 501 deletes a resource; 502 and 503 read
// and write a picture resource, 504 and 505 a text resource, 506 and 507 a string resource,
// 508 and 509 any resource through a BLOB; 510 gives an item of a string list, 511 reads a
// string list into a text array and 512 writes one; 513 to 516 read and change a resource's name
// and attributes; 517 draws a colour icon into a picture; 538 gives an item of string list 8; 356
// gives a picture value's size and 457 its frame and trailer.
//
// The reading commands search the language-opened file their last, optional parameter names,
// or the chain (commands/ResourceFiles.h, SelectCommandResFile); the writing commands write
// into the file that is current after that choice. Each makes the file current again that was
// current before. A type is the first four characters of a text; fewer name none and the
// command does nothing. Every command but 356 and 457 clears the process's OK flag first and
// publishes it into the variable OK at the end.
//
// What a resource holds is walked inside its block only: a string list whose count or lengths
// pass its size gives its whole strings, a string resource its bytes; a picture value shorter
// than its header and trailer has the properties 0. A write that fails (the Resource Manager's
// error or memory) shows error alert 112 and leaves OK 0, the renaming and the attributes
// included.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kDeleteResourceCommand = 501;
constexpr int16_t kReadPictureResourceCommand = 502;
constexpr int16_t kWritePictureResourceCommand = 503;
constexpr int16_t kReadTextResourceCommand = 504;
constexpr int16_t kWriteTextResourceCommand = 505;
constexpr int16_t kReadStringResourceCommand = 506;
constexpr int16_t kWriteStringResourceCommand = 507;
constexpr int16_t kReadResourceDataCommand = 508;
constexpr int16_t kWriteResourceDataCommand = 509;
constexpr int16_t kStringListItemCommand = 510;
constexpr int16_t kReadStringListCommand = 511;
constexpr int16_t kWriteStringListCommand = 512;
constexpr int16_t kResourceNameCommand = 513;
constexpr int16_t kRenameResourceCommand = 514;
constexpr int16_t kResourceAttributesCommand = 515;
constexpr int16_t kSetResourceAttributesCommand = 516;
constexpr int16_t kLanguageWordCommand = 538;
constexpr int16_t kPictureSizeCommand = 356;
constexpr int16_t kPicturePropertiesCommand = 457;

// Messages of the error alert.
constexpr int16_t kRemoveResourceAlert = 44;
constexpr int16_t kReadPictureResourceAlert = 111;
constexpr int16_t kWriteResourceAlert = 112;
constexpr int16_t kReadResourceDataAlert = 113;

// The most strings 512 writes, and the most bytes of one.
constexpr int32_t kStringListMax = 32000;
constexpr int32_t kStringListItemMax = 255;
// The string list 538 reads.
constexpr int16_t kLanguageWordList = 8;

// 501: OK 1 when the resource was removed.
void DeleteResourceCommand(CommandCall* call);
// 502, 504, 506 and 508, by the call's command number: the resource into the picture, the text
// result, the string result or the BLOB; OK 1 when it was there and was stored.
void ReadResourceCommand(CommandCall* call);
// 503, 505, 507 and 509, by the call's command number; OK 1 when it was written.
void WriteResourceCommand(CommandCall* call);
// 510 and 538: the item, empty outside 1 to the list's count; OK 1 for an item.
void StringListItemCommand(CommandCall* call);
// 511: OK 1 whenever the list exists.
void ReadStringListCommand(CommandCall* call);
// 512: a text or fixed-width string array of at most 32,000 elements, each at most 255 bytes
// (never cutting a two-byte character); OK 1 when it was written.
void WriteStringListCommand(CommandCall* call);
// 513 and 515: the name, the attributes; OK 1 when the resource is there.
void ResourceInfoCommand(CommandCall* call);
// 514 and 516: the name, the attributes set and the resource written; OK 1 when written.
void ChangeResourceInfoCommand(CommandCall* call);
// 517: colour icon id drawn (its mask, then its pixels) into a new picture; OK 1 when it was
// stored. An icon whose parts pass the resource draws nothing.
void PictureFromIconCommand(CommandCall* call);
// 356: the size of the picture value, its trailer included; 0 without a picture.
void PictureSizeCommand(CommandCall* call);
// 457: width, height, the trailer's vertical and horizontal offsets and mode into the given
// variables; all 0 without a picture.
void PicturePropertiesCommand(CommandCall* call);
