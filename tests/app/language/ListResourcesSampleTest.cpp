// The structure's choice lists over the sample database: the 'List' stream read from and written
// back to bytes laid out by hand (a 31-character text inline, a 32-character one after its
// record, an item with two children), a list stored as a resource; the list directory with
// fresh and taken ids, an empty name, a crafted count and a crafted name length; the field
// lists handed to plug-ins.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "SampleOpenFixture.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ValueStream.h"
#include "dialogs/HierLists.h"
#include "language/LanguageNames.h"
#include "language/ListResources.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

// The chains below are big-endian, as 'List' resources are: a stream over them swaps on a
// little-endian host.
constexpr bool kBigEndianStreamSwaps = std::endian::native == std::endian::little;

using kztest::Bytes;
using kztest::PStr;

// The hierarchical lists serve the 'List' stream, as the dialogs' entry of the process-wide
// table installs them in the application.
class ListResourcesSampleTest : public kzsampletest::SampleOpen {
protected:
    void SetUp() override {
        kzsampletest::SampleOpen::SetUp();
        InstallLanguageListStreams();
    }
    void TearDown() override {
        RemoveLanguageListStreams();
        kzsampletest::SampleOpen::TearDown();
    }
};

// One item of a tree: its record's fields and its children.
struct Node {
    int32_t value;
    int32_t reference;
    uint8_t display;
    uint8_t state;
    std::string text;
    std::vector<Node> children;
};

void Word(Bytes& b, int16_t v) {
    b.push_back(uint8_t(uint16_t(v) >> 8));
    b.push_back(uint8_t(v));
}

void Long(Bytes& b, int32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(uint32_t(v) >> shift));
}

// The chain as the layout gives it: marker 1, the 50-byte record, the long text, the children;
// marker 0 at the end.
void Chain(Bytes& b, const std::vector<Node>& nodes) {
    for (const Node& n : nodes) {
        Word(b, 1);
        Long(b, n.value);
        Long(b, n.reference);
        b.push_back(n.display);
        b.push_back(n.state);
        const bool inlineText = n.text.size() <= 31;
        Bytes text(36, 0);
        if (inlineText) {
            text[0] = uint8_t(n.text.size());
            std::memcpy(text.data() + 1, n.text.data(), n.text.size());
        }
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(n.children.empty() ? 0 : 1);
        b.push_back(inlineText ? 0 : 1);
        b.push_back(0);
        b.push_back(0);
        if (!inlineText) {
            b.push_back(uint8_t(n.text.size()));
            b.insert(b.end(), n.text.begin(), n.text.end());
        }
        if (!n.children.empty()) Chain(b, n.children);
    }
    Word(b, 0);
}

std::vector<Node> TreeOf(HListItemHandle first) {
    std::vector<Node> out;
    for (HListItemHandle h = first; h; h = (*h)->next) {
        const HListItem& item = **h;
        out.push_back(Node{item.picture, item.reference, item.style, item.editable,
                           std::string(reinterpret_cast<const char*>(item.text + 1), item.text[0]),
                           TreeOf(item.firstChild)});
    }
    return out;
}

bool operator==(const Node& a, const Node& b) {
    return a.value == b.value && a.reference == b.reference && a.display == b.display &&
           a.state == b.state && a.text == b.text && a.children == b.children;
}

Handle HandleOf(const Bytes& b) {
    Handle h = NewHandle(Size(b.size()));
    std::memcpy(*h, b.data(), b.size());
    return h;
}

Bytes BytesOf(Handle h) {
    return Bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
}

TEST_F(ListResourcesSampleTest, TheListStreamReadsAndWritesTheBytesOfTheLayout) {
    const std::string t31(31, 'a'), t32(32, 'b');
    // The children in both orders: the long text second, then first.
    const std::vector<std::vector<Node>> trees = {
        {Node{7,
              100000,
              2,
              1,
              "parent",
              {Node{-1, 2, 0, 0, t31, {}}, Node{3, 70000, 1, 0, t32, {}}}},
         Node{0, 4, 0, 1, "last", {}}},
        {Node{7, 1, 2, 1, t32, {Node{9, 5, 3, 0, t32, {}}, Node{1, 6, 0, 1, t31, {}}}}},
    };
    Make();
    Opened([&](DatabaseOpenState&) {
        for (const std::vector<Node>& tree : trees) {
            Bytes chain;
            Chain(chain, tree);
            Handle bytes = HandleOf(chain);
            ValueStream reader;
            ValueStreamOpenReader(&reader, kBigEndianStreamSwaps, bytes);
            HListItem** last = nullptr;
            OSErr err = 1;
            HListItemHandle first = ReadHierListItems(&reader, &last, &err);
            EXPECT_EQ(noErr, err);
            EXPECT_EQ(tree, TreeOf(first));
            ASSERT_NE(nullptr, last);
            EXPECT_EQ(tree.back().text, TreeOf(last).back().text);
            DisposeHandle(bytes);

            ValueStream writer;
            ASSERT_EQ(noErr, ValueStreamInit(&writer, kBigEndianStreamSwaps, false));
            EXPECT_EQ(noErr, WriteHierListItems(&writer, first));
            Handle written = ValueStreamFinish(&writer);
            EXPECT_EQ(chain, BytesOf(written));
            DisposeHandle(written);

            // The whole list stored: its header, then the same chain.
            HListRef list = HListInit();
            list->firstItem = first;
            ASSERT_EQ(noErr, SaveHierListAsResource(700, list));
            const HListProperties p = HListGetProperties(list);
            Bytes stored(32, 0);
            Long(stored, p.disclosurePicture);
            stored.push_back(255);
            stored.push_back(p.editable);
            Word(stored, p.minLineHeight);
            Long(stored, 0);
            stored.insert(stored.end(), chain.begin(), chain.end());
            Handle resource = PseudoGet1Resource(kListResourceType, 700);
            ASSERT_NE(nullptr, resource);
            EXPECT_EQ(stored, BytesOf(resource));
            HListDispose(list);
        }
        // A chain cut short gives the items read so far and the stream's error.
        Bytes chain;
        Chain(chain, trees[0]);
        chain.resize(chain.size() - 60);
        Handle bytes = HandleOf(chain);
        ValueStream reader;
        ValueStreamOpenReader(&reader, kBigEndianStreamSwaps, bytes);
        HListItem** last = nullptr;
        OSErr err = noErr;
        HListItemHandle first = ReadHierListItems(&reader, &last, &err);
        EXPECT_NE(noErr, err);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ("parent", TreeOf(first)[0].text);
        HListRef owner = HListInit();
        HListDisposeItems(owner, first);
        HListDispose(owner);
        DisposeHandle(bytes);
    });
}

Handle ListData(uint8_t tag) {
    Handle h = NewHandleClear(46);
    (*h)[0] = char(tag);
    return h;
}

TEST_F(ListResourcesSampleTest, TheDirectoryNamesListsByIdAndByName) {
    Make();
    Opened([&](DatabaseOpenState&) {
        ASSERT_EQ(0, CountListEntries());
        int16_t index = 0;
        AddListResource(ListData(1), PStr("Colours"), -1, &index);
        EXPECT_EQ(1, index);
        const int16_t colours = FindListIdByName(PStr("colours"));
        EXPECT_NE(-1, colours);
        EXPECT_NE(0, colours);
        EXPECT_EQ(1, FindListIndexById(colours));
        // A taken id gives way to a fresh one; 0 likewise.
        AddListResource(ListData(2), PStr("Sizes"), colours, &index);
        EXPECT_EQ(2, index);
        const int16_t sizes = FindListIdByName(PStr("Sizes"));
        EXPECT_NE(colours, sizes);
        EXPECT_EQ(2, FindListIndexById(sizes));
        AddListResource(ListData(3), PStr(""), 0, &index);
        EXPECT_EQ(3, index);
        const int16_t unnamed = FindListIdByName(PStr(""));
        EXPECT_NE(-1, unnamed);
        EXPECT_NE(sizes, unnamed);
        EXPECT_EQ(3, CountListEntries());
        EXPECT_EQ(-1, FindListIdByName(PStr("Shapes")));
        EXPECT_EQ(0, FindListIndexById(12345));

        // By name: the id and the resource; by id with an empty name: the entry's name.
        uint8_t name[256] = {0};
        std::memcpy(name, PStr("Sizes"), 6);
        int16_t id = 99;
        bool flag = true;
        Handle h = GetListResource(name, &id, &flag);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(2, **h);
        EXPECT_EQ(sizes, id);
        EXPECT_FALSE(flag);
        name[0] = 0;
        id = colours;
        h = GetListResource(name, &id, &flag);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(1, **h);
        EXPECT_EQ("Colours", std::string(reinterpret_cast<char*>(name + 1), name[0]));
        std::memcpy(name, PStr("Shapes"), 7);
        EXPECT_EQ(nullptr, GetListResource(name, &id, &flag));
        EXPECT_EQ(0, id);
        // A 'List' resource without an entry: found by id, the name stays empty.
        Handle orphan = ListData(4);
        PseudoAddResource(orphan, kListResourceType, 900);
        name[0] = 0;
        id = 900;
        EXPECT_EQ(orphan, GetListResource(name, &id, &flag));
        EXPECT_EQ(0, name[0]);

        // The directory as stored: count, change counter, entries of 34 bytes.
        Handle d = PseudoGet1Resource(kListDirectoryType, kListDirectoryId);
        ASSERT_NE(nullptr, d);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(*d);
        EXPECT_EQ(3, LoadS16BE(b));
        EXPECT_EQ(3, LoadS32BE(b + 2));
        EXPECT_EQ(Bytes({7, 'C', 'o', 'l', 'o', 'u', 'r', 's'}), Bytes(b + 6, b + 14));
        EXPECT_EQ(colours, LoadS16BE(b + 6 + 32));
        EXPECT_EQ(sizes, LoadS16BE(b + 6 + 34 + 32));
        EXPECT_GE(GetHandleSize(d), 3 * 34 + 10);
    });
}

TEST_F(ListResourcesSampleTest, ACraftedCountOrNameLengthReadsOnlyWhatTheDirectoryHolds) {
    Make();
    Opened([&](DatabaseOpenState&) {
        int16_t index = 0;
        const std::string long31(31, 'n');
        AddListResource(ListData(1), PStr(long31 + "tail"), 600, &index);
        ASSERT_EQ(1, index);
        EXPECT_EQ(600, FindListIdByName(PStr(long31))) << "the name is kept to 31 characters";
        Handle d = PseudoGet1Resource(kListDirectoryType, kListDirectoryId);
        ASSERT_NE(nullptr, d);
        // The stored count claims far more entries than the handle holds, and the name's length
        // byte more than its 31 characters.
        Store16BE(reinterpret_cast<uint8_t*>(*d), 30000);
        reinterpret_cast<uint8_t*>(*d)[6] = 200;
        const int32_t whole = int32_t(GetHandleSize(d) - 6) / 34;
        EXPECT_EQ(whole, CountListEntries());
        EXPECT_EQ(0, FindListIndexById(777));
        EXPECT_EQ(-1, FindListIdByName(PStr("absent")));
        EXPECT_EQ(600, FindListIdByName(PStr(long31)));
        uint8_t name[256] = {0};
        int16_t id = 600;
        bool flag = false;
        EXPECT_NE(nullptr, GetListResource(name, &id, &flag));
        EXPECT_EQ(long31, std::string(reinterpret_cast<char*>(name + 1), name[0]));
        // A negative count reads as none.
        Store16BE(reinterpret_cast<uint8_t*>(*d), uint16_t(-5));
        EXPECT_EQ(0, CountListEntries());
        EXPECT_EQ(-1, FindListIdByName(PStr(long31)));
    });
}

std::vector<int16_t> Fields(Handle list, int16_t count) {
    std::vector<int16_t> out;
    for (int16_t i = 1; i <= count; ++i)
        out.push_back(LoadS16Native(reinterpret_cast<const uint8_t*>(*list) + 2 * i));
    return out;
}

TEST_F(ListResourcesSampleTest, FieldListsLeaveHiddenFieldsAndEmptyTablesOut) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        Handle customers = TableDescriptorOf(state.fData, 1);
        ASSERT_NE(nullptr, customers);
        const int16_t fields = DescriptorFieldCount(customers);
        Handle list = nullptr;
        int16_t count = 0;
        BuildFieldList(customers, &list, &count, false);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(fields, count);
        EXPECT_EQ(0, LoadS16Native(reinterpret_cast<const uint8_t*>(*list)));
        EXPECT_EQ(3, Fields(list, count)[2]);
        DisposeHandle(list);

        // A hidden field is left out in a process (none is the designated one).
        SetFieldAttributes(customers, 3, uint8_t(FieldAttributes(customers, 3) | kFieldHidden));
        BuildFieldList(customers, &list, &count, true);
        EXPECT_EQ(fields - 1, count);
        for (int16_t f : Fields(list, count))
            EXPECT_NE(3, f);
        DisposeHandle(list);

        // Every field of Products hidden: dropped from the lists of the tables.
        Handle products = TableDescriptorOf(state.fData, 3);
        for (int16_t f = 1; f <= DescriptorFieldCount(products); ++f)
            SetFieldAttributes(products, f, uint8_t(FieldAttributes(products, f) | kFieldHidden));
        Handle tables = nullptr;
        int16_t tableCount = 0;
        BuildTableFieldLists(&tables, &tableCount, false);
        ASSERT_NE(nullptr, tables);
        const StructureNames names = StructureNamesOf(state.fData, 0);
        EXPECT_EQ(StructureTableCount(&names) - 1, tableCount);
        for (int16_t i = 0; i < tableCount; ++i) {
            const uint8_t* entry = reinterpret_cast<const uint8_t*>(*tables) + 8 * i;
            const int16_t t = LoadS16Native(entry);
            EXPECT_NE(3, t);
            Handle own = static_cast<Handle>(FromRef32(LoadU32Native(entry + 4)));
            ASSERT_NE(nullptr, own);
            EXPECT_EQ(LoadS16Native(entry + 2),
                      int16_t(GetHandleSize(own) / 2 - 1) - (t == 1 ? 1 : 0));
        }
        DisposeTableFieldLists(tables, tableCount);
    });
}

} // namespace
