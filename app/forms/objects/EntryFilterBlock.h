// The block of an entry filter, the handle a form object keeps while it is edited. Its rules
// (parser, template, keys) are those of the form execution's filter core.
#pragma once

#include <cstdint>

// Kinds of the runs of a template.
constexpr uint8_t kEntryFilterSlotRun = 0;
constexpr uint8_t kEntryFilterLiteralRun = 1;
// The length limit of a filter without template whose limit is 0.
constexpr int32_t kEntryFilterDefaultLimit = 32700;

// One run of the filter: slot runs are filled by the user one character at a time, literal
// runs are fixed characters. Placeholder, allowed and upper case belong to slot runs only.
struct EntryFilterSegment {
    uint8_t kind;
    int16_t first; // position in the template of the run's first character; -1 without template
    int16_t last;  // position of its last character, inclusive; -1 without template
    uint8_t placeholder;
    uint8_t allowed[32]; // bit n (byte n / 8, bit n % 8) admits character code n
    uint8_t upperCase;
};

// The block of an EntryFilter handle: the count, then the count segments (room for one at
// least). lengthOrCaret is the length limit without template and the caret under one.
struct EntryFilterBlock {
    int16_t count;
    int16_t lengthOrCaret;
    EntryFilterSegment segments[1];
};

// True for no filter and a filter without template: the handle is absent, too small, or its
// count is 0, or it is one segment whose first position is -1.
inline bool EntryFilterHasNoTemplate(const EntryFilterBlock* block, int64_t size) {
    constexpr int64_t kHeader = int64_t(sizeof(EntryFilterBlock) - sizeof(EntryFilterSegment));
    if (!block || size < kHeader) return true;
    const int64_t room = (size - kHeader) / int64_t(sizeof(EntryFilterSegment));
    if (block->count <= 0 || room < 1) return true;
    return block->count == 1 && block->segments[0].first == -1;
}
