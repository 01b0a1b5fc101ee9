// Column headers: the "GHDR" chunk against hand-written bytes in both byte orders, full, short
// and cut anywhere, the stream record in both orders with and without its optional parts, the
// header and picture variables over real interprocess variables, CopyFrom, the grid's defaults
// and names whose scope prefix decides.
#include "grid/VGridHeader.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "Bytes.h"
#include "FailEachStep.h"
#include "GridChunkSupport.h"
#include "GridVariableRefs.h"
#include "ShellTestSupport.h"
#include "ToolboxText.h"
#include "dbfiles/IffStreams.h"
#include "grid/GridDefaults.h"
#include "grid/VGridFont.h"
#include "grid/VGridFormat.h"
#include "language/CompiledMode.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VStream.h"
#include "ui/VariableScopes.h"

namespace {

using K = ValueKind;
using kztest::Bytes;
using kztest::Hex;

using gridtest::Ref;

// A flat copy of a header's stored settings, so that one EXPECT_EQ checks them together. The
// samples below fill it by position, so the order of the members must stay in step with Fields,
// kSample, kFresh and the forms table. Two ints swapped by mistake would still compile.
struct HeaderFields {
    std::string name, variable;
    int32_t scope;
    std::string title;
    int kind;
    std::string pictureName;
    int32_t pictureScope;
    int position, tip, list, item;
    bool operator==(const HeaderFields&) const = default;
};
// Lets a failed EXPECT_EQ on two HeaderFields print both sides in readable form instead of raw
// bytes.
std::ostream& operator<<(std::ostream& o, const HeaderFields& f) {
    return o << "{" << f.name << "|" << f.variable << "|" << f.scope << "|" << f.title << "|"
             << f.kind << "|" << f.pictureName << "|" << f.pictureScope << "|" << f.position << "|"
             << f.tip << "," << f.list << "," << f.item << "}";
}
// Leaves out value, changeStamp, reloadCount, the font and the two 32-byte references. A test that
// cares about those has to check them beside the comparison of Fields.
HeaderFields Fields(const VGridHeader& h) {
    return {kztest::Ascii(h.name),
            kztest::Ascii(h.variableName),
            h.scope,
            kztest::Ascii(h.title),
            h.pictureKind,
            kztest::Ascii(h.pictureName),
            h.pictureScope,
            h.picturePosition,
            h.tipNumber,
            h.tipListId,
            h.tipItem};
}

// Sets the same values that kSample lists and kGhdrBody spells out in bytes, so a change here has
// to be made in all three and in kGhdrSwapped. It touches neither the font nor the references,
// which tests add when they need them.
void Fill(VGridHeader& h) {
    h.name.FromString(kztest::Text("H1"));
    h.variableName.FromString(kztest::Text("hv"));
    h.scope = 2;
    h.title.FromString(kztest::Text("Name"));
    h.picturePosition = 2;
    h.pictureKind = 2;
    h.pictureName.FromString(kztest::Text("7"));
    h.pictureScope = 0;
    h.tipNumber = 5;
    h.tipListId = 128;
    h.tipItem = 3;
}
const HeaderFields kSample{"H1", "hv", 2, "Name", 2, "7", 0, 2, 5, 128, 3};
// What the constructor leaves behind. Reads that stop early are compared with it too: a field the
// data did not reach must still show its value from here, such as 10 for both scopes and 1 for the
// picture kind and position.
const HeaderFields kFresh{"", "", 10, "", 1, "", 10, 1, 0, 0, 0};

// The sample's body, by hand: texts as a length and UTF-16 units with a 0.
const Bytes kGhdrBody = Hex("00000002 0048 0031 0000"           // name "H1"
                            "00000002 0068 0076 0000"           // variable name "hv"
                            "02"                                // scope
                            "00000004 004E 0061 006D 0065 0000" // title "Name"
                            "00"                                // reserved
                            "02"                                // picture position
                            "02"                                // picture kind
                            "00000001 0037 0000"                // picture name "7"
                            "00"                                // picture scope
                            "0005 0080 0003");                  // tip number, list, item
// The same body with each length, UTF-16 unit and tip number turned round; the single bytes stay
// as they are. Offsets are the same in both orders, so one set of form sizes cuts both.
const Bytes kGhdrSwapped = Hex("02000000 4800 3100 0000"
                               "02000000 6800 7600 0000"
                               "02"
                               "04000000 4E00 6100 6D00 6500 0000"
                               "00"
                               "02"
                               "02"
                               "01000000 3700 0000"
                               "00"
                               "0500 8000 0300");
// The name and the variable name take 10 bytes each (4 for the length, 4 for two units, 2 for the
// closing 0), the scope 1, the title 14, the reserved byte 1 and the picture position 1: 37 in
// all.
constexpr size_t kShortForm = 37;  // up to the picture position
// The short form plus 1 byte of picture kind, 8 of picture name and 1 of picture scope: 37 + 10 =
// 47. The three tip words then bring the full body to 53.
constexpr size_t kMiddleForm = 47; // up to the picture scope

TEST(VGridHeaderTest, AFreshHeaderHasTheDefaults) {
    VGridHeader h(nullptr, nullptr);
    EXPECT_EQ(Fields(h), kFresh);
    EXPECT_EQ(h.value, 0);
    // Starting at -1 is what makes the first Refresh of a bound header report a change, as
    // RefreshFollowsTheHeaderVariable checks.
    EXPECT_EQ(h.changeStamp, -1);
    EXPECT_EQ(h.reloadCount, 0);
    EXPECT_EQ(h.font, nullptr);
    EXPECT_EQ(h.picture, nullptr);
    // The address of a temporary cannot be taken directly. The cast gives an lvalue for it, and
    // the temporary lives until the end of this declaration, so the constructor may read the title
    // through the pointer but the pointer must not be used later.
    VGridHeader titled(nullptr, &static_cast<const VString&>(kztest::Text("T")));
    EXPECT_EQ(kztest::Ascii(titled.title), "T");
}

TEST(VGridHeaderTest, TheChunkIsWrittenBigEndian) {
    VGridHeader h(nullptr, nullptr);
    Fill(h);
    // Starts at a value that is no success, so the 0 expected below must have been put there by
    // the helper.
    int32_t result = -99;
    const Bytes chunk =
        gridtest::WrittenChunk([&](IffContext* c) { return h.WriteChunk(c); }, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(kGhdrBody.size(), 53u);
    // The chunk's tag "GHDR" in ASCII, then the body's length as a 32-bit number: 0x35 is 53, the
    // size asserted just above.
    Bytes expected = Hex("47484452 00000035");
    expected.insert(expected.end(), kGhdrBody.begin(), kGhdrBody.end());
    EXPECT_EQ(chunk, expected);
}

TEST(VGridHeaderTest, TheChunkReadsInBothOrdersFullAndShort) {
    struct Form {
        // How many bytes of the body are kept. The two shorter forms keep defaults for what they
        // lack: at 37 bytes the kind stays 1 and the picture scope 10, while the position, the
        // last byte present, is already 2.
        size_t size;
        HeaderFields expected;
    } forms[] = {
        {kGhdrBody.size(), kSample},
        {kMiddleForm, {"H1", "hv", 2, "Name", 2, "7", 0, 2, 0, 0, 0}},
        {kShortForm, {"H1", "hv", 2, "Name", 1, "", 10, 2, 0, 0, 0}},
    };
    for (bool reversed : {false, true}) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::to_string(reversed) + " " + std::to_string(form.size));
            const Bytes& all = reversed ? kGhdrSwapped : kGhdrBody;
            const Bytes body(all.begin(), all.begin() + form.size);
            VGridHeader h(nullptr, nullptr);
            // Gives the header a font before reading, because the chunk carries none: ReadChunk
            // has to drop the old one and leave a null pointer.
            h.font = new VGridFont;
            EXPECT_EQ(gridtest::ReadFirstChunk(gridtest::FormAround("GHDR", body, reversed),
                                               [&](IffContext* c) { return h.ReadChunk(c); }),
                      0);
            EXPECT_EQ(Fields(h), form.expected);
            EXPECT_EQ(h.font, nullptr); // released first
            EXPECT_EQ(h.reloadCount, 1);
        }
    }
}

// A header scope other than 1 or 2 reads as 1; the picture scope is taken as stored.
TEST(VGridHeaderTest, ScopesOfTheChunk) {
    // Byte 20 of the body is the header scope (10 + 10 bytes of names before it) and byte 46 the
    // picture scope, the last byte of the middle form. In the last row 0xFF becomes 1 while the 5
    // beside it comes through as 5.
    struct Case {
        uint8_t scope, pictureScope;
        int32_t expectScope, expectPictureScope;
    } cases[] = {{0, 0, 1, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {10, 10, 1, 10}, {0xFF, 5, 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.scope));
        Bytes body = kGhdrBody;
        body[20] = c.scope;
        body[46] = c.pictureScope;
        VGridHeader h(nullptr, nullptr);
        ASSERT_EQ(gridtest::ReadFirstChunk(gridtest::FormAround("GHDR", body),
                                           [&](IffContext* r) { return h.ReadChunk(r); }),
                  0);
        EXPECT_EQ(h.scope, c.expectScope);
        EXPECT_EQ(h.pictureScope, c.expectPictureScope);
    }
}

// Builds a text as the chunk stores it: a 32-bit big-endian count, the UTF-16 units and a closing
// 0 unit that the count leaves out. Just the lowest byte of the count is filled, so the text may
// hold up to 255 characters, and the high byte of each unit is 0, so it must be ASCII.
Bytes ChunkText(const std::string& s) {
    Bytes b{0, 0, 0, uint8_t(s.size())};
    for (char c : s) {
        b.push_back(0);
        b.push_back(uint8_t(c));
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

// Every text holds 63 characters: one of 63 stays whole, a longer one is cut.
TEST(VGridHeaderTest, TextsOfTheChunkAreCutAtSixtyThree) {
    // 63 is the longest text that fits, 64 the first that is cut, and 200 is far past the field
    // yet still fits ChunkText's one-byte count. Since four texts follow one another, cutting one
    // must still skip all its units, or the next would be read from the wrong place.
    for (size_t n : {63u, 64u, 200u}) {
        SCOPED_TRACE(n);
        const std::string text(n, 'a'), expected(std::min<size_t>(n, 63), 'a');
        Bytes body;
        for (int i = 0; i < 2; ++i) {
            const Bytes t = ChunkText(text);
            body.insert(body.end(), t.begin(), t.end());
        }
        body.push_back(1);
        Bytes t = ChunkText(text);
        body.insert(body.end(), t.begin(), t.end());
        // The reserved byte, the picture position and the picture kind. The body stops after the
        // picture scope below, which is the middle form, so no tip words are needed for ReadChunk
        // to answer 0.
        body.insert(body.end(), {0, 1, 1});
        t = ChunkText(text);
        body.insert(body.end(), t.begin(), t.end());
        body.push_back(2);
        VGridHeader h(nullptr, nullptr);
        ASSERT_EQ(gridtest::ReadFirstChunk(gridtest::FormAround("GHDR", body),
                                           [&](IffContext* r) { return h.ReadChunk(r); }),
                  0);
        EXPECT_EQ(kztest::Ascii(h.name), expected);
        EXPECT_EQ(kztest::Ascii(h.variableName), expected);
        EXPECT_EQ(kztest::Ascii(h.title), expected);
        EXPECT_EQ(kztest::Ascii(h.pictureName), expected);
    }
}

// Cut anywhere, the chunk answers -8 except at the ends of its three forms; what was read stays,
// nothing past the chunk is read.
TEST(VGridHeaderTest, CraftedChunksAreRefusedAndKeepWhatWasRead) {
    // Stops one short of the full 53 bytes, so two lengths in this loop may succeed: the short and
    // the middle form.
    for (size_t n = 0; n < kGhdrBody.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes body(kGhdrBody.begin(), kGhdrBody.begin() + n);
        VGridHeader h(nullptr, nullptr);
        const int32_t err = gridtest::ReadFirstChunk(gridtest::FormAround("GHDR", body),
                                                     [&](IffContext* c) { return h.ReadChunk(c); });
        if (n == kShortForm || n == kMiddleForm) {
            EXPECT_EQ(err, 0);
        } else {
            EXPECT_EQ(err, kIffPastTheChunk);
        }
        // Each threshold is the offset just past the field: the name ends at 10, the scope byte is
        // number 20 and so needs 21 bytes, and the tip number covers bytes 47 and 48. The tip item
        // would need all 53, so it stays 0 throughout.
        EXPECT_EQ(kztest::Ascii(h.name), n >= 10 ? "H1" : "");
        EXPECT_EQ(h.scope, n >= 21 ? 2 : 10);
        EXPECT_EQ(h.tipNumber, n >= 49 ? 5 : 0);
        EXPECT_EQ(h.tipItem, 0);
        // The reload is counted even when the read fails, with no bytes at all as well.
        EXPECT_EQ(h.reloadCount, 1);
    }
    // Text lengths past the chunk and negative ones.
    for (const char* length : {"7FFFFFFF", "00000100", "FFFFFFFF", "80000000"}) {
        SCOPED_TRACE(length);
        Bytes body = kGhdrBody;
        const Bytes l = Hex(length);
        std::copy(l.begin(), l.end(), body.begin() + 21); // the title's length
        VGridHeader h(nullptr, nullptr);
        const int32_t err = gridtest::ReadFirstChunk(gridtest::FormAround("GHDR", body),
                                                     [&](IffContext* c) { return h.ReadChunk(c); });
        // Reading stops at the bad title length, so the three fields before it come from the
        // chunk, and the title and what follows keep their defaults.
        HeaderFields expected = kFresh;
        expected.name = "H1";
        expected.variable = "hv";
        expected.scope = 2;
        if (std::string(length) == "FFFFFFFF" || std::string(length) == "80000000") {
            // A negative length is an empty text: the rest is read from where it stands.
            EXPECT_NE(Fields(h), kSample);
        } else {
            EXPECT_EQ(err, kIffPastTheChunk);
            EXPECT_EQ(Fields(h), expected);
        }
    }
}

TEST(VGridHeaderTest, ReadingTheChunkFailingEachAllocationLeaksNothing) {
    const Bytes stream = gridtest::FormAround("GHDR", kGhdrBody);
    // Lives outside the operation because the header is gone by the time verify runs; the
    // operation copies the fields out before the header is destroyed. That destruction inside the
    // operation also lets the font and texts be freed before the run ends.
    HeaderFields seen = kFresh;
    int32_t answer = 0;
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        VGridHeader h(nullptr, nullptr);
        h.font = new VGridFont;
        answer = gridtest::ReadFirstChunk(stream, [&](IffContext* c) { return h.ReadChunk(c); });
        seen = Fields(h);
        return answer == 0;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        // Where no failure struck, the header must be the complete sample. In the other runs a
        // partly read header is accepted, but no field may hold half a text.
        if (run.failingStep == 0 || !run.reached) {
            EXPECT_EQ(seen, kSample);
            return;
        }
        // Each field is the default or the chunk's.
        EXPECT_TRUE(seen.name == "" || seen.name == "H1");
        EXPECT_TRUE(seen.title == "" || seen.title == "Name");
        EXPECT_TRUE(seen.pictureName == "" || seen.pictureName == "7");
        EXPECT_TRUE(seen.tip == 0 || seen.tip == 5);
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

// --- stream records ---

Bytes Saved(VGridHeader& h, int16_t order) {
    Handle handle = nullptr;
    {
        VHandleStream out(&handle);
        EXPECT_EQ(out.OpenWriting(), 0);
        out.SetByteOrders(order, kByteOrderArgKeep);
        EXPECT_EQ(h.SaveToStream(&out, 0), 0);
        EXPECT_EQ(out.CloseWriting(true), 0);
    }
    Bytes bytes = kztest::HandleBytes(handle);
    DisposeHandle(handle);
    return bytes;
}

TEST(VGridHeaderTest, StreamRecordsRoundTripInBothOrdersWithAndWithoutTheirParts) {
    for (int16_t order : {kByteOrderArgBig, kByteOrderArgLittle}) {
        // With parts, the header is filled and has a font; without them, it is a fresh one with
        // empty texts and no font.
        for (bool parts : {true, false}) {
            SCOPED_TRACE(std::to_string(order) + " " + std::to_string(parts));
            VGridHeader h(nullptr, nullptr);
            if (parts) {
                Fill(h);
                h.font = new VGridFont;
                h.font->SetSize(14);
                h.font->SetBold(1);
                h.font->SetColor(MakePackedColor(0x00112233));
            }
            const Bytes bytes = Saved(h, order);
            VPtrStream in(bytes.data(), int32_t(bytes.size()));
            ASSERT_EQ(in.OpenReading(), 0);
            in.SetByteOrders(order, kByteOrderArgKeep);
            VGridHeader back(nullptr, nullptr);
            // Loading must replace what the header already holds. In the run without parts the
            // saved title is empty, so a loader that skipped empty texts would leave "old" here.
            back.title.FromString(kztest::Text("old"));
            // Deliberately the opposite of what was saved: null where the record has a font, so
            // the load must make one, and a font where it has none, so the load must remove it.
            back.font = parts ? nullptr : new VGridFont;
            EXPECT_EQ(back.LoadFromStream(&in, 0), 0);
            // The whole record was consumed. A field left unread would still give the right values
            // here but would put the next record in a longer stream out of step.
            EXPECT_EQ(in.GetPos(), int32_t(bytes.size()));
            EXPECT_EQ(Fields(back), Fields(h));
            EXPECT_EQ(back.reloadCount, 1);
            if (parts) {
                ASSERT_NE(back.font, nullptr);
                EXPECT_EQ(back.font->GetSize(), 14);
                EXPECT_EQ(back.font->GetFace(), kGridFaceBold);
                EXPECT_EQ(PackedColorValue(back.font->GetColor()), 0x00112233);
            } else {
                EXPECT_EQ(back.font, nullptr);
            }
            // Cut short: an error, never a read past the block.
            for (size_t n = 0; n < bytes.size(); ++n) {
                VPtrStream cut(bytes.data(), int32_t(n));
                ASSERT_EQ(cut.OpenReading(), 0);
                cut.SetByteOrders(order, kByteOrderArgKeep);
                VGridHeader f(nullptr, nullptr);
                EXPECT_NE(f.LoadFromStream(&cut, 0), 0) << n;
                EXPECT_LE(cut.GetPos(), int32_t(n)) << n;
            }
        }
    }
}

TEST(VGridHeaderTest, LoadingTheStreamRecordFailingEachAllocationLeaksNothing) {
    VGridHeader model(nullptr, nullptr);
    Fill(model);
    model.font = new VGridFont;
    model.font->SetSize(14);
    const Bytes bytes = Saved(model, kByteOrderArgBig);
    HeaderFields seen = kFresh;
    bool withFont = false;
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        // No byte order is set on this stream, so the record saved big-endian must be readable in
        // the order a fresh stream starts with.
        VPtrStream in(bytes.data(), int32_t(bytes.size()));
        // Leaves seen and withFont as the previous run set them. The checks for failed runs still
        // hold, since those fields are then defaults or the sample's.
        if (in.OpenReading() != 0) return false;
        VGridHeader h(nullptr, nullptr);
        const int32_t err = h.LoadFromStream(&in, 0);
        seen = Fields(h);
        withFont = h.font != nullptr;
        return err == 0;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        if (run.failingStep == 0 || !run.reached) {
            EXPECT_EQ(seen, kSample);
            EXPECT_TRUE(withFont);
            return;
        }
        EXPECT_TRUE(seen.name == "" || seen.name == "H1");
        EXPECT_TRUE(seen.title == "" || seen.title == "Name");
        EXPECT_TRUE(seen.pictureName == "" || seen.pictureName == "7");
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

// The record is written by hand because a header could not produce it: its own texts are cut at 63
// before they are saved. All four texts have 100 characters and stand between other fields, so the
// load must skip each one whole to reach the next.
TEST(VGridHeaderTest, StreamTextsLongerThanTheirFieldsAreCut) {
    VText longText = kztest::Text(std::string(100, 'x'));
    Handle handle = nullptr;
    {
        VHandleStream out(&handle);
        ASSERT_EQ(out.OpenWriting(), 0);
        for (int i = 0; i < 2; ++i)
            longText.SaveToStream(&out, 0);
        out.PutByte(1);
        longText.SaveToStream(&out, 0);
        out.PutByte(0); // no font
        out.PutByte(1);
        longText.SaveToStream(&out, 0);
        out.PutByte(2);
        out.PutByte(1);
        out.PutWord(0);
        out.PutWord(0);
        out.PutWord(0);
        ASSERT_EQ(out.CloseWriting(true), 0);
    }
    const Bytes bytes = kztest::HandleBytes(handle);
    DisposeHandle(handle);
    VPtrStream in(bytes.data(), int32_t(bytes.size()));
    ASSERT_EQ(in.OpenReading(), 0);
    VGridHeader h(nullptr, nullptr);
    EXPECT_EQ(h.LoadFromStream(&in, 0), 0);
    const std::string cut(63, 'x');
    EXPECT_EQ(kztest::Ascii(h.name), cut);
    EXPECT_EQ(kztest::Ascii(h.variableName), cut);
    EXPECT_EQ(kztest::Ascii(h.title), cut);
    EXPECT_EQ(kztest::Ascii(h.pictureName), cut);
}

// --- variables ---

class VGridHeaderVariableTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
    }
    void TearDown() override {
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
    // The assertion returns from this helper, not from the test, which then carries on. The
    // temporary Ref lives until the call ends, so its bytes may be passed on as a pointer but not
    // kept.
    static void Store(const char* name, const ValueCell& cell) {
        ASSERT_TRUE(SetVariable(nullptr, kVariableScopeInterprocess, Ref(name).bytes, &cell));
    }
    // Returns a value, so it cannot use ASSERT to stop on a missing variable. A test that expects
    // one to be absent must pass found and check it, rather than judge by the cell.
    static ValueCell Read(const char* name, bool* found = nullptr) {
        ValueCell c{};
        const bool f = GetVariable(nullptr, kVariableScopeInterprocess, Ref(name).bytes, &c);
        if (found) *found = f;
        return c;
    }
    static void StoreReal(const char* name, double x) {
        ValueCell c{};
        c.fType = K::kReal;
        c.uValue.fReal = x;
        Store(name, c);
    }
    static void StoreLong(const char* name, int32_t v) {
        ValueCell c{};
        c.fType = K::kLongint;
        c.uValue.fLongint = v;
        Store(name, c);
    }
    // BindVariable makes the variable as a longint 0 if it is undefined and leaves a defined one
    // as it is. Tests that need another type therefore Store it before calling this.
    static std::unique_ptr<VGridHeader> Bound(const char* name) {
        auto h = std::make_unique<VGridHeader>(nullptr, nullptr);
        h->BindVariable(Ref(name).bytes, kVariableScopeInterprocess);
        return h;
    }
};

TEST_F(VGridHeaderVariableTest, BindingMakesUndefinedVariables) {
    VGridHeader h(nullptr, nullptr);
    h.pictureName.FromString(kztest::Text("pic"));
    std::memcpy(h.pictureReference, Ref("pic").bytes, 32); // as the names are settled
    h.pictureScope = kVariableScopeInterprocess;
    // Binding the header variable also settles the picture variable, whose reference and scope
    // were put in place above: both exist afterwards, one a longint 0 and the other an empty
    // picture.
    h.BindVariable(Ref("hv").bytes, kVariableScopeInterprocess);
    EXPECT_EQ(h.scope, kVariableScopeInterprocess);
    EXPECT_EQ(std::memcmp(h.variableReference, Ref("hv").bytes, 32), 0);
    const ValueCell v = Read("hv");
    EXPECT_EQ(v.fType, K::kLongint);
    // The unary plus makes a temporary copy, so EXPECT_EQ binds its reference to that and not to
    // the member inside the union.
    EXPECT_EQ(+v.uValue.fLongint, 0);
    const ValueCell p = Read("pic");
    EXPECT_EQ(p.fType, K::kPicture);
    EXPECT_EQ(p.uValue.fPicture.fHandle.get(), nullptr);
    // An empty picture gives no picture; a picture of another kind none either.
    EXPECT_EQ(h.GetPicture(), nullptr);
    h.pictureKind = 9;
    EXPECT_EQ(h.GetPicture(), nullptr);
    // A defined variable stays as it is.
    StoreLong("hv", 7);
    h.SyncVariable();
    EXPECT_EQ(+Read("hv").uValue.fLongint, 7);
    // Scope 10 names no picture variable: nothing is made.
    VGridHeader other(nullptr, nullptr);
    other.pictureName.FromString(kztest::Text("none"));
    other.SyncVariable();
    // Starts as true so that the check below passes only if Read really found nothing.
    bool found = true;
    Read("none", &found);
    EXPECT_FALSE(found);
}

TEST_F(VGridHeaderVariableTest, APictureVariableGivesACopyOfItsPicture) {
    const Bytes pict = Hex("000E 0000 0000 000A 0014 0011 02FF 00FF");
    ValueCell c{};
    c.fType = K::kPicture;
    Handle h = kztest::NewHandleWith(pict);
    c.uValue.fPicture.fHandle = h;
    c.uValue.fPicture.fSize = int32_t(pict.size());
    Store("pic", c);
    VGridHeader header(nullptr, nullptr);
    header.pictureName.FromString(kztest::Text("pic"));
    std::memcpy(header.pictureReference, Ref("pic").bytes, 32);
    header.pictureScope = kVariableScopeInterprocess;
    // The caller owns the picture that GetPicture returns, hence the unique_ptr. Its handle must
    // differ from the one stored, so that disposing of the copy leaves the variable's picture
    // intact.
    std::unique_ptr<VPictData> got(header.GetPicture());
    ASSERT_NE(got, nullptr);
    EXPECT_NE(got->GetHandle(), h);
    EXPECT_EQ(got->GetWidth(), 20);
    EXPECT_EQ(got->GetHeight(), 10);
    // Scope 10 or an empty name: none.
    header.pictureScope = kGridScopeUnbound;
    EXPECT_EQ(header.GetPicture(), nullptr);
}

TEST_F(VGridHeaderVariableTest, RefreshFollowsTheHeaderVariable) {
    auto h = Bound("hv");
    // The stamp starts at -1, so the first call sees a change even though the value stays 0. It
    // then remembers the variable's stamp, and the second call reports nothing.
    EXPECT_TRUE(h->Refresh()); // the first stamp
    EXPECT_EQ(h->value, 0);
    EXPECT_FALSE(h->Refresh());
    // A method assigns 2: the next refresh takes it.
    StoreLong("hv", 2);
    EXPECT_TRUE(h->Refresh());
    EXPECT_EQ(h->value, 2);
    EXPECT_FALSE(h->Refresh());
    // Reals round by the current mode, 16-bit integers widen, other kinds leave the value.
    struct Row {
        ValueCell cell;
        int32_t expected;
    };
    ValueCell real{}, word{}, text{};
    real.fType = K::kReal;
    real.uValue.fReal = 1.6;
    word.fType = K::kInteger;
    word.uValue.fInteger = -3;
    text.fType = K::kBoolean;
    text.uValue.fBoolean = 1;
    // The rows run in order on one header: 1.6 rounds to 2, then the integer gives -3, and the
    // cell called text, really a boolean, leaves that -3. Refresh still answers true for it, since
    // it reports that the variable was written and not that the value changed.
    for (const Row& row : {Row{real, 2}, Row{word, -3}, Row{text, -3}}) {
        Store("hv", row.cell);
        EXPECT_TRUE(h->Refresh());
        EXPECT_EQ(h->value, row.expected);
    }
    // No reference: false.
    VGridHeader unbound(nullptr, nullptr);
    EXPECT_FALSE(unbound.Refresh());
}

// A NaN, an infinity or a real past a long's range is no indicator: the value stays (rounding
// it would give an undefined number).
TEST_F(VGridHeaderVariableTest, RealsALongCannotHoldLeaveTheValue) {
    auto h = Bound("hv");
    StoreLong("hv", 2);
    ASSERT_TRUE(h->Refresh());
    ASSERT_EQ(h->value, 2);
    // 2147483648 is one above the largest long and -2147483649 one below the smallest; a double
    // holds both exactly, so they test the very edge. -2147483648 still fits and is taken below.
    // Refresh answers true for the refused ones too, because the stamp moved.
    for (double x :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e20,
          1e20, 2147483648.0, -2147483649.0}) {
        SCOPED_TRACE(x);
        StoreReal("hv", x);
        EXPECT_TRUE(h->Refresh());
        EXPECT_EQ(h->value, 2);
    }
    StoreReal("hv", -2147483648.0);
    EXPECT_TRUE(h->Refresh());
    EXPECT_EQ(h->value, INT32_MIN);
}

TEST_F(VGridHeaderVariableTest, AMissingVariableIsMadeByRefresh) {
    VGridHeader h(nullptr, nullptr);
    // The reference is copied in by hand because BindVariable would make the variable at once, and
    // this test needs it missing when Refresh runs.
    std::memcpy(h.variableReference, Ref("late").bytes, 32);
    h.scope = kVariableScopeInterprocess;
    // The call that makes the variable answers false and does not take its stamp, so the next call
    // is the one that reports the change.
    EXPECT_FALSE(h.Refresh());
    const ValueCell v = Read("late");
    EXPECT_EQ(v.fType, K::kLongint);
    EXPECT_EQ(+v.uValue.fLongint, 0);
    EXPECT_TRUE(h.Refresh());
}

TEST_F(VGridHeaderVariableTest, SetValueWritesTheIndicatorByTheVariablesType) {
    struct Row {
        K kind;
        double expected;
    } rows[] = {{K::kInteger, 2}, {K::kLongint, 2}, {K::kReal, 2}, {K::kBoolean, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.kind));
        ValueCell c{};
        c.fType = row.kind;
        Store("hv", c);
        auto h = Bound("hv");
        // A fresh header has value 0, so 2 is a real change and gets written. The variable keeps
        // its own type: a real receives 2.0. The boolean stays 0, although the header's own value
        // becomes 2 in that row as well.
        h->SetValue(2, false);
        EXPECT_EQ(h->value, 2);
        const ValueCell v = Read("hv");
        EXPECT_EQ(v.fType, row.kind);
        const double got = row.kind == K::kInteger   ? v.uValue.fInteger
                           : row.kind == K::kLongint ? v.uValue.fLongint
                           : row.kind == K::kReal    ? v.uValue.fReal
                                                     : v.uValue.fBoolean;
        EXPECT_EQ(got, row.expected);
    }
}

// A variable of a kind the indicator cannot be written to is not written at all: its stamp
// stays, so Refresh sees no change.
TEST_F(VGridHeaderVariableTest, SetValueLeavesAVariableOfAnotherKindAlone) {
    for (const K kind : {K::kBoolean, K::kDate, K::kTime}) {
        SCOPED_TRACE(int(kind));
        ValueCell c{};
        c.fType = kind;
        Store("hv", c);
        auto h = Bound("hv");
        // Takes the current stamp first. Without this the later Refresh would answer true merely
        // because of the starting -1, and the check would prove nothing about SetValue.
        ASSERT_TRUE(h->Refresh());
        h->SetValue(2, false);
        EXPECT_EQ(h->value, 2);
        EXPECT_FALSE(h->Refresh());
        EXPECT_EQ(Read("hv").fType, kind);
    }
}

TEST_F(VGridHeaderVariableTest, SetValueWithResyncIsNotReportedByRefresh) {
    auto h = Bound("hv");
    ASSERT_TRUE(h->Refresh());
    // With resync, SetValue takes over the stamp of its own write, so Refresh does not report the
    // header's own change back to it. The variable still receives the 1.
    h->SetValue(1, true);
    EXPECT_FALSE(h->Refresh());
    EXPECT_EQ(+Read("hv").uValue.fLongint, 1);
    // Without resync the write is seen; the same value writes nothing.
    h->SetValue(2, false);
    EXPECT_TRUE(h->Refresh());
    EXPECT_EQ(h->value, 2);
    // The header already holds 2, so SetValue leaves the variable and its stamp alone.
    h->SetValue(2, false);
    EXPECT_FALSE(h->Refresh());
}

TEST_F(VGridHeaderVariableTest, CopyFromTakesTheOthersSettings) {
    VGridHeader other(nullptr, nullptr);
    Fill(other);
    // Replaces the kind 2 set by Fill, so that GetPicture on the copy goes to the picture variable
    // at the end of the test.
    other.pictureKind = kHeaderPictureVariable;
    std::memcpy(other.variableReference, Ref("hv").bytes, 32);
    std::memcpy(other.pictureReference, Ref("pv").bytes, 32);
    other.font = new VGridFont;
    other.font->SetSize(18);
    VGridHeader copy(nullptr, nullptr);
    copy.name.FromString(kztest::Text("Own"));
    copy.CopyFrom(other);
    HeaderFields expected = kSample;
    expected.name = "Own";    // the object name stays
    expected.variable = "H1"; // kept as it always was: the other's object name
    expected.kind = kHeaderPictureVariable;
    EXPECT_EQ(Fields(copy), expected);
    EXPECT_EQ(std::memcmp(copy.pictureReference, Ref("pv").bytes, 32), 0);
    EXPECT_EQ(std::memcmp(copy.variableReference, Ref("hv").bytes, 32), 0);
    ASSERT_NE(copy.font, nullptr);
    EXPECT_EQ(copy.font->GetSize(), 18);
    // The copy's picture variable is the other's.
    const Bytes pict = Hex("000E 0000 0000 000A 0014 0011 02FF 00FF");
    ValueCell c{};
    c.fType = K::kPicture;
    c.uValue.fPicture.fHandle = kztest::NewHandleWith(pict);
    c.uValue.fPicture.fSize = int32_t(pict.size());
    // Stored only after CopyFrom: the copy holds a reference to the variable and finds a picture
    // that did not exist when it was made.
    Store("pv", c);
    // Fill left the picture scope at 0, but Store writes interprocess variables, so without this
    // the lookup would search the wrong scope.
    copy.pictureScope = kVariableScopeInterprocess;
    std::unique_ptr<VPictData> got(copy.GetPicture());
    EXPECT_NE(got, nullptr);
}

TEST_F(VGridHeaderVariableTest, CopyFromWithoutAFontTakesTheDefaultHeaderFont) {
    ASSERT_TRUE(InitGridDefaults());
    // Changes the shared default from 9 to 11, so the size found in the copy shows that it came
    // from the default and not from a newly made font.
    DefaultHeaderFont()->SetSize(11);
    VGridHeader other(nullptr, nullptr), copy(nullptr, nullptr);
    copy.CopyFrom(other);
    ASSERT_NE(copy.font, nullptr);
    EXPECT_EQ(copy.font->GetSize(), 11);
    EXPECT_FALSE(AreGridDefaultsAtStart());
    ResetGridDefaults();
    EXPECT_TRUE(AreGridDefaultsAtStart());
    DisposeGridDefaults();
    EXPECT_EQ(DefaultHeaderFont(), nullptr);
    // Defaults that do not exist do not count as being at their start, so false here can mean
    // either changed or disposed of.
    EXPECT_FALSE(AreGridDefaultsAtStart());
    // Without the defaults the font is a fresh one.
    VGridHeader again(nullptr, nullptr);
    again.CopyFrom(other);
    ASSERT_NE(again.font, nullptr);
    EXPECT_EQ(again.font->GetSize(), 9);
}

TEST(GridDefaults, TheDefaultsAreFreshFontsAndAFreshFormat) {
    // Another test may have left the defaults in place, and InitGridDefaults keeps existing ones.
    // Disposing of them first makes sure that the values checked below are newly made.
    DisposeGridDefaults();
    EXPECT_EQ(DefaultColumnFont(), nullptr);
    ASSERT_TRUE(InitGridDefaults());
    for (VGridFont* f : {DefaultColumnFont(), DefaultHeaderFont()}) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetStyleSheet(), -1);
        EXPECT_EQ(f->GetFontNumber(), 1);
        EXPECT_EQ(f->GetSize(), 9);
        EXPECT_EQ(f->GetFace(), 0);
        EXPECT_EQ(f->GetAlignment(), 0);
        EXPECT_EQ(PackedColorValue(f->GetColor()), -1);
    }
    EXPECT_NE(DefaultColumnFont(), DefaultHeaderFont());
    VGridFormat* format = DefaultGridFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetDateFormatCode(), 1);
    EXPECT_EQ(format->GetTimeFormatCode(), 1);
    EXPECT_EQ(format->GetPictureFormatCode(), 1);
    EXPECT_EQ(format->GetBooleanDisplay(), 1);
    EXPECT_TRUE(AreGridDefaultsAtStart());
    // A second start keeps what is there.
    VGridFont* column = DefaultColumnFont();
    EXPECT_TRUE(InitGridDefaults());
    EXPECT_EQ(DefaultColumnFont(), column);
    // A change to the format alone, with both fonts untouched, is enough to make
    // AreGridDefaultsAtStart false, and the reset has to undo it.
    format->SetCheckBoxTitle(kztest::Text("x"));
    EXPECT_FALSE(AreGridDefaultsAtStart());
    ResetGridDefaults();
    EXPECT_TRUE(AreGridDefaultsAtStart());
    DisposeGridDefaults();
    // Disposing again when nothing is left must do no harm.
    DisposeGridDefaults();
}

// Face bits beyond bold, italic and underline come in from a stream; a reset clears them too.
TEST(GridDefaults, AResetClearsEveryFaceBitAStreamBroughtIn) {
    ASSERT_TRUE(InitGridDefaults());
    // The face byte is 0x48, that is 0x40 and 0x08, while bold, italic and underline are 1, 2 and
    // 4. A reset that turned off just those three styles would leave 0x48 standing.
    const uint8_t saved[] = {0xFF, 0xFF, 0, 1, 0, 9, 0x48, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    for (VGridFont* f : {DefaultColumnFont(), DefaultHeaderFont()}) {
        ASSERT_EQ(f->LoadFromBlock(saved, int32_t(sizeof saved), 0), 0);
        EXPECT_EQ(f->GetFace(), 0x48);
    }
    EXPECT_FALSE(AreGridDefaultsAtStart());
    ResetGridDefaults();
    EXPECT_EQ(DefaultColumnFont()->GetFace(), 0);
    EXPECT_EQ(DefaultHeaderFont()->GetFace(), 0);
    EXPECT_TRUE(AreGridDefaultsAtStart());
    DisposeGridDefaults();
}

// Names whose prefix decides their scope, stored in the grid's fields: a data source's name
// holds 31 characters, a header variable's 63.
TEST(GridNameScopes, PrefixedNamesAreStoredBareAndCutToTheirFields) {
    struct Row {
        std::u16string name;
        // A prefix is parsed when the code is 10. With code 1 the scope is already decided, so
        // "$plain" keeps its dollar sign and its 6 characters.
        int32_t code;
        int32_t scope;
        // Lengths after the prefix is gone. The lozenge row has 70 characters left, cut to 31 in
        // the source and 63 in the header; the "<>" row has 40, which the header holds whole.
        size_t sourceLength, headerLength;
    } rows[] = {
        {u"<>" + std::u16string(40, u'n'), 10, 2, 31, 40},
        {u"\u25CA" + std::u16string(70, u'n'), 10, 2, 31, 63},
        {u"$" + std::u16string(31, u'n'), 10, 0, 31, 31},
        {u"plain", 10, 1, 5, 5},
        {u"$plain", 1, 1, 6, 6},
    };
    for (const Row& row : rows) {
        VText bare;
        const int32_t scope = ParseVariableScope(bare, kztest::Text(row.name), row.code);
        EXPECT_EQ(scope, row.scope);
        VGridVarData source;
        source.SetVariableName(bare);
        EXPECT_EQ(size_t(source.GetVariableName().GetLength()), row.sourceLength);
        VGridHeader h(nullptr, nullptr);
        // Both fields are filled from the same bare name, so the cut happens on storing and not in
        // ParseVariableScope.
        h.variableName.FromString(bare);
        EXPECT_EQ(size_t(h.variableName.GetLength()), row.headerLength);
    }
}

} // namespace
