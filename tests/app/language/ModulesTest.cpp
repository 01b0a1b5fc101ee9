// Modules: the "MOD4" resources of a structure in both byte orders, plain and scrambled, the
// answers of the load, the lookups and their cache, the keys given to the pseudo resource file,
// the list of usable project methods, and damaged resources that must not be read past.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureModules.h"
#include "language/ModuleKeys.h"
#include "language/ModuleServices.h"
#include "language/Modules.h"
#include "language/RuntimeErrors.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"

namespace {

using kztest::Bytes;

constexpr ResType Code(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 |
           uint32_t(uint8_t(c[2])) << 8 | uint32_t(uint8_t(c[3]));
}

constexpr ResType kMOD4 = Code("MOD4");
constexpr ResType kMAP4 = Code("MAP4");
constexpr ResType kCCKz = Code("CCKz");
constexpr ResType kFIKz = Code("FIKz");
constexpr ResType kFOKz = Code("FOKz");
constexpr ResType kPRKz = Code("PRKz");

// The settings the scrambled fixtures were made with.
ModuleScrambleSettings TestSettings() {
    ModuleScrambleSettings s{};
    for (int i = 0; i < kModuleScrambleTableSize; ++i)
        s.table[i] = uint32_t(i + 1) * 0x01010101u;
    s.keyConstant = 0x0F0F0F0F;
    return s;
}

// One object of a module resource written by the builder below.
struct Obj {
    int list; // 1 to 10
    int16_t id;
    int16_t state;
    uint32_t key;
};

// A module resource written from the layout: byte order, version, six strings (the fourth in
// the Mac set, the others UTF-16), the value, the reserved words from 768 on, the ten lists;
// scrambled from 768 on with the test settings. `tail` is appended after the lists (inside the
// scrambled part).
struct ModuleBytes {
    bool little = false;
    int16_t version = 512;
    std::u16string name = u"Ab";
    std::u16string third = u"Cd";
    std::vector<Obj> objects;
    Bytes tail;
    // Written as list countList's count in place of the count of its objects.
    int countList = 1;
    std::optional<uint32_t> count;

    void U16(Bytes& b, uint16_t v) const {
        if (little)
            Append16LE(b, v);
        else
            Append16BE(b, v);
    }
    void U32(Bytes& b, uint32_t v) const {
        if (little)
            Append32LE(b, v);
        else
            Append32BE(b, v);
    }
    void Uni(Bytes& b, const std::u16string& s) const {
        U32(b, uint32_t(s.size()));
        if (s.empty()) return;
        U32(b, 2);
        for (char16_t c : s)
            U16(b, c);
        U16(b, 0);
    }
    void Mac(Bytes& b, const std::string& s) const {
        U32(b, uint32_t(s.size()));
        if (s.empty()) return;
        U32(b, 0);
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    static uint32_t Part(uint32_t c1, uint32_t c2) {
        return (c2 & 0xFF) << 24 | (c2 >> 8) << 16 | (c1 & 0xFF) << 8 | (c1 >> 8);
    }
    uint32_t Key() const {
        const uint32_t n = Part(name.size() > 0 ? name[0] : 0, name.size() > 1 ? name[1] : 0);
        const uint32_t t = Part(third.size() > 0 ? third[0] : 0, third.size() > 1 ? third[1] : 0);
        const uint32_t shifted = (t >> 8) | ((t & 0x80000000u) ? 0xFF000000u : 0);
        return (n | shifted) ^ TestSettings().keyConstant;
    }
    Bytes Build() const {
        Bytes b;
        b.push_back(little ? 2 : 0);
        U16(b, uint16_t(version));
        Uni(b, name);
        Uni(b, u"");
        Uni(b, third);
        Mac(b, "q");
        U32(b, 0x01020304);
        Uni(b, u"x");
        Uni(b, u"");
        if (version >= 768) b.insert(b.end(), 40, 0);
        const size_t start = b.size();
        for (int list = 1; list <= 10; ++list) {
            uint32_t count = 0;
            for (const Obj& o : objects)
                count += o.list == list;
            U32(b, list == countList && this->count ? *this->count : count);
            for (const Obj& o : objects) {
                if (o.list != list) continue;
                U16(b, uint16_t(o.id));
                U16(b, uint16_t(o.state));
                U32(b, o.key);
            }
        }
        b.insert(b.end(), tail.begin(), tail.end());
        if (version >= 768) {
            const ModuleScrambleSettings s = TestSettings();
            for (size_t i = 0; (i + 1) * 4 <= b.size() - start; ++i) {
                uint8_t* w = b.data() + start + 4 * i;
                Store32BE(w, LoadU32BE(w) ^ Key() ^ s.table[i % 16]);
            }
        }
        return b;
    }
};

class ModulesTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        CreatePseudoResManager();
        const ModuleScrambleSettings s = TestSettings();
        SetModuleScrambleSettings(&s);
        ref = CreateStructure("Structure");
        ASSERT_GT(ref, 0);
    }
    void TearDown() override {
        DisposeCurrentModuleMgr();
        ResetPseudoResources();
        SetModuleScrambleSettings(nullptr);
        LanguageTest::TearDown();
    }
    int16_t CreateStructure(const std::string& name) {
        FSSpec spec;
        // The file is made next: fnfErr is expected
        (void)MakeFSSpecFromPath(folder.Colon(name).c_str(), &spec, false);
        return PseudoCreateResFile(&spec, Code("Kz06"), Code("BAS5"));
    }
    int16_t Reopen(const std::string& name) {
        PseudoCloseResFile(ref, true);
        FSSpec spec;
        // The open below reports a missing file
        (void)MakeFSSpecFromPath(folder.Colon(name).c_str(), &spec, false);
        ref = PseudoOpenResFile(&spec, false);
        return ref;
    }
    // Adds a resource to the current file, marked scrambled when asked.
    void Add(ResType type, int16_t id, const Bytes& bytes, bool scrambled = false) {
        Handle h = kztest::NewHandleWith(bytes);
        PseudoAddResource(h, type, id);
        ASSERT_EQ(noErr, gPseudoLastError);
        if (scrambled) PseudoSetResScramble(h, false);
    }
    void AddModule(int16_t id, const ModuleBytes& m) { Add(kMOD4, id, m.Build()); }
    void AddMethod(int16_t id, bool scrambled) {
        Add(kCCKz, id, kztest::Hex("0102030405"), scrambled);
    }
    // The memory copy the file holds of a resource (null when none is in memory).
    static Handle InMemory(ResType type, int16_t id) { return PseudoGetResourceHandle(type, id); }

    kztest::TempFolder folder{"modules"};
    int16_t ref = 0;
};

// --- the stored layout ---

TEST_F(ModulesTest, TheHandMadeResourcesReadTheSameInBothOrdersPlainAndScrambled) {
    for (const char* fixture : {"language/mod4-v512-be.hex", "language/mod4-v512-le.hex",
                                "language/mod4-v769-be.hex", "language/mod4-v769-le.hex"}) {
        SCOPED_TRACE(fixture);
        Handle h = kztest::NewHandleWith(kztest::FixtureHex(fixture));
        Module m(h, nullptr);
        DisposeHandle(h);
        EXPECT_FALSE(m.IsDamaged());
        EXPECT_TRUE(std::string(fixture).find("v512") != std::string::npos ? m.GetVersion() == 512
                                                                           : m.GetVersion() == 769);
        EXPECT_EQ(2, m.GetName().GetLength());
        EXPECT_EQ(u'A', m.GetName().GetUniChar(1));
        EXPECT_EQ(u'b', m.GetName().GetUniChar(2));
        EXPECT_EQ(u'd', m.GetString(3).GetUniChar(2));
        EXPECT_EQ(u'x', m.GetString(5).GetUniChar(1));
        EXPECT_EQ(0x01020304, m.GetValue());
        ObjetKz e{};
        ASSERT_TRUE(m.FindObject(kCCKz, 5, &e));
        EXPECT_EQ(2, e.state);
        EXPECT_EQ(0x11223344u, e.key);
        ASSERT_TRUE(m.FindObject(kCCKz, 6, &e));
        EXPECT_EQ(1, e.state);
        EXPECT_EQ(0u, e.key); // state 1 carries no key
        ASSERT_TRUE(m.FindObject(kFIKz, 2, &e));
        EXPECT_EQ(3, e.state);
        EXPECT_EQ(0x55667788u, e.key);
        ASSERT_TRUE(m.FindObject(Code("Styl"), 9, &e));
        ASSERT_TRUE(m.FindObject(Code("Stlx"), 9, &e)); // the tenth list serves both
        EXPECT_FALSE(m.FindObject(kFOKz, 5, &e));
        EXPECT_FALSE(m.FindObject(Code("TEXT"), 5, &e));
        EXPECT_EQ(0x6D6B4E4Cu, m.GetModuleKey());
    }
}

TEST_F(ModulesTest, TheBuilderAgreesWithTheHandMadeFixtures) {
    ModuleBytes m;
    m.objects = {
        {1, 5, 2, 0x11223344}, {1, 6, 1, 0xDEADBEEF}, {3, 2, 3, 0x55667788}, {10, 9, 2, 1}};
    for (bool little : {false, true})
        for (int16_t version : {512, 769}) {
            m.little = little;
            m.version = version;
            const std::string name = std::string("language/mod4-v") + std::to_string(version) +
                                     (little ? "-le.hex" : "-be.hex");
            EXPECT_EQ(kztest::ToHex(kztest::FixtureHex(name)), kztest::ToHex(m.Build())) << name;
        }
}

TEST_F(ModulesTest, TheModuleKeyTakesTwoCharactersOfEachStringAndCopiesTheSign) {
    struct Case {
        std::u16string name, third;
        uint32_t key; // before the constant
    };
    const Case cases[] = {
        {u"Ab", u"Cd", 0x62644143},
        {u"", u"", 0},
        {u"A", u"", 0x00004100},            // a missing character counts as 0
        {u"", u"\u00E9\u00E9", 0xFFE900E9}, // the shift copies the sign bit in
        {u"\u1234\u5678", u"", 0x78563412},
    };
    for (const Case& c : cases) {
        VStr<31> name, third;
        for (char16_t u : c.name)
            name.AppendUniChar(u);
        for (char16_t u : c.third)
            third.AppendUniChar(u);
        EXPECT_EQ(c.key ^ 0x0F0F0F0Fu, MakeModuleKey(name, third));
    }
}

TEST_F(ModulesTest, ScramblingLeavesAShortTailAndUndoesItself) {
    Bytes b = kztest::Hex("00000000 00000000 AABBCC");
    ScrambleModuleWords(b.data(), int32_t(b.size()), 0x10203040);
    EXPECT_EQ("11 21 31 41 12 22 32 42 AA BB CC", kztest::ToHex(b));
    ScrambleModuleWords(b.data(), int32_t(b.size()), 0x10203040);
    EXPECT_EQ("00 00 00 00 00 00 00 00 AA BB CC", kztest::ToHex(b));
}

TEST_F(ModulesTest, OtherSettingsReadOtherLists) {
    ModuleBytes m;
    m.version = 769;
    m.objects = {{1, 5, 2, 0x11223344}};
    const Bytes bytes = m.Build();
    ModuleScrambleSettings other = TestSettings();
    other.keyConstant ^= 1;
    SetModuleScrambleSettings(&other);
    Handle h = kztest::NewHandleWith(bytes);
    Module wrong(h, nullptr);
    DisposeHandle(h);
    ObjetKz e{};
    EXPECT_FALSE(wrong.FindObject(kCCKz, 5, &e) && e.key == 0x11223344u);
}

// --- the answers of the load ---

TEST_F(ModulesTest, AStructureWithoutModulesLoadsAndEverythingIsUsablePlainAndKeyless) {
    AddMethod(1, false);
    ModuleMgr mgr;
    EXPECT_EQ(kModulesLoaded, mgr.LoadModules(false));
    EXPECT_TRUE(mgr.IsResourceUsable(kCCKz, 1));
    EXPECT_TRUE(mgr.IsStoredPlain(kCCKz, 1));
    EXPECT_EQ(0u, mgr.GetKey(kCCKz, 1));
    EXPECT_EQ(&mgr, PseudoFindResFile(ref)->GetKeyProvider());
}

TEST_F(ModulesTest, TheVersionDecidesTheAnswerInBothOrders) {
    struct Case {
        int16_t version;
        int16_t answer;
        int16_t messageItem;
    };
    const Case cases[] = {{511, 1, 4}, {1024, 2, 5}, {512, 0, 0}, {767, 0, 0},
                          {768, 0, 0}, {769, 0, 0},  {1023, 0, 0}};
    for (bool little : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.version) + (little ? " little" : " big"));
            ASSERT_GT(ref = CreateStructure("V" + std::to_string(c.version) + (little ? "L" : "B")),
                      0);
            ModuleBytes m;
            m.little = little;
            m.version = c.version;
            m.objects = {{1, 5, 2, 0xA1B2C3D4}};
            AddModule(128, m);
            AddMethod(5, true);
            ASSERT_TRUE(PseudoUpdateResFile(ref));
            ModuleMgr mgr;
            EXPECT_EQ(c.answer, mgr.LoadModules(false));
            EXPECT_EQ(c.messageItem, ModuleMessageItem(c.answer));
            // The module stays in the list whatever the answer; its resource is released.
            EXPECT_EQ(1, mgr.CountModules());
            EXPECT_EQ(nullptr, InMemory(kMOD4, 128));
            if (c.answer == 0) {
                EXPECT_FALSE(mgr.IsStoredPlain(kCCKz, 5));
                // 768 is read scrambled, but only from 769 on the keys are given.
                EXPECT_EQ(c.version >= 769 ? 0xA1B2C3D4u : 0u, mgr.GetKey(kCCKz, 5));
            }
            PseudoCloseResFile(ref, false);
        }
    ref = 0;
}

TEST_F(ModulesTest, TheDamagedInstallationMarkAnswers3EvenWithoutModules) {
    Add(Code("xmd@"), 1, kztest::Hex("00"));
    ModuleMgr mgr;
    EXPECT_EQ(kModulesDamaged, mgr.LoadModules(false));
    EXPECT_EQ(kModuleDamagedMessageItem, ModuleMessageItem(kModulesDamaged));
    EXPECT_EQ(nullptr, PseudoFindResFile(ref)->GetKeyProvider());
}

TEST_F(ModulesTest, AnotherIdOfTheMarkIsNoMark) {
    Add(Code("xmd@"), 2, kztest::Hex("00"));
    ModuleMgr mgr;
    EXPECT_EQ(kModulesLoaded, mgr.LoadModules(false));
}

TEST_F(ModulesTest, AMethodsScrambledMarkMustAgreeWithItsModule) {
    struct Case {
        const char* name;
        bool scrambled;
        int16_t state; // 0: in no module
        int16_t answer;
    };
    const Case cases[] = {
        {"scrambled, in no module", true, 0, 3}, {"plain, state 2", false, 2, 3},
        {"plain, state 3", false, 3, 3},         {"scrambled, state 1", true, 1, 3},
        {"scrambled, state 2", true, 2, 0},      {"scrambled, state 3", true, 3, 0},
        {"plain, state 1", false, 1, 0},         {"plain, in no module", false, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(ref = CreateStructure("S" + std::to_string(n++)), 0);
        ModuleBytes m;
        if (c.state != 0) m.objects = {{1, 7, c.state, 1}};
        AddModule(128, m);
        AddMethod(7, c.scrambled);
        ModuleMgr mgr;
        EXPECT_EQ(c.answer, mgr.LoadModules(false));
        PseudoCloseResFile(ref, false);
    }
    ref = 0;
}

TEST_F(ModulesTest, CheckingEveryTypeLooksPastTheMethods) {
    Add(kFOKz, 3, kztest::Hex("00112233"), true); // scrambled, in no module
    ModuleMgr a;
    EXPECT_EQ(kModulesLoaded, a.LoadModules(false));
    ModuleMgr b;
    EXPECT_EQ(kModulesDamaged, b.LoadModules(true));
}

TEST_F(ModulesTest, EveryFetchedResourceIsReleasedWhateverTheAnswer) {
    // Three modules: the second too old, so the load stops there; the third is never parsed.
    ModuleBytes ok, old, never;
    old.version = 300;
    AddModule(1, ok);
    AddModule(2, old);
    AddModule(3, never);
    Add(kMAP4, 1, kztest::Hex("0001"));
    Add(kMAP4, 2, kztest::Hex("0002"));
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    ModuleMgr mgr;
    EXPECT_EQ(kModulesTooOld, mgr.LoadModules(false));
    EXPECT_EQ(2, mgr.CountModules());
    for (int16_t id : {1, 2, 3})
        EXPECT_EQ(nullptr, InMemory(kMOD4, id)) << id;
    for (int16_t id : {1, 2})
        EXPECT_EQ(nullptr, InMemory(kMAP4, id)) << id;
    // The resources themselves stay in the file.
    EXPECT_EQ(3, PseudoCount1Resources(kMOD4, true));
}

TEST_F(ModulesTest, TwoModulesWithTheSameObjectTheFirstInLoadOrderWins) {
    ModuleBytes first, second;
    first.version = second.version = 769;
    first.objects = {{1, 5, 2, 0x1111}};
    second.objects = {{1, 5, 3, 0x2222}, {1, 6, 3, 0x3333}};
    AddModule(10, first);
    AddModule(11, second);
    AddMethod(5, true);
    AddMethod(6, true);
    ModuleMgr mgr;
    ASSERT_EQ(kModulesLoaded, mgr.LoadModules(false));
    EXPECT_EQ(0x1111u, mgr.GetKey(kCCKz, 5));
    EXPECT_TRUE(mgr.IsResourceUsable(kCCKz, 5));
    EXPECT_FALSE(mgr.IsResourceUsable(kCCKz, 6));
    EXPECT_EQ(0x3333u, mgr.GetKey(kCCKz, 6));
    EXPECT_EQ(10, mgr.GetModule(1)->GetResourceId());
    EXPECT_EQ(11, mgr.GetModule(2)->GetResourceId());
}

TEST_F(ModulesTest, TheCacheAnswersRepeatedQuestionsAndAFailedLookupCachesZeros) {
    ModuleBytes m;
    m.version = 769;
    m.objects = {{1, 5, 3, 0x77}, {2, 5, 2, 0x88}};
    AddModule(1, m);
    AddMethod(5, true);
    ModuleMgr mgr;
    ASSERT_EQ(kModulesLoaded, mgr.LoadModules(false));
    EXPECT_FALSE(mgr.IsResourceUsable(kCCKz, 5));
    EXPECT_FALSE(mgr.IsStoredPlain(kCCKz, 5));
    // The same id of another type is another object.
    EXPECT_TRUE(mgr.IsResourceUsable(kFOKz, 5));
    EXPECT_EQ(0x88u, mgr.GetKey(kFOKz, 5));
    EXPECT_FALSE(mgr.FindObject(kFOKz, 99));
    EXPECT_TRUE(mgr.IsStoredPlain(kFOKz, 99));
    EXPECT_EQ(0u, mgr.GetKey(kFOKz, 99));
    EXPECT_TRUE(mgr.IsResourceUsable(kFOKz, 0));
}

TEST_F(ModulesTest, ATableDefinitionsKeyIsFoundThroughItsTableNumber) {
    // The table list: 2 tables, definitions 300 and 301 at 78 and 92.
    Bytes prkz(106, 0);
    Store16BE(prkz.data(), 2);
    Store16BE(prkz.data() + 78, 300);
    Store16BE(prkz.data() + 92, 301);
    Add(kPRKz, 0, prkz);
    ModuleBytes m;
    m.version = 769;
    m.objects = {{3, 2, 2, 0xBEEF}, {3, 500, 2, 0xCAFE}};
    AddModule(1, m);
    ModuleMgr mgr;
    ASSERT_EQ(kModulesLoaded, mgr.LoadModules(false));
    EXPECT_EQ(0xBEEFu, mgr.GetKey(kFIKz, 301)); // table 2
    EXPECT_EQ(0u, mgr.GetKey(kFIKz, 300));      // table 1 is in no module
    EXPECT_EQ(0xCAFEu, mgr.GetKey(kFIKz, 500)); // no table has it: the id itself
}

TEST_F(ModulesTest, TheManagerKeepsItsOwnCopyOfTheTableList) {
    Bytes prkz(92, 0);
    Store16BE(prkz.data(), 1);
    Store16BE(prkz.data() + 78, 300);
    Add(kPRKz, 0, prkz);
    ModuleBytes m;
    m.version = 769;
    m.objects = {{3, 1, 2, 0xBEEF}};
    AddModule(1, m);
    ModuleMgr mgr;
    ASSERT_EQ(kModulesLoaded, mgr.LoadModules(false));
    // The file lets the table list go; the manager still translates.
    Handle tables = InMemory(kPRKz, 0);
    ASSERT_NE(nullptr, tables);
    PseudoDetachResource(tables);
    std::memset(*tables, 0xEE, size_t(GetHandleSize(tables)));
    DisposeHandle(tables);
    EXPECT_EQ(0xBEEFu, mgr.GetKey(kFIKz, 300));
}

// --- the keys for the pseudo resource file ---

// Gives one key for everything while a resource is written.
struct FixedKey final : IPseudoResKeyProvider {
    uint32_t key;
    explicit FixedKey(uint32_t k) : key(k) {}
    uint32_t GetKey(ResType, int16_t) override { return key; }
};

TEST_F(ModulesTest, TheFileUnscramblesAModulesObjectsWithTheModulesKeys) {
    const Bytes method = kztest::Hex("0102030405060708090A0B0C");
    ModuleBytes m;
    m.version = 769;
    m.objects = {{1, 5, 2, 0x5A5A1234}};
    AddModule(1, m);
    // The method is written scrambled with its module's key.
    FixedKey writer(0x5A5A1234);
    PseudoFindResFile(ref)->SetKeyProvider(&writer);
    Add(kCCKz, 5, method, true);
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    PseudoFindResFile(ref)->SetKeyProvider(nullptr);
    ASSERT_GT(Reopen("Structure"), 0);
    {
        // Without the modules the file takes the entry's own key: other bytes.
        Handle wrong = PseudoGetResource(kCCKz, 5, true);
        ASSERT_NE(nullptr, wrong);
        EXPECT_NE(kztest::ToHex(method), kztest::ToHex(kztest::HandleBytes(wrong)));
        PseudoDetachResource(wrong);
        DisposeHandle(wrong);
    }
    ASSERT_EQ(kModulesLoaded, RecreateModuleMgr());
    EXPECT_EQ(CurrentModuleMgr(), PseudoFindResFile(ref)->GetKeyProvider());
    Handle plain = PseudoGetResource(kCCKz, 5, true);
    EXPECT_EQ(kztest::ToHex(method), kztest::ToHex(kztest::HandleBytes(plain)));
}

TEST_F(ModulesTest, TheManagerStopsBeingTheKeyProviderWhenItGoesAndOutlivesItsFile) {
    ASSERT_EQ(kModulesLoaded, RecreateModuleMgr());
    CPseudoResFile* file = PseudoFindResFile(ref);
    EXPECT_EQ(CurrentModuleMgr(), file->GetKeyProvider());
    EXPECT_EQ(ref, CurrentModuleMgr()->GetKeyFile());
    DisposeCurrentModuleMgr();
    EXPECT_EQ(nullptr, CurrentModuleMgr());
    EXPECT_EQ(nullptr, file->GetKeyProvider());
    // Closed first, the file takes nothing of the manager with it.
    ASSERT_EQ(kModulesLoaded, RecreateModuleMgr());
    PseudoCloseResFile(ref, false);
    ref = 0;
    DisposeCurrentModuleMgr();
}

TEST_F(ModulesTest, RecreatingTheManagerReplacesTheOldOne) {
    ModuleBytes m;
    m.objects = {{1, 5, 3, 0}};
    AddModule(1, m);
    AddMethod(5, true);
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    ASSERT_EQ(kModulesLoaded, RecreateModuleMgr());
    ModuleMgr* first = CurrentModuleMgr();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, AccessibleMethodCount());
    ASSERT_EQ(kModulesLoaded, RecreateModuleMgr());
    EXPECT_NE(nullptr, CurrentModuleMgr());
    EXPECT_EQ(CurrentModuleMgr(), PseudoFindResFile(ref)->GetKeyProvider());
    EXPECT_FALSE(CurrentModuleMgr()->IsResourceUsable(kCCKz, 5));
    EXPECT_NE(nullptr, AccessibleMethodList());
}

TEST_F(ModulesTest, TheKeyIsNeverWrittenOut) {
    ModuleBytes m;
    m.version = 769;
    m.objects = {{1, 5, 2, 0x5EC2E7}};
    AddModule(1, m);
    AddMethod(5, true);
    ModuleMgr mgr;
    ASSERT_EQ(kModulesLoaded, mgr.LoadModules(false));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(0x5EC2E7u, mgr.GetKey(kCCKz, 5));
    EXPECT_EQ(0x5EC2E7u, mgr.GetKey(kCCKz, 5));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

// --- the usable project methods ---

// A project method list of 44-byte entries: the name, the id at 32, the flag byte at 34.
Handle MethodList(const std::vector<int16_t>& ids) {
    Bytes b(ids.size() * 44, 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        b[i * 44] = 1;
        b[i * 44 + 1] = uint8_t('a' + i);
        Store16BE(b.data() + i * 44 + 32, uint16_t(ids[i]));
    }
    return kztest::NewHandleWith(b);
}

TEST_F(ModulesTest, APrivateMethodIsLeftOutOfTheAccessibleListAndMarkedHidden) {
    ModuleBytes m;
    m.objects = {{1, 20, 3, 0}, {1, 21, 2, 0}};
    AddModule(1, m);
    AddMethod(20, true);
    AddMethod(21, true);
    AddMethod(22, false);
    ModuleMgr mgr;
    ASSERT_EQ(kModulesLoaded, mgr.LoadModules(false));
    Handle methods = MethodList({22, 20, 21});
    mgr.BuildAccessibleMethodList(methods, 3);
    ASSERT_NE(nullptr, AccessibleMethodList());
    EXPECT_EQ(2, AccessibleMethodCount());
    EXPECT_EQ(0, AccessibleMethodList()->GetItem(1));
    EXPECT_EQ(2, AccessibleMethodList()->GetItem(2));
    const Bytes after = kztest::HandleBytes(methods);
    EXPECT_EQ(0, after[0 * 44 + 34]);
    EXPECT_EQ(1, after[1 * 44 + 34]); // hidden
    EXPECT_EQ(0, after[2 * 44 + 34]); // state 2 is listed
    // A rebuild empties the list first; a count past the handle stops at its end.
    mgr.BuildAccessibleMethodList(methods, 200);
    EXPECT_EQ(2, AccessibleMethodCount());
    mgr.BuildAccessibleMethodList(nullptr, 0);
    EXPECT_EQ(0, AccessibleMethodCount());
    DisposeHandle(methods);
}

TEST_F(ModulesTest, DeletingTheManagerDeletesTheAccessibleList) {
    ASSERT_EQ(kModulesLoaded, RecreateModuleMgr());
    Handle methods = MethodList({1});
    CurrentModuleMgr()->BuildAccessibleMethodList(methods, 1);
    EXPECT_EQ(1, AccessibleMethodCount());
    DisposeCurrentModuleMgr();
    EXPECT_EQ(nullptr, AccessibleMethodList());
    EXPECT_EQ(0, AccessibleMethodCount());
    DisposeHandle(methods);
}

// --- damaged resources ---

TEST_F(ModulesTest, CountsAndLengthsPastTheBytesLeftMarkTheModuleDamaged) {
    struct Case {
        const char* name;
        std::function<Bytes()> bytes;
        bool damaged;
    };
    // The count of the first list, or of the last one (whose entries end the resource).
    const auto withCount = [](bool little, uint32_t count, int16_t version, int list = 1) {
        ModuleBytes m;
        m.little = little;
        m.version = version;
        m.objects = {{list, 5, 2, 9}};
        m.countList = list;
        m.count = count;
        return m.Build();
    };
    const Case cases[] = {
        {"count 2^31, big", [&] { return withCount(false, 0x80000000u, 512); }, true},
        {"count 2^31, little", [&] { return withCount(true, 0x80000000u, 512); }, true},
        {"count 2^31, scrambled", [&] { return withCount(false, 0x80000000u, 769); }, true},
        {"count 2^31, scrambled little", [&] { return withCount(true, 0x80000000u, 769); }, true},
        {"count 0x7FFFFFFF", [&] { return withCount(false, 0x7FFFFFFFu, 512); }, true},
        {"last list, one entry too many", [&] { return withCount(false, 2, 512, 10); }, true},
        {"last list, one entry too many, scrambled", [&] { return withCount(true, 2, 769, 10); },
         true},
        {"last list, the count it has", [&] { return withCount(false, 1, 512, 10); }, false},
        {"a name of 2^31 - 1 characters",
         [] {
             Bytes b = kztest::Hex("00 0200 7FFFFFFF 00000002 0041");
             return b;
         },
         true},
        {"a third string one byte short",
         [] {
             // name empty, second empty, third 4 Mac characters but only 4 bytes left
             return kztest::Hex("00 0200 00000000 00000000 00000004 00000000 41424344");
         },
         true},
        {"a name longer than 31 that is all there: skipped",
         [] {
             Bytes b = kztest::Hex("00 0200 00000020 00000000");
             b.insert(b.end(), 33, 'n');
             return b;
         },
         false},
        {"ends inside the strings", [] { return kztest::Hex("00 0200 00000000 000000"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.bytes();
        Handle h = kztest::NewHandleWith(bytes);
        Module m(h, nullptr);
        EXPECT_EQ(c.damaged, m.IsDamaged());
        EXPECT_EQ(bytes.size(), size_t(GetHandleSize(h)));
        DisposeHandle(h);
    }
}

TEST_F(ModulesTest, ALongNameIsSkippedAndTheRestStillRead) {
    ModuleBytes m;
    m.name = std::u16string(40, u'n');
    m.objects = {{1, 5, 2, 9}};
    Handle h = kztest::NewHandleWith(m.Build());
    Module module(h, nullptr);
    DisposeHandle(h);
    EXPECT_FALSE(module.IsDamaged());
    EXPECT_EQ(0, module.GetName().GetLength());
    EXPECT_EQ(2, module.GetString(3).GetLength());
    ObjetKz e{};
    EXPECT_TRUE(module.FindObject(kCCKz, 5, &e));
}

TEST_F(ModulesTest, AnEmptyOrMissingResourceIsAnEmptyModuleOfVersion769) {
    Module none(nullptr, nullptr);
    EXPECT_EQ(769, none.GetVersion());
    Handle empty = NewHandle(0);
    Module nothing(empty, nullptr);
    DisposeHandle(empty);
    EXPECT_EQ(769, nothing.GetVersion());
    EXPECT_FALSE(nothing.IsDamaged());
}

TEST_F(ModulesTest, ACraftedCountOf2To31IsRefusedWithTheDamagedAnswer) {
    // Count 2^31 in the first object list of a version-512 module.
    Bytes b = kztest::Hex(
        "00 0200 00000000 00000000 00000000 00000000 00000000 00000000 00000000 80000000");
    Add(kMOD4, 128, b);
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    ModuleMgr mgr;
    EXPECT_EQ(kModulesDamaged, mgr.LoadModules(false));
    EXPECT_EQ(nullptr, InMemory(kMOD4, 128));
}

TEST_F(ModulesTest, AModuleResourceNotYetWrittenStaysWithItsFileAsItIs) {
    ModuleBytes m;
    m.version = 769;
    m.objects = {{1, 5, 2, 0x42}};
    const Bytes bytes = m.Build();
    Add(kMOD4, 1, bytes);
    AddMethod(5, true);
    ModuleMgr mgr;
    ASSERT_EQ(kModulesLoaded, mgr.LoadModules(false));
    EXPECT_EQ(0x42u, mgr.GetKey(kCCKz, 5));
    // Still scrambled, still to be written.
    EXPECT_EQ(kztest::ToHex(bytes), kztest::ToHex(kztest::HandleBytes(InMemory(kMOD4, 1))));
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    ModuleMgr again;
    ASSERT_EQ(kModulesLoaded, again.LoadModules(false));
    EXPECT_EQ(0x42u, again.GetKey(kCCKz, 5));
    EXPECT_EQ(nullptr, InMemory(kMOD4, 1));
}

TEST_F(ModulesTest, LoadingGivesBackEveryBlockWhereverMemoryRunsOut) {
    ModuleBytes a, b;
    a.version = 769;
    a.objects = {{1, 5, 2, 1}, {1, 6, 3, 2}, {2, 1, 2, 3}};
    b.objects = {{1, 7, 2, 4}};
    AddModule(1, a);
    AddModule(2, b);
    Add(kMAP4, 1, kztest::Hex("00"));
    AddMethod(5, true);
    AddMethod(6, true);
    AddMethod(7, true);
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    Handle methods = MethodList({5, 6, 7});
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        const int16_t answer = RecreateModuleMgr();
        if (CurrentModuleMgr()) CurrentModuleMgr()->BuildAccessibleMethodList(methods, 3);
        const bool loaded = answer == kModulesLoaded && AccessibleMethodCount() == 2;
        EXPECT_TRUE(answer == kModulesLoaded || answer == kModulesDamaged) << answer;
        DisposeCurrentModuleMgr();
        return loaded;
    };
    spec.verify = [&](const kztest::StepRun&) {
        for (int16_t id : {1, 2})
            EXPECT_EQ(nullptr, InMemory(kMOD4, id));
        EXPECT_EQ(nullptr, PseudoFindResFile(ref)->GetKeyProvider());
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
    DisposeHandle(methods);
}

// --- what the structure's opening does with the answers ---

// Records the alerts that the database files show.
struct RecordedAlerts final : IDbFilesServices {
    std::vector<std::string> texts;
    void AlertMessage(const unsigned char* text) override {
        texts.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
};

class StructureModulesTest : public ModulesTest {
protected:
    void SetUp() override {
        ModulesTest::SetUp();
        SetDbFilesServices(&alerts);
        InstallModuleServices();
    }
    void TearDown() override {
        SetDbFilesServices(nullptr);
        ModulesTest::TearDown();
    }
    static std::string Item(int16_t item) {
        Str255 text;
        GetIndString(text, kModuleMessagesListId, item);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    RecordedAlerts alerts;
};

TEST_F(StructureModulesTest, EachRefusalShowsItsMessageOfList444) {
    struct Case {
        int16_t version;
        int16_t answer;
        int16_t item;
    };
    for (const Case& c : {Case{511, 1, 4}, Case{1024, 2, 5}, Case{512, 0, 0}}) {
        SCOPED_TRACE(c.version);
        alerts.texts.clear();
        ASSERT_GT(ref = CreateStructure("O" + std::to_string(c.version)), 0);
        ModuleBytes m;
        m.version = c.version;
        AddModule(1, m);
        EXPECT_EQ(c.answer, LoadStructureModules());
        if (c.item == 0) {
            EXPECT_TRUE(alerts.texts.empty());
        } else {
            ASSERT_EQ(1u, alerts.texts.size());
            EXPECT_FALSE(Item(c.item).empty());
            EXPECT_EQ(Item(c.item), alerts.texts[0]);
        }
        DbFilesLanguage().DisposeModules();
        PseudoCloseResFile(ref, false);
    }
    ref = 0;
}

TEST_F(StructureModulesTest, TheMarkAndACraftedCountShowTheDamagedMessage) {
    Add(kMOD4, 128,
        kztest::Hex("00 0200 00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
                    "80000000"));
    EXPECT_EQ(kModulesDamaged, LoadStructureModules());
    ASSERT_EQ(1u, alerts.texts.size());
    EXPECT_EQ(Item(kModuleDamagedMessageItem), alerts.texts[0]);
    EXPECT_NE(Item(kModuleDamagedMessageItem), Item(kModuleTooOldMessageItem));
}

TEST_F(StructureModulesTest, WithoutTheLanguageAStructureWithModulesIsRefused) {
    SetDbFilesLanguage(nullptr);
    EXPECT_EQ(kModulesLoaded, LoadStructureModules());
    EXPECT_TRUE(alerts.texts.empty());
    ModuleBytes m;
    AddModule(1, m);
    EXPECT_EQ(kModulesDamaged, LoadStructureModules());
    EXPECT_EQ(1u, alerts.texts.size());
    EXPECT_EQ(nullptr, CurrentModuleMgr());
}

TEST_F(StructureModulesTest, TheOpenBuildsTheListAndDisposesTheManagerThroughTheInterface) {
    ModuleBytes m;
    m.objects = {{1, 3, 3, 0}};
    AddModule(1, m);
    AddMethod(3, true);
    ASSERT_EQ(kModulesLoaded, LoadStructureModules());
    Handle methods = MethodList({3, 4});
    DbFilesLanguage().BuildAccessibleMethodList(methods, 2);
    EXPECT_EQ(1, AccessibleMethodCount());
    DbFilesLanguage().DisposeModules();
    EXPECT_EQ(nullptr, CurrentModuleMgr());
    EXPECT_EQ(nullptr, PseudoFindResFile(ref)->GetKeyProvider());
    DisposeHandle(methods);
}

TEST_F(StructureModulesTest, TheStrictOptionComesFromTheStructurePropertiesWhenItOpens) {
    struct Case {
        const char* properties; // hex, empty: no record
        bool strict;
    };
    int n = 0;
    for (const Case& c : {Case{"", false}, Case{"0002 00", false}, Case{"0002 01", true},
                          Case{"0002 FE", false}, Case{"0002", false}}) {
        SCOPED_TRACE(c.properties);
        ASSERT_GT(ref = CreateStructure("P" + std::to_string(n++)), 0);
        if (*c.properties)
            Add(kTableListResourceType, kTableListResourceId, kztest::Hex(c.properties));
        SetStrictLanguageChecks(!c.strict);
        EXPECT_EQ(kModulesLoaded, LoadStructureModules());
        EXPECT_EQ(c.strict, StrictLanguageChecks());
        DbFilesLanguage().DisposeModules();
        EXPECT_FALSE(StrictLanguageChecks());
        PseudoCloseResFile(ref, false);
    }
    ref = 0;
}

} // namespace
