/*
 * Runs VKeyboardManager against a recording host and checks the settings it ends up with and the
 * layout the system reports as current. A test puts a mapping record or an older settings object
 * in a file-level variable, installs an answer function that serves it, and calls the manager; the
 * logged selectors then show what was read, given back or saved. Further tests switch layouts by
 * language code, where each call depends on the language left by the one before, and translate key
 * events with and without a pending accent.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <cstring>
#include <set>
#include <string>

#include "IntlTestSupport.h"
#include "ToolboxText.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VKeyboardManager.h"

namespace {

using kztest::Ascii;

// Packed fields are read by value: a reference to one may be misaligned.
template <typename T> T Value(T v) {
    return v;
}

// Asks the system and not the manager, so a call here never counts as a use of the manager. The
// property's value is the identifier itself carried in the pointer, hence the integer cast. A
// failed query gives -999, which none of the tests expects.
int32_t CurrentLayoutId() {
    KeyboardLayoutRef current = nullptr;
    const void* id = nullptr;
    if (KLGetCurrentKeyboardLayout(&current) != noErr ||
        KLGetKeyboardLayoutProperty(current, kKLIdentifier, &id) != noErr)
        return -999;
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(id));
}

struct MappingEntry {
    const char16_t* keyboardName;
    int32_t keyboardId;
    int32_t dialectCode;
    const char16_t* dialectName;
    int16_t mode;
};

// A keyboard-mapping record laid out byte by byte as a host builds it.
Handle MakeRecord(int32_t version, std::initializer_list<MappingEntry> entries, int32_t sync = 1) {
    // The cleared header leaves the entries reference at offset 20 at zero when the list is empty,
    // and DisposeRecord takes that zero to mean there is no block.
    Handle header = NewHandleClear(kKeyboardMappingHeaderSize);
    // The values go through memcpy because entry offsets such as 510 and 514 are not multiples of
    // four.
    auto put32 = [](uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); };
    auto* h = reinterpret_cast<uint8_t*>(*header);
    put32(h + 0, version);
    put32(h + 4, 1);
    put32(h + 8, sync);
    put32(h + 12, static_cast<int32_t>(entries.size()));
    put32(h + 16, kKeyboardMappingEntrySize);
    if (entries.size()) {
        // An entry takes 1030 bytes: a name of 255 units (510 bytes), two 32-bit numbers at 510
        // and 514, a second name at 518 and the 16-bit mode at 1028.
        Handle block = NewHandleClear(static_cast<Size>(entries.size() * 1030));
        auto* e = reinterpret_cast<uint8_t*>(*block);
        for (const MappingEntry& m : entries) {
            // The terminating zero is not copied but comes from the cleared block, so a name given
            // here must stay below 255 units.
            for (int i = 0; m.keyboardName[i]; ++i)
                std::memcpy(e + 2 * i, &m.keyboardName[i], 2);
            put32(e + 510, m.keyboardId);
            put32(e + 514, m.dialectCode);
            for (int i = 0; m.dialectName[i]; ++i)
                std::memcpy(e + 518 + 2 * i, &m.dialectName[i], 2);
            std::memcpy(e + 1028, &m.mode, 2);
            e += 1030;
        }
        // The header is dereferenced again instead of going through h, because allocating the
        // entries block may move an unlocked handle's memory.
        put32(reinterpret_cast<uint8_t*>(*header) + 20, static_cast<int32_t>(ToRef32(block)));
    }
    return header;
}

// The entries block goes first, since its reference is stored in the header.
void DisposeRecord(Handle record) {
    int32_t ref;
    std::memcpy(&ref, *record + 20, 4);
    if (ref) DisposeHandle(static_cast<Handle>(FromRef32(static_cast<uint32_t>(ref))));
    DisposeHandle(record);
}

// What the host of each test answers to -598 and -591.
Handle gRecord = nullptr;
PA_Handle gOldSettings = nullptr;

// Lends gRecord to the manager and frees it when the manager hands the same handle back. Clearing
// gRecord then keeps TearDown from freeing it twice and lets a test see that the record was
// returned. Selectors not named here, such as the save, succeed because the host has already set
// the error to zero.
void ServeMapping(int32_t selector, EngineBlock& block) {
    if (selector == -kEngineReadKeyboardMapping) {
        block.fHandle = reinterpret_cast<PA_Handle>(gRecord);
    } else if (selector == -kEngineDisposeKeyboardMapping) {
        if (reinterpret_cast<Handle>(block.fHandle) == gRecord) DisposeRecord(gRecord);
        gRecord = nullptr;
    } else if (selector == -kEngineLoadOldKeyboardSettings) {
        block.fError = eER_CallNotImplemented;
    }
}

// Refuses the mapping record, which sends the manager on to the older settings. A save is accepted
// without doing anything.
void ServeOldSettings(int32_t selector, EngineBlock& block) {
    if (selector == -kEngineLoadOldKeyboardSettings)
        block.fHandle = gOldSettings;
    else if (selector != -kEngineSaveKeyboardSettings)
        block.fError = eER_CallNotImplemented;
}

class KeyboardManager : public ::testing::Test {
protected:
    // Frees a record that the manager did not give back, for instance after a failed assertion.
    // The older settings are just forgotten, because the manager deletes the object it accepts.
    void TearDown() override {
        if (gRecord) DisposeRecord(gRecord);
        gRecord = nullptr;
        gOldSettings = nullptr;
    }
    kzintl::IntlEnvironment fEnv;
};

TEST_F(KeyboardManager, DefaultSettingsFollowTheBuiltInTable) {
    kzintl::RecordingHost host([](int32_t, EngineBlock&) {});
    VKeyboardManager manager;
    manager.MakeDefaultSettings(true);
    VKeyboardSettingsV2* settings = manager.GetSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->fEntries.GetCount(), kDefaultKeyboardRowCount);
    std::set<int32_t> codes;
    for (int32_t i = 1; i <= kDefaultKeyboardRowCount; ++i) {
        // Lists count from 1 and the table from 0, so entry 1 belongs to row 0.
        const VKeyboardInfo* e = settings->fEntries.GetItem(i);
        const DefaultKeyboardRow& row = kDefaultKeyboardTable[i - 1];
        EXPECT_EQ(Ascii(e->GetDialectName()), row.dialectName);
        EXPECT_EQ(Ascii(e->GetKeyboardName()), row.keyboardName);
        EXPECT_EQ(e->GetDialectCode(), row.dialectCode);
        EXPECT_EQ(e->GetKeyboardId(), row.keyboardId);
        EXPECT_EQ(e->GetMappingMode(), row.mappingMode);
        EXPECT_EQ(std::string(row.dialectName).rfind("DC_", 0), 0u);
        codes.insert(row.dialectCode);
    }
    // A set drops duplicates, so equal sizes prove that no dialect code occurs twice in the table.
    EXPECT_EQ(codes.size(), static_cast<size_t>(kDefaultKeyboardRowCount));
    // Spot checks of the table's rows.
    const struct {
        int32_t row;
        const char* dialect;
        int32_t code;
        const char* keyboard;
        int32_t id;
        int16_t mode;
    } spots[] = {
        {0, "DC_AFRIKAANS", 1078, "U.S.", 0, 1},
        {1, "DC_ALBANIAN", 1052, "", 0, 0},
        {17, "DC_ARABIC_QATAR", 16385, "Arabic", -17920, 1},
        {31, "DC_ENGLISH_US", 1033, "U.S.", 0, 1},
        {46, "DC_FRENCH", 1036, "French", 1, 1},
        {48, "DC_FRENCH_CANADIAN", 3084, "French", 1, 1},
        {62, "DC_ITALIAN_SWISS", 2064, "Italian - Pro", 223, 1},
        {98, "DC_SPANISH_PUERTO_RICO", 20490, "Spanish", 8, 1},
        {104, "DC_VIETNAMESE", 1066, "Vietnamese", -31232, 1},
    };
    for (const auto& s : spots) {
        const DefaultKeyboardRow& row = kDefaultKeyboardTable[s.row];
        EXPECT_STREQ(row.dialectName, s.dialect);
        EXPECT_EQ(row.dialectCode, s.code);
        EXPECT_STREQ(row.keyboardName, s.keyboard);
        EXPECT_EQ(row.keyboardId, s.id);
        EXPECT_EQ(row.mappingMode, s.mode);
    }
    // Passing true asks the host for one save, and the handle is the address of the manager's own
    // settings object, not of a copy.
    ASSERT_EQ(host.fRequests.size(), 1u);
    EXPECT_EQ(host.fRequests[0].selector, -kEngineSaveKeyboardSettings);
    EXPECT_EQ(reinterpret_cast<VKeyboardSettingsV2*>(host.fRequests[0].handle), settings);
}

TEST_F(KeyboardManager, EmptyOrUnreadableRecordsGetTheBuiltInTableAndAreSaved) {
    // The third case has a good entry but version -1: the version alone makes the manager drop the
    // entries. In each case the record must still be given back.
    const struct {
        const char* name;
        int32_t version;
        bool withEntry;
    } cases[] = {{"no file", -1, false}, {"no entries", 1, false}, {"no version", -1, true}};
    for (const auto& c : cases) {
        kzintl::RecordingHost host(ServeMapping);
        if (c.withEntry)
            gRecord = MakeRecord(c.version, {{u"French", 1, 1036, u"DC_FRENCH", 1}});
        else
            gRecord = MakeRecord(c.version, {});
        VKeyboardManager manager;
        manager.LoadSettings();
        ASSERT_NE(manager.GetSettings(), nullptr);
        EXPECT_EQ(manager.GetSettings()->fEntries.GetCount(), kDefaultKeyboardRowCount) << c.name;
        EXPECT_TRUE(host.Received(-kEngineSaveKeyboardSettings)) << c.name;
        EXPECT_TRUE(host.Received(-kEngineDisposeKeyboardMapping)) << c.name;
        EXPECT_EQ(gRecord, nullptr);
    }
}

TEST_F(KeyboardManager, RecordEntriesBecomeTheSettings) {
    kzintl::RecordingHost host(ServeMapping);
    gRecord = MakeRecord(3,
                         {{u"French", 1, 1036, u"DC_FRENCH", kKeyboardMappingByName},
                          {u"U.S.", 0, 1033, u"DC_ENGLISH_US", kKeyboardMappingById}},
                         1);
    VKeyboardManager manager;
    manager.LoadSettings();
    VKeyboardSettingsV2* settings = manager.GetSettings();
    ASSERT_EQ(settings->fEntries.GetCount(), 2);
    EXPECT_EQ(settings->fVersion, 3);
    EXPECT_EQ(manager.GetKeyboardSync(), 1);
    const VKeyboardInfo* first = settings->fEntries.GetItem(1);
    EXPECT_EQ(Ascii(first->GetKeyboardName()), "French");
    EXPECT_EQ(Ascii(first->GetDialectName()), "DC_FRENCH");
    EXPECT_EQ(first->GetDialectCode(), 1036);
    EXPECT_EQ(settings->fEntries.GetItem(2)->GetMappingMode(), kKeyboardMappingById);
    // A usable record is taken as it stands; a save here would mean that the built-in table had
    // replaced it.
    EXPECT_FALSE(host.Received(-kEngineSaveKeyboardSettings));
}

TEST_F(KeyboardManager, RecordsThatLieAboutTheirEntriesReadNothingOfThem) {
    kzintl::RecordingHost host(ServeMapping);
    gRecord = MakeRecord(2, {{u"French", 1, 1036, u"DC_FRENCH", 1}});
    int32_t count = 50; // more entries than the block holds
    // Offset 12 holds the count. Fifty entries would need 51500 bytes while the block has 1030, so
    // even the one real entry is dropped and the built-in table is used.
    std::memcpy(*gRecord + 12, &count, 4);
    VKeyboardManager manager;
    manager.LoadSettings();
    EXPECT_EQ(manager.GetSettings()->fEntries.GetCount(), kDefaultKeyboardRowCount);
}

// The address was never allocated as a handle, so the manager must neither follow it nor send it
// back for disposal. It falls back to the built-in table, as with an empty record.
TEST_F(KeyboardManager, AForgedRecordHandleIsNeitherReadNorGivenBack) {
    kzintl::RecordingHost host([](int32_t selector, EngineBlock& block) {
        if (selector == -kEngineReadKeyboardMapping)
            block.fHandle = reinterpret_cast<PA_Handle>(static_cast<uintptr_t>(0x1000));
    });
    VKeyboardManager manager;
    manager.LoadSettings();
    EXPECT_EQ(manager.GetSettings()->fEntries.GetCount(), kDefaultKeyboardRowCount);
    EXPECT_FALSE(host.Received(-kEngineDisposeKeyboardMapping));
}

TEST_F(KeyboardManager, OlderSettingsAreCopiedWhenTheHostHasNoRecord) {
    kzintl::RecordingHost host(ServeOldSettings);
    auto* old = new VKeyboardSettings;
    old->fSwitchingEnabled = 0;
    old->fEntries.AddTail(new VKeyboardInfo_old(kztest::Text("German"), 3, 1031,
                                                kztest::Text("DC_GERMAN"), kKeyboardMappingByName));
    // The manager takes over the object: it copies the entries into the newer settings and deletes
    // the original, so the test must not delete it. Afterwards the pointer serves just as an
    // address to look up.
    gOldSettings = reinterpret_cast<PA_Handle>(old);
    VKeyboardManager manager;
    manager.LoadSettings();
    ASSERT_EQ(manager.GetSettings()->fEntries.GetCount(), 1);
    EXPECT_EQ(manager.GetSettings()->fSwitchingEnabled, 0);
    EXPECT_EQ(Ascii(manager.GetSettings()->fEntries.GetItem(1)->GetKeyboardName()), "German");
    EXPECT_EQ(VKeyboardSettings::FromLiveAddress(old), nullptr); // deleted by the manager
}

// Unlike an unusable record, a refused older settings address leaves the settings empty instead of
// filling in the built-in table.
TEST_F(KeyboardManager, AStaleOlderSettingsAddressIsRefused) {
    kzintl::RecordingHost host(ServeOldSettings);
    auto* old = new VKeyboardSettings;
    delete old;
    gOldSettings = reinterpret_cast<PA_Handle>(old);
    VKeyboardManager manager;
    manager.LoadSettings();
    EXPECT_TRUE(manager.GetSettings()->fEntries.IsEmpty());
    gOldSettings = nullptr;
    VKeyboardSettings local;
    // This address lies four bytes inside a live settings object. It is refused too, so pointing
    // into valid memory is not enough; the address must be that of the object itself.
    gOldSettings = reinterpret_cast<PA_Handle>(reinterpret_cast<char*>(&local) + 4);
    manager.LoadSettings();
    EXPECT_TRUE(manager.GetSettings()->fEntries.IsEmpty());
}

TEST_F(KeyboardManager, WithoutAHostTheSettingsStayEmpty) {
    VKeyboardManager manager;
    manager.LoadSettings();
    ASSERT_NE(manager.GetSettings(), nullptr);
    EXPECT_TRUE(manager.GetSettings()->fEntries.IsEmpty());
    EXPECT_FALSE(manager.SelectKeyboardForLanguage(1036, false));
}

// Settings put off are read only when the manager is first used, whatever the use; the first
// use then finds the settings, the layout and the language that a load and switch at once
// would have left, and the file is read once.
TEST_F(KeyboardManager, PutOffSettingsAreReadAtTheFirstUseAsAtOnce) {
    const auto french = [] {
        return MakeRecord(3, {{u"French", 1, 1036, u"DC_FRENCH", kKeyboardMappingByName},
                              {u"U.S.", 0, 1033, u"DC_ENGLISH_US", kKeyboardMappingByName}},
                          2);
    };
    int32_t onceLayout = 0;
    {
        // The reference run loads and switches at once; its layout, 1, is what each postponed run
        // below must reach.
        kzintl::RecordingHost host(ServeMapping);
        gRecord = french();
        VKeyboardManager manager;
        manager.LoadSettings();
        manager.SelectKeyboardForLanguage(1036, false);
        onceLayout = CurrentLayoutId();
        EXPECT_EQ(onceLayout, 1);
    }
    const struct {
        const char* use;
        void (*call)(VKeyboardManager&);
    } uses[] = {
        {"settings", [](VKeyboardManager& m) { (void)m.GetSettings(); }},
        {"sync", [](VKeyboardManager& m) { (void)m.GetKeyboardSync(); }},
        {"language", [](VKeyboardManager& m) { (void)m.GetCurrentKeyboardLanguage(); }},
        {"switch", [](VKeyboardManager& m) { m.SelectKeyboardForLanguage(1036, false); }},
        {"key", [](VKeyboardManager& m) {
             EventRecord event{};
             event.what = keyDown;
             event.message = 0x0C00; // key code 12
             UniChar unit = 0;
             m.TranslateKeyEvent(&event, &unit);
         }},
        {"catch up", [](VKeyboardManager& m) { m.CatchUp(); }},
    };
    for (const auto& u : uses) {
        SCOPED_TRACE(u.use);
        kzintl::RecordingHost host(ServeMapping);
        gRecord = french();
        // Another layout before, so that the switch shows.
        VKeyboardManager manager;
        manager.MakeDefaultSettings(false);
        manager.SelectKeyboardForLanguage(1033, true);
        ASSERT_EQ(CurrentLayoutId(), 0);
        host.fRequests.clear();

        manager.PutOffSettings(1036, false);
        EXPECT_TRUE(host.fRequests.empty());
        // Checked through the system, because asking the manager would itself trigger the
        // postponed read. For the same reason the layout is checked first after the use below,
        // before any getter of the manager runs.
        EXPECT_EQ(CurrentLayoutId(), 0);
        u.call(manager);
        EXPECT_EQ(CurrentLayoutId(), onceLayout);
        EXPECT_EQ(manager.GetCurrentKeyboardLanguage(), 1036);
        EXPECT_EQ(manager.GetKeyboardSync(), 2);
        ASSERT_NE(manager.GetSettings(), nullptr);
        EXPECT_EQ(manager.GetSettings()->fEntries.GetCount(), 2);
        size_t reads = 0;
        for (const auto& r : host.fRequests)
            if (r.selector == -kEngineReadKeyboardMapping) ++reads;
        EXPECT_EQ(reads, 1u);
        // Nothing is left to catch up on, so this must add no request.
        manager.CatchUp();
        EXPECT_EQ(host.fRequests.size(), 2u); // the read and the record given back
    }
}

class KeyboardSwitching : public KeyboardManager {
protected:
    void SetUp() override {
        fHost = std::make_unique<kzintl::RecordingHost>([](int32_t, EngineBlock&) {});
        fManager.MakeDefaultSettings(false);
    }
    // Members are destroyed in reverse order, so the manager goes while its host is still
    // installed.
    std::unique_ptr<kzintl::RecordingHost> fHost;
    VKeyboardManager fManager;
};

// The steps run in sequence on one manager. The second 1036 reports no switch because the language
// is already current, and force makes the third report one. For 2057 no layout is found: the
// result is false and layout 1 from the step before stays, yet 2057 is remembered as the language.
TEST_F(KeyboardSwitching, DialectsSwitchBetweenTheUSAndFrenchLayouts) {
    const struct {
        int32_t language;
        bool force;
        bool switched;
        int32_t layout;
    } steps[] = {
        {1036, false, true, 1}, {1036, false, false, 1}, {1036, true, true, 1},
        {1033, false, true, 0}, {3084, false, true, 1},  {4105, false, true, 0},
        {5132, false, true, 1}, {2057, false, false, 1}, // "British" is not a layout here
    };
    for (const auto& s : steps) {
        EXPECT_EQ(fManager.SelectKeyboardForLanguage(s.language, s.force), s.switched)
            << s.language;
        EXPECT_EQ(CurrentLayoutId(), s.layout) << s.language;
        EXPECT_EQ(fManager.GetCurrentKeyboardLanguage(), s.language);
    }
}

TEST_F(KeyboardSwitching, ADialectWithoutAnEntryTakesItsLanguages) {
    VKeyboardSettingsV2* settings = fManager.GetSettings();
    // GetSettings gives the manager's own object, so emptying its list changes what the next
    // switch finds.
    settings->fEntries.DeleteAll(false);
    settings->fEntries.AddTail(new VKeyboardInfo(
        kztest::Text("French"), 1, 1036, kztest::Text("DC_FRENCH"), kKeyboardMappingByName));
    // 7180 is 0x1C0C and 1036 is 0x040C. Their low ten bits, the primary language, are both 0x00C,
    // so the French entry serves.
    EXPECT_TRUE(fManager.SelectKeyboardForLanguage(7180, false)); // French, West Indies
    EXPECT_EQ(CurrentLayoutId(), 1);
}

TEST_F(KeyboardSwitching, EntriesByIdentifierSwitchToo) {
    VKeyboardSettingsV2* settings = fManager.GetSettings();
    settings->fEntries.DeleteAll(false);
    // The name "x" matches no layout, so reaching layout 1 shows that the identifier was used. The
    // entry then holds the layout it was resolved to.
    settings->fEntries.AddTail(new VKeyboardInfo(kztest::Text("x"), 1, 1031,
                                                 kztest::Text("DC_GERMAN"), kKeyboardMappingById));
    EXPECT_TRUE(fManager.SelectKeyboardForLanguage(1031, false));
    EXPECT_EQ(CurrentLayoutId(), 1);
    EXPECT_EQ(settings->fEntries.GetItem(1)->GetLayout() != nullptr, true);
}

// The Albanian entry has mode 0 and an empty name. Selecting it leaves the French layout in place,
// but the language moves to 1052, and asking again still reports no switch.
TEST_F(KeyboardSwitching, ModeNoneSwitchesNothingButRemembersTheLanguage) {
    EXPECT_TRUE(fManager.SelectKeyboardForLanguage(1036, false));
    EXPECT_FALSE(fManager.SelectKeyboardForLanguage(1052, false)); // Albanian: no keyboard
    EXPECT_EQ(fManager.GetCurrentKeyboardLanguage(), 1052);
    EXPECT_EQ(CurrentLayoutId(), 1);
    EXPECT_FALSE(fManager.SelectKeyboardForLanguage(1052, false));
    EXPECT_EQ(CurrentLayoutId(), 1);
}

// Even a forced call is ignored, and the language keeps its initial 0, whereas an entry of mode
// none would record it.
TEST_F(KeyboardSwitching, DisabledSwitchingDoesNothing) {
    fManager.GetSettings()->fSwitchingEnabled = 0;
    EXPECT_FALSE(fManager.SelectKeyboardForLanguage(1036, true));
    EXPECT_EQ(CurrentLayoutId(), 0);
    EXPECT_EQ(fManager.GetCurrentKeyboardLanguage(), 0);
}

TEST_F(KeyboardSwitching, LanguagesWithoutEntriesSwitchOnlyTheScript) {
    fManager.GetSettings()->fEntries.DeleteAll(false);
    // The result is false although the layout ends at 1, so false does not mean that the layout is
    // unchanged.
    EXPECT_FALSE(fManager.SelectKeyboardForLanguage(1036, false));
    EXPECT_EQ(fManager.GetCurrentKeyboardLanguage(), 1036);
    EXPECT_EQ(CurrentLayoutId(), 1); // the application's table gives French its layout
}

EventRecord KeyEvent(uint16_t what, uint8_t keyCode, uint8_t character, uint16_t modifiers,
                     uint32_t when) {
    EventRecord e{};
    e.what = what;
    // The key code sits above the character byte: key 14 with 'e' (0x65) gives 0x0E65.
    e.message = (uint32_t(keyCode) << 8) | character;
    e.when = when;
    e.modifiers = modifiers;
    return e;
}

constexpr uint16_t kShift = 0x0200;
constexpr uint16_t kOption = 0x0800;

TEST_F(KeyboardManager, KeysTranslateThroughTheCurrentLayout) {
    VKeyboardManager manager;
    // Translation goes by key code and modifiers, not by the character: key 0 with 0x5C and Shift
    // gives 'A'. Without a modifier, 0x5C and 0xB4 are declined, and the unit is then not checked.
    const struct {
        uint16_t what;
        uint8_t key;
        uint8_t character;
        uint16_t modifiers;
        bool answered;
        UniChar unit;
    } cases[] = {
        {keyDown, 0, 'a', 0, true, 'a'},
        {keyDown, 0, 'A', kShift, true, 'A'},
        {autoKey, 12, 'q', 0, true, 'q'},
        {keyDown, 0, 0x5C, 0, false, 0}, // the caller keeps the character
        {keyDown, 0, 0xB4, 0, false, 0},
        {keyDown, 0, 0x5C, kShift, true, 'A'}, // with a modifier it is translated
        {keyDown, 14, 'e', kOption, false, 0}, // a dead key alone gives no unit
    };
    for (const auto& c : cases) {
        const EventRecord e = KeyEvent(c.what, c.key, c.character, c.modifiers, 1);
        UniChar unit = 0;
        EXPECT_EQ(manager.TranslateKeyEvent(&e, &unit), c.answered) << int(c.key);
        if (c.answered) {
            EXPECT_EQ(unit, c.unit) << int(c.key);
        }
    }
    EXPECT_FALSE(manager.TranslateKeyEvent(nullptr, nullptr));
}

TEST_F(KeyboardManager, DeadKeysAreTrackedOnKeyUp) {
    VKeyboardManager manager;
    const EventRecord down = KeyEvent(keyDown, 14, 'e', kOption, 5);
    EXPECT_FALSE(manager.TrackDeadKeys(&down)); // only key-up events count
    const EventRecord up = KeyEvent(keyUp, 14, 'e', kOption, 6);
    EXPECT_TRUE(manager.TrackDeadKeys(&up));
    EventRecord last{};
    manager.GetLastKeyEvent(&last);
    EXPECT_EQ(Value(last.when), 6u);
    EXPECT_EQ(Value(last.message), Value(up.message));

    // An event with the time of the last accepted one, 6, is refused and leaves the stored event
    // alone.
    const EventRecord sameWhen = KeyEvent(keyUp, 0, 'a', 0, 6);
    EXPECT_FALSE(manager.TrackDeadKeys(&sameWhen));
    manager.GetLastKeyEvent(&last);
    EXPECT_EQ(Value(last.message), Value(up.message));

    // The pending accent composes with the next key.
    const EventRecord next = KeyEvent(keyDown, 14, 'e', 0, 7);
    UniChar unit = 0;
    ASSERT_TRUE(manager.TranslateKeyEvent(&next, &unit));
    EXPECT_EQ(unit, 0x00E9);
    // The same message as the last key-up is not processed again.
    const EventRecord repeated = KeyEvent(keyUp, 14, 'e', kOption, 8);
    EXPECT_FALSE(manager.TrackDeadKeys(&repeated));
    // The message is now 0x0E8E instead of 0x0E65, so this key-up counts as new and ends the
    // pending accent.
    const EventRecord nextUp = KeyEvent(keyUp, 14, 0x8E, 0, 9);
    EXPECT_TRUE(manager.TrackDeadKeys(&nextUp)); // the state clears
}

} // namespace
