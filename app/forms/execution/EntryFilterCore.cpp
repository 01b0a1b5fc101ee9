/*
 * Turns a compact filter text into a block of segments and works out from it how a value, a click,
 * a key or a read-back treats the entry text. ParseEntryFilter cuts the template into slot runs,
 * where the user types, and literal runs, which stay fixed; positions count from 0 in the text
 * that holds the template. GetEntryFilterState decides which rules apply, since a filter without
 * template has an allowed set but no positions. No text engine is called: the functions change the
 * buffers they are given or answer a step that the caller carries out.
 */
#include "forms/execution/EntryFilterCore.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "language/NumberTexts.h"
#include "shell/helpers/CaseMapping.h"
#include "shell/helpers/TextComparison.h"

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kForwardDelete = 127;
constexpr uint8_t kLeftArrow = 28;
constexpr uint8_t kRightArrow = 29;
constexpr uint8_t kUpArrow = 30;
constexpr uint8_t kDownArrow = 31;
constexpr size_t kHeaderSize = offsetof(EntryFilterBlock, segments);

// These keys stay usable when the length limit is reached or the allowed set refuses their codes,
// otherwise a full field could not be corrected.
bool IsEditingKey(uint8_t c) {
    return c == kBackspace || c == kForwardDelete || (c >= kLeftArrow && c <= kDownArrow);
}

// The set is 256 bits in 32 bytes, bit c & 7 of byte c >> 3: '0' (48) is bit 0 of byte 6. The
// counter is wider than a byte so that a range ending at 255 ends the loop.
void Allow(uint8_t* set, int32_t from, int32_t to) {
    for (int32_t c = from; c <= to; ++c)
        set[c >> 3] |= uint8_t(1u << (c & 7));
}

uint8_t UpperCased(const EntryFilterSegment& s, uint8_t c) {
    return s.upperCase ? UpperCaseCharKeepDiacritics(c) : c;
}

// Reads the character list after an opening quote at text[at]; answers the position after the
// closing quote (or the end). Items are separated by ";": a character adds itself, x-y adds x
// to y (nothing when x is above y), a range left open by ";" or the quote adds only x.
int32_t ReadCharacterList(const uint8_t* text, int32_t at, int32_t end, uint8_t* set) {
    std::memset(set, 0, 32);
    while (at < end && text[at] != '"') {
        const uint8_t c = text[at];
        if (c == ';') {
            ++at;
            continue;
        }
        const bool dash = at + 1 < end && text[at + 1] == '-';
        // A range needs a real end character: a-c;x adds a, b, c and x, while in a-;x the dash is
        // skipped and only a and x are added.
        if (dash && at + 2 < end && text[at + 2] != '"' && text[at + 2] != ';') {
            if (c <= text[at + 2]) Allow(set, c, text[at + 2]);
            at += 3;
        } else {
            Allow(set, c, c);
            at += dash ? 2 : 1;
        }
    }
    return at < end ? at + 1 : at;
}

// Runs through the text once with current as the settings in force, which stay valid for later
// runs until changed. With &9##/## the digits apply to both slot runs: slots 0 to 1, a literal at
// 2, slots 3 to 4, template __/__ when the placeholder is an underscore. Each template character
// uses up a character of the text, so 255 characters at most cannot overflow the template.
void ParseInto(const uint8_t* text, int32_t n, std::vector<EntryFilterSegment>& segments,
               uint8_t* templateText, EntryFilterSegment& current) {
    int32_t position = 0;
    int32_t i = 0;
    while (i < n) {
        const uint8_t c = text[i];
        if (c == '!') {
            if (i + 1 < n) current.placeholder = text[i + 1];
            i += 2;
        } else if (c == '&' || c == '~') {
            if (i + 1 >= n) {
                ++i;
                continue;
            }
            current.upperCase = c == '~' ? 1 : 0;
            const uint8_t k = text[i + 1];
            if (k == '#') {
                ++i;
                continue;
            }
            if (k == '"') {
                i = ReadCharacterList(text, i + 2, n, current.allowed);
                continue;
            }
            // 9 admits digits, A upper-case letters, a letters of both cases, @ letters and
            // digits. With another character only the case setting changes and both characters are
            // skipped.
            if (k == '9' || k == 'A' || k == 'a' || k == '@') {
                std::memset(current.allowed, 0, sizeof current.allowed);
                if (k == '9' || k == '@') Allow(current.allowed, '0', '9');
                if (k != '9') Allow(current.allowed, 'A', 'Z');
                if (k == 'a' || k == '@') Allow(current.allowed, 'a', 'z');
            }
            i += 2;
        } else if (c == '#') {
            EntryFilterSegment s = current;
            s.kind = kEntryFilterSlotRun;
            s.first = int16_t(position);
            while (i < n && text[i] == '#') {
                templateText[1 + position++] = current.placeholder;
                ++i;
            }
            s.last = int16_t(position - 1);
            segments.push_back(s);
        } else {
            // A literal run starts from an empty segment, not from the settings in force, so its
            // allowed set admits nothing.
            EntryFilterSegment s{};
            s.kind = kEntryFilterLiteralRun;
            s.first = int16_t(position);
            do {
                templateText[1 + position++] = text[i++];
            } while (i < n && text[i] != '#' && text[i] != '&' && text[i] != '!' && text[i] != '~');
            s.last = int16_t(position - 1);
            segments.push_back(s);
        }
    }
    templateText[0] = uint8_t(position);
}

// The last position of the last slot run, -1 when there is none.
int32_t LastSlot(const EntryFilterBlock* b, int32_t count) {
    for (int32_t i = count - 1; i >= 0; --i)
        if (b->segments[i].kind == kEntryFilterSlotRun) return b->segments[i].last;
    return -1;
}

int32_t NextSlotRun(const EntryFilterBlock* b, int32_t count, int32_t after) {
    for (int32_t i = after + 1; i < count; ++i)
        if (b->segments[i].kind == kEntryFilterSlotRun) return i;
    return -1;
}

int32_t PreviousSlotRun(const EntryFilterBlock* b, int32_t before) {
    for (int32_t i = before - 1; i >= 0; --i)
        if (b->segments[i].kind == kEntryFilterSlotRun) return i;
    return -1;
}

} // namespace

// The stored count is held to what the handle has room for, so loops up to this count stay inside
// the block. A handle shorter than the header counts as 0.
int32_t EntryFilterSegmentCount(Handle filter) {
    if (!filter || !*filter) return 0;
    const Size size = GetHandleSize(filter);
    if (size < Size(kHeaderSize)) return 0;
    const int32_t room = int32_t((size - Size(kHeaderSize)) / Size(sizeof(EntryFilterSegment)));
    return std::clamp<int32_t>(reinterpret_cast<EntryFilterBlock*>(*filter)->count, 0, room);
}

EntryFilterBlock* EntryFilterBlockOf(Handle filter) {
    return filter && *filter ? reinterpret_cast<EntryFilterBlock*>(*filter) : nullptr;
}

EntryFilterState GetEntryFilterState(Handle filter) {
    const int32_t count = EntryFilterSegmentCount(filter);
    if (count == 0) return EntryFilterState::kNone;
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    // ParseEntryFilter puts -1 there when the text had settings but no slot and no literal.
    if (count == 1 && b->segments[0].first == -1) return EntryFilterState::kWithoutTemplate;
    return EntryFilterState::kWithTemplate;
}

bool EntryFilterAllows(const EntryFilterSegment& segment, uint8_t character) {
    return (segment.allowed[character >> 3] >> (character & 7)) & 1;
}

Handle ParseEntryFilter(ConstStr255Param filterText, Str255 templateText) {
    uint8_t scratch[256];
    uint8_t* out = templateText ? templateText : scratch;
    out[0] = 0;
    EntryFilterSegment current{};
    current.placeholder = '_';
    std::memset(current.allowed, 0xFF, sizeof current.allowed);
    std::vector<EntryFilterSegment> segments;
    if (filterText && filterText[0] > 0) {
        uint8_t text[256] = {0};
        if (filterText[1] == '|')
            GetStoredFilterText(text, filterText);
        else
            std::memcpy(text, filterText, size_t(filterText[0]) + 1);
        ParseInto(text + 1, text[0], segments, out, current);
        // Settings without any position, such as &9, still need a segment to carry the allowed set
        // and the case; position -1 keeps it apart from a template.
        if (segments.empty()) {
            EntryFilterSegment plain = current;
            plain.kind = kEntryFilterSlotRun;
            plain.first = plain.last = -1;
            segments.push_back(plain);
            out[0] = 0;
        }
    }
    const size_t count = std::max<size_t>(segments.size(), 1);
    Handle filter = NewHandleClear(Size(kHeaderSize + count * sizeof(EntryFilterSegment)));
    if (!filter) {
        out[0] = 0;
        return nullptr;
    }
    auto* b = reinterpret_cast<EntryFilterBlock*>(*filter);
    b->count = int16_t(segments.size());
    b->lengthOrCaret = 0;
    if (!segments.empty())
        std::memcpy(b->segments, segments.data(), segments.size() * sizeof(EntryFilterSegment));
    return filter;
}

int32_t EntryFilterSlotCount(Handle filter) {
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) return -1;
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    const int32_t count = EntryFilterSegmentCount(filter);
    int32_t slots = 0;
    for (int32_t i = 0; i < count; ++i)
        if (b->segments[i].kind == kEntryFilterSlotRun)
            slots += b->segments[i].last - b->segments[i].first + 1;
    return slots;
}

int32_t EntryFilterFirstSlot(Handle filter) {
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) return -1;
    const int32_t run =
        NextSlotRun(EntryFilterBlockOf(filter), EntryFilterSegmentCount(filter), -1);
    return run < 0 ? -1 : EntryFilterBlockOf(filter)->segments[run].first;
}

int32_t EntryFilterSegmentAt(Handle filter, int32_t position) {
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) return -1;
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    const int32_t count = EntryFilterSegmentCount(filter);
    for (int32_t i = 0; i < count; ++i)
        if (b->segments[i].first <= position && position <= b->segments[i].last) return i;
    return -1;
}

// Walks the value and the slots separately: a refused character uses up no slot, and leaving a
// run's last slot jumps over the literals to the next run. With digit slots 0-1 and 3-4, the value
// 12-34 puts 1 and 2 in slots 0 and 1, moves on to 3, skips the dash and gives 12/34.
void FillEntryFilterTemplate(Handle filter, uint8_t* text, int32_t textLength, const uint8_t* value,
                             int32_t valueLength) {
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate || !text || !value) return;
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    const int32_t count = EntryFilterSegmentCount(filter);
    int32_t run = NextSlotRun(b, count, -1);
    if (run < 0) return;
    int32_t d = b->segments[run].first;
    for (int32_t i = 0; i < valueLength && run >= 0; ++i) {
        const EntryFilterSegment& s = b->segments[run];
        const uint8_t c = UpperCased(s, value[i]);
        if (!EntryFilterAllows(s, c) || d < 0 || d >= textLength) continue;
        text[d++] = c;
        if (d > s.last) {
            run = NextSlotRun(b, count, run);
            d = run >= 0 ? b->segments[run].first : textLength;
        }
    }
}

// With slots 0-1 and 3-4 around a literal at 2, position 2 gives 3, and position 5, past the end,
// gives 4.
int32_t EntryFilterClickCaret(Handle filter, int32_t position, int32_t textLength) {
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) return position;
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    const int32_t count = EntryFilterSegmentCount(filter);
    const int32_t last = LastSlot(b, count);
    const int32_t fallback = last >= 0 ? last : textLength;
    const int32_t j = EntryFilterSegmentAt(filter, position);
    if (j < 0) return fallback;
    if (b->segments[j].kind == kEntryFilterSlotRun) return position;
    const int32_t next = NextSlotRun(b, count, j);
    return next >= 0 ? b->segments[next].first : fallback;
}

// Only works out the step; the caller replaces the slot and then places the caret. With slots 0-1
// and 3-4, a 7 accepted at 1 goes into slot 1 and the caret jumps over the literal to 3; a
// backspace at 3 empties slot 3 and goes back to 1.
EntryFilterKeyStep StepEntryFilterKey(Handle filter, int32_t caret, uint8_t character,
                                      int32_t textLength) {
    EntryFilterKeyStep step;
    step.caret = caret;
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) {
        step.refused = true;
        return step;
    }
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    const int32_t count = EntryFilterSegmentCount(filter);
    int32_t d = caret;
    int32_t j = EntryFilterSegmentAt(filter, d);
    if (j >= 0 && b->segments[j].kind == kEntryFilterLiteralRun) {
        d = EntryFilterClickCaret(filter, d, textLength);
        j = EntryFilterSegmentAt(filter, d);
    }
    // Once the last slot is filled the caret stands at the text's end, which lies in no run.
    // Backspace then goes back to the last slot without emptying it; another key reports the
    // template complete again.
    if (j < 0) {
        step.outsideRuns = true;
        if (character == kBackspace) {
            const int32_t last = LastSlot(b, count);
            step.caret = last >= 0 ? last : 0;
        } else {
            step.caret = d;
            step.complete = true;
        }
        return step;
    }
    const EntryFilterSegment& s = b->segments[j];
    const uint8_t c = UpperCased(s, character);
    // Up and down are refused even when the set admits their codes, as the parser's initial
    // all-admitting set does; the other editing keys pass whatever the set holds.
    const bool accepted = c == kBackspace || c == kForwardDelete || c == kLeftArrow ||
                          c == kRightArrow ||
                          (EntryFilterAllows(s, c) && c != kUpArrow && c != kDownArrow);
    if (!accepted) {
        step.refused = true;
        step.caret = d;
        return step;
    }
    // Left and right only move; the two delete keys put the placeholder back, so the text keeps
    // its length and the positions stay valid.
    if (c != kLeftArrow && c != kRightArrow) {
        step.replaces = true;
        step.slot = d;
        step.character = c == kBackspace || c == kForwardDelete ? s.placeholder : c;
    }
    if (c == kBackspace || c == kLeftArrow) {
        if (d - 1 >= s.first) {
            --d;
        } else {
            const int32_t previous = PreviousSlotRun(b, j);
            if (previous >= 0) d = b->segments[previous].last;
        }
    } else if (d + 1 <= s.last) {
        ++d;
    } else {
        // On the very last slot forward delete stays where it is, while a typed character or the
        // right arrow completes the template.
        const int32_t next = NextSlotRun(b, count, j);
        if (next >= 0) {
            d = b->segments[next].first;
        } else if (c != kForwardDelete) {
            d = textLength;
            step.complete = true;
        }
    }
    step.caret = d;
    return step;
}

// The limit is tested first, so it also holds for a block of count 0. lengthOrCaret is a limit
// only without a template; under one it keeps the caret, and callers use StepEntryFilterKey
// instead.
EntryFilterPlainKey CheckEntryFilterPlainKey(Handle filter, uint8_t* character, int32_t textLength,
                                             bool hasSelection) {
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    if (!b || !character) return EntryFilterPlainKey::kPass;
    const int32_t limit = b->lengthOrCaret > 0 ? b->lengthOrCaret : kEntryFilterDefaultLimit;
    if (textLength >= limit && !hasSelection && !IsEditingKey(*character))
        return EntryFilterPlainKey::kBeep;
    if (GetEntryFilterState(filter) != EntryFilterState::kWithoutTemplate)
        return EntryFilterPlainKey::kPass;
    // The case is changed before the test: under ~A a typed a becomes A and passes, under &A it is
    // dropped.
    const EntryFilterSegment& s = b->segments[0];
    *character = UpperCased(s, *character);
    if (!EntryFilterAllows(s, *character) && !IsEditingKey(*character))
        return EntryFilterPlainKey::kDrop;
    return EntryFilterPlainKey::kPass;
}

// Source and destination may be the same buffer: writing never gets ahead of reading, and the path
// without template uses memmove. 12/34 gives 1234; a slot still empty gives its placeholder, so
// 1_/__ gives 1___.
int32_t EntryFilterEnteredText(const uint8_t* source, int32_t length, uint8_t* destination,
                               Handle filter) {
    if (!source || !destination || length <= 0) return 0;
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) {
        std::memmove(destination, source, size_t(length));
        return length;
    }
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    const int32_t count = EntryFilterSegmentCount(filter);
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const EntryFilterSegment& s = b->segments[i];
        if (s.kind != kEntryFilterSlotRun) continue;
        for (int32_t p = std::max<int32_t>(s.first, 0); p <= s.last && p < length; ++p)
            destination[n++] = source[p];
    }
    return n;
}

int32_t KeepEntryFilterAllowed(Handle filter, const uint8_t* text, int32_t length,
                               uint8_t* destination) {
    if (!text || !destination || length <= 0) return 0;
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    const bool filtered = EntryFilterSegmentCount(filter) > 0;
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i)
        if (!filtered || EntryFilterAllows(b->segments[0], text[i])) destination[n++] = text[i];
    return n;
}
