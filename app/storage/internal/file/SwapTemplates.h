// Byte-swap templates: the numbered descriptions of stored records by which a record of the
// other byte order is converted in place, field by field, and the plain reversals of single
// values and arrays.
//
// The template file "ByteSwap.txt" lies in the extensions folder. Lines end at CR, LF, CR LF
// or LF CR, hold at most 255 characters, and empty lines are skipped; a last line without a
// line end is ignored. Tokens are separated by spaces, tabs, "[" and "]"; a token right after
// "[" is bracketed. The first token of a line is looked up among the keyword texts of the
// application's string list 10132 (item k + 1 is keyword k); a token that matches none begins
// a template: "name number". Items: SkipBytes, Swap16, Swap32, SkipReal10 ([n], a name, or
// nothing: one), SkipString, SkipFixed n, RepeatByField item template, RepeatCount n template,
// EndTemplate, Switch item (case groups up to EndSwitch), Case n (items up to EndCase),
// Align2, Align4.
//
// Rules of a loaded set (the loader refuses a file that breaks one, naming its line):
//   T1 template numbers lie between 1 and kMaxSwapTemplateNumber; counts are not negative.
//   T2 a list holds at most 60 items; nesting is at most kMaxSwapTemplateDepth deep, counting
//      the templates that repeats apply.
//   T3 RepeatByField and Switch stand at the top level of a template, never in a switch or a
//      case group.
// The end of the text closes whatever is open. A field reference to an item not before it,
// or a repeat of a template not defined earlier in the file, converts nothing.
//
// Converting walks the template over the record from its first byte. Counts and selectors are
// the last values (host order, 16-bit ones sign-extended) of the items they name, taken during
// the same walk. A limit (bytes from the record's start; negative: none) bounds the walk: no
// byte at or past it is read or written, a repeat or word loop stops there, and a walk cut
// short by it answers kErrSwapOverrun with gSwapOverrun set. A repeat of a template that
// walks no bytes runs once.
#pragma once

#include <kzmac/MacTypes.h>

#include "storage/DataFile.h"
#include <cstddef>
#include <cstdint>
#include <string>

// The template file's name, in the extensions folder.
constexpr char kSwapTemplateFileName[] = "ByteSwap.txt";
// The application's list of keyword texts.
constexpr int16_t kSwapKeywordListId = 10132;

constexpr int32_t kMaxSwapTemplateNumber = 32767;
constexpr int32_t kMaxSwapListItems = 60;
constexpr int32_t kMaxSwapTemplateDepth = 16;
constexpr int32_t kMaxSwapLineLength = 255;
// A larger template file is refused.
constexpr int32_t kMaxSwapTemplateFileSize = 4 * 1024 * 1024;

// Keywords (the number k of item k + 1 of the keyword list).
enum SwapKeyword : int16_t {
    kSwapTemplateHeader = 0,
    kSwapSkipBytes = 1,
    kSwapSwap16 = 2,
    kSwapSwap32 = 3,
    kSwapSkipString = 4,
    kSwapSkipFixed = 5,
    kSwapRepeatByField = 6,
    kSwapRepeatCount = 7,
    kSwapEndTemplate = 8,
    kSwapTemplate = 9,
    kSwapEndOfFile = 10,
    kSwapSkipReal10 = 11,
    kSwapSwitch = 12,
    kSwapCase = 13,
    kSwapEndSwitch = 14,
    kSwapEndCase = 15,
    kSwapAlign2 = 16,
    kSwapAlign4 = 17,
};

struct SwapTemplateFailure {
    int32_t fLine = 0; // 1-based; 0 when the failure is not the file's content
    std::string fText; // the line as it stands in the file
    std::string fReason;
};
const SwapTemplateFailure& LastSwapTemplateFailure();

// Whether a set of templates is loaded (DisposeSwapTemplates frees it).
bool AreSwapTemplatesLoaded();
