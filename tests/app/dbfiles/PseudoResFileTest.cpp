// The pseudo resource file object: opening, fetching, resource states, scrambling, adding,
// changing, removing, names, listings and the layout's growth, checked against the rules of
// the file after every step and against the bytes on disk.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <map>
#include <random>

#include "Bytes.h"
#include "PascalStrings.h"
#include "PseudoTestSupport.h"
#include "dbfiles/PseudoCustResFile.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ScrambleKeys.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VArray.h"

namespace {

using kztest::Bytes;
using kztest::Hex;
using namespace kzpseudotest;

constexpr ResType kText = Code("TEXT");
constexpr ResType kData = Code("DATA");

Bytes Filled(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

::testing::AssertionResult Sound(CPseudoResFile* f) {
    PseudoCheckReport report;
    if (CheckPseudoResFile(*f, &report)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rule P" << report.rule << ": " << report.where;
}

PseudoResMapEntry EntryOf(CPseudoResFile* f, ResType type, int16_t id) {
    int16_t ti = 0, ei = 0;
    PseudoResMapEntry e;
    if (f->FindEntry(type, id, &ti, &ei, true)) f->GetEntry(ti, ei, &e, nullptr);
    return e;
}

class PseudoResFileTest : public PseudoTest {
protected:
    // Adds a copy of the bytes as (type, id); the file owns the new handle.
    Handle Add(CPseudoResFile* f, ResType type, int16_t id, const Bytes& bytes) {
        Handle h = kztest::NewHandleWith(bytes);
        EXPECT_TRUE(f->AddResource(h, type, id, true)) << gPseudoLastError;
        return h;
    }
    // The folder's files, without the platform's companions that hold their Finder information.
    std::vector<std::string> FileNames() const { return folder.FileNames(); }
    Bytes Read(CPseudoResFile* f, ResType type, int16_t id) {
        return kztest::HandleBytes(f->Get1Resource(type, id, true));
    }
};

TEST_F(PseudoResFileTest, ResourcesAreAddedUpdatedAndReadBackAfterReopening) {
    CPseudoResFile* f = CreateFile("S");
    ASSERT_NE(f, nullptr);
    Add(f, kText, 128, kztest::BytesOf("hello"));
    Add(f, kText, -3, Filled(300, 1));
    Add(f, kData, 7, Bytes());
    EXPECT_TRUE(f->SetResName(kText, 128, kztest::PStr("Greeting")));
    EXPECT_TRUE(Sound(f));
    ASSERT_TRUE(f->Update());
    EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
    EXPECT_EQ(noErr, f->Close(true));

    f = OpenFile("S");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Sound(f));
    EXPECT_EQ(3, f->CountTypes()); // TEXT, DATA and NAM#
    EXPECT_EQ("hello", kztest::StringOf(Read(f, kText, 128)));
    EXPECT_EQ(Filled(300, 1), Read(f, kText, -3));
    EXPECT_EQ(Bytes(), Read(f, kData, 7));
    unsigned char name[32];
    EXPECT_TRUE(f->GetResName(kText, 128, name));
    EXPECT_EQ("Greeting", kztest::PascalText(name));
    EXPECT_TRUE(f->GetResName(kText, -3, name));
    EXPECT_EQ("", kztest::PascalText(name));
    EXPECT_FALSE(f->GetResName(kText, 5, name));
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
    f->Close(false);
}

// The handles of loaded resources are found at their entries however the map changed since
// they were loaded: entries removed before them, a resource added, the map read again.
TEST_F(PseudoResFileTest, LoadedHandlesAreFoundAfterTheMapChanged) {
    CPseudoResFile* f = CreateFile("H");
    ASSERT_NE(f, nullptr);
    for (int16_t id = 1; id <= 5; ++id)
        Add(f, kText, id, kztest::BytesOf("text " + std::to_string(id)));
    ASSERT_TRUE(f->Update());
    ASSERT_EQ(noErr, f->Close(true));
    f = OpenFile("H");
    ASSERT_NE(f, nullptr);
    std::vector<Handle> loaded;
    for (int16_t id = 1; id <= 5; ++id)
        loaded.push_back(f->Get1Resource(kText, id, false));
    auto entryOf = [&](Handle h) {
        int16_t ti = 0, ei = 0;
        if (!f->FindEntryByHandle(h, &ti, &ei)) return int16_t(-1);
        PseudoResMapEntry e;
        EXPECT_TRUE(f->GetEntry(ti, ei, &e, nullptr));
        return e.id;
    };
    for (int16_t id = 1; id <= 5; ++id)
        EXPECT_EQ(id, entryOf(loaded[size_t(id - 1)]));
    ASSERT_TRUE(f->RemoveResource(loaded[1])); // entries 3 to 5 move up
    ASSERT_TRUE(f->RemoveResource(loaded[0]));
    Add(f, kText, 9, kztest::BytesOf("later"));
    for (int16_t id = 3; id <= 5; ++id)
        EXPECT_EQ(id, entryOf(loaded[size_t(id - 1)]));
    Handle stranger = NewHandle(4);
    EXPECT_EQ(-1, entryOf(stranger));
    DisposeHandle(stranger);
    f->Close(false);
}

TEST_F(PseudoResFileTest, TheDataBlockCarriesItsMarkerTypeAndId) {
    CPseudoResFile* f = CreateFile("B");
    Add(f, kText, 300, kztest::BytesOf("abc"));
    ASSERT_TRUE(f->Update());
    const int32_t at = EntryOf(f, kText, 300).offset;
    f->Close(true);
    const Bytes disk = kztest::ReadFileBytes(Path("B"));
    EXPECT_EQ("44 46 54 45 58 54 01 2C 61 62 63",
              kztest::ToHex(Bytes(disk.begin() + at, disk.begin() + at + 11)));
}

TEST_F(PseudoResFileTest, AddingAnExistingResourceReplacesIt) {
    CPseudoResFile* f = CreateFile("R");
    Handle first = Add(f, kText, 1, Filled(100, 1));
    ASSERT_TRUE(f->Update());
    const int32_t at = EntryOf(f, kText, 1).offset;
    Handle second = Add(f, kText, 1, Filled(60, 2));
    EXPECT_FALSE(kzplat::IsLiveHandle(first)); // the old data went with the old entry
    EXPECT_EQ(1, f->CountResources(kText, true));
    EXPECT_EQ(second, f->Get1Resource(kText, 1, true));
    // The old blocks are kept back until the update: the map on disk still names them.
    EXPECT_EQ(at + 128, EntryOf(f, kText, 1).offset);
    EXPECT_TRUE(Sound(f));
    ASSERT_TRUE(f->Update());
    EXPECT_EQ(at, f->Allocate(64));
    f->FreeNow(at, 64);
    EXPECT_TRUE(Sound(f));
    f->Close(true);
    f = OpenFile("R");
    EXPECT_EQ(Filled(60, 2), Read(f, kText, 1));
    f->Close(false);
}

TEST_F(PseudoResFileTest, AddingTheHandleAnEntryHoldsIsAChangeOfThatEntry) {
    CPseudoResFile* f = CreateFile("H");
    Handle h = Add(f, kText, 1, kztest::BytesOf("one"));
    ASSERT_TRUE(f->Update());
    SetHandleSize(h, 5);
    std::memcpy(*h, "three", 5);
    EXPECT_TRUE(f->AddResource(h, kText, 1, true));
    EXPECT_TRUE(kzplat::IsLiveHandle(h));
    EXPECT_EQ(h, f->Get1Resource(kText, 1, true));
    EXPECT_EQ(13, EntryOf(f, kText, 1).blockSize);
    EXPECT_TRUE(Sound(f));
    f->Close(true);
    f = OpenFile("H");
    EXPECT_EQ("three", kztest::StringOf(Read(f, kText, 1)));
    f->Close(false);
}

TEST_F(PseudoResFileTest, AHandleThatAnotherEntryHoldsIsRefused) {
    CPseudoResFile* f = CreateFile("Twice");
    Handle h = Add(f, kText, 1, kztest::BytesOf("one"));
    EXPECT_FALSE(f->AddResource(h, kText, 2, true));
    EXPECT_EQ(paramErr, gPseudoLastError);
    EXPECT_EQ(1, f->CountResources(kText, true));
    f->Close(true);
}

TEST_F(PseudoResFileTest, ChangedResourceKeepsItsBlocksWhileTheirCountStays) {
    CPseudoResFile* f = CreateFile("C");
    Handle first = Add(f, kText, 1, Filled(100, 1));
    Add(f, kText, 2, Filled(10, 2)); // right after the first, so that it cannot grow in place
    ASSERT_TRUE(f->Update());
    const int32_t at = EntryOf(f, kText, 1).offset;
    // 100 + 8 and 110 + 8 bytes both take two blocks.
    SetHandleSize(first, 110);
    EXPECT_TRUE(f->ChangedResource(first, 0, 0));
    EXPECT_EQ(at, EntryOf(f, kText, 1).offset);
    EXPECT_EQ(118, EntryOf(f, kText, 1).blockSize);
    EXPECT_TRUE(Sound(f));
    // 130 + 8 bytes take three: the two blocks are freed and three taken by first fit.
    SetHandleSize(first, 130);
    EXPECT_TRUE(f->ChangedResource(first, 0, 0));
    EXPECT_EQ(at + 192, EntryOf(f, kText, 1).offset);
    EXPECT_TRUE(Sound(f));
    f->Close(true);
}

TEST_F(PseudoResFileTest, RemovingLeavesTheHandleToTheCaller) {
    CPseudoResFile* f = CreateFile("Rm");
    Handle h = Add(f, kText, 1, kztest::BytesOf("kept"));
    Add(f, kData, 1, kztest::BytesOf("x"));
    EXPECT_EQ(2, f->CountTypes());
    EXPECT_TRUE(f->RemoveResource(h));
    EXPECT_EQ(1, f->CountTypes()); // the last of its type takes the type with it
    EXPECT_FALSE(f->RemoveResource(h));
    EXPECT_EQ(kPseudoErrNoFile, gPseudoLastError);
    EXPECT_TRUE(Sound(f));
    f->Close(true);
    // Closing did not dispose of it.
    ASSERT_TRUE(kzplat::IsLiveHandle(h));
    EXPECT_EQ("kept", kztest::StringOf(kztest::HandleBytes(h)));
    DisposeHandle(h);
}

// Removal by id names no handle, so the data handle the entry had loaded goes with the entry;
// each case loads 'TEXT' 1 from the file first and removes it its own way.
struct RemovalCase {
    const char* name;
    bool (*remove)(CPseudoResFile* f);
};

TEST_F(PseudoResFileTest, RemovalByIdDisposesOfTheLoadedDataHandle) {
    const RemovalCase cases[] = {
        {"by id", [](CPseudoResFile* f) { return f->RemoveResourceByID(kText, 1, false); }},
        {"by id, hidden included",
         [](CPseudoResFile* f) { return f->RemoveResourceByID(kText, 1, true); }},
        {"all of its type", [](CPseudoResFile* f) { return f->RemoveAllOfType(kText); }},
    };
    int n = 0;
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "ById" + std::to_string(++n);
        CPseudoResFile* f = CreateFile(file);
        Add(f, kText, 1, Filled(40, 3));
        Add(f, kData, 1, kztest::BytesOf("x"));
        ASSERT_TRUE(f->Update());
        f->Close(true);
        f = OpenFile(file);
        ASSERT_NE(f, nullptr);
        const size_t before = kzplat::ArenaBlocksInUse();
        Handle h = f->Get1Resource(kText, 1, true);
        ASSERT_TRUE(kzplat::IsLiveHandle(h));
        EXPECT_TRUE(c.remove(f));
        EXPECT_EQ(noErr, gPseudoLastError);
        EXPECT_FALSE(kzplat::IsLiveHandle(h));
        EXPECT_GE(before, kzplat::ArenaBlocksInUse());
        EXPECT_EQ(0, f->CountResources(kText, true));
        EXPECT_TRUE(Sound(f));
        ASSERT_TRUE(f->Update());
        f->Close(true);
        f = OpenFile(file);
        EXPECT_EQ(nullptr, f->Get1Resource(kText, 1, true));
        EXPECT_EQ("x", kztest::StringOf(Read(f, kData, 1)));
        f->Close(false);
    }
}

TEST_F(PseudoResFileTest, ANewNameGoesFirstInItsTypesGroup) {
    CPseudoResFile* f = CreateFile("N");
    Add(f, kText, 1, kztest::BytesOf("a"));
    Add(f, kText, 2, kztest::BytesOf("b"));
    Add(f, kData, 9, kztest::BytesOf("c"));
    EXPECT_TRUE(f->SetResName(kText, 1, kztest::PStr("One")));
    EXPECT_TRUE(f->SetResName(kData, 9, kztest::PStr("Nine")));
    EXPECT_TRUE(f->SetResName(kText, 2, kztest::PStr("Two")));
    EXPECT_TRUE(f->SetResName(kText, 1, kztest::PStr("Uno")));
    EXPECT_FALSE(f->SetResName(kText, 3, kztest::PStr("None")));
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    Handle names = f->Get1Resource(kPseudoNamesType, kPseudoNamesId, true);
    // Two groups: TEXT with 2 then 1, DATA with 9; names padded to 32 bytes with zeros.
    std::string pad(2 * 32, '0');
    auto field = [&](const char* text) {
        std::string hex;
        const std::string t(text);
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", unsigned(t.size()));
        hex += buf;
        for (char c : t) {
            std::snprintf(buf, sizeof buf, "%02X", unsigned(uint8_t(c)));
            hex += buf;
        }
        hex.append(size_t(2 * (31 - t.size())), '0');
        return hex;
    };
    const Bytes expected = Hex("00000002 54455854 00000002 0002" + field("Two") + "0001" +
                               field("Uno") + "44415441 00000001 0009" + field("Nine"));
    EXPECT_EQ(kztest::ToHex(expected), kztest::ToHex(kztest::HandleBytes(names)));
    // Removing a resource takes its record; the group stays.
    EXPECT_TRUE(f->RemoveResourceByID(kData, 9, false));
    const Bytes after =
        kztest::HandleBytes(f->Get1Resource(kPseudoNamesType, kPseudoNamesId, true));
    EXPECT_EQ(kztest::ToHex(Hex("00000002 54455854 00000002 0002" + field("Two") + "0001" +
                                field("Uno") + "44415441 00000000")),
              kztest::ToHex(after));
    EXPECT_TRUE(Sound(f));
    f->Close(true);
}

TEST_F(PseudoResFileTest, NamedResourcesAreFoundByName) {
    CPseudoResFile* f = CreateFile("Named");
    Add(f, kText, 5, kztest::BytesOf("a"));
    f->SetResName(kText, 5, kztest::PStr("Five"));
    EXPECT_EQ(5, f->GetNamedResource(kText, kztest::PStr("Five"), false));
    EXPECT_EQ(0, f->GetNamedResource(kText, kztest::PStr("Six"), false));
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    // A name whose resource is gone is found only with nameOnly.
    f->DropResource(kText, 5);
    EXPECT_EQ(0, f->GetNamedResource(kText, kztest::PStr("Five"), false));
    EXPECT_EQ(5, f->GetNamedResource(kText, kztest::PStr("Five"), true));
    f->Close(true);
}

TEST_F(PseudoResFileTest, UniqueIDFindsTheLastFreeIdAndAnswersZeroWhenNoneIsLeft) {
    CPseudoResFile* f = CreateFile("U");
    // Ids 1 to 32767 except 4711, each without data.
    for (int32_t id = 1; id <= 32767; ++id)
        if (id != 4711) {
            ASSERT_TRUE(f->AddResource(nullptr, kText, int16_t(id), true));
        }
    EXPECT_EQ(4711, f->UniqueID(kText));
    EXPECT_EQ(noErr, gPseudoLastError);
    ASSERT_TRUE(f->AddResource(nullptr, kText, 4711, true));
    EXPECT_EQ(0, f->UniqueID(kText));
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    f->Close(false);
}

TEST_F(PseudoResFileTest, ScrambledEntriesAreHiddenFromPlainLookups) {
    CPseudoResFile* f = CreateFile("Hidden");
    Handle a = Add(f, kText, 1, kztest::BytesOf("plain"));
    Handle b = Add(f, kText, 2, kztest::BytesOf("secret"));
    EXPECT_TRUE(f->ScrambleResource(b));
    (void)a;
    EXPECT_EQ(1, f->CountResources(kText, false));
    EXPECT_EQ(2, f->CountResources(kText, true));
    EXPECT_FALSE(f->FindEntry(kText, 2, nullptr, nullptr, false));
    EXPECT_TRUE(f->FindEntry(kText, 2, nullptr, nullptr, true));
    EXPECT_EQ(b, f->Get1IndResource(kText, 2));
    bool variant = false;
    EXPECT_TRUE(f->GetScrambleState(b, &variant));
    EXPECT_TRUE(variant);
    f->Close(true);
}

// The stored image of a scrambled resource: its data with every whole 4-byte group XORed with
// the big-endian bytes of key XOR table[i mod 16]; the key is the entry's date, times the
// factor with the key variant, or the key provider's.
Bytes ScrambledImage(Bytes data, uint32_t key) {
    const PseudoScrambleSettings& s = GetPseudoScrambleSettings();
    for (size_t i = 0; i + 4 <= data.size(); i += 4) {
        const uint32_t x = key ^ s.table[(i / 4) % 16];
        data[i] ^= uint8_t(x >> 24);
        data[i + 1] ^= uint8_t(x >> 16);
        data[i + 2] ^= uint8_t(x >> 8);
        data[i + 3] ^= uint8_t(x);
    }
    return data;
}

struct FixedKey : IPseudoResKeyProvider {
    uint32_t key = 0;
    uint32_t GetKey(ResType, int16_t) override { return key; }
};

TEST_F(PseudoResFileTest, ScrambledDataIsStoredScrambledAndReadPlain) {
    const Bytes plain = kztest::BytesOf("a secret of 21 bytes!");
    struct Case {
        const char* name;
        bool variant;
        uint32_t providerKey;
    };
    for (const Case& c :
         {Case{"date", false, 0}, Case{"variant", true, 0}, Case{"provider", false, 0x01020304}}) {
        SCOPED_TRACE(c.name);
        CPseudoResFile* f = CreateFile(c.name);
        FixedKey provider;
        provider.key = c.providerKey;
        f->SetKeyProvider(&provider);
        Handle h = Add(f, kText, 1, plain);
        EXPECT_TRUE(
            f->SetEntryState(h, c.variant ? kPseudoStateScrambleVariant : kPseudoStateScramble));
        ASSERT_TRUE(f->Update());
        const PseudoResMapEntry e = EntryOf(f, kText, 1);
        const uint32_t key = c.providerKey
                                 ? c.providerKey
                                 : e.date * (c.variant ? GetPseudoScrambleSettings().keyFactor : 1);
        EXPECT_EQ(plain, kztest::HandleBytes(h)); // the caller's image is plain again
        // The copy of the stored bytes is not unscrambled.
        uint32_t date = 0;
        Handle copy = f->ReadResourceCopy(kText, 1, &date);
        EXPECT_EQ(kztest::ToHex(ScrambledImage(plain, key)),
                  kztest::ToHex(kztest::HandleBytes(copy)));
        EXPECT_EQ(e.date, date);
        DisposeHandle(copy);
        // The plain copy is the data as stored, whatever the loaded handle holds now.
        (*h)[0] = 'X';
        copy = f->ReadPlainResourceCopy(kText, 1);
        EXPECT_EQ(plain, kztest::HandleBytes(copy));
        DisposeHandle(copy);
        (*h)[0] = char(plain[0]);
        f->SetKeyProvider(nullptr);
        f->Close(true);
        f = OpenFile(c.name);
        f->SetKeyProvider(&provider);
        EXPECT_EQ(plain, Read(f, kText, 1));
        f->SetKeyProvider(nullptr);
        f->Close(false);
    }
}

TEST_F(PseudoResFileTest, AFetchClearsThePurgeMarkAndSetsFresh) {
    CPseudoResFile* f = CreateFile("P");
    Add(f, kText, 1, kztest::BytesOf("x"));
    ASSERT_TRUE(f->Update());
    f->Close(true);
    f = OpenFile("P");
    Handle h = f->Get1Resource(kText, 1, true);
    ASSERT_NE(h, nullptr);
    // Read from the file: fresh, counter 255, purge mark clear.
    uint16_t attributes = EntryOf(f, kText, 1).attributes;
    EXPECT_TRUE(attributes & kPseudoAttrFresh);
    EXPECT_FALSE(attributes & kPseudoAttrPurge);
    EXPECT_EQ(255, attributes & kPseudoAttrCounterMask);
    EXPECT_TRUE(f->IsFresh(h));
    f->Get1Resource(kText, 1, true);
    EXPECT_FALSE(f->IsFresh(h));
    EXPECT_EQ(0, EntryOf(f, kText, 1).attributes & kPseudoAttrCounterMask);
    EXPECT_TRUE(f->MarkPurgeable(h));
    f->Get1Resource(kText, 1, true);
    attributes = EntryOf(f, kText, 1).attributes;
    EXPECT_TRUE(attributes & kPseudoAttrFresh);
    EXPECT_FALSE(attributes & kPseudoAttrPurge);
    f->Close(false);
}

TEST_F(PseudoResFileTest, WithLoadingOffAFetchRegistersAnEmptyHandle) {
    CPseudoResFile* f = CreateFile("L");
    Add(f, kText, 1, kztest::BytesOf("data"));
    ASSERT_TRUE(f->Update());
    f->Close(true);
    f = OpenFile("L");
    PseudoSetResLoad(false);
    Handle empty = f->Get1Resource(kText, 1, true);
    PseudoSetResLoad(true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(0, GetHandleSize(empty));
    EXPECT_EQ(empty, f->Get1Resource(kText, 1, true));
    Handle full = f->Get1IndResource(kText, 1);
    EXPECT_EQ("data", kztest::StringOf(kztest::HandleBytes(full)));
    f->Close(false);
}

TEST_F(PseudoResFileTest, DetachedHandlesBelongToTheCaller) {
    CPseudoResFile* f = CreateFile("D");
    Handle h = Add(f, kText, 1, kztest::BytesOf("mine"));
    EXPECT_TRUE(f->DetachResource(h));
    EXPECT_EQ(nullptr, f->GetResourceHandle(kText, 1));
    EXPECT_FALSE(f->LockResource(h));
    EXPECT_EQ(kPseudoErrNoFile, gPseudoLastError);
    f->Close(false);
    EXPECT_TRUE(kzplat::IsLiveHandle(h));
    DisposeHandle(h);
}

TEST_F(PseudoResFileTest, ListingsCountsAndSizes) {
    CPseudoResFile* f = CreateFile("List");
    Add(f, kText, 3, kztest::BytesOf("abc"));
    Add(f, kText, 1, kztest::BytesOf("a"));
    Add(f, kData, 2, Bytes(70, 1));
    EXPECT_EQ(3, f->GetResourceSize(kText, 3));
    EXPECT_EQ(-1, f->GetResourceSize(kText, 9));
    EXPECT_EQ(kText, f->GetIndType(1));
    EXPECT_EQ(kData, f->GetIndType(2));
    EXPECT_EQ(kPseudoNoType, f->GetIndType(3));
    EXPECT_EQ(noErr, gPseudoLastError);
    EXPECT_EQ(0, f->CountResources(Code("NONE"), true));
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    VWordArray* ids = f->GetResIDsOfType(kText);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(2, ids->GetCount());
    int16_t id = 0;
    ids->GetItem(0, &id);
    EXPECT_EQ(3, id);
    delete ids;
    int16_t gotId = 0;
    EXPECT_EQ(0, f->GetIndAttributes(kText, 3, &gotId));
    EXPECT_EQ(kPseudoErrNotStructure, gPseudoLastError);
    EXPECT_EQ(kPseudoAttrChanged, f->GetIndAttributes(kText, 2, &gotId));
    EXPECT_EQ(1, gotId);
    Handle list = f->ListResources();
    ASSERT_EQ(3 * 18, GetHandleSize(list));
    const auto* r = reinterpret_cast<const uint8_t*>(*list);
    EXPECT_EQ(kData, LoadU32BE(r + 36));
    EXPECT_EQ(2, LoadS16BE(r + 40));
    EXPECT_EQ(70u, LoadU32BE(r + 42));
    EXPECT_EQ(uint32_t(EntryOf(f, kData, 2).offset), LoadU32BE(r + 46));
    DisposeHandle(list);
    int32_t data = 0, bookkeeping = 0, length = 0;
    f->GetUsage(&data, &bookkeeping, &length);
    EXPECT_EQ((3 + 8 + 8) + (1 + 8 + 8) + (70 + 8 + 8), data);
    EXPECT_EQ(2 + 6 + 40 + 6 + 20 + 516 + 36, bookkeeping);
    EXPECT_EQ(6208, length);
    f->Close(false);
}

TEST_F(PseudoResFileTest, DuplicateIdsAreListed) {
    // A hand-built file whose TEXT list holds id 4 twice.
    const Bytes bytes = BuildStructureFile({{kText, 4, 0, 100, kztest::BytesOf("first")},
                                            {kText, 5, 0, 101, kztest::BytesOf("x")},
                                            {kText, 4, 0, 102, kztest::BytesOf("second!")}},
                                           true);
    ASSERT_TRUE(kztest::WriteFileBytes(Path("Dup"), bytes));
    CPseudoResFile* f = OpenFile("Dup");
    ASSERT_NE(f, nullptr);
    Handle dup = f->FindDuplicateIDs(nullptr, nullptr);
    ASSERT_EQ(18, GetHandleSize(dup));
    const auto* r = reinterpret_cast<const uint8_t*>(*dup);
    EXPECT_EQ(4, LoadS16BE(r + 4));
    EXPECT_EQ(7u, LoadU32BE(r + 6));     // the later entry's length
    EXPECT_EQ(5696u, LoadU32BE(r + 10)); // the first entry's offset
    EXPECT_EQ(100u, LoadU32BE(r + 14));
    DisposeHandle(dup);
    // A progress callback that cancels.
    auto cancel = [](int32_t, int32_t, void*) -> int16_t { return 1; };
    EXPECT_EQ(nullptr, f->FindDuplicateIDs(cancel, nullptr));
    EXPECT_EQ(kPseudoErrCancelled, gPseudoLastError);
    EXPECT_FALSE(f->CheckAllocation(cancel, nullptr));
    EXPECT_EQ(kPseudoErrCancelled, gPseudoLastError);
    f->Close(false);
}

TEST_F(PseudoResFileTest, CheckAllocationTestsEveryBlockOfEveryEntry) {
    // Three blocks of data; the bitmap on disk loses the middle one only.
    Bytes bytes = BuildStructureFile({{kText, 1, 0, 1, Filled(150, 3)}}, true);
    const int32_t middle = 5696 / 64 + 1;
    bytes[size_t(4160 + middle / 8)] &= uint8_t(~(1u << (middle % 8)));
    ASSERT_TRUE(kztest::WriteFileBytes(Path("Gap"), bytes));
    CPseudoResFile* f = OpenFile("Gap");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->CheckAllocation(nullptr, nullptr));
    EXPECT_EQ(kPseudoErrNotAllocated, gPseudoLastError);
    f->Close(false);
}

TEST_F(PseudoResFileTest, CheckAllocationRefusesEntriesOutsideTheUsedEnd) {
    struct Case {
        const char* name;
        int32_t offset, blockSize;
    };
    for (const Case& c : {Case{"negative", -64, 16}, Case{"past the end", 5760, 16},
                          Case{"size 5", 5696, 5}, Case{"in the header", 0, 16}}) {
        SCOPED_TRACE(c.name);
        Bytes bytes = BuildStructureFile({{kText, 1, 0, 1, Filled(8, 3)}}, true);
        Store32BE(bytes.data() + 4672 + 2 + 6 + 4, uint32_t(c.offset));
        Store32BE(bytes.data() + 4672 + 2 + 6 + 8, uint32_t(c.blockSize));
        ASSERT_TRUE(kztest::WriteFileBytes(Path("Out"), bytes));
        CPseudoResFile* f = OpenFile("Out");
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->CheckAllocation(nullptr, nullptr));
        // Such an entry fetches nothing, and nothing outside the file is touched.
        EXPECT_EQ(nullptr, f->Get1Resource(kText, 1, true));
        EXPECT_NE(noErr, gPseudoLastError);
        f->Close(false);
    }
}

TEST_F(PseudoResFileTest, UpdatingALargeResourceWritesThePageTheTableAndTheHeader) {
    CPseudoResFile* f = CreateFile("Big");
    const Bytes big = Filled(300000, 9);
    Add(f, kData, 1, big);
    EXPECT_EQ(2, f->GetPageCount());
    ASSERT_TRUE(f->Update());
    EXPECT_TRUE(Sound(f));
    f->Close(true);
    f = OpenFile("Big");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(2, f->GetPageCount());
    EXPECT_EQ(big, Read(f, kData, 1));
    EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
    EXPECT_TRUE(Sound(f));
    f->Close(false);
}

TEST_F(PseudoResFileTest, TheMapMovesOnlyWhenItsRoundedSizeChanges) {
    CPseudoResFile* f = CreateFile("Map");
    // Three types and 49 entries: 2 + 3 × 6 + 49 × 20 = 1000 bytes.
    for (int16_t i = 0; i < 49; ++i)
        ASSERT_TRUE(f->AddResource(nullptr,
                                   i < 20   ? kText
                                   : i < 40 ? kData
                                            : Code("MORE"),
                                   i, true));
    ASSERT_TRUE(f->Update());
    EXPECT_EQ(1000, f->GetMapSize());
    EXPECT_EQ(4672, f->GetMapOffset());
    // 1020 bytes stay in the 1024-byte region.
    ASSERT_TRUE(f->AddResource(nullptr, kText, 100, true));
    ASSERT_TRUE(f->Update());
    EXPECT_EQ(1020, f->GetMapSize());
    EXPECT_EQ(4672, f->GetMapOffset());
    // 1046 bytes move to a new region of 2048; the old one is free again.
    ASSERT_TRUE(f->AddResource(nullptr, Code("NEW!"), 1, true));
    ASSERT_TRUE(f->Update());
    EXPECT_EQ(1046, f->GetMapSize());
    EXPECT_EQ(5696, f->GetMapOffset());
    EXPECT_EQ(5696 + 2048, f->GetUsedEnd());
    EXPECT_TRUE(Sound(f));
    // The freed region is found first by the next allocation.
    EXPECT_EQ(4672, f->Allocate(1024));
    f->Free(4672, 1024);
    f->Close(true);
    f = OpenFile("Map");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(6, 0 + f->CountTypes() + 2);
    EXPECT_TRUE(Sound(f));
    f->Close(false);
}

TEST_F(PseudoResFileTest, ACompanionNeverWrittenLeavesNoFile) {
    CPseudoResFile* f = CreateFile("Base.KzB");
    CPseudoCustResFile* companion = f->GetCompanion(kCreator);
    ASSERT_NE(companion, nullptr);
    EXPECT_FALSE(companion->IsOpen());
    EXPECT_EQ(kPseudoKindCompanion, companion->GetKind());
    EXPECT_EQ(0, companion->CountTypes());
    EXPECT_EQ(kPseudoNoType, companion->GetIndType(1));
    EXPECT_EQ(1, companion->UniqueID(kText));
    EXPECT_TRUE(companion->CheckAllocation(nullptr, nullptr));
    EXPECT_EQ(nullptr, companion->Get1Resource(kText, 1, true));
    EXPECT_EQ(f, gPseudoResManager->GetCurrent());
    f->Close(true);
    EXPECT_EQ(std::vector<std::string>{"Base.KzB"}, FileNames());
}

TEST_F(PseudoResFileTest, ACompanionIsCreatedByItsFirstWriteAndStaysOutOfTheChain) {
    CPseudoResFile* f = CreateFile("Base.KzB");
    CPseudoCustResFile* companion = f->GetCompanion(kCreator);
    Handle h = kztest::NewHandleWith(kztest::BytesOf("aside"));
    EXPECT_TRUE(companion->AddResource(h, kText, 1, true));
    EXPECT_TRUE(companion->IsOpen());
    EXPECT_FALSE(gPseudoResManager->InChain(companion));
    EXPECT_EQ(f, gPseudoResManager->GetCurrent());
    EXPECT_EQ(nullptr, PseudoGetResource(kText, 1, true));
    PseudoLockResource(h); // found through the registry
    EXPECT_EQ(noErr, gPseudoLastError);
    f->Close(true);
    EXPECT_EQ((std::vector<std::string>{"Base.KzA", "Base.KzB"}), FileNames());
    f = OpenFile("Base.KzB");
    companion = f->GetCompanion(kCreator);
    EXPECT_TRUE(companion->IsOpen());
    EXPECT_EQ("aside",
              kztest::StringOf(kztest::HandleBytes(companion->Get1Resource(kText, 1, true))));
    f->Close(true);
}

TEST_F(PseudoResFileTest, CompanionNames) {
    struct Case {
        const char* structure;
        const char* companion;
    };
    for (const Case& c :
         {Case{"Base.KzB", "Base.KzA"}, Case{"Base", "KzA"}, Case{"a.b.c", "a.b.KzA"},
          Case{"Name.", "Name.KzA"},
          Case{"123456789012345678901234567890123456789012345678901234567890.x",
               "123456789012345678901234567890123456789012345678901234567890KzA"}}) {
        SCOPED_TRACE(c.structure);
        unsigned char out[64];
        MakeCompanionName(kztest::PStr(c.structure), out);
        EXPECT_EQ(c.companion, kztest::PascalText(out));
    }
}

// A seeded workload of adds, replacements, changes, renames and removals in the structure and
// its companion, each followed by the rules of both files, with updates and reopenings in
// between; at the end every resource reads back as the model says.
TEST_F(PseudoResFileTest, ARandomWorkloadKeepsTheRules) {
    std::mt19937 random(1234);
    std::map<std::pair<ResType, int16_t>, Bytes> model;
    std::map<std::pair<ResType, int16_t>, std::string> names;
    std::map<int16_t, Bytes> aside; // the companion's TEXT resources
    const ResType types[] = {kText, kData, Code("MORE")};
    CPseudoResFile* f = CreateFile("W.KzB");
    for (int step = 0; step < 600; ++step) {
        const ResType type = types[random() % 3];
        const int16_t id = int16_t(random() % 40 - 10);
        const auto key = std::make_pair(type, id);
        const int action = int(random() % 10);
        SCOPED_TRACE(testing::Message() << "step " << step << " action " << action);
        const size_t size = random() % 3 == 0 ? random() % 5000 : random() % 200;
        if (action <= 2) {
            Bytes data = Filled(size, uint8_t(step));
            Add(f, type, id, data);
            model[key] = data;
        } else if (action == 3 && model.count(key)) {
            Bytes data = Filled(size, uint8_t(step + 1));
            ASSERT_TRUE(f->AddResourceFromData(data.data(), int32_t(data.size()), type, id, 5));
            model[key] = data;
        } else if (action == 4 && model.count(key)) {
            Handle h = f->Get1Resource(type, id, true);
            ASSERT_NE(h, nullptr);
            SetHandleSize(h, int32_t(size));
            Bytes data = Filled(size, uint8_t(step + 2));
            if (size) std::memcpy(*h, data.data(), size);
            ASSERT_TRUE(f->ChangedResource(h, 0, 0));
            model[key] = data;
        } else if (action == 5 && model.count(key)) {
            Handle h = f->Get1Resource(type, id, true);
            ASSERT_TRUE(f->RemoveResource(h));
            DisposeHandle(h);
            model.erase(key);
            names.erase(key);
        } else if (action == 6 && model.count(key)) {
            const std::string name = "n" + std::to_string(step);
            ASSERT_TRUE(f->SetResName(type, id, kztest::PStr(name)));
            names[key] = name;
        } else if (action == 7) {
            ASSERT_TRUE(f->Update());
            EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
        } else if (action == 8 && step % 5 == 0) {
            ASSERT_EQ(noErr, f->Close(true));
            f = OpenFile("W.KzB");
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
        } else if (action == 8 || action == 9) {
            CPseudoResFile* companion = f->GetCompanion(kCreator);
            ASSERT_NE(companion, nullptr);
            if (aside.count(id) && random() % 3 == 0) {
                Handle h = companion->Get1Resource(kText, id, true);
                ASSERT_TRUE(companion->RemoveResource(h));
                DisposeHandle(h);
                aside.erase(id);
            } else {
                Bytes data = Filled(size, uint8_t(step + 3));
                ASSERT_TRUE(companion->AddResource(kztest::NewHandleWith(data), kText, id, true));
                aside[id] = data;
            }
            ASSERT_TRUE(Sound(companion));
        }
        ASSERT_TRUE(Sound(f));
    }
    ASSERT_EQ(noErr, f->Close(true));
    f = OpenFile("W.KzB");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
    EXPECT_TRUE(Sound(f));
    CPseudoCustResFile* companion = f->GetCompanion(kCreator);
    ASSERT_TRUE(companion->IsOpen());
    EXPECT_TRUE(companion->CheckAllocation(nullptr, nullptr));
    EXPECT_TRUE(Sound(companion));
    EXPECT_EQ(int16_t(aside.size()), companion->CountResources(kText, true));
    for (const auto& [id, data] : aside)
        EXPECT_EQ(data, kztest::HandleBytes(companion->Get1Resource(kText, id, true))) << id;
    for (const auto& [key, data] : model) {
        EXPECT_EQ(data, Read(f, key.first, key.second)) << key.second;
        unsigned char name[32];
        EXPECT_TRUE(f->GetResName(key.first, key.second, name));
        EXPECT_EQ(names.count(key) ? names[key] : std::string(), kztest::PascalText(name));
    }
    int32_t total = 0;
    for (ResType type : types)
        total += f->CountResources(type, true);
    EXPECT_EQ(int32_t(model.size()), total);
    f->Close(false);
}

} // namespace

namespace {

using kztest::Bytes;
using namespace kzpseudotest;

class SwappedStructureTest : public PseudoTest {};

::testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    return ::testing::AssertionFailure()
           << "the files differ from byte " << at << " on (" << expected.size() << " and "
           << actual.size() << " bytes)";
}

// A little-endian structure written by hand: a words resource, a first-long resource, a name
// table and a plain string, each in its file order.
std::vector<HandResource> SwappedResources() {
    return {
        {Code("schd"), 1, 0, 0x01020304, kztest::Hex("0100 0200 0300 0400")},
        {Code("dusr"), -1, 0, 0x05060708, kztest::Hex("2A000000 0102")},
        {Code("STR "), 128, 0, 0x0A0B0C0D, kztest::Hex("03 414243")},
        {kPseudoNamesType, kPseudoNamesId, 0, 0x11121314,
         kztest::Hex("01000000 64686373 01000000 0100 06536574746E67" + std::string(2 * 25, '0'))},
    };
}

TEST_F(SwappedStructureTest, AHandBuiltSwappedStructureReadsNatively) {
    const Bytes file = BuildStructureFile(SwappedResources(), false);
    ASSERT_TRUE(kztest::WriteFileBytes(Path("LE"), file));
    CPseudoResFile* f = OpenFile("LE");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->IsNative());
    EXPECT_TRUE(f->CheckAllocation(nullptr, nullptr));
    EXPECT_EQ("00 01 00 02 00 03 00 04",
              kztest::ToHex(kztest::HandleBytes(f->Get1Resource(Code("schd"), 1, true))));
    EXPECT_EQ("00 00 00 2A 01 02",
              kztest::ToHex(kztest::HandleBytes(f->Get1Resource(Code("dusr"), -1, true))));
    EXPECT_EQ("03 41 42 43",
              kztest::ToHex(kztest::HandleBytes(f->Get1Resource(Code("STR "), 128, true))));
    EXPECT_EQ(0x05060708u, f->GetResDateByID(Code("dusr"), -1, true));
    unsigned char name[32];
    EXPECT_TRUE(f->GetResName(Code("schd"), 1, name));
    EXPECT_EQ("Settng", kztest::PascalText(name));
    f->Close(false);
}

TEST_F(SwappedStructureTest, RewritingEverythingGivesBackTheSameBytes) {
    const Bytes file = BuildStructureFile(SwappedResources(), false);
    ASSERT_TRUE(kztest::WriteFileBytes(Path("LE"), file));
    CPseudoResFile* f = OpenFile("LE");
    ASSERT_NE(f, nullptr);
    // Every resource is fetched, marked changed (its date kept) and written back.
    for (const HandResource& r : SwappedResources()) {
        Handle h = f->Get1Resource(r.type, r.id, true);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(f->ChangedResource(h, 0, 0));
        EXPECT_EQ(file.size() - 512, size_t(f->GetUsedEnd())); // every change stays in place
    }
    ASSERT_TRUE(f->Update());
    EXPECT_EQ(noErr, f->Close(false));
    // The dates are those of the change; the rest is as it was. Each type list holds one
    // entry, whose date sits 16 bytes into it.
    const Bytes now = kztest::ReadFileBytes(Path("LE"));
    ASSERT_EQ(file.size(), now.size());
    Bytes expected = file;
    for (size_t at = 4672 + 2; at < 4672 + 2 + 4 * 26; at += 26)
        for (int k = 0; k < 4; ++k)
            expected[at + 6 + 16 + size_t(k)] = now[at + 6 + 16 + size_t(k)];
    EXPECT_TRUE(SameBytes(expected, now));
}

// A new file made little-endian before it holds anything is the hand-built layout of that
// order: the empty file, and one resource added after the switch.
TEST_F(SwappedStructureTest, ANewFileTakesTheOtherOrderBeforeItHoldsAResource) {
    CPseudoResFile* f = CreateFile("Empty");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->SetNative(false));
    EXPECT_FALSE(f->IsNative());
    EXPECT_EQ(noErr, f->Close(true));
    EXPECT_TRUE(SameBytes(BuildStructureFile({}, false), kztest::ReadFileBytes(Path("Empty"))));

    f = CreateFile("One");
    ASSERT_TRUE(f->SetNative(false));
    Handle h = kztest::NewHandleWith(kztest::BytesOf("abcd"));
    ASSERT_TRUE(f->AddResource(h, Code("DATA"), 7, true));
    ASSERT_TRUE(f->Update());
    const uint32_t date = f->GetResDateByID(Code("DATA"), 7, true);
    EXPECT_EQ(noErr, f->Close(true));
    // The file ends where the new file's zeros ended: the hand-built one is longer only by
    // the zeros it keeps past its used end.
    Bytes expected =
        BuildStructureFile({{Code("DATA"), 7, 0, date, kztest::BytesOf("abcd")}}, false);
    const Bytes written = kztest::ReadFileBytes(Path("One"));
    ASSERT_LE(written.size(), expected.size());
    EXPECT_TRUE(std::all_of(expected.begin() + long(written.size()), expected.end(),
                            [](uint8_t b) { return b == 0; }));
    expected.resize(written.size());
    EXPECT_TRUE(SameBytes(expected, written));
    f = OpenFile("One");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->IsNative());
    EXPECT_EQ("abcd",
              kztest::StringOf(kztest::HandleBytes(f->Get1Resource(Code("DATA"), 7, true))));
    f->Close(false);
}

// Blocks already written keep their order: a file that holds a resource, or one that cannot be
// written, keeps its order and its bytes.
TEST_F(SwappedStructureTest, AFileWithAResourceOrWithoutWritingKeepsItsOrder) {
    CPseudoResFile* f = CreateFile("Held");
    Handle h = kztest::NewHandleWith(kztest::BytesOf("abcd"));
    ASSERT_TRUE(f->AddResource(h, Code("DATA"), 7, true));
    EXPECT_FALSE(f->SetNative(false));
    EXPECT_EQ(paramErr, gPseudoLastError);
    EXPECT_TRUE(f->IsNative());
    EXPECT_EQ(noErr, f->Close(true));
    const Bytes before = kztest::ReadFileBytes(Path("Held"));
    f = OpenFile("Held", true);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->SetNative(false));
    EXPECT_EQ(wrPermErr, gPseudoLastError);
    f->Close(false);
    EXPECT_EQ(before, kztest::ReadFileBytes(Path("Held")));
}

} // namespace

namespace {

using kztest::Bytes;
using namespace kzpseudotest;

class CraftedTableTest : public PseudoTest {};

// The allocation table names page 0 at a place that is no page: in the header, or past the
// used end. Such a page is read as empty and is never written.
TEST_F(CraftedTableTest, APageOutsideTheUsedPartIsEmptyAndNeverWritten) {
    for (uint32_t offset : {0u, 16u, 63u, 0x7FFFFFF0u, 0xFFFFFFC0u}) {
        SCOPED_TRACE(offset);
        Bytes bytes = BuildStructureFile({{Code("TEXT"), 1, 0, 1, kztest::BytesOf("kept")}}, true);
        Store32BE(bytes.data() + 64, offset);
        ASSERT_TRUE(kztest::WriteFileBytes(Path("T"), bytes));
        CPseudoResFile* f = OpenFile("T");
        ASSERT_NE(f, nullptr) << gPseudoLastError;
        EXPECT_FALSE(f->CheckAllocation(nullptr, nullptr));
        EXPECT_EQ("kept",
                  kztest::StringOf(kztest::HandleBytes(f->Get1Resource(Code("TEXT"), 1, true))));
        // A new resource goes past the used end, none of its blocks in the unusable page.
        ASSERT_TRUE(
            f->AddResource(kztest::NewHandleWith(kztest::BytesOf("added")), Code("TEXT"), 2, true));
        int16_t ti = 0, ei = 0;
        ASSERT_TRUE(f->FindEntry(Code("TEXT"), 2, &ti, &ei, true));
        PseudoResMapEntry e;
        f->GetEntry(ti, ei, &e, nullptr);
        EXPECT_GE(e.offset, int32_t(bytes.size()) - 512);
        ASSERT_TRUE(f->Update());
        EXPECT_EQ(noErr, f->Close(true));
        // The header and the table are as the update wrote them, nothing over them.
        const Bytes after = kztest::ReadFileBytes(Path("T"));
        EXPECT_EQ(0x44445558u, LoadU32BE(after.data()));
        EXPECT_EQ(offset, LoadU32BE(after.data() + 64));
        f = OpenFile("T");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ("added",
                  kztest::StringOf(kztest::HandleBytes(f->Get1Resource(Code("TEXT"), 2, true))));
        f->Close(false);
    }
}

} // namespace

namespace {

using kztest::Bytes;
using namespace kzpseudotest;

class CutStructureTest : public PseudoTest {};

struct Cut {
    const char* what;
    int64_t at;  // bytes kept; negative: counted back from the end of the sound file
    bool opens;  // the header, the allocation table and the map are whole
    bool first;  // resource 1's data is whole
    bool second; // resource 2's data is whole
};

// A file cut short, with its header still naming the used end of the whole file: every read
// that reaches past the cut finds damage, and the file keeps its length and bytes, whether it
// is opened read-only or for writing.
TEST_F(CutStructureTest, ReadingACutFileNeverLengthensIt) {
    const Cut cuts[] = {
        {"inside the header", 20, false, false, false},
        {"before the allocation table", 64, false, false, false},
        {"inside the allocation table's region", 128, false, false, false},
        {"at 4 KB", 4096, false, false, false},
        {"inside bitmap page 0", 4200, false, false, false},
        {"just before the map", 4672, false, false, false},
        {"inside the map", 4672 + 20, false, false, false},
        {"inside resource 1's block", 5696 + 100, true, false, false},
        {"inside resource 2's block", 6016 + 64, true, true, false},
        {"at the used end", -512, true, true, true},
    };
    for (bool big : {true, false}) {
        const Bytes sound = BuildStructureFile(
            {{Code("TEXT"), 1, 0, 1, Bytes(300, 0x31)}, {Code("TEXT"), 2, 0, 1, Bytes(200, 0x32)}},
            big);
        // Resource 1 at 5696 (5 blocks), resource 2 at 6016 (4 blocks), the used end at 6272.
        ASSERT_EQ(sound.size(), 6272u + 512);
        for (const Cut& c : cuts) {
            for (bool readOnly : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (big ? ", big-endian" : ", little-endian") +
                             (readOnly ? ", read-only" : ", for writing"));
                const size_t keep = size_t(c.at < 0 ? int64_t(sound.size()) + c.at : c.at);
                const Bytes cut(sound.begin(), sound.begin() + long(keep));
                ASSERT_TRUE(kztest::WriteFileBytes(Path("S"), cut));
                CPseudoResFile* f = OpenFile("S", readOnly);
                EXPECT_EQ(f != nullptr, c.opens) << gPseudoLastError;
                if (f) {
                    EXPECT_EQ(f->Get1Resource(Code("TEXT"), 1, true) != nullptr, c.first);
                    EXPECT_EQ(f->Get1Resource(Code("TEXT"), 2, true) != nullptr, c.second);
                    if (!c.second) {
                        EXPECT_EQ(gPseudoLastError, eofErr);
                    }
                    f->CheckAllocation(nullptr, nullptr);
                    EXPECT_EQ(noErr, f->Close(false));
                }
                const Bytes after = kztest::ReadFileBytes(Path("S"));
                EXPECT_EQ(after.size(), cut.size());
                EXPECT_TRUE(after == cut);
            }
        }
    }
}

// The header of a failed open goes back as it was, bytes the open does not use included.
TEST_F(CutStructureTest, AFailedOpenForWritingPutsTheHeaderBackByteForByte) {
    Bytes bytes = BuildStructureFile({{Code("TEXT"), 1, 0, 1, Bytes(30, 0x31)}}, true);
    Store32BE(bytes.data() + 24, 0x12345678); // no magic: the open takes the flags as 0
    bytes[30] = 0x5A;                         // a reserved byte
    Store32BE(bytes.data() + 16, 0x10000);    // a map past the used end: a bad map
    ASSERT_TRUE(kztest::WriteFileBytes(Path("S"), bytes));
    EXPECT_EQ(OpenFile("S", false), nullptr);
    EXPECT_EQ(gPseudoLastError, kPseudoErrBadMap);
    EXPECT_EQ(kztest::ToHex(kztest::ReadFileBytes(Path("S"))), kztest::ToHex(bytes));
}

} // namespace
