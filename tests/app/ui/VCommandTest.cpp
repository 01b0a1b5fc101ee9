// Commands, their groups and the loading of command tables from resource files.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "LanguageServicesTest.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VResourceFile.h"
#include "ui/VCommand.h"
#include "ui/VCommandMgr.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// A null command gives a marker text instead of a crash, so a lookup that fails shows up as an
// ordinary mismatch in EXPECT_EQ with the expected name beside it.
std::string NameOf(const VCommand* command) {
    if (!command) return "<none>";
    VStr<255> name;
    command->GetName(name);
    return kztest::Ascii(name);
}

VStr<255> Str(const char* text) {
    VStr<255> s;
    s.FromMacCString(text);
    return s;
}

// One entry of a command table: the unused word, the identifier, the 30-byte title field.
// lengthByte -1: the title's own length.
Bytes Entry(int32_t id, const std::string& title, int lengthByte = -1) {
    // The first two bytes are nonzero on purpose: a reader that took the identifier from offset 0
    // instead of 2 would get a wrong number.
    Bytes e = {0xAB, 0xCD};
    // Writes the identifier high byte first, with shifts of 24, 16, 8 and 0. The cast to unsigned
    // comes before the shift, so a negative identifier goes out as its two's complement: -2
    // becomes FF FF FF FE.
    for (int shift = 24; shift >= 0; shift -= 8)
        e.push_back(static_cast<uint8_t>(static_cast<uint32_t>(id) >> shift));
    // An explicit lengthByte lets the field claim a length its text does not have, as
    // ATitleIsCutAtItsField does with 255.
    e.push_back(static_cast<uint8_t>(lengthByte < 0 ? title.size() : lengthByte));
    e.insert(e.end(), title.begin(), title.end());
    // Brings the entry to its fixed size of 2 + 4 + 30 = 36 bytes. It pads a short title with
    // zeros and also cuts a long one: 7 bytes stand before the text, so 29 characters remain.
    e.resize(36, 0);
    return e;
}

// With count at -1 the header tells the true number of entries. Another value makes the header
// disagree with the bytes that follow: two entries with a count of 500 start with 01 F4 and still
// hold only 72 bytes of entries.
Bytes Table(std::initializer_list<Bytes> entries, int count = -1) {
    const auto n = static_cast<uint16_t>(count < 0 ? entries.size() : count);
    Bytes t = {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    for (const Bytes& e : entries)
        t.insert(t.end(), e.begin(), e.end());
    return t;
}

using WithLanguage = kztest::LanguageServicesTest;

// A resource file in a temporary folder.
class CommandTables : public WithLanguage {
protected:
    // The ASSERT lines leave SetUp early on failure. fRef is then still negative or fFile still
    // null, and TearDown copes with both.
    void SetUp() override {
        WithLanguage::SetUp();
        const std::string path = fFolder.Path("commands.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), 0);
        fRef = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GE(fRef, 0);
        fFile = std::make_unique<VMacResFile>(fRef);
    }
    void TearDown() override {
        // The wrapper was built on fRef, so it goes before the reference is closed. The check on
        // fRef covers a SetUp that stopped before the file was open.
        fFile.reset();
        if (fRef >= 0) CloseResFile(fRef);
        WithLanguage::TearDown();
    }
    void Add(ResType type, int16_t id, const char* name, const Bytes& bytes) {
        // A null name is passed on as a null pointer, which makes an unnamed resource rather than
        // one whose name is empty. The difference matters because a group finds its members' table
        // by name.
        VStr<255> n = Str(name ? name : "");
        // Success is recognised by getting the requested identifier back. A fatal failure here
        // leaves just this helper; the calling test goes on.
        ASSERT_EQ(fFile->AddResource(type, id, name ? &n : nullptr, bytes.data(),
                                     static_cast<int32_t>(bytes.size())),
                  id);
    }
    void AddTable(int16_t id, const char* name, const Bytes& bytes) {
        Add(kResTypeCommands, id, name, bytes);
    }

    // Declared before fFile and therefore destroyed after it, so the folder outlasts the objects
    // that use the file in it.
    kztest::TempFolder fFolder{"xcom"};
    int16_t fRef = -1;
    std::unique_ptr<VMacResFile> fFile;
};

// Written from the layout: a count of 3, then entries of 2 unused bytes, a big-endian
// identifier and a 30-byte title field.
const char* const kGoldenTable = R"(
    0003
    FFFF 00000001 04 4F70656E                # 1 "Open"
         00000000000000000000000000000000000000000000000000
    FFFF FFFFFFFE 05 53697A6573              # -2 "Sizes", a group
         000000000000000000000000000000000000000000000000
    FFFF 00000005 06 3A3330302C32            # 5 ":300,2"
         0000000000000000000000000000000000000000000000
)";
// The group's members, the table named "Sizes".
const char* const kGoldenMembers = R"(
    0002
    0000 00000003 05 536D616C6C              # 3 "Small"
         000000000000000000000000000000000000000000000000
    0000 00000004 05 4C61726765              # 4 "Large"
         000000000000000000000000000000000000000000000000
)";
// 'STR#' 300: "Save", "Print".
const char* const kStringList = "0002 04 53617665 05 5072696E74";

TEST_F(CommandTables, TheGoldenTableGivesTheCommandsNamed) {
    // Checks the hand-written layout before using it: 2 + 3 * 36 = 110 bytes here and 2 + 2 * 36 =
    // 74 for the members. One missing padding byte would shift the entries after it and fail in a
    // far less obvious place.
    ASSERT_EQ(Hex(kGoldenTable).size(), 2u + 3 * 36);
    ASSERT_EQ(Hex(kGoldenMembers).size(), 2u + 2 * 36);
    AddTable(128, "Dialog", Hex(kGoldenTable));
    AddTable(129, "Sizes", Hex(kGoldenMembers));
    Add(kResTypeStringList, 300, nullptr, Hex(kStringList));

    VCommandMgr commands(fFile.get(), 128);
    // The table has three entries, yet the count is 5, because the count is the highest identifier
    // in use. Entries 1, -2 and 5 fill slots 1, 2 and 5, and the table named "Sizes" fills 3 and
    // 4.
    ASSERT_EQ(commands.GetCount(), 5);
    // "Print" is the title of entry 5 after lookup: ":300,2" means the 2nd string of list 300,
    // counted from 1.
    const char* const names[] = {"Open", "Sizes", "Small", "Large", "Print"};
    for (int32_t id = 1; id <= 5; ++id) {
        VCommand* c = commands.GetCommand(id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->GetId(), id);
        EXPECT_EQ(NameOf(c), names[id - 1]);
        EXPECT_TRUE(c->IsEnabled());
        EXPECT_EQ(c->GetValue(), nullptr);
    }
    // The table holds -2. The sign marks the entry as a group, and the command itself carries the
    // positive identifier 2.
    VCommand* group = commands.GetCommand(2);
    EXPECT_TRUE(group->IsGroup());
    ASSERT_EQ(group->CountMembers(), 2);
    EXPECT_EQ(group->GetMember(1), commands.GetCommand(3));
    EXPECT_EQ(group->GetMember(2), commands.GetCommand(4));
    EXPECT_EQ(commands.GetCommand(3)->GetGroup(), group);
    EXPECT_EQ(commands.GetCommand(4)->GetGroup(), group);
    for (int32_t id : {1, 3, 4, 5}) {
        EXPECT_FALSE(commands.GetCommand(id)->IsGroup()) << id;
    }
    EXPECT_EQ(commands.GetCommand(1)->GetGroup(), nullptr);
    // Identifiers outside 1 to GetCount() answer null on both sides, including 6, the first one
    // past the end.
    for (int32_t id : {0, -1, 6, 1000})
        EXPECT_EQ(commands.GetCommand(id), nullptr) << id;
}

TEST_F(CommandTables, IdentifiersThreeAndSevenLeaveEmptySlots) {
    // The entry with identifier 0 makes no command and takes no slot. The count follows the
    // largest identifier, 7, not the number of entries, so code that walks 1 to GetCount() has to
    // expect null in between.
    AddTable(128, nullptr, Table({Entry(3, "Three"), Entry(0, "Nothing"), Entry(7, "Seven")}));
    VCommandMgr commands(fFile.get(), 128);
    ASSERT_EQ(commands.GetCount(), 7);
    EXPECT_EQ(NameOf(commands.GetCommand(3)), "Three");
    EXPECT_EQ(NameOf(commands.GetCommand(7)), "Seven");
    for (int32_t id : {1, 2, 4, 5, 6})
        EXPECT_EQ(commands.GetCommand(id), nullptr) << id;
}

TEST_F(CommandTables, AMissingTableGivesAnEmptyManager) {
    VCommandMgr none(fFile.get(), 200);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetCommand(1), nullptr);
    VCommandMgr noFile;
    EXPECT_EQ(noFile.GetCount(), 0);

    // Loading again replaces what was there.
    AddTable(128, nullptr, Table({Entry(2, "Two")}));
    VCommandMgr commands(fFile.get(), 128);
    ASSERT_EQ(commands.GetCount(), 2);
    // Loading a table that does not exist still drops the commands loaded before; the old set is
    // not kept as a fallback.
    commands.Load(fFile.get(), 200);
    EXPECT_EQ(commands.GetCount(), 0);
    EXPECT_EQ(commands.GetCommand(2), nullptr);
    // A table of empty entries, and a table too short for its count.
    AddTable(130, nullptr, Table({Entry(0, "a"), Entry(0, "b")}));
    commands.Load(fFile.get(), 130);
    EXPECT_EQ(commands.GetCount(), 0);
    // One byte cannot even hold the two-byte count, so the loader has to check the size before it
    // reads the header.
    AddTable(131, nullptr, Bytes{0x00});
    commands.Load(fFile.get(), 131);
    EXPECT_EQ(commands.GetCount(), 0);
}

// A count beyond the resource's end reads the entries present and nothing past them.
TEST_F(CommandTables, EntriesPastTheEndAreNotRead) {
    // The header promises 500 entries, but the resource ends after 2 + 2 * 36 + 20 = 94 bytes.
    Bytes table = Table({Entry(1, "One"), Entry(2, "Two")}, 500);
    Bytes partial = Entry(3, "Three");
    // The 20 bytes still contain the whole identifier and title of "Three", which end at byte 12.
    // The entry is left out all the same, since it takes the full 36 bytes to count as present.
    partial.resize(20);
    table.insert(table.end(), partial.begin(), partial.end());
    AddTable(128, nullptr, table);
    VCommandMgr commands(fFile.get(), 128);
    EXPECT_EQ(commands.GetCount(), 2);
    EXPECT_EQ(NameOf(commands.GetCommand(2)), "Two");
    EXPECT_EQ(commands.GetCommand(3), nullptr);
}

// Identifiers whose slot count cannot be had stop the loading with what came before them.
TEST_F(CommandTables, ASlotCountBeyondTheMemoryStopsTheLoading) {
    // INT32_MIN has no positive counterpart in 32 bits, so it cannot be turned into a group's
    // identifier by negation. The other two both lead to slot INT32_MAX, once as a plain command
    // and once as a group.
    for (int32_t huge : {INT32_MIN, INT32_MAX, -INT32_MAX}) {
        SCOPED_TRACE(huge);
        // Each pass adds its table under the same number 128, so the one from the previous pass
        // has to go first.
        fFile->RemoveAllResources(kResTypeCommands);
        AddTable(128, nullptr, Table({Entry(2, "Two"), Entry(huge, "Huge"), Entry(3, "Three")}));
        VCommandMgr commands(fFile.get(), 128);
        EXPECT_EQ(commands.GetCount(), 2);
        EXPECT_EQ(NameOf(commands.GetCommand(2)), "Two");
        // Slot 3 would fit easily, but its entry comes after the huge one. The loader stops at the
        // failure rather than skipping the entry and going on.
        EXPECT_EQ(commands.GetCommand(3), nullptr);
    }
}

// The first command of a slot stays; a group keeps every member it lists.
TEST_F(CommandTables, AFilledSlotIsSkipped) {
    // "First" takes slot 1, so "Second" and the group "Third", which both want slot 1, are
    // dropped. The group's members are loaded as soon as its entry is met, before the table's next
    // entry is read. "Five" therefore gets slot 5, and "Late" finds it filled.
    AddTable(128, nullptr,
             Table({Entry(1, "First"), Entry(1, "Second"), Entry(-1, "Third"), Entry(-4, "Group"),
                    Entry(5, "Late")}));
    // The group's members: one reusing the group's identifier, one the table's 5th.
    AddTable(129, "Group", Table({Entry(4, "Self"), Entry(6, "Six"), Entry(5, "Five")}));
    VCommandMgr commands(fFile.get(), 128);
    ASSERT_EQ(commands.GetCount(), 6);
    EXPECT_EQ(NameOf(commands.GetCommand(1)), "First");
    // The skipped entry -1 does not turn the existing command 1 into a group.
    EXPECT_FALSE(commands.GetCommand(1)->IsGroup());
    VCommand* group = commands.GetCommand(4);
    EXPECT_EQ(NameOf(group), "Group");
    ASSERT_TRUE(group->IsGroup());
    // The member entry "Self" uses identifier 4, the slot of the group being loaded. It is
    // skipped, so the group does not become a member of itself.
    EXPECT_EQ(group->GetGroup(), nullptr);
    // Two of the three member entries count, and they keep the order of the table, 6 before 5,
    // rather than that of their identifiers.
    ASSERT_EQ(group->CountMembers(), 2);
    EXPECT_EQ(group->GetMember(1), commands.GetCommand(6));
    EXPECT_EQ(group->GetMember(2), commands.GetCommand(5));
    EXPECT_EQ(NameOf(commands.GetCommand(5)), "Five"); // the member came first
    EXPECT_EQ(commands.GetCommand(5)->GetGroup(), group);
}

// Crafted tables: a table that names itself as its group's members, a group whose members are
// missing, a ":n" title.
TEST_F(CommandTables, CraftedTablesLoadWithinTheirBytes) {
    // Entry -1 fills slot 1 and then asks for the table named "Loop", which is this same table. On
    // the inner reading slot 1 is already filled, so the entry is skipped and the recursion ends
    // there. The inner reading makes 2, 3 and 4 as members, and the outer one finds their slots
    // filled.
    AddTable(128, "Loop",
             Table({Entry(-1, "Loop"), Entry(2, "Two"), Entry(-3, "Nobody"), Entry(4, ":301")}));
    // A Pascal string: the length 5, then the five letters. The title ":301" has no comma and
    // index, so it names this single string instead of an item in a list.
    Bytes str = {5, 'A', 'b', 'o', 'u', 't'};
    Add(0x53545220, 301, nullptr, str);
    VCommandMgr commands(fFile.get(), 128);
    ASSERT_EQ(commands.GetCount(), 4);
    VCommand* loop = commands.GetCommand(1);
    ASSERT_TRUE(loop->IsGroup());
    // Read again as the members, the table's later entries join the group.
    EXPECT_EQ(commands.GetCommand(2)->GetGroup(), loop);
    EXPECT_EQ(commands.GetCommand(3)->GetGroup(), loop);
    // Entry -3 was read as a member here, and a member does not become a group in spite of its
    // negative identifier.
    EXPECT_FALSE(commands.GetCommand(3)->IsGroup());
    EXPECT_EQ(NameOf(commands.GetCommand(4)), "About");

    // No table is named "Nobody". The group is still made, just without members, and the entry
    // after it is still loaded.
    AddTable(140, nullptr, Table({Entry(-2, "Nobody"), Entry(1, "One")}));
    commands.Load(fFile.get(), 140);
    ASSERT_EQ(commands.GetCount(), 2);
    EXPECT_TRUE(commands.GetCommand(2)->IsGroup());
    EXPECT_EQ(commands.GetCommand(2)->CountMembers(), 0);
}

// A title's length byte beyond its field reads the field's 29 characters and no byte past the
// entry, the table's last.
TEST_F(CommandTables, ATitleIsCutAtItsField) {
    // 34 letters, of which Entry keeps the 29 that fit. The length byte 255 asks for far more than
    // the field holds, and as this is the last entry, a read beyond the field would also leave the
    // resource. What remains is A to Z followed by abc.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh";
    AddTable(128, nullptr, Table({Entry(1, "One"), Entry(2, letters, 255)}));
    VCommandMgr commands(fFile.get(), 128);
    ASSERT_EQ(commands.GetCount(), 2);
    EXPECT_EQ(NameOf(commands.GetCommand(2)), letters.substr(0, 29));
}

TEST_F(CommandTables, RunningOutOfMemoryKeepsWhatWasLoaded) {
    AddTable(128, "Dialog", Hex(kGoldenTable));
    AddTable(129, "Sizes", Hex(kGoldenMembers));
    Add(kResTypeStringList, 300, nullptr, Hex(kStringList));
    // The resources are added before the steps start, so the failures fall on the loading and not
    // on the preparation.
    kztest::FailEachStep({
        .prepare = [] {},
        .operation =
            [&] {
                VCommandMgr commands(fFile.get(), 128);
                // Whatever stopped the loading, what is there is whole.
                for (int32_t id = 1; id <= commands.GetCount(); ++id) {
                    // A slot can be empty, so the pointer is checked before its group is asked
                    // for.
                    VCommand* c = commands.GetCommand(id);
                    if (c && c->GetGroup()) {
                        EXPECT_TRUE(c->GetGroup()->IsGroup());
                    }
                }
                // Slot 5 belongs to the last entry of the golden table, so a count of 5 tells that
                // the loading got through to the end.
                return commands.GetCount() == 5;
            },
        .verify = [](const kztest::StepRun&) {},
    });
}

// A control that records what its command tells it.
struct RecordingControl : ICommandControl {
    void SetCommandEnabled(bool enabled) override { enabledCalls.push_back(enabled); }
    void CommandValueChanged(bool) override {
        ++valueCalls;
        // The control leaves the list from inside its own notification, which tests the command's
        // walk over a list that shrinks under it.
        if (leaveOnChange) leaveOnChange->RemoveControl(this);
    }
    // The pointer is kept for counting and comparing. By the time a test looks at it the command
    // may be destroyed, so it must not be followed.
    void CommandGone(VCommand* command) override { gone.push_back(command); }

    std::vector<bool> enabledCalls;
    int valueCalls = 0;
    std::vector<VCommand*> gone;
    VCommand* leaveOnChange = nullptr;
};

struct RecordingMenu : ICommandMenu {
    void CommandChanged(VCommand* command) override { changed.push_back(command); }
    void CommandGone(VCommand* command) override { gone.push_back(command); }
    std::vector<VCommand*> changed;
    std::vector<VCommand*> gone;
};

// A group 10 with members 11, 12 and 13.
class CommandGroup : public ::testing::Test {
protected:
    void SetUp() override {
        fGroup = std::make_unique<VCommand>(10, Str("Align"), true);
        for (int32_t id : {11, 12, 13}) {
            fMembers.push_back(std::make_unique<VCommand>(id, Str("Member"), false));
            // Joining is done from the member's side; SetGroup also enters the member in the
            // group's own list, as CountMembers shows in the tests.
            fMembers.back()->SetGroup(fGroup.get());
        }
        for (size_t i = 0; i < fMembers.size(); ++i)
            fMembers[i]->AddControl(&fControls[i]);
    }
    void TearDown() override {
        // The commands have to go here and not in the fixture's destructor. fControls is declared
        // last and would be destroyed first, and the commands would then send CommandGone to
        // controls that no longer exist.
        fMembers.clear();
        fGroup.reset();
    }
    std::unique_ptr<VCommand> fGroup;
    std::vector<std::unique_ptr<VCommand>> fMembers;
    RecordingControl fControls[3];
};

TEST_F(CommandGroup, MinusNinetySevenMixesTheGroup) {
    // The mixed value chooses no member. It reaches the members as kMemberMixed, a state of their
    // own next to on and off.
    fGroup->SetLong(kCommandMixedValue, true);
    EXPECT_EQ(fGroup->GetLong(), kCommandMixedValue);
    for (auto& member : fMembers)
        EXPECT_EQ(member->GetLong(), kMemberMixed) << member->GetId();
    // A group's value is the identifier of its chosen member. Setting 12 therefore turns on the
    // second member, whose identifier is 12, and turns 11 and 13 off.
    fGroup->SetLong(12, true);
    EXPECT_EQ(fMembers[0]->GetLong(), kMemberOff);
    EXPECT_EQ(fMembers[1]->GetLong(), kMemberOn);
    EXPECT_EQ(fMembers[2]->GetLong(), kMemberOff);
    for (auto& member : fMembers) {
        // The members had no value at the start; passing the group's choice down gives each of
        // them a long of its own.
        ASSERT_NE(member->GetValue(), nullptr);
        EXPECT_EQ(member->GetValue()->GetValueKind(), VValueKind::Long);
    }
}

TEST_F(CommandGroup, SettingAMemberTurnsTheOthersOff) {
    fGroup->SetLong(kCommandMixedValue, true);
    // Mixing the group has already notified the controls, so the checks below compare with these
    // counts instead of with 0.
    const int before[3] = {fControls[0].valueCalls, fControls[1].valueCalls,
                           fControls[2].valueCalls};
    fMembers[2]->SetLong(5, true); // any nonzero value chooses the member
    EXPECT_EQ(fMembers[2]->GetLong(), kMemberOn);
    EXPECT_EQ(fMembers[0]->GetLong(), kMemberOff);
    EXPECT_EQ(fMembers[1]->GetLong(), kMemberOff);
    // The choice travels upwards as well: the member was set, and the group now holds its
    // identifier, 13.
    EXPECT_EQ(fGroup->GetLong(), 13);
    // The others hear that they changed; the chosen one hears before and after.
    EXPECT_GT(fControls[0].valueCalls, before[0]);
    EXPECT_GT(fControls[1].valueCalls, before[1]);
    EXPECT_EQ(fControls[2].valueCalls, before[2] + 2);

    // The same value again changes nothing.
    const int calls = fControls[2].valueCalls;
    fMembers[2]->SetLong(1, true);
    EXPECT_EQ(fControls[2].valueCalls, calls);

    // A value of 0 turns the member off and leaves the others.
    fMembers[2]->SetLong(0, true);
    EXPECT_EQ(fMembers[2]->GetLong(), 0);
    // Turning a member off does not reach the group, which goes on naming 13. A reader of the
    // group's value cannot conclude from it that the member is on.
    EXPECT_EQ(fGroup->GetLong(), 13);
}

TEST_F(CommandGroup, SetValueTakesOwnershipOrClones) {
    VLong kept(12);
    // The third argument decides the ownership. With false the command stores a clone, which is
    // why a value on the stack may be passed.
    fGroup->SetValue(nullptr, &kept, false, false);
    ASSERT_NE(fGroup->GetValue(), nullptr);
    EXPECT_NE(fGroup->GetValue(), &kept);
    EXPECT_EQ(fGroup->GetLong(), 12);
    // With the ownership given, the command keeps this very pointer, so the test must not delete
    // it. The value 11 then switches on the first member.
    auto* owned = new VLong(11);
    fGroup->SetValue(nullptr, owned, true, true);
    EXPECT_EQ(fGroup->GetValue(), owned);
    EXPECT_EQ(fMembers[0]->GetLong(), kMemberOn);
    // A null value is allowed and removes the current one; GetLong then answers 0.
    fGroup->SetValue(nullptr, nullptr, false, true);
    EXPECT_EQ(fGroup->GetValue(), nullptr);
    EXPECT_EQ(fGroup->GetLong(), 0);
}

TEST_F(CommandGroup, MembersAndGroupGoInEitherOrder) {
    // The group goes first here, the opposite of TearDown. Its end has to clear the members'
    // pointers to it, or SetLong below would use a destroyed group.
    fGroup.reset();
    for (auto& member : fMembers)
        EXPECT_EQ(member->GetGroup(), nullptr);
    fMembers[0]->SetLong(1, true); // no group to tell
    EXPECT_EQ(fMembers[0]->GetLong(), 1);

    auto group = std::make_unique<VCommand>(20, Str("Other"), true);
    fMembers[1]->SetGroup(group.get());
    // Erasing destroys command 12 while its new group lives on, and the group has to drop it from
    // its list. Command 13 only changes its place in the vector; the object itself does not move.
    fMembers.erase(fMembers.begin() + 1);
    EXPECT_EQ(group->CountMembers(), 0);
}

using Command = WithLanguage;

TEST_F(Command, SetEnabledUnchangedTellsNoControl) {
    RecordingControl control; // outlives the command, as controls detach when they go
    RecordingMenu menu;
    VCommand command(1, Str("Cut"), false);
    command.AddControl(&control);
    command.AddControl(&control); // once only
    command.AddMenuItem(&menu);
    EXPECT_EQ(command.CountControls(), 1);
    // A new command is enabled, so this call changes nothing, although it asks for the controls to
    // be told.
    command.SetEnabled(true, true);
    EXPECT_TRUE(control.enabledCalls.empty());
    EXPECT_EQ(control.valueCalls, 0);
    EXPECT_TRUE(menu.changed.empty());
    command.SetEnabled(false, true);
    EXPECT_FALSE(command.IsEnabled());
    EXPECT_EQ(control.enabledCalls, std::vector<bool>{false});
    // A change of the enabled state reaches a control twice over: once through SetCommandEnabled
    // and once as a value change.
    EXPECT_EQ(control.valueCalls, 1);
    EXPECT_EQ(menu.changed, std::vector<VCommand*>{&command});
    command.SetEnabled(false, true);
    EXPECT_EQ(control.enabledCalls.size(), 1u);
}

TEST_F(Command, LongValuesAndTheirTexts) {
    RecordingControl control;
    // Made from an identifier alone, the command has an empty name and no value. GetLong reads
    // that as 0, while the text comes out empty and not as "0".
    VCommand command(3);
    EXPECT_EQ(NameOf(&command), "");
    EXPECT_EQ(command.GetLong(), 0);
    VStr<63> text;
    command.GetValueText(text);
    EXPECT_EQ(text.GetLength(), 0);
    command.AddControl(&control);
    command.SetLong(42, true);
    EXPECT_EQ(command.GetLong(), 42);
    EXPECT_EQ(control.valueCalls, 1);
    command.SetLong(42, true);
    EXPECT_EQ(control.valueCalls, 1);
    command.GetValueText(text);
    EXPECT_EQ(kztest::Ascii(text), "42");
    // A value of another kind becomes a long.
    command.SetValue(nullptr, new VReal(2.5), true, false);
    command.SetLong(7, false);
    ASSERT_NE(command.GetValue(), nullptr);
    EXPECT_EQ(command.GetValue()->GetValueKind(), VValueKind::Long);
    EXPECT_EQ(command.GetLong(), 7);
}

TEST_F(Command, NotificationsSkipTheSenderAndSurviveALeavingControl) {
    RecordingControl a, b, c;
    VCommand command(1, Str("Bold"), false);
    command.AddControl(&a);
    command.AddControl(&b);
    command.AddControl(&c);
    // The sender is passed so that it does not hear of its own change: b stays at 0 while a and c
    // go to 1.
    command.NotifyChanged(&b, true);
    EXPECT_EQ(a.valueCalls, 1);
    EXPECT_EQ(b.valueCalls, 0);
    EXPECT_EQ(c.valueCalls, 1);
    // When a leaves during its own call, b moves into its place. A plain walk by index would go on
    // to the second place and miss b. The counts of 1 for b and 2 for c show that neither is
    // skipped.
    a.leaveOnChange = &command;
    command.NotifyChanged(nullptr, true);
    EXPECT_EQ(a.valueCalls, 2);
    EXPECT_EQ(b.valueCalls, 1);
    EXPECT_EQ(c.valueCalls, 2);
    EXPECT_EQ(command.CountControls(), 2);
}

// Counts deletions in an integer outside the object, so the ownership can be checked without
// touching a target that may be gone.
struct CountedTarget : VObject {
    explicit CountedTarget(int* deaths) : fDeaths(deaths) {}
    ~CountedTarget() override { ++*fDeaths; }
    int* fDeaths;
};

TEST_F(Command, GoingAwayDetachesAndDeletesWhatItOwns) {
    int deaths = 0;
    RecordingControl control;
    RecordingMenu menu;
    auto* borrowed = new CountedTarget(&deaths);
    {
        VCommand command(1, Str("Copy"), false);
        command.AddControl(&control);
        command.AddMenuItem(&menu);
        // With false as the second argument the command owns the target and deletes it when it is
        // replaced or when the command goes. With true the target stays the caller's.
        command.SetTarget(new CountedTarget(&deaths), false);
        command.SetTarget(new CountedTarget(&deaths), false); // the first is deleted
        EXPECT_EQ(deaths, 1);
        command.SetTarget(borrowed, true); // the second is deleted
        EXPECT_EQ(deaths, 2);
        // Setting the same target again must not delete it, nor count as a replacement.
        command.SetTarget(borrowed, true);
        EXPECT_EQ(deaths, 2);
        command.SetLong(1, false);
        EXPECT_EQ(command.GetTarget(), borrowed);
        command.RemoveMenuItem(&menu);
        command.AddMenuItem(&menu);
        EXPECT_EQ(command.CountMenuItems(), 1);
        // Empties the record just before the command goes, so the size of 1 below comes from the
        // destructor alone.
        control.gone.clear();
    }
    EXPECT_EQ(deaths, 2); // the borrowed target stays
    EXPECT_EQ(control.gone.size(), 1u);
    EXPECT_EQ(menu.gone.size(), 1u);
    // The command borrowed this target and left it alive, so the test has to delete it.
    delete borrowed;
}

// An observer that records what it is told, and may take another out of the list meanwhile.
struct RecordingObserver : ICommandObserver {
    void CommandChanged(VCommand* command) override {
        changed.push_back(command);
        // Takes the other observer out in the middle of the notification, before its turn may have
        // come.
        if (removeOnChange) command->RemoveObserver(removeOnChange);
    }
    void CommandGone(VCommand* command) override { gone.push_back(command); }
    std::vector<VCommand*> changed;
    std::vector<VCommand*> gone;
    ICommandObserver* removeOnChange = nullptr;
};

TEST_F(Command, ObserversHearEveryChangeOnceAndTheEnd) {
    RecordingObserver first, second;
    {
        VCommand command(4, Str("Italic"), false);
        command.AddObserver(&first);
        command.AddObserver(&first); // listed once
        // A null observer is ignored and takes no place, so the count below is 2.
        command.AddObserver(nullptr);
        command.AddObserver(&second);
        EXPECT_EQ(command.CountObservers(), 2);
        command.SetEnabled(false, true);
        command.SetEnabled(false, true); // unchanged: nobody is told
        command.SetLong(3, true);
        // Two changes out of three calls: one for disabling and one for the value 3.
        EXPECT_EQ(first.changed.size(), 2u);
        EXPECT_EQ(second.changed.size(), 2u);
        EXPECT_EQ(first.changed.front(), &command);
        // An observer taken out by another while the change is told hears nothing of it.
        first.removeOnChange = &second;
        // Observers are told in the order they were added. The first hears the change, going from
        // 2 to 3, and removes the second, which stays at 2. The walk must therefore check that an
        // observer is still listed before calling it, as a removed one may already be destroyed.
        command.NotifyChanged(nullptr, true);
        EXPECT_EQ(first.changed.size(), 3u);
        EXPECT_EQ(second.changed.size(), 2u);
        EXPECT_EQ(command.CountObservers(), 1);
        first.removeOnChange = nullptr;
        command.RemoveObserver(&first);
        command.NotifyChanged(nullptr, true);
        EXPECT_EQ(first.changed.size(), 3u);
        // Listed again so that it hears the end. The first observer is no longer listed by then
        // and hears nothing.
        command.AddObserver(&second);
    }
    EXPECT_TRUE(first.gone.empty());
    ASSERT_EQ(second.gone.size(), 1u);
}

} // namespace
