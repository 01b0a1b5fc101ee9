/*
 * Builds the password tables, table descriptors and structure file that the access tests work on,
 * and plays the dialogs and processes that the access layer calls. UserRecord and GroupEntry
 * produce big-endian records, Table joins them behind a header, and PutTables encodes two such
 * tables and stores them as resources. The dialogs record what they are asked to do, and the
 * processes hold counted tokens. The fixture's SetUp first lets process-wide state settle, then
 * notes the arena's byte count, and TearDown expects the same count after everything is released.
 */
#include "AccessTestSupport.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>

#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VObject.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace kzaccesstest {

const Bytes kDefaultTableKey = kztest::Hex("5B C3 17 8E 62 A9 3D F0 44 B6");
const Bytes kDefaultPasswordKey = kztest::Hex("C5 2E 91 7B 04 DA 63 B8 1F E7 4C");

// The key repeats over the data, so with a 10-byte key byte 12 is combined with key byte 2. A
// second pass with the same key restores the input. The key must not be empty unless the data is.
Bytes Xor(Bytes bytes, const Bytes& key) {
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= key[i % key.size()];
    return bytes;
}

// The descriptor is a 30-byte header followed by 66 bytes for each field, so three fields take 228
// bytes and the third starts at 162. Fields are named F1, F2 and so on, as strings with a length
// byte.
Handle MakeDescriptor(const std::vector<FieldSpec>& fields, int16_t fixed, int16_t table,
                      bool variable, bool subtables) {
    std::vector<uint8_t> b(30 + 66 * fields.size(), 0);
    FieldWriter w(b.data(), b.size());
    w.Store16BE(0, uint16_t(fields.size()));
    w.Store16BE(6, uint16_t(table));
    w.StoreU8(8, variable);
    w.StoreU8(9, subtables);
    w.Store16BE(22, uint16_t(fixed));
    for (size_t i = 0; i < fields.size(); ++i) {
        uint8_t* f = b.data() + 30 + 66 * i;
        const std::string name = "F" + std::to_string(i + 1);
        f[0] = uint8_t(name.size());
        std::memcpy(f + 1, name.data(), name.size());
        f[32] = uint8_t(fields[i].type);
        Store16BE(f + 34, uint16_t(fields[i].alphaLength));
        Store16BE(f + 36, uint16_t(fields[i].offset));
        // Offset 48 has two uses: a 16-bit table id for a subtable field and a single attribute
        // byte for the others. The attributes given for a subtable field are therefore not stored.
        if (fields[i].type == FieldType::kSubtable)
            Store16BE(f + 48, uint16_t(fields[i].subtableId));
        else
            f[48] = fields[i].attributes;
    }
    return kztest::NewHandleWith(b);
}

namespace {

// Writes the high byte first, whatever the machine's own order: 0x1234 becomes 12 34. The caller
// must have sized the buffer, as nothing is checked here.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, uint16_t(v >> 16));
    Put16(b, at + 2, uint16_t(v));
}

// Writes a length byte and then the text. There is no limit check, so a text longer than its slot
// runs into the next field of the record.
void PutString(Bytes& b, size_t at, const std::string& s) {
    b[at] = uint8_t(s.size());
    std::copy(s.begin(), s.end(), b.begin() + long(at) + 1);
}

} // namespace

// A user takes 112 bytes at fixed offsets. The name has 31 characters of room between its length
// byte at 4 and the password at 36, and the password 15 bytes before the second name at 52.
Bytes UserRecord(const User& user) {
    Bytes r(112, 0);
    // A deleted user is marked by -4444 in the first four bytes, stored in two's complement as
    // FFFFEEA4.
    Put32(r, 0, user.deleted ? uint32_t(-4444) : 0);
    PutString(r, 4, user.name);
    Bytes password(user.password.begin(), user.password.end());
    // The password is encoded by itself, starting at the key's first byte. PutTables later encodes
    // the whole table again with the other key.
    password = Xor(password, kDefaultPasswordKey);
    r[36] = uint8_t(password.size());
    std::copy(password.begin(), password.end(), r.begin() + 37);
    PutString(r, 52, user.secondName);
    // Fills eight 16-bit slots, bytes 84 to 99, with FFFF.
    for (size_t at = 84; at < 100; at += 2)
        Put16(r, at, 0xFFFF);
    Put16(r, 100, 7);
    Put16(r, 102, 1);
    Put16(r, 104, 2);
    Put16(r, 106, 2003);
    Put32(r, 108, uint32_t(user.extra));
    return r;
}

// An entry is a two-byte count, a 36-byte group record and two bytes for each member, so three
// members make 44 bytes. The count is written twice: in front, and again inside the record at
// offset 34.
Bytes GroupEntry(const Group& group) {
    const size_t m = group.members.size();
    Bytes e(2 + 36 + 2 * m, 0);
    Put16(e, 0, uint16_t(m));
    PutString(e, 2, group.name);
    Put16(e, 2 + 32, uint16_t(m));
    Put16(e, 2 + 34, uint16_t(group.extra));
    for (size_t i = 0; i < m; ++i)
        Put16(e, 2 + 36 + 2 * i, uint16_t(group.members[i]));
    return e;
}

// A six-byte header holds a marker and the two counts, and users come before groups. One user and
// no group give 6 + 112 = 118 bytes.
Bytes Table(const std::vector<User>& users, const std::vector<Group>& groups) {
    Bytes t(6, 0);
    Put16(t, 0, 0xA0A0);
    Put16(t, 2, uint16_t(users.size()));
    Put16(t, 4, uint16_t(groups.size()));
    for (const User& u : users) {
        const Bytes r = UserRecord(u);
        t.insert(t.end(), r.begin(), r.end());
    }
    for (const Group& g : groups) {
        const Bytes e = GroupEntry(g);
        t.insert(t.end(), e.begin(), e.end());
    }
    return t;
}

// --- the dialogs ---

void RecordingDialogs::ErrorAlertMessage(int16_t item, OSErr err) {
    alerts.emplace_back(item, err);
}

// The returned reference is just the address of this object; the methods here ignore the list they
// are given. Items are cleared, so they describe the latest list, while the counters run on.
HListRef RecordingDialogs::NewList() {
    ++listsMade;
    items.clear();
    sorted = false;
    return reinterpret_cast<HListRef>(this);
}

bool RecordingDialogs::AppendListItem(HListRef, const unsigned char* text, int32_t reference) {
    // The text starts with its length byte. A three-letter text "Bob" with reference 5 is recorded
    // as "Bob=5".
    items.push_back(std::string(reinterpret_cast<const char*>(text + 1), text[0]) + "=" +
                    std::to_string(reference));
    return true;
}

void RecordingDialogs::SortList(HListRef, bool ascending) {
    sorted = ascending;
}

bool RecordingDialogs::SetDialogList(void*, const unsigned char* variable, HListRef) {
    storedIn.assign(reinterpret_cast<const char*>(variable + 1), variable[0]);
    return true;
}

void RecordingDialogs::DisposeList(HListRef) {
    ++listsDisposed;
}

// --- the processes ---

FakeProcesses::~FakeProcesses() {
    // Lets go of the tokens still held, so that their counts do not outlast the object.
    Clear();
}

// The slots are set to null through Put before the vector is emptied; dropping the entries first
// would lose the pointers without giving up their counts.
void FakeProcesses::Clear() {
    Put(&current, nullptr);
    Put(&first, nullptr);
    for (Other& o : others)
        Put(&o.token, nullptr);
    others.clear();
    running = true;
    structureOpen = true;
    compare = nullptr;
}

void FakeProcesses::Put(VSecurityToken** slot, VSecurityToken* token) {
    AssignCountedReference(slot, token);
}

// When no process is running this returns false before touching a slot. Otherwise the current
// process takes the token, and with propagate so do the others whose kind allows it.
bool FakeProcesses::InstallProcessToken(VSecurityToken* token, bool propagate) {
    if (!running) return false;
    Put(&current, token);
    if (propagate)
        for (Other& o : others)
            if (TokenPropagatesToKind(o.kind)) Put(&o.token, token);
    return true;
}

// --- the fixture ---

void AccessTest::SetUp() {
    PseudoTest::SetUp();
    // What the process keeps from the first use of a structure file on is no leak of a test:
    // every test makes and saves one before counting, since a test of another fixture may have
    // put the process-wide state back meanwhile.
    {
        // One full round of loading and saving a table with a single user, which brings the
        // process-wide state into being before anything is counted.
        CPseudoResFile* file = CreateFile("Warm");
        ASSERT_NE(nullptr, file);
        PseudoSetStructureFile(file);
        const Bytes table = Xor(Table({{"Designer", "", ""}}, {}), kDefaultTableKey);
        ASSERT_TRUE(file->AddResourceFromData(table.data(), int32_t(table.size()),
                                              kzpseudotest::Code("PAKz"), 0, 0));
        ASSERT_TRUE(file->AddResourceFromData(table.data(), int32_t(table.size()),
                                              kzpseudotest::Code("PAKz"), 1, 0));
        PasswordTables tables;
        EXPECT_EQ(noErr, LoadPasswordTables(tables, 1));
        EXPECT_EQ(noErr, SavePasswordChanges(tables));
        DisposePasswordTables(tables);
        // Ends the warm-up's file session and starts a new one, so that the test does not see the
        // warm-up file.
        PseudoTest::TearDown();
        PseudoTest::SetUp();
    }
    // The count is taken after the warm-up and before the structure file is created, so that file
    // must be gone again when TearDown compares.
    startBytes = kzplat::ArenaBytesInUse();
    structure = CreateFile("Base");
    ASSERT_NE(nullptr, structure);
    PseudoSetStructureFile(structure);
    Bytes prefs(78, 0);
    prefs[4] = 15;
    Put(kzpseudotest::Code("PRKz"), 0, prefs);
    // Both services are in place before the security manager is made.
    SetAccessDialogServices(&dialogs);
    SetAccessProcessServices(&processes);
    MakeSecurityManager();
}

// The security manager goes first, while the services are still installed, and the tokens held by
// the processes follow. Bytes are compared last, once the base fixture has closed its files.
void AccessTest::TearDown() {
    DestroySecurityManager();
    processes.Clear();
    SetAccessDialogServices(nullptr);
    SetAccessProcessServices(nullptr);
    PseudoTest::TearDown();
    EXPECT_EQ(startBytes, kzplat::ArenaBytesInUse()) << "a block leaked";
}

// Opens the resources and makes the international manager twice. The first round is undone at once
// to find what stays allocated after a first use; the second is left open for the test.
void AccessTest::OpenResourcesWithIntlManager(int16_t* resources) {
    const size_t cold = kzplat::ArenaBytesInUse();
    *resources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    ASSERT_GE(*resources, 0);
    ASSERT_NE(nullptr, CreateIntlManagerRoot(0));
    DisposeIntlManagerRoot();
    CloseResFile(*resources);
    // What the first round left behind is added to the expected count: if use rose from 1000 to
    // 1200 bytes, startBytes grows by 200 and TearDown does not report it.
    startBytes += kzplat::ArenaBytesInUse() - cold;
    *resources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    ASSERT_GE(*resources, 0);
    ASSERT_NE(nullptr, CreateIntlManagerRoot(0));
}

// A failed assertion here returns from this helper but does not stop the test that called it.
void AccessTest::Put(ResType type, int16_t id, const Bytes& data) {
    ASSERT_TRUE(structure->AddResourceFromData(data.data(), int32_t(data.size()), type, id, 0));
    ASSERT_TRUE(structure->Update());
}

void AccessTest::Remove(ResType type, int16_t id) {
    // The removal by id drops a data handle that was loaded without freeing it: the test
    // takes it first.
    if (Handle h = structure->GetResourceHandle(type, id)) {
        // The handle is detached before it is disposed, so that the file no longer refers to freed
        // memory.
        structure->DetachResource(h);
        DisposeHandle(h);
    }
    // The results are not checked, so removing a resource that does not exist is no failure.
    structure->RemoveResourceByID(type, id, true);
    structure->Update();
}

Bytes AccessTest::Stored(ResType type, int16_t id) {
    // The read gives a separate copy, which is freed here once its bytes have been taken.
    Handle h = structure->ReadResourceCopy(type, id, nullptr);
    Bytes b = kztest::HandleBytes(h);
    if (h) DisposeHandle(h);
    return b;
}

// Takes both tables in plain form and encodes each from the key's first byte, storing them under
// the ids 0 and 1.
void AccessTest::PutTables(const Bytes& list0, const Bytes& list1) {
    Put(kzpseudotest::Code("PAKz"), 0, Xor(list0, kDefaultTableKey));
    Put(kzpseudotest::Code("PAKz"), 1, Xor(list1, kDefaultTableKey));
}

} // namespace kzaccesstest
