// The least list box: its 'GDTL' chunk with the frame fields, and from the view's chunks the
// column count and each column's object-method id, read from hand-written chunks.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "FailEachStep.h"
#include "LayoutTestSupport.h"
#include "dbfiles/IffStreams.h"
#include "forms/definitions/LayoutGrid.h"
#include "toolbox/core/VShape.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kztest::Bytes;
using kztest::Chunk;
using kztest::Put16;
using kztest::Put32;

// Writes the number of characters in 32 bits, then each character as a 16-bit unit, then a zero
// unit that the count leaves out. "ab" takes 4 + 4 + 2 = 10 bytes, while an empty text is its four
// count bytes alone, with no terminator.
void PutText(Bytes& b, const std::string& s) {
    Put32(b, uint32_t(s.size()));
    if (s.empty()) return;
    for (char c : s)
        Put16(b, uint8_t(c));
    Put16(b, 0);
}

struct GdtlSpec {
    uint8_t scope = 1;
    // False ends the chunk after droppable, so the method id below is not written at all.
    bool full = true;
    int16_t method = 321;
    std::string variable = "aList";
};

// The order of the writes is the chunk's layout, with no tags between the fields, so a field put
// in another place shifts all that follow. The first four numbers are top, left, bottom and right.
Bytes Gdtl(const GdtlSpec& g) {
    Bytes b;
    for (int16_t v : {10, 20, 110, 220})
        Put16(b, uint16_t(v));
    // The object's name is a length byte and that many single bytes, unlike the variable name
    // further down, which goes through PutText.
    b.push_back(4);
    b.insert(b.end(), {'L', 'i', 's', 't'});
    Put16(b, 2); // look
    Put16(b, 1); // variant
    // The two bytes differ so that the layer, which is the second one, cannot be mistaken for the
    // first.
    b.push_back(7);
    b.push_back(3);
    PutText(b, g.variable);
    b.push_back(g.scope);
    b.push_back(1); // draggable
    b.push_back(0); // droppable
    // This tail starts with the row display mode. The 8 equals the size in bytes of the two 32-bit
    // event mask words behind it; the method id, hidden and the editable long follow.
    if (g.full) {
        b.push_back(2);
        Put32(b, 8);
        Put32(b, 0x11223344);
        Put32(b, 0x55667788);
        Put16(b, uint16_t(g.method));
        b.push_back(1);
        Put32(b, 99);
    }
    return Chunk("GDTL", b);
}

// The count is written as given and says nothing about how many column chunks follow, which lets a
// case count more columns than it supplies.
Bytes Grid(int32_t columns) {
    Bytes b;
    Put32(b, uint32_t(columns));
    for (int i = 0; i < 21; ++i)
        b.push_back(0);
    return Chunk("GRID", b);
}

// A column's chunks; short: the 'GCLM' ends after enterable.
std::vector<Bytes> Column(int16_t method, bool shortForm = false) {
    // The method id comes near the end of 'GCLM', behind two texts of variable length, so a reader
    // finds it only by measuring both texts correctly.
    Bytes c;
    PutText(c, "Column");
    c.push_back(1);
    Put16(c, 80);
    Put16(c, 10);
    Put16(c, 300);
    c.push_back(1);
    c.push_back(1);
    // The short form stops before the method id, so a column written this way is expected to
    // report method 0 whatever was passed in.
    if (!shortForm) {
        PutText(c, "");
        Put16(c, 0);
        Put16(c, 0);
        Put16(c, 0);
        Put32(c, 8);
        Put32(c, 0);
        Put32(c, 0);
        Put16(c, uint16_t(method));
        c.push_back(0);
    }
    // The method id is in the last of the four chunks; the three before it are zero bytes that the
    // reader has to get past to reach it.
    return {Chunk("GFON", Bytes(6, 0)), Chunk("GHDR", Bytes(4, 0)), Chunk("GFON", Bytes(6, 0)),
            Chunk("GCLM", c)};
}

// Holds what ReadChunk answered and the id of the chunk header read right after it, which shows
// where in the group the grid stopped reading.
struct ReadResult {
    int32_t result = 0;
    int32_t nextChunk = 0;
};

struct Client {
    VLayoutGrid* grid;
    ReadResult* out;
};

// Runs as the group callback of IffReadStream and gets the grid and the result through the
// context's client pointer. It reads the first chunk header itself, so ReadChunk starts inside the
// 'GDTL' and takes the following 'GRID' and column chunks from the same child context.
int32_t ReadGroup(IffContext* parent) {
    auto* client = static_cast<Client*>(parent->client);
    IffContext child;
    int32_t result = IffOpenGroupReader(parent, &child);
    if (result == kIffOk) {
        const int32_t id = IffReadChunkHeader(&child);
        if (id == ChunkId("GDTL")) {
            client->out->result = client->grid->ReadChunk(nullptr, &child);
            // Reading one more header finds the chunk after the columns only if the grid has left
            // that header to its caller.
            client->out->nextChunk = IffReadChunkHeader(&child);
        } else {
            // Marks a group that does not begin with 'GDTL'; the grid is not asked to read
            // anything then.
            client->out->result = -999;
        }
    }
    IffCloseGroupReader(&child);
    // The answer is kIffOk even when the grid reports an error, because that error travels in the
    // ReadResult and Read ignores what IffReadStream returns.
    return kIffOk;
}

// Wraps the chunks in one 'LAYO' group, puts the bytes in a handle and reads them through a stream
// on it. Only the group callback is set in the frame, so all the work happens in ReadGroup.
ReadResult Read(VLayoutGrid* grid, const std::vector<Bytes>& chunks) {
    const Bytes stream = kztest::Group("LAYO", chunks);
    Handle h = kztest::NewHandleWith(stream);
    ReadResult out;
    Client client{grid, &out};
    IffStream* s = IffOpenHandleStream(h, 0);
    const IffClientFrame frame = {nullptr, nullptr, ReadGroup, nullptr};
    IffReadStream(s, &frame, &client);
    // The stream reads from the handle, so it is closed before the handle is disposed of.
    IffCloseStream(s);
    DisposeHandle(h);
    return out;
}

// Variable names come as UTF-16 and are kept in the Mac character set.
class LayoutGridTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr); }
    void TearDown() override { DisposeIntlManagerRoot(); }
    // As a member it is built before SetUp and destroyed after TearDown, so the resources are in
    // the chain for the whole life of the international manager.
    kztest::ApplicationResourcesInChain fResources;
};

// Takes its first list by value and appends to that copy, so the caller's list stays as it was and
// calls can be nested.
std::vector<Bytes> With(std::vector<Bytes> a, const std::vector<Bytes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(LayoutGridTest, ReadsTheFrameFieldsAndTheColumnMethods) {
    VLayoutGrid grid(nullptr);
    // The first column has method 0 and the second 1234, so swapped columns or a skipped zero
    // would show.
    const auto chunks = With(With({Gdtl({}), Grid(2)}, Column(0)),
                             With(Column(1234), {Chunk("CCKz", Bytes(10, 0))}));
    const ReadResult r = Read(&grid, chunks);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.nextChunk, ChunkId("CCKz")); // what follows the last column is the reader's
    EXPECT_EQ(grid.bounds.bottom, 110);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(grid.name + 1), grid.name[0]), "List");
    EXPECT_EQ(grid.themeLook, 2);
    EXPECT_EQ(grid.layer, 3);
    EXPECT_EQ(grid.draggable, 1);
    EXPECT_EQ(grid.rowDisplayMode, 2);
    EXPECT_EQ(grid.eventMask.words[0], 0x11223344u);
    EXPECT_EQ(grid.methodId, 321);
    EXPECT_EQ(grid.hidden, 1);
    EXPECT_EQ(grid.editableLong, 99);
    EXPECT_EQ(grid.GetColumnCount(), 2);
    EXPECT_EQ(grid.GetColumnMethodId(1), 0);
    EXPECT_EQ(grid.GetColumnMethodId(2), 1234);
    // Column numbers start at 1. Both 0 and 3, one past the last, answer 0, the same as a column
    // without a method.
    EXPECT_EQ(grid.GetColumnMethodId(0), 0);
    EXPECT_EQ(grid.GetColumnMethodId(3), 0);
    EXPECT_EQ(grid.ReadLegacyRecord(nullptr, 100), 0);
    // The copy is deleted here and the grid at the end of the test, so each must own its column
    // ids.
    LayoutObject* copy = grid.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<VLayoutGrid*>(copy)->GetColumnMethodId(2), 1234);
    delete copy;
}

TEST_F(LayoutGridTest, EdgeCases) {
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;
        int32_t result;
        int32_t columns;
        int16_t lastMethod;
    };
    GdtlSpec shortSpec;
    shortSpec.full = false;
    // The column count comes from the column chunks found, not from the number in 'GRID': a count
    // of 3 or of 0x7FFFFFFF with one column behind it gives 1 and no error. A missing 'GRID', in
    // contrast, is malformed.
    const Case cases[] = {
        {"a 'GDTL' that ends after droppable", With({Gdtl(shortSpec), Grid(1)}, Column(5)), 0, 1,
         5},
        {"fewer columns than counted", With({Gdtl({}), Grid(3)}, Column(7)), 0, 1, 7},
        {"a column of the shortest form", With({Gdtl({}), Grid(1)}, Column(9, true)), 0, 1, 0},
        {"no columns", {Gdtl({}), Grid(0)}, 0, 0, 0},
        {"no 'GRID' after it", {Gdtl({})}, kIffMalformed, 0, 0},
        {"a huge column count", With({Gdtl({}), Grid(0x7FFFFFFF)}, Column(3)), 0, 1, 3},
    };
    for (const Case& c : cases) {
        VLayoutGrid grid(nullptr);
        const ReadResult r = Read(&grid, c.chunks);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(grid.GetColumnCount(), c.columns) << c.what;
        // The last column's number equals the count. With no columns this asks for column 0, which
        // answers 0, so the empty cases need no branch of their own.
        EXPECT_EQ(grid.GetColumnMethodId(c.columns), c.lastMethod) << c.what;
        // Picks out the short 'GDTL' case by its bytes. The fields its chunk does not reach must
        // read as 0.
        if (c.chunks[0] == Gdtl(shortSpec)) {
            EXPECT_EQ(grid.methodId, 0) << c.what;
            EXPECT_EQ(grid.editableLong, 0) << c.what;
            EXPECT_EQ(grid.rowDisplayMode, 0) << c.what;
        }
    }
    struct Scope {
        uint8_t stored;
        int32_t scope;
        std::string source;
    };
    // Stored scopes 0, 3 and 10 are all read as 1, and only 2 stays 2 and puts the byte 0xD7
    // before the name. The literal is split because the 'a' of "aList" is a hex digit and would
    // otherwise become part of the escape.
    for (const Scope& s : {Scope{0, 1, "aList"}, Scope{3, 1, "aList"}, Scope{10, 1, "aList"},
                           Scope{2, 2,
                                 "\xD7"
                                 "aList"}}) {
        VLayoutGrid grid(nullptr);
        GdtlSpec spec;
        spec.scope = s.stored;
        Read(&grid, With({Gdtl(spec), Grid(0)}, {}));
        EXPECT_EQ(grid.variableScope, s.scope) << int(s.stored);
        uint8_t out[256];
        grid.GetDataSourceName(out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), s.source);
    }
    // A 31-character interprocess name has no room for the mark.
    VLayoutGrid full(nullptr);
    GdtlSpec spec;
    spec.scope = 2;
    spec.variable = std::string(31, 'v');
    Read(&full, {Gdtl(spec), Grid(0)});
    uint8_t out[256];
    full.GetDataSourceName(out);
    EXPECT_EQ(out[0], 31);
    EXPECT_EQ(out[1], 'v');
}

// The view side of a list box: the columns it holds, at most limit of them, and the calls.
class ColumnsView final : public ILayoutGridView {
public:
    explicit ColumnsView(int32_t* deleted = nullptr) : fDeleted(deleted) {}
    ~ColumnsView() override {
        // The counter belongs to the test and outlives the view, so a test can tell when the grid
        // deletes its view.
        if (fDeleted) ++*fDeleted;
    }
    // Records the call as it came, then adds only what the limit leaves room for. With 3 columns
    // and a limit of 4, a count of 2 adds 1; the grid has to look at the view's column count to
    // learn that.
    void InsertColumns(int32_t position, int32_t count) override {
        calls.push_back("insert " + std::to_string(position) + " " + std::to_string(count));
        columns += std::max(0, std::min(count, limit - columns));
    }
    // Removes no more than the columns from first to the end: with 3 columns, first 2 and count 10
    // it takes min(10, 2) = 2. The recorded text keeps the count as passed, so a test sees whether
    // the grid had trimmed it.
    void DeleteColumns(int32_t first, int32_t count) override {
        calls.push_back("delete " + std::to_string(first) + " " + std::to_string(count));
        columns -= std::min(count, columns - first + 1);
    }
    int32_t CountColumns() const override { return columns; }
    // The view's storage is the grid's; the list box here only hands it on.
    int32_t WriteChunks(IffContext*) override { return Stored("write chunks"); }
    int32_t ReadChunks(FormReadState*, IffContext*) override { return Stored("read chunks"); }
    int32_t SaveToStream(VStream*, uint32_t) override { return Stored("save"); }
    int32_t LoadFromStream(VStream*, uint32_t) override { return Stored("load"); }
    int32_t Stored(const char* what) {
        calls.push_back(what);
        return 0;
    }

    int32_t columns = 0;
    int32_t limit = 1000;
    std::vector<std::string> calls;

private:
    int32_t* fDeleted;
};

std::vector<int16_t> MethodIds(const VLayoutGrid& grid) {
    std::vector<int16_t> ids;
    for (int32_t n = 1; n <= grid.GetColumnCount(); ++n)
        ids.push_back(grid.GetColumnMethodId(n));
    return ids;
}

// A form holder that allocates nothing.
class Holder final : public LayoutObjectOwner {
public:
    uint8_t GetCurrentLayer() const override { return 0; }
    void MakeUniqueObjectName(LayoutObject*) override {}
    int16_t GetFormTableNumber() const override { return 0; }
    int32_t GetDatabaseTableCount() const override { return 0; }
    Handle GetTableDescriptor(int16_t) const override { return nullptr; }
    Handle GetMethodResource(int16_t, int32_t* error) override {
        *error = -192;
        return nullptr;
    }
};

// A list box of an owner with three columns whose methods are 11, 22 and 33.
struct ListBoxWithView {
    // The order matters: the view must be adopted before columns can be inserted, and a method id
    // can be set only on a column that exists.
    ListBoxWithView() : grid(&owner) {
        view = new ColumnsView(&deleted);
        grid.AdoptView(view);
        grid.InsertColumns(1, 3);
        for (int16_t n = 1; n <= 3; ++n)
            grid.SetColumnMethodId(n, int16_t(11 * n));
        // Drops the calls made by this setup, so a test compares only its own.
        view->calls.clear();
    }
    // Declared before the grid, which holds its address, so it is built first and destroyed last.
    Holder owner;
    VLayoutGrid grid;
    ColumnsView* view;
    int32_t deleted = 0;
};

TEST_F(LayoutGridTest, InsertingColumnsKeepsTheViewAndTheMethodIdsInStep) {
    struct Case {
        const char* what;
        int32_t position, count, limit;
        std::vector<std::string> calls;
        std::vector<int16_t> ids;
    };
    // New columns start with method 0, and the ids grow by what the view really made: asked for
    // two at position 2 with a limit of 4, it makes one, giving 11, 0, 22, 33. A position below 1
    // or a count below 1 does not reach the view.
    const Case cases[] = {
        {"at 2", 2, 1, 1000, {"insert 2 1"}, {11, 0, 22, 33}},
        {"at the front", 1, 2, 1000, {"insert 1 2"}, {0, 0, 11, 22, 33}},
        {"past the end: the view gets the position as given",
         10,
         2,
         1000,
         {"insert 10 2"},
         {11, 22, 33, 0, 0}},
        {"the view makes one of two", 2, 2, 4, {"insert 2 2"}, {11, 0, 22, 33}},
        {"the view makes none", 2, 2, 3, {"insert 2 2"}, {11, 22, 33}},
        {"position 0", 0, 1, 1000, {}, {11, 22, 33}},
        {"count 0", 1, 0, 1000, {}, {11, 22, 33}},
        {"a negative count", 1, -5, 1000, {}, {11, 22, 33}},
    };
    for (const Case& c : cases) {
        ListBoxWithView box;
        // Set only now, since the constructor needs room for its three columns.
        box.view->limit = c.limit;
        box.grid.InsertColumns(c.position, c.count);
        EXPECT_EQ(box.view->calls, c.calls) << c.what;
        EXPECT_EQ(MethodIds(box.grid), c.ids) << c.what;
        EXPECT_EQ(box.view->columns, box.grid.GetColumnCount()) << c.what;
    }
    // Without an owner or without a view nothing happens.
    VLayoutGrid orphan(nullptr);
    auto* view = new ColumnsView;
    orphan.AdoptView(view);
    orphan.InsertColumns(1, 2);
    EXPECT_TRUE(view->calls.empty());
    EXPECT_EQ(orphan.GetColumnCount(), 0);
    Holder owner;
    VLayoutGrid alone(&owner);
    alone.InsertColumns(1, 2);
    EXPECT_EQ(alone.GetColumnCount(), 0);
}

TEST_F(LayoutGridTest, MethodIdsAreSetOnlyForExistingColumns) {
    ListBoxWithView box;
    for (int32_t column : {0, -1, 4, 1000})
        box.grid.SetColumnMethodId(column, 99);
    EXPECT_EQ(MethodIds(box.grid), (std::vector<int16_t>{11, 22, 33}));
    // Setting 0 clears the method but keeps the column, so the list still has three entries.
    box.grid.SetColumnMethodId(2, 0);
    EXPECT_EQ(MethodIds(box.grid), (std::vector<int16_t>{11, 0, 33}));
}

TEST_F(LayoutGridTest, RemovingColumnsTakesThemOutOfTheViewToo) {
    struct Case {
        const char* what;
        int32_t first, count;
        std::vector<std::string> calls;
        std::vector<int16_t> ids;
    };
    // The count is trimmed to the existing columns before the view is called, so 10 from column 2
    // arrives as 2. A first column outside 1 to 3 drops the whole request: 0 with count 2 does not
    // remove column 1.
    const Case cases[] = {
        {"column 2", 2, 1, {"delete 2 1"}, {11, 33}},
        {"2 to 10 is 2 and 3", 2, 10, {"delete 2 2"}, {11}},
        {"all", 1, 3, {"delete 1 3"}, {}},
        {"past the last", 4, 1, {}, {11, 22, 33}},
        {"column 0", 0, 2, {}, {11, 22, 33}},
        {"count 0", 1, 0, {}, {11, 22, 33}},
    };
    for (const Case& c : cases) {
        ListBoxWithView box;
        box.grid.RemoveColumns(c.first, c.count);
        EXPECT_EQ(box.view->calls, c.calls) << c.what;
        EXPECT_EQ(MethodIds(box.grid), c.ids) << c.what;
        EXPECT_EQ(box.view->columns, box.grid.GetColumnCount()) << c.what;
    }
}

TEST_F(LayoutGridTest, TheListBoxDeletesItsViewAndForgetsOneThatWent) {
    int32_t deleted = 0;
    {
        Holder owner;
        VLayoutGrid grid(&owner);
        grid.AdoptView(new ColumnsView(&deleted));
        grid.AdoptView(new ColumnsView(&deleted));
        EXPECT_EQ(deleted, 1); // the one adopted before
        auto* gone = new ColumnsView(&deleted);
        grid.AdoptView(gone);
        EXPECT_EQ(deleted, 2);
        grid.ForgetView(nullptr);
        EXPECT_EQ(grid.GetView(), gone);
        // Forgetting clears the grid's pointer without deleting the view, so the test deletes it
        // itself two lines on.
        grid.ForgetView(gone);
        EXPECT_EQ(grid.GetView(), nullptr);
        delete gone;
        EXPECT_EQ(deleted, 3);
        grid.AdoptView(new ColumnsView(&deleted));
    }
    // The fourth deletion comes from the grid's own destructor at the end of the block.
    EXPECT_EQ(deleted, 4);
    // No form editor: nothing to invalidate, and the clip is empty.
    VLayoutGrid grid(nullptr);
    // Starts as a rectangle with content, so the checks prove that the call emptied it.
    VRect clip(1, 2, 30, 40);
    grid.GetEditorClip(clip);
    EXPECT_TRUE(clip.IsEmpty());
    EXPECT_EQ(clip.GetLeft(), 0);
    grid.InvalidateRectInEditor(VRect(0, 0, 10, 10));
}

// When the list box cannot make room for the view's new columns they are taken out of the view
// again: whatever allocation fails, both keep the same columns and nothing leaks.
TEST_F(LayoutGridTest, AFailedInsertLeavesTheViewAsTheListBox) {
    const long steps =
        kztest::FailEachStep({.prepare = nullptr,
                              .operation =
                                  [] {
                                      // Built inside the operation, so the allocations of the
                                      // setup get their turn to fail as well.
                                      ListBoxWithView box;
                                      box.grid.InsertColumns(2, 2);
                                      const bool inStep =
                                          box.view->columns == box.grid.GetColumnCount();
                                      EXPECT_TRUE(inStep);
                                      // True only for the full 3 + 2 columns. A run cut short can
                                      // still be in step and counts as failed.
                                      return inStep && box.grid.GetColumnCount() == 5;
                                  },
                              .verify = nullptr});
    // The list box's first handle and each growth of it.
    EXPECT_GE(steps, 3);
}

} // namespace
