// The drag-and-drop properties block (a golden written from the layout, growth, flags, the
// clearing rules, plug-in blocks), what a target accepts, and the dragger's scrap over the
// flavours of its Drag Manager drag.
#include <gtest/gtest.h>
#include <kzmac/Drag.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VUniString.h"
#include "ui/VDragDropDragger.h"
#include "ui/VDragDropProperties.h"
#include "ui/VFrame.h"

namespace {

// ASCII names, as UTF-16 units.
VStr<255> Name(const char* text) {
    // Each char widens to one unit, which gives the right text only for ASCII. FromUniCString is
    // passed no length, so the 0 pushed at the end is what stops it.
    std::vector<UniChar> units(text, text + std::strlen(text));
    units.push_back(0);
    VStr<255> s;
    s.FromUniCString(units.data());
    return s;
}

// Returns a copy, so a snapshot taken before a call can be compared with the block after it, even
// if the block has moved to grow. Properties with no block give an empty vector instead of a read
// through null.
std::vector<uint8_t> Block(const VDragDropProperties& p) {
    const uint8_t* b = p.GetBlock();
    return b ? std::vector<uint8_t>(b, b + p.GetBlockSize()) : std::vector<uint8_t>{};
}

// One entry as the layout gives it, little-endian: flags, length, 32 units, terminator.
std::vector<uint8_t> EntryBytes(uint8_t offered, uint8_t accepted, const std::string& name) {
    // 70 bytes are 2 flags, 2 for the length and 33 units of 2 bytes. Only the low byte of the
    // length and of each unit is written, which is enough for ASCII names of at most 32 units;
    // unit 32, at bytes 68 and 69, has to stay 0 as the terminator.
    std::vector<uint8_t> e(70, 0);
    e[0] = offered;
    e[1] = accepted;
    e[2] = uint8_t(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        e[4 + 2 * i] = uint8_t(name[i]);
    return e;
}

TEST(DragDropProperties, NewBlockAndFirstEntryMatchTheLayout) {
    VDragDropProperties p;
    // A new block already has room for one entry: 26 header bytes plus 70 is 96. Capacity at
    // offset 22 is therefore 1 while the count at offset 24 is still 0.
    std::vector<uint8_t> expected(96, 0);
    expected[0] = 0x01;  // version 1
    expected[22] = 0x01; // capacity 1
    EXPECT_EQ(Block(p), expected);

    // Attributes accumulate over calls: 0x400 and 0x2 give 0x402, stored from offset 18 as 02 04
    // 00 00. Adding the entry must leave them alone.
    p.AddAttributes(0x400);
    p.AddAttributes(0x2);
    ASSERT_TRUE(p.AddEntry(true, true, Name("__VFrameTextEdit__")));
    // The capacity is still 1 after the first entry, because that entry fills the room the new
    // block came with. The block stays at 96 bytes and only the count and the entry change.
    const uint8_t header[26] = {
        0x01, 0x00,                                                 // version
        0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // margins
        0x02, 0x04, 0x00, 0x00,                                     // attributes 0x402
        0x01, 0x00,                                                 // capacity 1
        0x01, 0x00,                                                 // count 1
    };
    expected.assign(header, header + 26);
    const auto entry = EntryBytes(1, 1, "__VFrameTextEdit__");
    expected.insert(expected.end(), entry.begin(), entry.end());
    EXPECT_EQ(Block(p), expected);
    EXPECT_EQ(p.GetAttributes(), 0x402u);
    EXPECT_TRUE(p.HasAttributes(0x400));
    EXPECT_FALSE(p.HasAttributes(0x1));
    p.ClearAttributes();
    EXPECT_EQ(p.GetAttributes(), 0u);
}

TEST(DragDropProperties, GrowsOneEntryAtATimeAndKeepsTheEntries) {
    VDragDropProperties p;
    ASSERT_TRUE(p.AddEntry(true, false, Name("alpha")));
    ASSERT_TRUE(p.AddEntry(false, true, Name("beta")));
    ASSERT_TRUE(p.AddEntry(false, false, Name("gamma")));
    const auto block = Block(p);
    // The first entry uses the spare room and the next two each grow the block by exactly one
    // entry, so capacity and count both end at 3 and the size is 26 + 210 = 236 bytes.
    ASSERT_EQ(block.size(), 26u + 3 * 70);
    EXPECT_EQ(block[22], 3); // capacity
    EXPECT_EQ(block[24], 3); // count
    // This index starts at 0, while FindEntry numbers entries from 1 and keeps 0 for a name that
    // is not there. So "beta" is at(1) here and 2 for FindEntry.
    auto at = [&](int n) {
        return std::vector<uint8_t>(block.begin() + 26 + 70 * n, block.begin() + 26 + 70 * (n + 1));
    };
    EXPECT_EQ(at(0), EntryBytes(1, 0, "alpha"));
    EXPECT_EQ(at(1), EntryBytes(0, 1, "beta"));
    EXPECT_EQ(at(2), EntryBytes(0, 0, "gamma"));
    EXPECT_EQ(p.FindEntry(Name("beta")), 2);
    EXPECT_EQ(p.FindEntry(Name("Beta")), 0); // exact comparison
    // A true argument demands that flag and a false one ignores it, so (false, false) counts every
    // entry. With (true, true) an entry needs both flags, and none of the three has them.
    EXPECT_EQ(p.CountEntries(false, false), 3);
    EXPECT_EQ(p.CountEntries(true, false), 1);
    EXPECT_EQ(p.CountEntries(false, true), 1);
    EXPECT_EQ(p.CountEntries(true, true), 0);
}

TEST(DragDropProperties, TheSameNameTwiceKeepsOneEntryWithTheFlagsOred) {
    VDragDropProperties p;
    ASSERT_TRUE(p.AddEntry(true, false, Name("rows")));
    ASSERT_TRUE(p.AddEntry(false, true, Name("rows")));
    EXPECT_EQ(p.CountEntries(false, false), 1);
    EXPECT_EQ(p.GetOfferFlag(Name("rows")), 1);
    EXPECT_EQ(p.GetAcceptFlag(Name("rows")), 1);
    EXPECT_EQ(p.GetOfferFlag(Name("cols")), 0);
    // The second call finds "rows" and merges into it, so the block keeps its first size, 26 + 70.
    // Had it added an entry, the block would have grown to 166 bytes.
    EXPECT_EQ(p.GetBlockSize(), 96);
}

TEST(DragDropProperties, NamesAreCutTo32Units) {
    VDragDropProperties p;
    const std::string longName(40, 'n');
    ASSERT_TRUE(p.AddEntry(true, true, Name(longName.c_str())));
    const auto block = Block(p);
    // The entry starts at 26, so its length is at 28, the last kept unit, number 31, at 92 and the
    // terminator at 94. A name cut to 33 units would overwrite that terminator.
    EXPECT_EQ(block[26 + 2], 32);
    EXPECT_EQ(block[26 + 4 + 2 * 31], 'n');
    EXPECT_EQ(block[26 + 4 + 2 * 32], 0); // the terminator
    EXPECT_EQ(p.FindEntry(Name(std::string(32, 'n').c_str())), 1);
    // The lookup has to cut its argument in the same way as AddEntry does. Otherwise a caller who
    // added a 40-unit name could not find it again under that name.
    EXPECT_EQ(p.FindEntry(Name(longName.c_str())), 1);
}

struct ClearCase {
    bool offers; // ClearOffers, else ClearAccepts
    // The names that remain, in block order; flags holds the offer flag and then the accept flag
    // of the name at the same index.
    std::vector<std::string> names;
    std::vector<std::pair<uint8_t, uint8_t>> flags;
};

TEST(DragDropProperties, ClearingOffersAndAccepts) {
    // An entry goes when clearing leaves it with neither flag. ClearOffers turns "offered" from
    // (1,0) into (0,0) and drops it, turns "both" into (0,1) and does not touch "accepted";
    // ClearAccepts is the mirror image.
    const ClearCase cases[] = {
        {true, {"both", "accepted"}, {{0, 1}, {0, 1}}},
        {false, {"offered", "both"}, {{1, 0}, {1, 0}}},
    };
    for (const auto& c : cases) {
        VDragDropProperties p;
        ASSERT_TRUE(p.AddEntry(true, false, Name("offered")));
        ASSERT_TRUE(p.AddEntry(true, true, Name("both")));
        ASSERT_TRUE(p.AddEntry(false, true, Name("accepted")));
        if (c.offers)
            p.ClearOffers();
        else
            p.ClearAccepts();
        ASSERT_EQ(p.CountEntries(false, false), int32_t(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i) {
            // The remaining entries close up in their old order. After ClearOffers "both" moves
            // from number 2 to number 1.
            EXPECT_EQ(p.FindEntry(Name(c.names[i].c_str())), int32_t(i + 1));
            EXPECT_EQ(p.GetOfferFlag(Name(c.names[i].c_str())), c.flags[i].first);
            EXPECT_EQ(p.GetAcceptFlag(Name(c.names[i].c_str())), c.flags[i].second);
        }
    }
}

TEST(DragDropProperties, DeleteEntryMovesTheRestUp) {
    VDragDropProperties p;
    p.AddEntry(true, false, Name("a"));
    p.AddEntry(true, false, Name("b"));
    p.AddEntry(true, false, Name("c"));
    // Entry numbers run from 1 to the count, here 3. Both 0 and 4 lie just outside and must change
    // nothing, which the count after them shows.
    p.DeleteEntry(0);
    p.DeleteEntry(4);
    EXPECT_EQ(p.CountEntries(false, false), 3);
    p.DeleteEntry(1);
    EXPECT_EQ(p.FindEntry(Name("b")), 1);
    EXPECT_EQ(p.FindEntry(Name("c")), 2);
    EXPECT_EQ(p.FindEntry(Name("a")), 0);
    // Deleting does not shrink the block: it is still 236 bytes, and "b" and "c" now fill the
    // first two places. The last 70 bytes, from offset 166, must be zero and not a leftover copy
    // of "c".
    const auto block = Block(p);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 26 + 140, block.end()),
              std::vector<uint8_t>(70, 0)); // the freed room is clear
}

TEST(DragDropProperties, AFailedGrowthLeavesTheBlockAsItWas) {
    VDragDropProperties p;
    ASSERT_TRUE(p.AddEntry(true, true, Name("first")));
    const auto before = Block(p);
    // "first" took the only place, so "second" needs a larger block and runs into the failing
    // allocation. The 0 two lines down switches the failure off again; left on, it would spoil the
    // later AddEntry that has to succeed.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_FALSE(p.AddEntry(true, false, Name("second")));
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(Block(p), before);
    EXPECT_TRUE(p.AddEntry(true, false, Name("second")));
    EXPECT_EQ(p.CountEntries(false, false), 2);
}

TEST(DragDropProperties, BlocksFromPlugInsAreCopiedOrRefused) {
    // Two entries and margins, capacity 5 in the given block.
    std::vector<uint8_t> block(26 + 70 * 2, 0);
    block[0] = 1;
    block[2] = 3;                                                           // left margin 3
    block[14] = 0xFE, block[15] = 0xFF, block[16] = 0xFF, block[17] = 0xFF; // down -2
    block[18] = 0x01;                                                       // attributes 1
    // The block claims room for 5 entries but carries bytes for only 2. The copy is sized by the
    // count, so its capacity becomes 2; keeping the 5 would promise room that does not exist.
    block[22] = 5;                                                          // capacity 5
    block[24] = 2;                                                          // count 2
    const auto e1 = EntryBytes(1, 0, "x"), e2 = EntryBytes(0, 1, "y");
    std::copy(e1.begin(), e1.end(), block.begin() + 26);
    std::copy(e2.begin(), e2.end(), block.begin() + 96);

    VDragDropProperties p;
    ASSERT_TRUE(p.SetFromBlock(block.data(), int32_t(block.size())));
    auto expected = block;
    expected[22] = 2; // capacity = count
    EXPECT_EQ(Block(p), expected);
    // The four values are left, up, right and down. They start at 9 so that the 0 read for the
    // second one proves that GetMargins wrote it.
    int32_t margins[4] = {9, 9, 9, 9};
    p.GetMargins(margins);
    EXPECT_EQ(margins[0], 3);
    EXPECT_EQ(margins[1], 0);
    EXPECT_EQ(margins[3], -2);

    struct Bad {
        const char* why;
        size_t offset;
        uint8_t value;
        int32_t size;
    };
    // Each row patches one byte and gives the size to claim; where the size alone is wrong, the
    // patch rewrites version 1 with itself. The block needs 26 + 140 = 166 bytes, so 165 is one
    // short. 0x80 in the high byte of the count makes it 0x8002, negative as a signed 16-bit
    // number.
    const Bad bads[] = {
        {"too short for its count", 0, 1, int32_t(block.size()) - 1},
        {"negative count", 25, 0x80, int32_t(block.size())},
        {"unknown version", 0, 2, int32_t(block.size())},
        {"name longer than 32", 26 + 2, 33, int32_t(block.size())},
        {"shorter than the header", 0, 1, 25},
    };
    for (const auto& bad : bads) {
        auto broken = block;
        broken[bad.offset] = bad.value;
        VDragDropProperties q;
        // The entry in q gives a refused block something to damage. A SetFromBlock that wrote
        // before it had finished checking would show up as a difference from kept.
        q.AddEntry(true, true, Name("kept"));
        const auto kept = Block(q);
        EXPECT_FALSE(q.SetFromBlock(broken.data(), bad.size)) << bad.why;
        EXPECT_EQ(Block(q), kept) << bad.why;
    }
    VDragDropProperties q;
    EXPECT_FALSE(q.SetFromBlock(nullptr, 96));
}

// A frame with properties of its own.
class PropertiesFrame : public VFrame {
public:
    PropertiesFrame() : VFrame(nullptr, nullptr) {}
    // The frame keeps ownership of the properties: callers get a pointer to the member, good only
    // while the frame lives. In the tests the frame is declared before its draggers and so
    // outlives them.
    VDragDropProperties* GetDragDropProperties() override { return &fProperties; }
    VDragDropProperties fProperties;
};

TEST(DragDropProperties, AcceptsByKindBitsAndOfferedNamesakes) {
    PropertiesFrame source;
    source.fProperties.AddEntry(true, false, Name("rows"));
    source.fProperties.AddEntry(false, true, Name("cells"));
    VClic click;

    struct Case {
        uint32_t attributes;
        int32_t kindBits;
        const char* accepted;
        bool expected;
    };
    // Two conditions must hold together: the target's attributes share a bit with the dragger's
    // kind bits, and a name the target accepts is one the source offers. 3 and 2 share bit 2 and
    // pass; 1 and 2 share nothing, so "rows" does not help there.
    const Case cases[] = {
        {1, 1, "rows", true},  {1, 2, "rows", false},  // names match, kinds do not
        {3, 2, "rows", true},  {1, 1, "cells", false}, // the source only accepts cells
        {1, 1, "Rows", false},                         // exact names
    };
    for (const auto& c : cases) {
        VDragDropProperties target;
        target.AddAttributes(c.attributes);
        target.AddEntry(false, true, Name(c.accepted));
        VDragDropDragger dragger(&source, click, c.kindBits);
        EXPECT_EQ(target.Accepts(&dragger), c.expected) << c.attributes << " " << c.accepted;
    }
    VDragDropProperties target;
    EXPECT_FALSE(target.Accepts(nullptr));
}

TEST(DragDropProperties, ADragFromOutsideOffersTheScrap) {
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    {
        VDragDropDragger outside(drag);
        EXPECT_EQ(outside.GetKindBits(), 2);
        EXPECT_EQ(outside.GetDragKind(), kDragKindDragManager);
        ASSERT_NE(outside.GetProperties(), nullptr);
        EXPECT_EQ(outside.GetProperties()->GetOfferFlag(Name("__SCRAP__")), 1);
        EXPECT_EQ(outside.GetProperties()->GetAcceptFlag(Name("__SCRAP__")), 0);

        VDragDropProperties frame;
        frame.AddAttributes(2);
        frame.AddEntry(false, true, Name("__SCRAP__"));
        EXPECT_TRUE(frame.Accepts(&outside));
        VDragDropProperties other;
        // The name matches here too, but 1024 and the outside dragger's kind bits of 2 have no bit
        // in common, so the name alone is not enough.
        other.AddAttributes(1024);
        other.AddEntry(false, true, Name("__SCRAP__"));
        EXPECT_FALSE(other.Accepts(&outside));
    }
    uint16_t items = 0;
    EXPECT_EQ(CountDragItems(drag, &items), noErr); // not the dragger's to dispose of
    DisposeDrag(drag);
}

TEST(DragDropDragger, ASourceDraggerOwnsItsDrag) {
    PropertiesFrame source;
    VClic click;
    DragRef drag = nullptr;
    {
        VDragDropDragger dragger(&source, click, 1024);
        drag = dragger.GetDragRef();
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(dragger.GetSourceFrame(), &source);
        // A dragger with a source frame has no properties of its own. The names it offers come
        // from the frame, unlike a drag from outside, where the dragger itself carries the
        // "__SCRAP__" entry.
        EXPECT_EQ(dragger.GetProperties(), nullptr);
        DragActions action = 0;
        EXPECT_EQ(GetDragDropAction(drag, &action), noErr);
        EXPECT_EQ(action, 21u);
        EXPECT_EQ(dragger.GetScrap(), dragger.GetScrap()); // made once
    }
    // The dragger made this drag and disposed of it in its destructor, so the reference kept in
    // drag is now stale and the Drag Manager refuses it.
    uint16_t items = 0;
    EXPECT_EQ(CountDragItems(drag, &items), badDragRefErr);

    // Replacing an owned drag disposes of it; a drag not owned stays.
    VDragDropDragger dragger(&source, click, 1);
    DragRef first = dragger.GetDragRef();
    DragRef mine = nullptr;
    ASSERT_EQ(NewDrag(&mine), noErr);
    // The false says that the dragger does not own the new reference. The flag goes with the
    // reference held: first was owned and is disposed of here, mine is not and must survive the
    // next replacement.
    dragger.SetDragRef(mine, false);
    EXPECT_EQ(CountDragItems(first, &items), badDragRefErr);
    dragger.SetDragRef(nullptr, false);
    EXPECT_EQ(CountDragItems(mine, &items), noErr);
    DisposeDrag(mine);
}

std::string HandleText(Handle h) {
    // A handle's data has no terminator, so its size sets the length of the string. The marker for
    // null keeps a missing handle apart from an empty one.
    return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string("<null>");
}

TEST(DragScrap, FlavoursOverEveryItemOfTheDrag) {
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 1, kFlavorMacText, "one", 3, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 2, kFlavorMacText, "second", 6, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 2, kFlavorUnicodeText, "\0h\0i", 4, 0), noErr);
    VDragDropDragger dragger(drag);
    VDragScrap* scrap = dragger.GetScrap();
    ASSERT_NE(scrap, nullptr);

    // Each flavour on each item counts, not each distinct type: text on items 1 and 2 and Unicode
    // text on item 2 make 3.
    EXPECT_EQ(scrap->CountFlavorTypes(), 3);
    EXPECT_EQ(scrap->UpdateAvailability(), 3);
    EXPECT_TRUE(scrap->HasFlavor(kFlavorUnicodeText));
    EXPECT_FALSE(scrap->HasFlavor(kFlavorPicture));
    EXPECT_EQ(scrap->GetFlavorSize(kFlavorMacText), 3); // the first item's
    EXPECT_EQ(scrap->GetFlavorSize(kFlavorPicture), 0);
    Handle text = scrap->GetFlavorData(kFlavorMacText);
    EXPECT_EQ(HandleText(text), "one");
    // GetFlavorData gives the caller a handle to dispose of, and a null one for a flavour that the
    // drag does not have.
    gMemoryMgr->DisposeHandle(text);
    EXPECT_EQ(scrap->GetFlavorData(kFlavorPicture), nullptr);

    // Added flavours go to item 100 without flags.
    EXPECT_TRUE(scrap->AddFlavor(kFlavorPicture, "pict", 4));
    // Unicode text is already on item 2, yet this succeeds because it goes to item 100. The second
    // picture below fails, since item 100 has a picture by then. That leaves items 1, 2 and 100,
    // and 3 + 2 = 5 flavours.
    EXPECT_TRUE(scrap->PutFlavor(kFlavorUnicodeText, "\0x", 2));
    EXPECT_FALSE(scrap->AddFlavor(kFlavorPicture, "again", 5));
    uint16_t items = 0;
    CountDragItems(drag, &items);
    EXPECT_EQ(items, 3);
    FlavorFlags flags = 9;
    EXPECT_EQ(GetFlavorFlags(drag, 100, kFlavorPicture, &flags), noErr);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(scrap->CountFlavorTypes(), 5);
    Handle unicode = scrap->GetFlavorData(kFlavorUnicodeText);
    EXPECT_EQ(HandleText(unicode), std::string("\0h\0i", 4)); // item 2 comes first
    gMemoryMgr->DisposeHandle(unicode);
    DisposeDrag(drag);
}

TEST(DragScrap, WithoutADragEveryAnswerIsEmpty) {
    DragRef gone = nullptr;
    ASSERT_EQ(NewDrag(&gone), noErr);
    DisposeDrag(gone);
    VDragDropDragger dragger(gone); // a stale reference is refused by the Drag Manager
    VDragScrap none(nullptr);
    // One scrap belongs to a dragger whose drag has been disposed of, the other has no dragger at
    // all. Both must give the same empty answers, and AddFlavor must report failure.
    for (VDragScrap* scrap : {dragger.GetScrap(), &none}) {
        EXPECT_EQ(scrap->CountFlavorTypes(), 0);
        EXPECT_FALSE(scrap->HasFlavor(kFlavorMacText));
        EXPECT_EQ(scrap->GetFlavorSize(kFlavorMacText), 0);
        EXPECT_EQ(scrap->GetFlavorData(kFlavorMacText), nullptr);
        EXPECT_FALSE(scrap->AddFlavor(kFlavorMacText, "x", 1));
    }
}

} // namespace
