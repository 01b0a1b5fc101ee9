// The data file check over indexes of every key type whose pages are each sound but whose keys
// stand out of order: inside a page, across two neighbouring pages, and against the separating
// key of the page above. The trees are built by the engine's own insertion with a small page
// (2N = 64) so that 300 keys give a root over several leaves, written to the file, and then one
// entry is changed through the engine's page calls, so that the file holds a well-formed page
// whose order is wrong. The verify reports it and registers the index, the repair rebuilds the
// index and a second verify finds the file sound.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/TextUtils.h>

#include <cstdio>
#include <string>
#include <vector>

#include "IndexFixture.h"
#include "maintenance/DataCheck.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/ToolsSettings.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/DataFile.h"
#include "storage/internal/btree/IndexBuilder.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kzstoragetest::IndexSpec;

constexpr int32_t kKeys = 300;
// The smallest half page size an index may have: pages of 64 entries.
constexpr uint8_t kHalf = 32;

// Key v (0 to kKeys - 1) of each key type, rising with v (booleans apart, which repeat).
struct KeyKind {
    const char* fName;
    uint8_t fType;
    IndexKeyValue (*fKey)(int32_t v);
};

std::string Padded(int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "+18 %06d", v);
    return text;
}

const KeyKind kKinds[] = {
    {"alpha", kKeyTypeAlpha, [](int32_t v) { return kzstoragetest::AlphaKey(Padded(v)); }},
    {"real", kKeyTypeReal, [](int32_t v) { return kzstoragetest::RealKey(v * 1.5 - 100.25); }},
    {"date", kKeyTypeDate,
     [](int32_t v) {
         return kzstoragetest::DateKey(int16_t(1 + v % 28), int16_t(1 + v / 28 % 12),
                                       int16_t(1990 + v / 336));
     }},
    {"boolean", kKeyTypeBoolean,
     [](int32_t v) { return kzstoragetest::BooleanKey(int16_t(v % 2)); }},
    {"integer", kKeyTypeInteger,
     [](int32_t v) { return kzstoragetest::IntegerKey(int16_t(v * 100 - 15000)); }},
    {"long integer", kKeyTypeLongInteger,
     [](int32_t v) { return kzstoragetest::LongKey(v * 1000003 - 150000000); }},
    {"time", kKeyTypeTime, [](int32_t v) { return kzstoragetest::TimeKey(v * 37); }},
    {"64-bit integer", kKeyTypeInteger64,
     [](int32_t v) {
         return kzstoragetest::Int64Key(int64_t{v} * 1000000000000 - 150000000000000);
     }},
};

// Where the one entry out of order lies.
enum class Break {
    // Entries 2 and 3 of a leaf exchanged.
    kInsidePage,
    // A leaf's last entry made equal to the first entry of the leaf after it.
    kNeighbourPages,
    // The root's separator between two leaves raised to the second entry of the leaf after it,
    // still in order among the root's own entries.
    kParentSeparator,
};

class Window final : public IMaintenanceWindowServices {
public:
    Window() { SetMaintenanceWindowServices(this); }
    ~Window() { SetMaintenanceWindowServices(nullptr); }
    void RegisterDamagedIndex(const DataFileContext*, int32_t i) override { indexes.push_back(i); }
    std::vector<int32_t> indexes;
};

std::string TextOf(int16_t list, int16_t item) {
    Str255 s;
    GetIndStringCached(s, list, item);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

class DataCheckKeyOrder : public kzstoragetest::IndexFixture {
protected:
    void SetUp() override {
        IndexFixture::SetUp();
        gToolsSettings.errorLimit = 0;
    }
    void TearDown() override {
        DisposeDataCheckErrorList();
        IndexFixture::TearDown();
    }

    // An index of the kind holding kKeys keys (record r has key (r x 7919) mod kKeys), on disk.
    void Build(const KeyKind& kind) {
        Make({IndexSpec{kind.fType, kHalf}});
        ASSERT_TRUE(Begin());
        for (int32_t r = 0; r < kKeys; ++r)
            IndexInsertKey(open.db, kind.fKey(r * 7919 % kKeys), r);
        ASSERT_TRUE(TreeHolds());
        End();
        Reopen();
    }

    IndexKeyRecord EntryOf(int32_t p, int32_t n) {
        Handle page = LoadIndexPage(open.db, p);
        EXPECT_NE(page, nullptr);
        IndexKeyRecord r{};
        if (page) GetIndexEntry(page, n, &r);
        ReleaseIndexPage(&page);
        return r;
    }
    int32_t CountOf(int32_t p) {
        Handle page = LoadIndexPage(open.db, p);
        const int32_t n = page ? IndexPageHead(page)->fKeyCount : 0;
        ReleaseIndexPage(&page);
        return n;
    }
    // Entry n of page p takes the key and record of r, keeping its own child link.
    void SetEntry(int32_t p, int32_t n, IndexKeyRecord r) {
        Handle page = LoadIndexPage(open.db, p);
        ASSERT_NE(page, nullptr);
        IndexKeyRecord old;
        GetIndexEntry(page, n, &old);
        r.fChild = old.fChild;
        ASSERT_TRUE(SetIndexEntry(page, n, r));
        PlaceIndexPage(open.db, p, page);
        ReleaseIndexPage(&page);
    }

    // Puts one entry out of order and writes it to the file; answers the page the check must
    // name.
    int32_t Disorder(Break where) {
        EXPECT_TRUE(Begin());
        const int32_t root = Descriptor()->fRoot;
        Handle page = LoadIndexPage(open.db, root);
        EXPECT_NE(page, nullptr);
        if (!page) return -1;
        const bool inner = IndexPageHead(page)->fLeftChild != -1;
        const int32_t rootKeys = IndexPageHead(page)->fKeyCount;
        ReleaseIndexPage(&page);
        EXPECT_TRUE(inner);
        EXPECT_GE(rootKeys, 2);
        // Two neighbouring leaves and the root's separator between them (entry 2).
        const int32_t leaf = EntryOf(root, 1).fChild;
        const int32_t next = EntryOf(root, 2).fChild;
        int32_t named = -1;
        switch (where) {
        case Break::kInsidePage: {
            const IndexKeyRecord second = EntryOf(leaf, 2);
            const IndexKeyRecord third = EntryOf(leaf, 3);
            SetEntry(leaf, 2, third);
            SetEntry(leaf, 3, second);
            named = leaf;
            break;
        }
        case Break::kNeighbourPages:
            SetEntry(leaf, CountOf(leaf), EntryOf(next, 1));
            named = leaf;
            break;
        case Break::kParentSeparator:
            SetEntry(root, 2, EntryOf(next, 2));
            named = next;
            break;
        }
        End();
        Reopen();
        return named;
    }

    std::string Run(bool repair) {
        DataCheckRequest request;
        request.fRepair = repair;
        DisposeDataCheckErrorList();
        EXPECT_TRUE(CreateDataCheckErrorList());
        Handle report = NewHandle(0);
        request.fReportStream = report;
        last = CheckDataFile(open.db, request);
        DisposeHandle(report);
        Handle text = GetDataCheckErrorText();
        return text ? std::string(*text, size_t(GetHandleSize(text))) : std::string();
    }
    // What the last check answered.
    DataCheckOutcome last;
};

TEST_F(DataCheckKeyOrder, SoundTreesOfEveryKeyTypePass) {
    for (const KeyKind& kind : kKinds) {
        SCOPED_TRACE(kind.fName);
        Build(kind);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Run(false), "");
        EXPECT_EQ(last.fResult, kResultClean);
        open.Close();
    }
}

TEST_F(DataCheckKeyOrder, AKeyOutOfOrderIsFoundInEveryKeyTypeAndRebuilt) {
    const std::pair<Break, const char*> breaks[] = {
        {Break::kInsidePage, "inside a page"},
        {Break::kNeighbourPages, "across neighbouring pages"},
        {Break::kParentSeparator, "against the parent's separator"},
    };
    for (const KeyKind& kind : kKinds) {
        for (const auto& [where, what] : breaks) {
            SCOPED_TRACE(std::string(kind.fName) + ", " + what);
            Build(kind);
            ASSERT_FALSE(HasFatalFailure());
            const int32_t named = Disorder(where);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_GE(named, 0);
            Window window;
            const std::string line = TextOf(8001, 3) + "????????????" + TextOf(8001, 4) +
                                     std::to_string(named) + TextOf(8000, kProblemKeyOrder) + "\r";
            EXPECT_EQ(Run(false), line);
            EXPECT_EQ(last.fResult, kResultMendable);
            EXPECT_FALSE(last.fHardDamage);
            EXPECT_EQ(window.indexes, std::vector<int32_t>{1});

            EXPECT_EQ(Run(true), line);
            EXPECT_EQ(last.fResult, kResultRepaired);
            EXPECT_EQ(last.fIndexesRebuilt, 1);
            // The index has no field to be built from: the repair empties it.
            EXPECT_EQ(IndexJobCount(open.db), 1);
            RunIndexJobs(open.db);
            EXPECT_EQ(IndexJobCount(open.db), 0);
            EXPECT_EQ(Run(false), "");
            EXPECT_EQ(last.fResult, kResultClean);
            open.Close();
        }
    }
}

// Of two entries out of place in one leaf, the walk names the one it meets first, as it takes
// each entry in turn against the entry before it and against the separator on its right: for
// texts, whose rising entries are compared with the separator only at the end of their run, as
// for reals, compared one by one.
TEST_F(DataCheckKeyOrder, TheFirstEntryOutOfPlaceIsTheOneNamed) {
    struct Case {
        const char* what;
        // Entries (1-based) raised above the separator on the leaf's right, and lowered below
        // the entry before them; 0: none.
        int32_t raised, raisedToo, lowered;
        // The entry named and how.
        int32_t named;
        const char* how;
    };
    const Case cases[] = {
        {"raised, then lowered", 3, 0, 6, 3, "above its right"},
        {"lowered, then raised", 6, 0, 3, 3, "below its left"},
        {"the last raised", -1, 0, 0, -1, "above its right"},
        {"two raised in a row", 2, 5, 0, 2, "above its right"},
        {"the first lowered below the leaf's left", 0, 0, 1, 1, "below its left"},
    };
    for (const KeyKind* kind : {&kKinds[0], &kKinds[1]}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind->fName) + ", " + c.what);
            Build(*kind);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(Begin());
            const int32_t root = Descriptor()->fRoot;
            // The second leaf: bounded by the root's entries 1 and 2.
            const int32_t leaf = EntryOf(root, 1).fChild;
            const int32_t next = EntryOf(root, 2).fChild;
            const int32_t count = CountOf(leaf);
            const auto entry = [&](int32_t k) { return k < 0 ? count : k; };
            if (c.raised) SetEntry(leaf, entry(c.raised), EntryOf(next, 2));
            if (c.raisedToo) SetEntry(leaf, entry(c.raisedToo), EntryOf(next, 3));
            // Below the entry before it (the first: below the separator on the leaf's left, as
            // the first entry of the leaf before it is).
            Handle rootPage = LoadIndexPage(open.db, root);
            ASSERT_NE(rootPage, nullptr);
            const int32_t first = IndexPageHead(rootPage)->fLeftChild;
            ReleaseIndexPage(&rootPage);
            if (c.lowered) SetEntry(leaf, c.lowered, EntryOf(c.lowered == 1 ? first : leaf, 1));
            End();
            Reopen();
            const IndexDescriptor* d = GetIndexDescriptor(open.db.fIndexDescriptors, 1);
            ASSERT_NE(d, nullptr);
            IndexImageTree tree;
            tree.fIndex = 1;
            tree.fKeyType = kind->fType;
            tree.fCapacity = 2 * int32_t{kHalf};
            tree.fPageCount = d->fPageCount;
            tree.fRoot = d->fRoot;
            tree.fNative = open.db.fNative;
            tree.fRead = [&](int32_t p, std::vector<uint8_t>& image, int32_t& space) {
                DataAddress a = 0;
                uint8_t head[kIndexImageHeadSize];
                if (PeekIndexPageAddress(open.db, p, 1, &a, &space) != noErr || a < 1 ||
                    ReadDataAtAddress(open.db, head, sizeof head, a, 0, true) != noErr)
                    return false;
                const int32_t bytes = kIndexImageHeadSize + int16_t(LoadU16Native(head)) +
                                      4 * int16_t(LoadU16Native(head + 2));
                image.resize(size_t(bytes));
                return ReadDataAtAddress(open.db, image.data(), bytes, a, 0, true) == noErr;
            };
            IndexTreeRuleBreak found;
            EXPECT_FALSE(CheckIndexKeyOrder(open.db, tree, &found));
            EXPECT_EQ(found.fRule, "B1");
            EXPECT_EQ(found.fPage, leaf);
            EXPECT_EQ(found.fWhere, "index 1: page " + std::to_string(leaf) + ": entry " +
                                        std::to_string(entry(c.named)) + " " + c.how);
            open.Close();
        }
    }
}

// Links that no walk of a tree can follow, in pages that are each well-formed enough for the
// page check: a leaf reached twice and a link back to the root are a number out of range
// (8000/1); a link past the page count breaks the page's own rules, a size out of range (8000/4).
// Each is mendable damage, registered, and the repair rebuilds the index.
TEST_F(DataCheckKeyOrder, LinksTheTreeCannotFollowAreMendableAsTable) {
    enum class Link { kLeafTwice, kBackToTheRoot, kPastThePages };
    const std::pair<Link, const char*> cases[] = {
        {Link::kLeafTwice, "a leaf reached twice"},
        {Link::kBackToTheRoot, "a link back to the root"},
        {Link::kPastThePages, "a link past the page count"},
    };
    for (const auto& [link, what] : cases) {
        SCOPED_TRACE(what);
        Build(kKinds[5]);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Begin());
        const int32_t root = Descriptor()->fRoot;
        const int32_t leaf = EntryOf(root, 1).fChild;
        int32_t child = -1, named = -1;
        int16_t problem = kProblemRead;
        switch (link) {
        case Link::kLeafTwice:
            child = named = leaf;
            break;
        case Link::kBackToTheRoot:
            child = named = root;
            break;
        case Link::kPastThePages:
            child = Descriptor()->fPageCount + 5;
            named = root;
            problem = kProblemLength;
            break;
        }
        Handle page = LoadIndexPage(open.db, root);
        ASSERT_NE(page, nullptr);
        IndexKeyRecord r;
        GetIndexEntry(page, 2, &r);
        r.fChild = child;
        ASSERT_TRUE(SetIndexEntry(page, 2, r));
        PlaceIndexPage(open.db, root, page);
        ReleaseIndexPage(&page);
        End();
        Reopen();
        Window window;
        const std::string line = TextOf(8001, 3) + "????????????" + TextOf(8001, 4) +
                                 std::to_string(named) + TextOf(8000, problem) + "\r";
        EXPECT_EQ(Run(false), line);
        EXPECT_EQ(last.fResult, kResultMendable);
        EXPECT_EQ(window.indexes, std::vector<int32_t>{1});
        EXPECT_EQ(Run(true), line);
        EXPECT_EQ(last.fResult, kResultRepaired);
        EXPECT_EQ(last.fIndexesRebuilt, 1);
        RunIndexJobs(open.db);
        EXPECT_EQ(Run(false), "");
        EXPECT_EQ(last.fResult, kResultClean);
        open.Close();
    }
}

} // namespace
