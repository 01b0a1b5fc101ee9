// The entry filter's parser, template fill, caret moves, keys and read-back.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "forms/execution/EntryFilterCore.h"
#include "forms/execution/FormValidation.h"
#include "language/NumberTexts.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// The admitted characters of a set: "*" for all 256 codes, else the printable ones admitted.
std::string SetText(const EntryFilterSegment& s) {
    // Characters are tried in code order, so the list comes out sorted however the filter spelled
    // it: the set of "a-c;x;-" reads "-abcx".
    std::string out;
    int count = 0;
    for (int c = 0; c < 256; ++c) {
        if (!EntryFilterAllows(s, uint8_t(c))) continue;
        // The count takes in control codes and codes above 126 too, though they are not listed. A
        // set admitting all the printable characters but not those is therefore spelled out
        // instead of shown as "*".
        ++count;
        if (c >= 32 && c < 127) out += char(c);
    }
    return count == 256 ? "*" : out;
}

// Each segment as "S0-2_*^" (kind, first-last, placeholder, set, ^ when upper-casing) or
// "L3-3" for a literal run; segments joined by spaces.
std::string Segments(Handle filter) {
    std::string out;
    // The pointer leads into the filter's own block, so it holds only while the handle is neither
    // resized nor disposed of; nothing in the loop does either.
    const EntryFilterBlock* b = EntryFilterBlockOf(filter);
    for (int32_t i = 0; i < EntryFilterSegmentCount(filter); ++i) {
        const EntryFilterSegment& s = b->segments[i];
        if (!out.empty()) out += ' ';
        out += s.kind == kEntryFilterSlotRun ? 'S' : 'L';
        // Positions are zero-based and inclusive. A segment belonging to no template has -1 for
        // both, which prints as "S-1--1".
        out += std::to_string(s.first) + "-" + std::to_string(s.last);
        // For a literal run only the positions are shown, so its placeholder, set and flag are not
        // compared by any row.
        if (s.kind != kEntryFilterSlotRun) continue;
        out += char(s.placeholder);
        out += SetText(s);
        if (s.upperCase) out += '^';
    }
    return out;
}

// Parses a filter text and owns the resulting handle for the length of a scope, next to the
// template as a plain string.
struct Parsed {
    Handle filter = nullptr;
    std::string templateText;
    explicit Parsed(const std::string& text) {
        // The template starts as a nine-character text, so a parser that left it alone would fail
        // the rows that expect an empty template.
        Str255 t = {9, 'u', 'n', 't', 'o', 'u', 'c', 'h', 'e', 'd'};
        filter = ParseEntryFilter(PStr(text), t);
        templateText = PascalText(t);
    }
    ~Parsed() { DisposeAndClearFilter(); }
    // The handle is set to null after its disposal, so the destructor can follow an earlier call
    // without disposing of it twice.
    void DisposeAndClearFilter() {
        if (filter) DisposeHandle(filter);
        filter = nullptr;
    }
    // A copy would hold the same handle and dispose of it a second time.
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
};

// Flags, sets and placeholder choices take no position in the template; only hash signs and
// literals do. In "!*&9##/##" the first four characters set the placeholder and the digits, so the
// runs start at position 0: slots 0-1, the slash at 2, slots 3-4.
TEST(EntryFilterParserTest, FilterTextsAsTemplatesAndSegments) {
    struct Row {
        const char* text;
        const char* templateText;
        const char* segments;
    } rows[] = {
        {"###-####", "___-____", "S0-2_* L3-3 S4-7_*"},
        {"!*&9##/##", "**/**", "S0-1*0123456789 L2-2 S3-4*0123456789"},
        {"~A", "", "S-1--1_ABCDEFGHIJKLMNOPQRSTUVWXYZ^"},
        {"&a", "", "S-1--1_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {"~@#", "_", "S0-0_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz^"},
        // "&" or "~" last is ignored: neither the flag nor the set changes.
        {"&9~", "", "S-1--1_0123456789"},
        {"~9##&", "__", "S0-1_0123456789^"},
        // A tilde before a hash sign upper-cases the run that starts there.
        {"~###", "___", "S0-2_*^"},
        // An ampersand before a character naming no class consumes it.
        {"&x##", "__", "S0-1_*"},
        {"~x", "", "S-1--1_*^"},
        // Only literals: a template without slots.
        {"abc", "abc", "L0-2"},
        // Character lists: items, ranges, a leading "-", a reversed range, open ranges.
        {"&\"a-c;x;-\"#", "_", "S0-0_-abcx"},
        {"&\"c-a;z\"#", "_", "S0-0_z"},
        {"&\"-;m-\"#", "_", "S0-0_-m"},
        {"&\"a-c-e\"#", "_", "S0-0_-abce"},
        {"&\"q", "", "S-1--1_q"},
        // Placeholders apply to the runs that follow; a last "!" is dropped.
        {"##!x##!", "__xx", "S0-1_* S2-3x*"},
        {"!x", "", "S-1--1x*"},
        // A double quote at the top level is a literal; a literal runs to "#", "&", "!", "~".
        {"#\"#", "_\"_", "S0-0_* L1-1 S2-2_*"},
        {"(#)&9#", "(_)_", "L0-0 S1-1_* L2-2 S3-3_0123456789"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Parsed p(row.text);
        // Fatal, because the checks below read through the handle.
        ASSERT_NE(nullptr, p.filter);
        EXPECT_EQ(row.templateText, p.templateText);
        EXPECT_EQ(row.segments, Segments(p.filter));
        // The parser leaves this field at zero. Without a template it serves as the length limit,
        // where zero stands for the default one.
        EXPECT_EQ(0, EntryFilterBlockOf(p.filter)->lengthOrCaret);
        // The block has room for one segment at least.
        EXPECT_GE(GetHandleSize(p.filter),
                  Size(offsetof(EntryFilterBlock, segments) + sizeof(EntryFilterSegment)));
    }
    // A null filter text still gives a block, one that counts as no filter, and the
    // three-character template passed in is emptied.
    Str255 t = {3, 'a', 'b', 'c'};
    Handle none = ParseEntryFilter(nullptr, t);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(EntryFilterState::kNone, GetEntryFilterState(none));
    EXPECT_EQ(0, t[0]);
    DisposeHandle(none);
}

// A slot count of -1 means there is no template at all, while 0 means a template made only of
// literals, as with "abc". The first slot is a position in the template: 1 for "(#)", where the
// parenthesis stands at 0.
TEST(EntryFilterParserTest, StatesAndSlotCounts) {
    struct Row {
        const char* text;
        EntryFilterState state;
        int32_t slots;
        int32_t firstSlot;
    } rows[] = {
        {"", EntryFilterState::kNone, -1, -1},
        {"&9", EntryFilterState::kWithoutTemplate, -1, -1},
        {"###-####", EntryFilterState::kWithTemplate, 7, 0},
        {"##/##/####", EntryFilterState::kWithTemplate, 8, 0},
        {"(#)", EntryFilterState::kWithTemplate, 1, 1},
        {"abc", EntryFilterState::kWithTemplate, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Parsed p(row.text);
        EXPECT_EQ(row.state, GetEntryFilterState(p.filter));
        EXPECT_EQ(row.slots, EntryFilterSlotCount(p.filter));
        EXPECT_EQ(row.firstSlot, EntryFilterFirstSlot(p.filter));
    }
    // A null handle is accepted and reads like an empty filter.
    EXPECT_EQ(EntryFilterState::kNone, GetEntryFilterState(nullptr));
    EXPECT_EQ(-1, EntryFilterSlotCount(nullptr));
}

// A block whose count passes its size is read as holding only the segments it has room for.
TEST(EntryFilterParserTest, ADamagedCountIsHeldToTheBlock) {
    Parsed p("###-####");
    // The filter has three segments, for slots 0-2, the hyphen and slots 4-7. With the count held
    // to those three, the slots still add up to 3 + 4 = 7.
    EntryFilterBlockOf(p.filter)->count = 200;
    EXPECT_EQ(3, EntryFilterSegmentCount(p.filter));
    EXPECT_EQ(7, EntryFilterSlotCount(p.filter));
    // A negative count reads as no segments, although the block still contains them.
    EntryFilterBlockOf(p.filter)->count = -4;
    EXPECT_EQ(EntryFilterState::kNone, GetEntryFilterState(p.filter));
}

// Fills a fresh copy of the filter's template with the value and returns it. Filling happens in
// place and does not change the length, so the result is as long as the template.
std::string Filled(const char* filterText, const std::string& value) {
    Parsed p(filterText);
    std::string text = p.templateText;
    FillEntryFilterTemplate(p.filter, reinterpret_cast<uint8_t*>(text.data()), int32_t(text.size()),
                            reinterpret_cast<const uint8_t*>(value.data()), int32_t(value.size()));
    return text;
}

// Each admitted character takes the next slot and the slots left over keep their placeholder. With
// "&9###-####" and "5a5-5x1" the letters and the hyphen are skipped, 5, 5 and 5 take slots 0-2,
// and 1 goes to slot 4 beyond the literal: "555-1___". Upper-casing comes before the test, so "~A"
// takes "ab" as "AB" while "&A" keeps only the B of "aBc".
TEST(EntryFilterTemplateTest, AValueFillsTheSlots) {
    struct Row {
        const char* filter;
        const char* value;
        const char* text;
    } rows[] = {
        {"###-####", "555", "555-____"},
        {"###-####", "5551234", "555-1234"},
        // Longer than the template: the characters after the last slot are lost.
        {"###-####", "555123499", "555-1234"},
        // Disallowed characters are skipped without using a slot.
        {"&9###-####", "5a5-5x1", "555-1___"},
        {"~A##", "ab", "AB"},
        {"&A##", "aBc", "B_"},
        {"abc", "xyz", "abc"},
        {"(##)", "", "(__)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.text, Filled(row.filter, row.value)) << row.filter;
}

// The text holds fewer characters than the template: positions past its end are never written.
TEST(EntryFilterTemplateTest, AShortTextIsNotWrittenPastItsEnd) {
    Parsed p("#####");
    // The template has five slots, but the text is given as two characters long. The two 0xEE
    // bytes behind it are guards: the 3 and the 4 must be dropped and not land there.
    std::vector<uint8_t> text = {'_', '_', 0xEE, 0xEE};
    FillEntryFilterTemplate(p.filter, text.data(), 2, reinterpret_cast<const uint8_t*>("1234"), 4);
    EXPECT_EQ((std::vector<uint8_t>{'1', '2', 0xEE, 0xEE}), text);
}

// A position on a slot stays. One on a literal goes forward to the next slot, as 3 becomes 4 in
// "###-####", or back to the last slot when none follows, as 2 becomes 1 in "##)". Without any
// slot the caret goes to the end of the text, so "abc" gives 3.
TEST(EntryFilterTemplateTest, ClicksPutTheCaretOnASlot) {
    struct Row {
        const char* filter;
        int32_t position;
        int32_t caret;
    } rows[] = {
        {"###-####", 1, 1}, {"###-####", 3, 4}, {"###-####", 8, 7},
        {"###-####", 0, 0}, {"(###)", 0, 1},    {"##)", 2, 1},
        {"abc", 1, 3},      {"abc", 3, 3},      {"#-#-", 3, 2},
    };
    for (const Row& row : rows) {
        Parsed p(row.filter);
        EXPECT_EQ(row.caret,
                  EntryFilterClickCaret(p.filter, row.position, int32_t(p.templateText.size())))
            << row.filter << " " << row.position;
    }
}

// One key under a template: the step's replacement, its caret and whether it completes.
TEST(EntryFilterKeyTest, KeysUnderATemplate) {
    struct Row {
        const char* name;
        const char* filter;
        // The caret is the zero-based template position before the key; it may also equal the
        // template's length, just past the last character.
        int32_t caret;
        uint8_t key;
        // A refused key replaces nothing and leaves the caret where it was.
        bool refused;
        bool replaces;
        // The typed character after any upper-casing, or the run's placeholder when a deleting key
        // empties the slot.
        uint8_t character;
        // The caret skips literals both ways: a digit typed at 2 in "###-####" leads to 4, and a
        // backspace at 4 leads back to 2.
        int32_t after;
        // Set when the key takes the caret past the last slot, as from 7 to 8 in an
        // eight-character template, or when a character is typed with the caret already at the end
        // outside every run.
        bool complete;
    } rows[] = {
        {"a digit fills and moves on", "&9###-####", 0, '5', false, true, '5', 1, false},
        {"the run's end skips the literal", "&9###-####", 2, '5', false, true, '5', 4, false},
        {"a refused letter", "&9###-####", 1, 'x', true, false, 0, 1, false},
        {"backspace at a run's start", "&9###-####", 4, 8, false, true, '_', 2, false},
        {"backspace in the first slot", "&9###-####", 0, 8, false, true, '_', 0, false},
        {"forward delete in the last slot", "&9###-####", 7, 127, false, true, '_', 7, false},
        {"typing the last slot completes", "&9###-####", 7, '1', false, true, '1', 8, true},
        {"left arrow moves back", "###-####", 4, 28, false, false, 0, 2, false},
        {"right arrow moves on", "###-####", 1, 29, false, false, 0, 2, false},
        {"right arrow off the end completes", "###-####", 7, 29, false, false, 0, 8, true},
        {"up arrow is refused", "###", 1, 30, true, false, 0, 1, false},
        {"down arrow is refused", "###", 1, 31, true, false, 0, 1, false},
        {"upper case before the test", "~A##", 0, 'b', false, true, 'B', 1, false},
        {"only literals: backspace", "abc", 3, 8, false, false, 0, 0, false},
        {"only literals: a letter", "abc", 3, 'x', false, false, 0, 3, true},
        {"outside every run: backspace", "(##)", 4, 8, false, false, 0, 2, false},
        {"outside every run: a key", "(##)", 4, '1', false, false, 0, 4, true},
        // A caret in a literal run (put there by a method) first moves as a click would.
        {"a caret in a literal is moved first", "&9##-##", 2, '7', false, true, '7', 4, false},
        {"a literal at the end moves back", "&9##-", 2, 8, false, true, '_', 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Parsed p(row.filter);
        // The step is given no text, only the caret, the key and the template's length. It
        // computes what is to happen, and putting the character in is left to the caller. In
        // "&9##-##" a 7 typed at 2, on the hyphen, first moves to 3, fills that slot and ends at
        // 4.
        const EntryFilterKeyStep step =
            StepEntryFilterKey(p.filter, row.caret, row.key, int32_t(p.templateText.size()));
        EXPECT_EQ(row.refused, step.refused);
        EXPECT_EQ(row.replaces, step.replaces);
        // The character means something only when there is a replacement; the other rows just hold
        // a zero.
        if (row.replaces) {
            EXPECT_EQ(row.character, step.character);
        }
        EXPECT_EQ(row.after, step.caret);
        EXPECT_EQ(row.complete, step.complete);
    }
}

TEST(EntryFilterKeyTest, KeysWithoutATemplate) {
    struct Row {
        const char* name;
        const char* filter;
        // Zero selects the default limit of 32700 characters.
        int16_t limit;
        // The text's length before the key. A character is turned away once the length equals the
        // limit: 32699 still passes, 32700 beeps.
        int32_t length;
        // Typing over a selection passes even at the limit. Deleting keys and arrows pass there
        // too, but a return counts as a character and beeps.
        bool selection;
        uint8_t key;
        // A character outside the set is dropped, while one that finds the text full beeps.
        EntryFilterPlainKey verdict;
        // The key may be changed in place: under "~A" a q comes back as Q, whereas a dropped
        // letter comes back as it was.
        uint8_t after;
    } rows[] = {
        {"an admitted digit", "&9", 0, 3, false, '4', EntryFilterPlainKey::kPass, '4'},
        {"a letter dropped", "&9", 0, 3, false, 'a', EntryFilterPlainKey::kDrop, 'a'},
        {"editing keys pass the set", "&9", 0, 3, false, 8, EntryFilterPlainKey::kPass, 8},
        {"an arrow passes the set", "&9", 0, 3, false, 30, EntryFilterPlainKey::kPass, 30},
        {"upper-cased into the set", "~A", 0, 0, false, 'q', EntryFilterPlainKey::kPass, 'Q'},
        {"at the default limit", "&9", 0, 32700, false, '1', EntryFilterPlainKey::kBeep, '1'},
        {"below the default limit", "&9", 0, 32699, false, '1', EntryFilterPlainKey::kPass, '1'},
        {"backspace at the limit", "&9", 0, 32700, false, 8, EntryFilterPlainKey::kPass, 8},
        {"forward delete at the limit", "", 0, 32700, false, 127, EntryFilterPlainKey::kPass, 127},
        {"arrows at the limit", "", 0, 32700, false, 28, EntryFilterPlainKey::kPass, 28},
        {"down arrow at the limit", "", 0, 32700, false, 31, EntryFilterPlainKey::kPass, 31},
        {"a return at the limit", "", 0, 32700, false, 13, EntryFilterPlainKey::kBeep, 13},
        {"a selection at the limit", "&9", 0, 32700, true, '1', EntryFilterPlainKey::kPass, '1'},
        {"an own limit", "", 5, 5, false, 'x', EntryFilterPlainKey::kBeep, 'x'},
        {"no filter: anything", "", 0, 2, false, 'x', EntryFilterPlainKey::kPass, 'x'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Parsed p(row.filter);
        // The limit is written straight into the block, since the filter text has no way of giving
        // one here and parsing leaves it at zero.
        EntryFilterBlockOf(p.filter)->lengthOrCaret = row.limit;
        uint8_t c = row.key;
        EXPECT_EQ(row.verdict, CheckEntryFilterPlainKey(p.filter, &c, row.length, row.selection));
        EXPECT_EQ(row.after, c);
    }
}

// With a template, the characters at the slot positions are read and the literals left out.
// Placeholders are not stripped: "(12) 3_" gives "123_". Without a template the whole text comes
// back and the set is not applied, so "&9" returns "a1b2" unchanged.
TEST(EntryFilterReadBackTest, TheSlotsInTemplateOrder) {
    struct Row {
        const char* filter;
        std::string source;
        const char* entered;
    } rows[] = {
        {"###-####", "555-1234", "5551234"},
        {"(##) ##", "(12) 3_", "123_"},
        // A source shorter than the template adds nothing past its end.
        {"###-####", "555-1", "5551"},
        {"###-####", "55", "55"},
        {"abc", "abc", ""},
        {"&9", "a1b2", "a1b2"},
        {"", "free text", "free text"},
    };
    for (const Row& row : rows) {
        Parsed p(row.filter);
        // One byte more than the source can fill, all of them guards, so there is a byte to check
        // even when the whole source is returned.
        std::vector<uint8_t> out(row.source.size() + 1, 0xEE);
        const int32_t n =
            EntryFilterEnteredText(reinterpret_cast<const uint8_t*>(row.source.data()),
                                   int32_t(row.source.size()), out.data(), p.filter);
        EXPECT_EQ(row.entered, std::string(out.begin(), out.begin() + n)) << row.filter;
        // The returned count is the only mark of the end; no terminator is written after the text.
        EXPECT_EQ(0xEE, out[size_t(n)]) << row.filter;
    }
}

// Pasting differs from typing here: a lower-case letter typed under "~A" is upper-cased and
// admitted, but in pasted text it is left out.
TEST(EntryFilterReadBackTest, PastedTextKeepsOnlyTheAllowedCharacters) {
    Parsed p("~A");
    const std::string text = "ab1CD";
    // Characters are only removed, so the source's length is room enough.
    std::vector<uint8_t> out(text.size());
    const int32_t n = KeepEntryFilterAllowed(
        p.filter, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), out.data());
    // Lower-case letters are not upper-cased into the set.
    EXPECT_EQ("CD", std::string(out.begin(), out.begin() + n));
}

// A structure file holding 'STKz' 0 as given.
class StoredFilters {
public:
    // Named filters are looked up without naming a file, so this object has to be alive while a
    // filter text starting with "|" is parsed.
    explicit StoredFilters(const kztest::Bytes& list) {
        CreatePseudoResManager();
        FSSpec spec;
        // The file is made next: fnfErr is expected
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        // The fatal assertions of the test library return from the function and cannot be used in
        // a constructor, hence the plain expectations.
        EXPECT_GT(fRef, 0);
        PseudoAddResource(kztest::NewHandleWith(list), kStoredFilterType, kStoredFilterId);
        EXPECT_EQ(noErr, gPseudoLastError);
    }
    ~StoredFilters() {
        // This runs before the members are destroyed, so the file is closed while its folder
        // object still exists. The file is closed only if it is still open.
        if (PseudoFindResFile(fRef)) PseudoCloseResFile(fRef, false);
    }
    StoredFilters(const StoredFilters&) = delete;
    StoredFilters& operator=(const StoredFilters&) = delete;

private:
    kztest::TempFolder fFolder{"entryfilters"};
    int16_t fRef = 0;
};

// Appends one entry of fixed size: the name's length at offset 0 and its characters from 1, the
// filter text's length at 32 and its characters from 33, the rest zero. A name may have at most 31
// characters, or it would run into the text's length byte.
void AppendEntry(kztest::Bytes& b, const std::string& name, const std::string& text) {
    const size_t at = b.size();
    // Growing may move the bytes, so the addresses for the copies are taken afterwards.
    b.resize(at + kStoredFilterEntrySize, 0);
    b[at] = static_cast<uint8_t>(name.size());
    std::memcpy(b.data() + at + 1, name.data(), name.size());
    b[at + 32] = static_cast<uint8_t>(text.size());
    std::memcpy(b.data() + at + 33, text.data(), text.size());
}

TEST(EntryFilterParserTest, NamedFiltersAreParsedFromTheStructure) {
    // The list opens with a two-byte entry count, high byte first: three here.
    kztest::Bytes list = {0x00, 0x03};
    AppendEntry(list, "Phone", "(###) ###-####");
    AppendEntry(list, "Code", "~A");
    // The count claims a third entry of which only part of its name is there.
    list.push_back(3);
    // The name's length byte says three, but only "Ta" follows. The lookup of "|Tax" below must
    // not take this stub for an entry or read beyond it.
    list.insert(list.end(), {'T', 'a'});
    StoredFilters structure(list);
    struct Row {
        const char* text;
        const char* templateText;
        const char* segments;
    } rows[] = {
        {"|phone", "(___) ___-____", "L0-0 S1-3_* L4-5 S6-8_* L9-9 S10-13_*"},
        {"|Code", "", "S-1--1_ABCDEFGHIJKLMNOPQRSTUVWXYZ^"},
        // No entry of the name: a filter without template that allows everything.
        {"|Tax", "", "S-1--1_*"},
        {"|", "", "S-1--1_*"},
    };
    // Names match without regard to case, as "|phone" finds "Phone". Its text then parses like one
    // given directly: the parenthesis at 0, slots 1-3, two literals at 4-5, slots 6-8, the hyphen
    // at 9 and slots 10-13.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Parsed p(row.text);
        EXPECT_EQ(row.templateText, p.templateText);
        EXPECT_EQ(row.segments, Segments(p.filter));
    }
}

} // namespace

namespace {

// Slots decide before the code does: eight give 7 even with code 4, and the six of "##/##/##" give
// 4 even with code 7. With no filter, no template or only literals such as "date:", the code
// decides: 7 and 15 give 7, while 1, 2 and 4 give 4.
TEST(DateDisplayFormatTest, ATemplateOfEightSlotsIsTheLongFormatAndNoTemplateTheFormatCode) {
    struct Row {
        const char* filter; // null: no filter
        uint8_t code;
        int16_t expected;
    } rows[] = {
        {nullptr, 7, 7}, {nullptr, 15, 7},     {nullptr, 4, 4},    {"&9", 7, 7},
        {"&9", 1, 4},    {"##/##/####", 4, 7}, {"##/##/##", 7, 4}, {"##.##.####", 1, 7},
        {"date:", 7, 7}, {"date:", 15, 7},     {"date:", 2, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.filter ? row.filter : "(none)") + " " +
                     std::to_string(row.code));
        Handle filter = nullptr;
        if (row.filter) {
            Str255 templateText = {0};
            filter = ParseEntryFilter(kztest::PStr(row.filter), templateText);
        }
        // The format is a Pascal string whose single character is the code itself.
        const Str255 format = {1, row.code};
        EXPECT_EQ(row.expected, DateDisplayFormat(filter, format));
        if (filter) DisposeHandle(filter);
    }
    // The second character decides when it is a control code.
    const Str255 second = {2, 'x', 15};
    EXPECT_EQ(7, DateDisplayFormat(nullptr, second));
    // With neither filter nor format the answer is 4.
    EXPECT_EQ(4, DateDisplayFormat(nullptr, nullptr));
}

} // namespace
