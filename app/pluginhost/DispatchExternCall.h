// The host's callback dispatcher: the one function through which plug-ins and the framework
// ask the host for services.
#pragma once

#include <cstdint>

#include "KzPluginTypes.h"

// A record handed to the language services by address, that is not a live block of the
// memory manager large enough for it.
constexpr int16_t kErrBadRecordAddress = -50;
// The service of selector 595 could not give the tables.
constexpr int16_t kErrNoConverterTables = 1;

// Selectors 0 to kSelectorCount - 1 have an entry in the table; every other magnitude is
// unserved.
constexpr int32_t kSelectorCount = 608;

// A negative selector is served like its absolute value and marks the block's real as native
// (a double); a positive one carries a 10-byte extended real in fReal and the filler after it,
// converted to a double around the handler (not on entry for 154 and 56, not on exit for 155
// and 56). The error is cleared first; every answer, the error included, is left in the block.
// Every call is logged on entry and its line ended on exit (the debug log writes it at level 2
// from a plug-in). A process whose record is restricted to the harmless callbacks gets the
// blocked selectors refused: nothing done, fError 0.
// Positive 602 to 604 go straight to the named-semaphore handlers, with none of that.
void DispatchExternCall(int32_t selector, EngineBlock* block);
// The same, with `handler` serving the selector in place of its table entry's (the newer block's
// own form of a served selector); the entry's refusals and everything around the call stay.
void DispatchExternCallServedBy(int32_t selector, EngineBlock* block,
                                void (*handler)(EngineBlock&));

// What the table holds for a selector's magnitude.
enum class SelectorKind : uint8_t {
    kUnserved, // fError -1
    kNoOp,     // nothing done, fError 0
    kServed,   // a handler
};
struct SelectorInfo {
    SelectorKind kind;
    // Refused (nothing done, fError 0) in a process restricted to the harmless callbacks.
    bool blocked;
};
// Selectors outside 0 to kSelectorCount - 1 in magnitude, -2^31 included, are unserved.
SelectorInfo DescribeSelector(int32_t selector);

// The callback of the newer generation's hand-shake. The newer generation's own services are
// served first (ServeUnicodeSelector, then ServeNewerHostSelector); every other selector is served
// as DispatchExternCall serves it, on the older block inside the newer one (fBlock). A
// zero-terminated UTF-16 name in fUName goes into fName, a string in fUString into fString (each
// in the Mac set, in the form the selector's handler reads: a length byte, or for the dialog,
// window-area and process names a zero byte at the end); a field that is empty in the Unicode
// area leaves the older one as the caller filled it. A name or string the handler changed comes
// back into fUName or fUString, at most 255 units and a zero unit. What the newer block carries
// its own way crosses too (CarryToOlderHandler): the dialog texts as Unistrings (308, 309, 332,
// 333, 241), array pictures as picture references (246), the confirmation's and the request's
// UTF-16 strings at fParam1 to fParam4 (250, 407), the users' and groups' arrays as a kind-34
// variable written where fHandle points (112, 145).
void DispatchUnicodeExternCall(int32_t selector, UnicodeEngineBlock* block);

// The services only the newer generation sends (Unicode strings, picture references,
// pasteboards, drag contexts). Answers false, touching nothing, for a selector it does not serve.
bool ServeUnicodeSelector(int32_t selector, UnicodeEngineBlock& block);

// The other services only the newer callback offers; false, touching nothing, for any other
// selector.
//   675 converts a text between character sets: fRef1 the source, fParam1 its size in bytes,
//     fParam2 its set; fRef2 the destination, fParam3 its size in bytes, fParam4 its set (0 the
//     Mac set, 1 ANSI, 2 UTF-16, -2 UTF-8). Answers the bytes written in fLongint, never more
//     than the destination's size and never a split character; fError -50 for a negative
//     size, a missing buffer or an unknown set (nothing written), -108 when the source cannot
//     be read.
//   662 describes the variable pointer at fParam1 as PointerVariablePropertiesOp does.
//   654 answers in fPictureRef a new picture reference, a copy of the picture fPictureRef held;
//     fError -1, nothing made, for a reference the host did not make.
bool ServeNewerHostSelector(int32_t selector, UnicodeEngineBlock& block);
