// Resources, resource files, users and groups, with the host's answers scripted.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "LibraryTest.h"

namespace kztest {
namespace {

using ResourcesUsersTest = LibraryTest;

constexpr uint32_t kType = 0x44415441; // 'DATA'

// A new host handle holding `bytes`.
PA_Handle HandleOf(const std::string& bytes) {
    // Exactly as many bytes as given, with no closing zero. Whoever receives the handle must free
    // it; when it is given as a host answer for a list, that is the library.
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return reinterpret_cast<PA_Handle>(h);
}

std::string Name32(const std::string& name) {
    // A length byte, the text, then zeros up to 32 bytes: "Anna" gives 4, four letters and 27
    // zeros. A name may have at most 31 characters, since a longer one would lengthen the entry
    // and shift those after it.
    std::string entry(32, '\0');
    entry[0] = static_cast<char>(name.size());
    entry.replace(1, name.size(), name);
    return entry;
}

TEST_F(ResourcesUsersTest, CreatingAResourceSendsTheIdOrAsksTheHostToChooseOne) {
    ServeHandles();
    ServeConversions();
    kzfixture::Answer(310, [](EngineBlock& b) {
        // fManyToOne here asks the host to choose the id, which it hands back in fParam2.
        if (b.fManyToOne) b.fParam2 = 1234;
        DisposeHandle(reinterpret_cast<Handle>(b.fHandle)); // the host owns it now
    });
    // The id -1 means "choose one": it is not sent as such but turned into fParam2 0 with
    // fManyToOne 1, and the host's 1234 is returned. An explicit id such as 128 is sent as it is
    // and returned.
    EXPECT_EQ(PA_CreateResource(7, kType, -1, "chosen", "abc", 3), 1234);
    EngineBlock sent = CallsOf(310).back();
    // The recorded block is the one sent, before the answer was written into it, hence 0 and not
    // 1234.
    EXPECT_EQ(+sent.fParam2, 0);
    EXPECT_EQ(+sent.fManyToOne, 1);
    EXPECT_EQ(+sent.fTable, 7);
    EXPECT_EQ(+sent.fParam1, static_cast<intptr_t>(kType));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sent.fName + 1), sent.fName[0]), "chosen");
    EXPECT_EQ(PA_CreateResource(7, kType, 128, "", "abc", 3), 128);
    sent = CallsOf(310).back();
    EXPECT_EQ(+sent.fParam2, 128);
    EXPECT_EQ(+sent.fManyToOne, 0);

    PA_RemoveResourceByID(7, kType, 0);
    sent = CallsOf(311).back();
    // Id 0 goes with an empty name and no handle, so type and id are all that point to the
    // resource.
    EXPECT_EQ(sent.fName[0], 0);
    EXPECT_EQ(+sent.fHandle, nullptr);
}

TEST_F(ResourcesUsersTest, SettingAMissingResourceOnlyAsksForIt) {
    kzfixture::Answer(312, [](EngineBlock& b) { b.fError = -192; });
    PA_SetResource(7, kType, 5, "abc", 3);
    // This host error has no library code of its own here and comes through unchanged.
    EXPECT_EQ(PA_GetLastError(), -192);
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-312}));

    // A resource that exists is resized, filled and written.
    ServeHandles();
    PA_Handle resource = HandleOf("0123456789");
    // The resource stays the host's: the library resizes and fills this same handle, sends it back
    // through 316 and must not free it, which is why the test does so at the end.
    kzfixture::Answer(312, [resource](EngineBlock& b) { b.fHandle = resource; });
    kzfixture::Answer(316, [](EngineBlock&) {});
    PA_SetResource(7, kType, 5, "abc", 3);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    // Dereferenced anew after the call, since shrinking from ten bytes to three may move the
    // block.
    EXPECT_EQ(std::string(*resource, 3), "abc");
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(resource)), 3);
    EXPECT_EQ(+CallsOf(316).back().fHandle, resource);
    DisposeHandle(reinterpret_cast<Handle>(resource));
}

TEST_F(ResourcesUsersTest, ListsCountTheHandleCopyWhenAskedAndFreeIt) {
    ServeHandles();
    ServeConversions();
    // The six bytes are three ids: 00 80 is 128, FF FB is -5 and 01 2C is 300. Their number is
    // given explicitly because the first byte is zero and would end a C string at once.
    kzfixture::Answer(324, [](EngineBlock& b) {
        // As the resource file stores them: big-endian.
        const std::string bytes("\x00\x80\xFF\xFB\x01\x2C", 6);
        b.fHandle = HandleOf(bytes + "x"); // an odd byte left over is ignored
    });
    // With no array to fill, the call just counts; the host still builds its list, so it must be
    // freed here too.
    EXPECT_EQ(PA_GetResourceIDList(7, kType, nullptr), 3);
    int16_t ids[3] = {};
    EXPECT_EQ(PA_GetResourceIDList(7, kType, ids), 3);
    EXPECT_EQ(ids[0], 128);
    EXPECT_EQ(ids[1], -5);
    EXPECT_EQ(ids[2], 300);
    EXPECT_EQ(CallsOf(434).size(), 2u); // each list handle was freed
    EXPECT_EQ(+CallsOf(434).back().fParam1, 2);

    kzfixture::Answer(325, [](EngineBlock& b) {
        b.fHandle = HandleOf(Name32("first") + Name32("caf\x8E"));
        b.fError = 0;
    });
    // Must come before the call: it makes the library turn the Mac byte 8E of the second name into
    // the ANSI byte E9.
    PA_UseAnsiCharacters();
    char names[64] = {};
    EXPECT_EQ(PA_GetResourceNameList(7, kType, names), 2);
    EXPECT_STREQ(names, "first");
    // The caller's array keeps the host's spacing of 32 bytes a name, so two names need 64 bytes.
    EXPECT_STREQ(names + 32, "caf\xE9");
    // No handle: no count.
    kzfixture::Answer(326, [](EngineBlock& b) { b.fError = -1; });
    EXPECT_EQ(PA_GetResourceKindList(7, nullptr), 0);
    EXPECT_EQ(PA_GetLastError(), -1);
}

TEST_F(ResourcesUsersTest, AFilePathReachesTheHostZeroTerminatedAfterItsLengthByte) {
    ServeConversions();
    std::string seen;
    kzfixture::Answer(342, [&seen](EngineBlock& b) {
        // fHandle is no handle here but the address of the first character, with the length byte
        // just before it.
        const char* path = reinterpret_cast<const char*>(b.fHandle);
        seen.assign(path);
        EXPECT_EQ(static_cast<uint8_t>(path[-1]), seen.size());
        EXPECT_EQ(+b.fParam1, 0x5052657A);
        b.fTable = 12;
    });
    // The longest path a length byte can describe.
    const std::string path(255, 'p');
    EXPECT_EQ(PA_OpenResFile(path.c_str()), 12);
    EXPECT_EQ(seen, path);
    kzfixture::Answer(346, [](EngineBlock& b) { b.fError = -48; });
    // The returned number is -1 when the host reports an error, so a caller need not ask for the
    // last error to notice it.
    EXPECT_EQ(PA_CreateResFile("/tmp/x"), -1);
    EXPECT_EQ(PA_GetLastError(), -48);
}

TEST_F(ResourcesUsersTest, ANameIsWrittenOnlyWhenTheHostFoundTheResource) {
    ServeConversions();
    kzfixture::Answer(318, [](EngineBlock& b) { b.fError = -192; });
    char name[256] = "kept";
    PA_GetResourceName(7, kType, 5, name);
    EXPECT_STREQ(name, "kept");
    kzfixture::Answer(318, [](EngineBlock& b) {
        b.fName[0] = 3;
        std::memcpy(b.fName + 1, "abc", 3);
        b.fParam3 = 99;
    });
    PA_GetResourceName(7, kType, 5, name);
    EXPECT_STREQ(name, "abc");
    // The size comes from the same service as the name, out of fParam3.
    EXPECT_EQ(PA_GetResourceSize(7, kType, 5), 99);
}

// The host's user list: three entries by the Designer, two by the Administrator.
void AnswerUsers(int32_t service) {
    kzfixture::Answer(service, [](EngineBlock& b) {
        // fParam1 counts the Designer's entries and fParam2 the Administrator's; the names form
        // one list in that order, so the Administrator's first name is found by skipping three
        // entries.
        b.fParam1 = 3;
        b.fParam2 = 2;
        b.fHandle = HandleOf(Name32("Designer") + Name32("Anna") + Name32("Ben") + Name32("Admin") +
                             Name32("Cleo"));
    });
}

TEST_F(ResourcesUsersTest, UsersAndGroupsAreCountedAndNamedByKind) {
    ServeHandles();
    ServeConversions();
    AnswerUsers(112);
    AnswerUsers(145);
    EXPECT_EQ(PA_CountUsers(eUK_CreatedByDesigner), 3);
    EXPECT_EQ(PA_CountUsers(eUK_CreatedByAdministrator), 2);
    EXPECT_EQ(PA_CountUserGroups(eUK_CreatedByAdministrator), 2);
    char name[256] = "untouched";
    PA_GetIndUserName(1, eUK_CreatedByAdministrator, name);
    EXPECT_STREQ(name, "Admin"); // the fourth entry of the host's list
    PA_GetIndGroupName(3, eUK_CreatedByDesigner, name);
    EXPECT_STREQ(name, "Ben");
    // Past the Administrator's two entries, then below the first: in these cases the caller's text
    // must stay as it was.
    for (int32_t index : {3, 0, -1}) {
        std::strcpy(name, "untouched");
        PA_GetIndUserName(index, eUK_CreatedByAdministrator, name);
        EXPECT_STREQ(name, "untouched") << index;
    }
    // Every call made the host build its list, and the library freed each one.
    size_t freed = 0;
    for (const EngineBlock& b : CallsOf(434))
        freed += b.fParam1 == 2;
    EXPECT_EQ(freed, CallsOf(112).size() + CallsOf(145).size());
    PA_GetIndUserName(1, eUK_CreatedByDesigner, nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);

    // Counts that claim more entries than the handle holds read nothing past it.
    kzfixture::Answer(112, [](EngineBlock& b) {
        // A thousand entries are claimed but the handle has 32 bytes, room for one. The bound must
        // come from the handle's size and not from the count.
        b.fParam1 = 1000;
        b.fHandle = HandleOf(Name32("Only"));
    });
    std::strcpy(name, "untouched");
    PA_GetIndUserName(1000, eUK_CreatedByDesigner, name);
    EXPECT_STREQ(name, "untouched");
}

TEST_F(ResourcesUsersTest, TheCurrentUserAnswersWithTheLastErrorCleared) {
    ServeConversions();
    kzfixture::Answer(403, [](EngineBlock& b) {
        b.fName[0] = 4;
        std::memcpy(b.fName + 1, "Anna", 4);
        b.fError = 5;
    });
    kzfixture::Answer(400, [](EngineBlock& b) {
        b.fParam1 = 2;
        b.fError = 5;
    });
    char name[256] = {};
    PA_GetUserName(name);
    EXPECT_STREQ(name, "Anna");
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_GetCurrentUserID(), 2);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    // This service has no scripted answer, yet the result is 0 and the last error stays clear.
    EXPECT_EQ(PA_CountConnectedUsers(), 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

} // namespace
} // namespace kztest
