// The newer generation's callback: older selectors served through the newer block, their names
// and strings carried in UTF-16; the character-set conversion; the text comparison and the
// current page on both blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BlockUnits.h"
#include "PascalStrings.h"
#include "dbfiles/DatabaseOpenState.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginDialogServices.h"
#include "pluginhost/PluginFormServices.h"
#include "shell/globals/AppGlobals.h"

namespace {

// Returns a copy of a block field, so that the assertion macros bind their references to a
// temporary and not to the field itself. The unary + in the assertions does the same for the small
// integers, and prints them as numbers.
template <typename T> T Value(T v) {
    return v;
}

// Zeroes the whole block, padding included, because some tests compare blocks byte by byte. The
// caller owns the block and deletes it.
UnicodeEngineBlock* NewUnicodeBlock() {
    auto* block = new UnicodeEngineBlock;
    std::memset(block, 0, sizeof *block);
    return block;
}

using kztest::SetUnits;
using kztest::Units;

// Compares every byte, so an error code or a leftover value that differs counts as much as a wrong
// answer.
bool SameOlderBlock(const EngineBlock& a, const EngineBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The open structure and data file whose names the host information answers.
class NamedDatabase {
public:
    // The name in the application globals is saved before it is overwritten, and the database is
    // registered last, once its state and data file name are filled in. Only one instance should
    // live at a time, since both places are global.
    NamedDatabase(const std::string& structure, const std::string& data) {
        std::memcpy(fSavedName, AppGlobals().structureFileSpec.name, sizeof fSavedName);
        kztest::SetPascal(AppGlobals().structureFileSpec.name, structure);
        InitDatabaseOpenState(fDatabase);
        fDatabase.fHasDataFile = true;
        kztest::SetPascal(fDatabase.fDataSpec.name, data);
        SetOpenDatabase(&fDatabase);
    }
    // The global pointer is cleared first, because it refers to fDatabase, which is destroyed
    // right after this body.
    ~NamedDatabase() {
        SetOpenDatabase(nullptr);
        std::memcpy(AppGlobals().structureFileSpec.name, fSavedName, sizeof fSavedName);
    }
    // A copy would hold its own fDatabase while the global still pointed at the first one, and its
    // destructor would unregister and restore a second time.
    NamedDatabase(const NamedDatabase&) = delete;
    NamedDatabase& operator=(const NamedDatabase&) = delete;

private:
    DatabaseOpenState fDatabase;
    // Sized from the field it saves, so the two cannot drift apart; sizeof does not evaluate the
    // AppGlobals call.
    uint8_t fSavedName[sizeof AppGlobals().structureFileSpec.name];
};

// The older block's answer serves as the reference for the newer one. The data file name is split
// into two literals because an e straight after \x8E would be read as one more hex digit of the
// escape.
TEST(UnicodeDispatch, HostInformationAnswersAsOnTheOlderBlock) {
    // é is 0x8E in the Mac set.
    NamedDatabase db("Ventes \x8E", "Donn\x8E"
                                    "es");
    EngineBlock older{};
    DispatchExternCall(-56, &older);
    ASSERT_EQ(+older.fError, 0);

    UnicodeEngineBlock* block = NewUnicodeBlock();
    DispatchUnicodeExternCall(-56, block);
    // The older block inside the newer one must match in full, so the Mac-set names are still
    // there beside their UTF-16 forms in fUName and fUString.
    EXPECT_TRUE(SameOlderBlock(block->fBlock, older));
    EXPECT_EQ(Units(block->fUName), u"Ventes é");
    EXPECT_EQ(Units(block->fUString), u"Données");
    delete block;
}

// Each row is given twice, in UTF-16 for the newer block and in the Mac set for the older one. The
// two spellings must stand for the same text, since the older block's answer is what the newer one
// is checked against.
TEST(UnicodeDispatch, AFormatInUStringAnswersAsOnTheOlderBlock) {
    struct Row {
        uint8_t kind;
        std::u16string value; // fUName
        std::string macValue; // fName
        int32_t longint;
        std::u16string format; // fUString
        std::string macFormat; // fString
    };
    const Row rows[] = {
        {9, u"", "", 1234567, u"###,###,##0", "###,###,##0"},
        {0, u"é€", "\x8E\xDB", 0, u"", ""},
        {25, u"", "", 0, u"##0", "##0"},
    };
    for (const Row& row : rows) {
        EngineBlock older{};
        older.fParam1 = row.kind;
        older.fLongint = row.longint;
        kztest::SetPascal(older.fName, row.macValue);
        kztest::SetPascal(older.fString, row.macFormat);
        DispatchExternCall(-47, &older);
        ASSERT_EQ(+older.fError, 0);

        UnicodeEngineBlock* block = NewUnicodeBlock();
        block->fBlock.fParam1 = row.kind;
        block->fBlock.fLongint = row.longint;
        SetUnits(block->fUName, row.value);
        SetUnits(block->fUString, row.format);
        DispatchUnicodeExternCall(-47, block);
        EXPECT_EQ(+block->fBlock.fError, 0);
        EXPECT_EQ(kztest::PascalText(block->fBlock.fString), kztest::PascalText(older.fString));
        EXPECT_EQ(Value(block->fBlock.fLongint), Value(older.fLongint));
        // The answer comes back in UTF-16: the Mac set's é and € included.
        std::u16string expected;
        // Only é and € are mapped; other bytes are widened as they are, which is right for ASCII
        // alone. A row that answers another accented character needs its own mapping here.
        for (uint8_t c : kztest::PascalText(older.fString))
            expected.push_back(c == 0x8E ? u'é' : c == 0xDB ? u'€' : char16_t(c));
        EXPECT_EQ(Units(block->fUString), expected) << int(row.kind);
        // The value the handler only read is left as the caller wrote it.
        EXPECT_EQ(Units(block->fUName), row.value);
        delete block;
    }
}

TEST(UnicodeDispatch, ANameOfMoreThan255UnitsIsCutAndAnswersComeBackTerminated) {
    // 256 units and no terminator: the older block receives 255 characters; the process number
    // leaves the name alone, so the caller's units stay as they were.
    UnicodeEngineBlock* block = NewUnicodeBlock();
    // Fills all 256 units, so no zero marks the end and the reader has to stop at the array's
    // bound.
    for (PA_Unichar& unit : block->fUName)
        unit = u'A';
    DispatchUnicodeExternCall(-91, block);
    EXPECT_EQ(+block->fBlock.fError, 0);
    // 255 is the most a Pascal string's length byte can count, so the 256th unit has no place in
    // the older block.
    EXPECT_EQ(kztest::PascalText(block->fBlock.fName), std::string(255, 'A'));
    EXPECT_EQ(block->fUName[255], u'A');
    delete block;

    // Answers come back with a zero unit after them, over whatever the caller left there.
    NamedDatabase db(std::string(63, 's'), std::string(63, 'd'));
    block = NewUnicodeBlock();
    // Every unit becomes 0x4141. In a zeroed block a missing terminator would go unnoticed; here
    // the zero at index 63 can only have been written with the answer.
    std::memset(block->fUName, 0x41, sizeof block->fUName);
    std::memset(block->fUString, 0x41, sizeof block->fUString);
    DispatchUnicodeExternCall(-56, block);
    EXPECT_EQ(Units(block->fUName), std::u16string(63, u's'));
    EXPECT_EQ(block->fUName[63], 0);
    EXPECT_EQ(Units(block->fUString), std::u16string(63, u'd'));
    EXPECT_EQ(block->fUString[63], 0);
    delete block;
}

// The form names a dialog engine is asked to open.
class FormRecorder final : public IPluginDialogServices {
public:
    std::vector<std::string> forms;
    bool Available() override { return true; }
    PluginDialogRef OpenDialog(const uint8_t* form, const uint8_t*, const Rect*, int16_t, int16_t,
                               bool, PluginDialogRef, bool) override {
        // Kept as a copied string, so the test can look at it after the dispatch has returned.
        forms.push_back(kztest::PascalText(form));
        // A recognisable non-zero reference, which the test then expects to find in fParam1.
        return 0x3000;
    }
};

TEST(UnicodeDispatch, ANewerPluginOpensItsFormByTheNameItGave) {
    FormRecorder recorder;
    SetPluginDialogServices(&recorder);
    UnicodeEngineBlock* block = NewUnicodeBlock();
    SetUnits(block->fUName, u"areyousur");
    block->fBlock.fParam4 = 0x1000;
    DispatchUnicodeExternCall(-201, block);
    // Unregistered before the first assertion: a failed ASSERT returns from the test at once, and
    // the global would be left pointing at the destroyed recorder.
    SetPluginDialogServices(nullptr);
    ASSERT_EQ(recorder.forms.size(), 1u);
    EXPECT_EQ(recorder.forms[0], "areyousur");
    EXPECT_EQ(Value(block->fBlock.fParam1), 0x3000);
    delete block;
}

TEST(UnicodeDispatch, SelectorsNobodyServesAnswerUnservedAndChangeNothingElse) {
    // INT32_MIN is the one selector whose sign cannot be flipped in 32 bits, so code that negates
    // a selector to find its service must handle it separately.
    for (int32_t selector : {-608, -100000, INT32_MIN}) {
        UnicodeEngineBlock* block = NewUnicodeBlock();
        // A pattern in place of zeros makes any write to the older block show, even a write of
        // zero. The newer fields around it stay zero and are compared as well.
        std::memset(&block->fBlock, 0x5A, sizeof block->fBlock);
        UnicodeEngineBlock* expected = NewUnicodeBlock();
        std::memcpy(expected, block, sizeof *block);
        expected->fBlock.fError = eER_CallNotImplemented;
        // Besides the error, fNativeReal is set even when no handler serves the selector, so a
        // byte comparison has to allow for both.
        expected->fBlock.fNativeReal = 1;
        DispatchUnicodeExternCall(selector, block);
        EXPECT_EQ(std::memcmp(block, expected, sizeof *block), 0) << selector;
        delete block;
        delete expected;
    }
    // With no block there is nowhere to put an error; the check is simply that the call returns.
    DispatchUnicodeExternCall(91, nullptr);
}

// 675 through a hand-built block: what arrives, how much is written, and the refusals.
constexpr intptr_t kOwnSize = INTPTR_MIN;

// One conversion and its expected outcome. The sets are given as the block takes them: 2 for
// UTF-16, -2 for UTF-8 and 0 for the Mac set. The size of written is also the count expected in
// fLongint, so a refused row leaves it empty.
struct Conversion {
    const char* what;
    std::vector<uint8_t> source;
    intptr_t sourceSize; // kOwnSize: the source's own size
    intptr_t fromSet;
    intptr_t destSize;
    intptr_t toSet;
    int16_t error;
    std::vector<uint8_t> written;
};

void RunConversion(const Conversion& row) {
    // Every byte starts as 0xEE, so bytes the conversion wrote can be told from bytes it left
    // alone. A row's destSize must not exceed these 64 bytes.
    std::vector<uint8_t> dest(64, 0xEE);
    UnicodeEngineBlock* block = NewUnicodeBlock();
    block->fRef1 = const_cast<uint8_t*>(row.source.data());
    block->fRef2 = dest.data();
    block->fBlock.fParam1 =
        row.sourceSize == kOwnSize ? static_cast<intptr_t>(row.source.size()) : row.sourceSize;
    block->fBlock.fParam2 = row.fromSet;
    block->fBlock.fParam3 = row.destSize;
    block->fBlock.fParam4 = row.toSet;
    DispatchUnicodeExternCall(-675, block);
    EXPECT_EQ(+block->fBlock.fError, row.error) << row.what;
    EXPECT_EQ(Value(block->fBlock.fLongint), static_cast<int32_t>(row.written.size())) << row.what;
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + row.written.size()), row.written)
        << row.what;
    // Nothing past what was written, and never past the destination's size.
    for (size_t i = row.written.size(); i < dest.size(); ++i)
        ASSERT_EQ(dest[i], 0xEE) << row.what << " byte " << i;
    delete block;
}

TEST(UnicodeDispatch, CharacterSetConversionAsRows) {
    // The units are stored low byte first: € is U+20AC, hence 0xAC, 0x20. The same three
    // characters take 1, 2 and 3 bytes in UTF-8, which the size limits below rely on: in 5 bytes,
    // a and é use 3 and € no longer fits, so 3 are written. Going to UTF-16, 5 bytes hold two
    // whole units and the fifth stays unused.
    const std::vector<uint8_t> utf16 = {'a', 0, 0xE9, 0, 0xAC, 0x20}; // a é €
    const std::vector<uint8_t> utf8 = {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC};
    const Conversion rows[] = {
        {"UTF-16 to UTF-8", utf16, kOwnSize, 2, 64, -2, 0, utf8},
        {"UTF-8 to UTF-16", utf8, kOwnSize, -2, 64, 2, 0, utf16},
        {"UTF-16 to the Mac set", utf16, kOwnSize, 2, 64, 0, 0, {'a', 0x8E, 0xDB}},
        {"the Mac set to UTF-8", {'a', 0x8E}, kOwnSize, 0, 64, -2, 0, {'a', 0xC3, 0xA9}},
        {"a character that does not fit is not cut",
         utf16,
         kOwnSize,
         2,
         5,
         -2,
         0,
         {'a', 0xC3, 0xA9}},
        {"UTF-16 output keeps whole units", utf8, kOwnSize, -2, 5, 2, 0, {'a', 0, 0xE9, 0}},
        {"a destination of 0 bytes gets nothing", utf16, kOwnSize, 2, 0, -2, 0, {}},
        {"an empty source", utf16, 0, 2, 64, -2, 0, {}},
        {"a negative source size is refused", utf16, -6, 2, 64, -2, kErrBadRecordAddress, {}},
        {"a negative destination size is refused",
         utf16,
         kOwnSize,
         2,
         -1,
         -2,
         kErrBadRecordAddress,
         {}},
        {"an unknown set is refused", utf16, kOwnSize, 7, 64, -2, kErrBadRecordAddress, {}},
    };
    for (const Conversion& row : rows)
        RunConversion(row);
}

TEST(UnicodeDispatch, CharacterSetConversionRefusesMissingBuffers) {
    const uint8_t source[2] = {'a', 0};
    uint8_t dest[8];
    // Pass 0 leaves out the source and pass 1 the destination. The sizes and sets are otherwise
    // valid, one UTF-16 unit into 8 bytes of UTF-8, so the missing buffer is the only ground for
    // refusal.
    for (int which = 0; which < 2; ++which) {
        UnicodeEngineBlock* block = NewUnicodeBlock();
        block->fRef1 = which == 0 ? nullptr : const_cast<uint8_t*>(source);
        block->fRef2 = which == 1 ? nullptr : dest;
        block->fBlock.fParam1 = 2;
        block->fBlock.fParam2 = 2;
        block->fBlock.fParam3 = 8;
        block->fBlock.fParam4 = -2;
        DispatchUnicodeExternCall(-675, block);
        EXPECT_EQ(+block->fBlock.fError, kErrBadRecordAddress) << which;
        EXPECT_EQ(Value(block->fBlock.fLongint), 0);
        delete block;
    }
}

// Service 60 on the older block and on the older block inside the newer one.
struct Comparison {
    std::string first;
    std::string second;
    bool exact;
    int16_t error;
    // 0 for equal texts, 1 when the first sorts after the second, 2 when it sorts before: "abd"
    // against "abc" gives 1, the reverse gives 2.
    intptr_t answer;
};

// Runs one service on a fresh block of each kind with the same input and the same check. Plain
// function pointers are taken, so the lambdas passed in cannot capture; what they need travels
// through row, which both must cast back to the type the caller passed. fill runs once per block
// because a service may answer over its own input.
void RunOnBothBlocks(int32_t selector, void (*fill)(EngineBlock&, const void*), const void* row,
                     void (*check)(const EngineBlock&, const void*)) {
    EngineBlock older{};
    fill(older, row);
    DispatchExternCall(selector, &older);
    check(older, row);
    UnicodeEngineBlock* block = NewUnicodeBlock();
    fill(block->fBlock, row);
    DispatchUnicodeExternCall(selector, block);
    check(block->fBlock, row);
    delete block;
}

TEST(TextComparison, OnBothBlocks) {
    const Comparison rows[] = {
        {"abc", "abc", false, 0, 0}, {"abc", "ABC", false, 0, 0},
        {"abd", "abc", false, 0, 1}, {"abc", "abd", false, 0, 2},
        {"", "", false, 0, 0},       {"\x8E", "e", false, 0, 0},
        {"\x8E", "e", true, 0, 1},   {"abc", "ABC", true, 0, 0 /* filled below */},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // A copy, so that the last row's answer can be filled in while the table stays const.
        Comparison row = rows[i];
        if (i == std::size(rows) - 1) {
            // The exact order tells case apart: whatever it answers, it is not "equal".
            EngineBlock probe{};
            probe.fParam1 = reinterpret_cast<intptr_t>(row.first.data());
            probe.fParam2 = reinterpret_cast<intptr_t>(row.second.data());
            // A negative first length asks for the exact comparison, and its magnitude is the
            // length: 3 bytes here.
            probe.fParam3 = -3;
            probe.fParam4 = 3;
            DispatchExternCall(-60, &probe);
            EXPECT_NE(Value(probe.fParam1), 0);
            // The order between the cases is not fixed by this test, only that the answer is
            // non-zero and the same for both blocks and both selector signs.
            row.answer = probe.fParam1;
        }
        for (int32_t selector : {60, -60}) {
            RunOnBothBlocks(
                selector,
                [](EngineBlock& b, const void* r) {
                    const auto& c = *static_cast<const Comparison*>(r);
                    b.fParam1 = reinterpret_cast<intptr_t>(c.first.data());
                    b.fParam2 = reinterpret_cast<intptr_t>(c.second.data());
                    const auto n = static_cast<intptr_t>(c.first.size());
                    // Since -0 is 0, an empty first text cannot ask for the exact comparison; a
                    // row with one must leave exact false.
                    b.fParam3 = c.exact ? -n : n;
                    b.fParam4 = static_cast<intptr_t>(c.second.size());
                },
                &row,
                [](const EngineBlock& b, const void* r) {
                    const auto& c = *static_cast<const Comparison*>(r);
                    EXPECT_EQ(+b.fError, c.error) << c.first << " " << c.second;
                    EXPECT_EQ(Value(b.fParam1), c.answer) << c.first << " " << c.second;
                });
        }
    }
}

// The first length's sign is a flag, so -40000 is refused for its magnitude, while a negative
// second length is refused as such. Both limits matter here, as the text has only 3 characters.
// Null texts are accepted when both lengths are 0.
TEST(TextComparison, RefusesMissingTextsAndLengthsPastSixteenBits) {
    const char text[] = "abc";
    struct Row {
        const void* first;
        const void* second;
        intptr_t firstLength, secondLength;
        int16_t error;
    };
    for (const Row& row :
         {Row{nullptr, text, 3, 3, kErrBadRecordAddress},
          Row{text, nullptr, 3, 3, kErrBadRecordAddress},
          Row{text, text, 40000, 3, kErrBadRecordAddress},
          Row{text, text, -40000, 3, kErrBadRecordAddress},
          Row{text, text, 3, -1, kErrBadRecordAddress}, Row{nullptr, nullptr, 0, 0, 0}}) {
        EngineBlock block{};
        block.fParam1 = reinterpret_cast<intptr_t>(row.first);
        block.fParam2 = reinterpret_cast<intptr_t>(row.second);
        block.fParam3 = row.firstLength;
        block.fParam4 = row.secondLength;
        // fParam1 carries the first text in and the answer out, so its value is kept to show that
        // a refusal leaves it alone. The accepted row is exempt, since its answer replaces the
        // pointer.
        const intptr_t sent = block.fParam1;
        DispatchExternCall(-60, &block);
        EXPECT_EQ(+block.fError, row.error) << row.firstLength;
        if (row.error) {
            EXPECT_EQ(Value(block.fParam1), sent);
        }
    }
}

class PagedForm final : public IPluginFormServices {
public:
    int32_t CurrentPage() override { return page; }
    int32_t page = 0;
};

// Page 0 has to come first: it runs before any form service is registered and so covers the answer
// without a form. From page 1 on the service stays registered for the rest of the loop.
TEST(CurrentPage, OnBothBlocks) {
    PagedForm form;
    for (int32_t page : {0, 1, 3}) {
        form.page = page;
        if (page > 0) SetPluginFormServices(&form);
        for (int32_t selector : {80, -80}) {
            // 77 is none of the pages tested, so a service that left fParam1 unwritten would fail
            // the check, page 0 included.
            RunOnBothBlocks(
                selector, [](EngineBlock& b, const void*) { b.fParam1 = 77; }, &page,
                [](const EngineBlock& b, const void* p) {
                    EXPECT_EQ(+b.fError, 0);
                    EXPECT_EQ(Value(b.fParam1), *static_cast<const int32_t*>(p));
                });
        }
    }
    // form is local to this test, so the global must let go of it before it is destroyed.
    SetPluginFormServices(nullptr);
}

} // namespace
