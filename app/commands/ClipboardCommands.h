// The commands that exchange data with the system clipboard (toolbox/system/VClipScrap.h): any
// kind named by four characters (400 its size, 401 read into a BLOB, 403 put from a BLOB),
// pictures under 'PICT' (521 put, 522 read) and text under 'TEXT' (523 put, 524 read).
//
// A kind is the first four characters of a text parameter, the first in the most significant
// byte; fewer than four name none. Every command but 400 clears the process's OK flag first and
// publishes it into the variable OK at the end. A picture value ends with a 6-byte trailer that
// the clipboard never holds: 521 puts the data without it, 522 adds a cleared one. A command
// that finds nothing to put leaves the clipboard as it was (521 and 523 empty it first), and a
// failure never stores a half-made value: 401 and 522 store an empty BLOB or picture instead. A
// parameter that cannot take what 401 or 522 read raises the store's error and leaves OK 0.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kClipboardDataSize = 400;
constexpr int16_t kReadClipboardData = 401;
constexpr int16_t kPutClipboardData = 403;
constexpr int16_t kPutClipboardPicture = 521;
constexpr int16_t kReadClipboardPicture = 522;
constexpr int16_t kPutClipboardText = 523;
constexpr int16_t kClipboardText = 524;

// The most bytes of text 524 gives back; more gives the empty text.
constexpr int32_t kClipboardTextMax = 32000;
// The bytes a picture value carries after its data.
constexpr int32_t kPictureValueTrailer = 6;

// 400: the size of the clipboard's data of the kind, or the negative system error when it holds
// none; 0 for no kind. A long result cell receives it as a long, any other as a real.
void ClipboardDataSizeCommand(CommandCall* call);
// 401: the clipboard's data of the kind into the BLOB of parameter 2 (empty when there is none);
// OK 1 when it was read.
void ReadClipboardDataCommand(CommandCall* call);
// 403: the BLOB of parameter 2 onto the clipboard under the kind. Data of the kind already there
// is replaced by emptying the clipboard first (its other kinds go too); a new kind is added
// beside what is there. OK 1 when it was put.
void PutClipboardDataCommand(CommandCall* call);
// 521: empties the clipboard and puts the picture of parameter 1 on it; OK 1 when it was put.
void PutClipboardPictureCommand(CommandCall* call);
// 522: the clipboard's picture into parameter 1 (empty when there is none); OK 1 when there was
// one.
void ReadClipboardPictureCommand(CommandCall* call);
// 523: empties the clipboard and puts the text of parameter 1 on it; OK 1 when it was put.
void PutClipboardTextCommand(CommandCall* call);
// 524: the clipboard's text (an inline string result takes at most 80 characters); OK 1 for 1 to
// 32,000 bytes, else the empty text.
void ClipboardTextCommand(CommandCall* call);
