// What the access tests share: a fixture with a structure file of its own in a temporary
// folder, password tables written by hand from their stored layout, and stand-ins for the
// layers above (the shell's process records, the dialogs' lists and alerts).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PseudoTestSupport.h"
#include "access/AccessServices.h"
#include "storage/Tables.h"

class CPseudoResFile;
class VSecurityToken;

namespace kzaccesstest {

using kztest::Bytes;

// The built-in keys, written out here so that the goldens do not come from the code under test.
extern const Bytes kDefaultTableKey;    // 10 bytes
extern const Bytes kDefaultPasswordKey; // 11 bytes

// XOR with a repeating key.
Bytes Xor(Bytes bytes, const Bytes& key);

struct User {
    std::string name;
    std::string password; // plain; stored scrambled with the default password key
    std::string secondName;
    bool deleted = false;
    int32_t extra = 0;
};

struct Group {
    std::string name;
    std::vector<int16_t> members;
    int16_t extra = 0;
};

// A 112-byte user record, big-endian, reserved words -1, counter 7, date 1/2/2003.
Bytes UserRecord(const User& user);
// A group entry: the member count, then the record of 36 + 2m bytes.
Bytes GroupEntry(const Group& group);
// The unscrambled resource of one list.
Bytes Table(const std::vector<User>& users, const std::vector<Group>& groups);

struct FieldSpec {
    FieldType type;
    int16_t alphaLength;
    int16_t offset;
    int16_t subtableId = 0;
    // The attribute flags of a field that is no subtable field (kFieldHidden, …).
    uint8_t attributes = 0;
};
// A big-endian 'FIKz' descriptor of the fields, written from the layout: field i is named
// "F" + i.
Handle MakeDescriptor(const std::vector<FieldSpec>& fields, int16_t fixed, int16_t table = 0,
                      bool variable = false, bool subtables = false);

// Records the dialogs' calls: the alerts shown and the list built.
class RecordingDialogs : public IAccessDialogServices {
public:
    void ErrorAlertMessage(int16_t item, OSErr err) override;
    void AccessDeniedAlert() override { ++deniedAlerts; }
    HListRef NewList() override;
    bool AppendListItem(HListRef list, const unsigned char* text, int32_t reference) override;
    void SortList(HListRef list, bool ascending) override;
    bool SetDialogList(void* dialog, const unsigned char* variable, HListRef list) override;
    void DisposeList(HListRef list) override;

    std::vector<std::pair<int16_t, OSErr>> alerts;
    int deniedAlerts = 0;
    // The items of the one list, "name=id".
    std::vector<std::string> items;
    bool sorted = false;
    std::string storedIn;
    int listsMade = 0, listsDisposed = 0;
};

// The shell's process records as the access layer sees them: a running process (or none), the
// first process, and other processes by kind. Holds one reference to every token installed.
class FakeProcesses : public IAccessProcessServices {
public:
    ~FakeProcesses();
    bool HasCurrentProcess() override { return running; }
    VSecurityToken* CurrentProcessToken() override { return running ? current : nullptr; }
    VSecurityToken* FirstProcessToken() override { return first; }
    bool InstallProcessToken(VSecurityToken* token, bool propagate) override;
    bool StructureIsOpen() override { return structureOpen; }
    // The installed comparison when one is set, else the default.
    uint8_t CompareTextWithPattern(const unsigned char* text,
                                   const unsigned char* pattern) override {
        return compare ? compare(text, pattern)
                       : IAccessProcessServices::CompareTextWithPattern(text, pattern);
    }

    // Releases every token and puts the start state back.
    void Clear();
    // Sets a slot (retains the new token, releases the old one).
    static void Put(VSecurityToken** slot, VSecurityToken* token);

    bool running = true;
    bool structureOpen = true;
    std::function<uint8_t(const unsigned char*, const unsigned char*)> compare;
    VSecurityToken* current = nullptr;
    VSecurityToken* first = nullptr;
    struct Other {
        int32_t kind;
        VSecurityToken* token;
    };
    std::vector<Other> others;
};

// A structure file "Base" (made the structure) with 'PRKz' 0 of version 15, the stand-ins
// installed, and the security manager made. Every test leaves no handle behind.
class AccessTest : public kzpseudotest::PseudoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds or replaces a resource of the structure and writes it.
    void Put(ResType type, int16_t id, const Bytes& data);
    void Remove(ResType type, int16_t id);
    // The resource as the file stores it now.
    Bytes Stored(ResType type, int16_t id);
    // Both password tables, scrambled with the default key.
    void PutTables(const Bytes& list0, const Bytes& list1);
    // Puts the application's resources on the chain (*resources, which the caller closes) and
    // makes the international manager, which names compare through; what the manager keeps
    // from its first use on is not counted as a leak.
    void OpenResourcesWithIntlManager(int16_t* resources);

    CPseudoResFile* structure = nullptr;
    size_t startBytes = 0;
    RecordingDialogs dialogs;
    FakeProcesses processes;
};

} // namespace kzaccesstest
