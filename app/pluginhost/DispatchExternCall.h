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

// The callback of the newer generation's hand-shake. No selector of that generation is served
// yet: every call answers fError -1 and changes nothing else but fNativeReal.
void DispatchUnicodeExternCall(int32_t selector, UnicodeEngineBlock* block);

// The services only the newer generation sends (Unicode strings, picture references,
// pasteboards, drag contexts). Answers false, touching nothing, for a selector it does not serve.
bool ServeUnicodeSelector(int32_t selector, UnicodeEngineBlock& block);
