// The environment, structure, user and method calls of the newer generation through the
// recording host: names sent in fUName or fUString, names read back from them, paths and texts
// exchanged as Unistrings.
#include <kzmac/MacMemory.h>

#include <cstring>
#include <functional>

#include "NewerLibraryTest.h"

namespace kztest {
namespace {

using NewerFamiliesTest = NewerLibraryTest;

// Service 424's data form as the host serves it: copies out of a handle (4) and new handles
// holding a copy (5).
void ServeData() {
    // Form 4 answers the size in fParam4 and copies bytes when fParam3 holds an address, so a
    // caller may pass zero there to learn the size first. Form 5 takes the size from fParam4 and
    // the bytes from fParam3, and leaves the new handle in fHandle. A block with another form goes
    // back unchanged.
    kzfixture::Answer(424, [](EngineBlock& b) {
        if (b.fParam1 == 4) {
            Handle h = reinterpret_cast<Handle>(b.fHandle);
            const Size size = GetHandleSize(h);
            if (b.fParam3) std::memcpy(reinterpret_cast<void*>(b.fParam3), *h, size);
            b.fParam4 = size;
        } else if (b.fParam1 == 5) {
            Handle h = NewHandle(static_cast<Size>(b.fParam4));
            std::memcpy(*h, reinterpret_cast<const void*>(b.fParam3), b.fParam4);
            b.fHandle = reinterpret_cast<PA_Handle>(h);
        }
    });
}

// A function that reads a name back, the service it asks and the field the name comes from.
struct NameBackRow {
    const char* function;
    int32_t service;
    // True when the host leaves the name in fUString, false for fUName. PA_GetStructureName and
    // PA_GetDataName both ask service 56 and differ in this field alone.
    bool inUString;
    // Wraps the function so that signatures with table numbers or extra outputs fit one loop; the
    // row varies the call, the loop supplies the buffer.
    std::function<void(PA_Unichar*)> call;
};

TEST_F(NewerFamiliesTest, NamesComeBackAsUtf16CutAt255UnitsAndTerminated) {
    const NameBackRow rows[] = {
        {"PA_GetStructureName", 56, false, [](PA_Unichar* b) { PA_GetStructureName(b); }},
        {"PA_GetDataName", 56, true, [](PA_Unichar* b) { PA_GetDataName(b); }},
        {"PA_GetLogName", 137, false, [](PA_Unichar* b) { PA_GetLogName(b); }},
        {"PA_GetKzPreferencesFilename", 115, false,
         [](PA_Unichar* b) { PA_GetKzPreferencesFilename(b); }},
        {"PA_PackageInfo", 169, false,
         [](PA_Unichar* b) { PA_PackageInfo(1, nullptr, nullptr, nullptr, nullptr, b); }},
        {"PA_GetUserName", 403, false, [](PA_Unichar* b) { PA_GetUserName(b); }},
        {"PA_GetTableName", 11, false, [](PA_Unichar* b) { PA_GetTableName(2, b); }},
        {"PA_GetFieldName", 12, false, [](PA_Unichar* b) { PA_GetFieldName(2, 3, b, nullptr); }},
        {"PA_GetFieldList", 131, false, [](PA_Unichar* b) { PA_GetFieldList(2, 3, b); }},
    };
    // Units(255) has 256 elements, the last one zero, which is why the comparison below ends at
    // begin() + 255.
    const std::vector<PA_Unichar> full = Units(255);
    for (const NameBackRow& row : rows) {
        SCOPED_TRACE(row.function);
        kzfixture::Reset();
        // A local copy lets the lambda capture a plain bool by value instead of a reference to the
        // row.
        const bool inUString = row.inUString;
        // The host fills all 256 units: the copy still stops at 255 and adds the zero.
        kzfixture::AnswerUnicode(row.service, [inUString](UnicodeEngineBlock& b) {
            PA_Unichar* field = inUString ? b.fUString : b.fUName;
            for (size_t i = 0; i < 256; ++i)
                field[i] = static_cast<PA_Unichar>('a' + i % 26);
        });
        // The buffer is longer than a name needs and filled with 0xEEEE. Index 255 must turn into
        // the zero and index 256 must keep 0xEEEE, which shows that nothing is written past the
        // terminator.
        std::vector<PA_Unichar> buffer(300, 0xEEEE);
        row.call(buffer.data());
        EXPECT_EQ(UpToZero(buffer.data()),
                  std::vector<PA_Unichar>(full.begin(), full.begin() + 255));
        EXPECT_EQ(buffer[255], 0);
        EXPECT_EQ(buffer[256], 0xEEEE);
        // Counted before the null call below, because the test leaves open whether that call
        // reaches the host.
        ASSERT_EQ(CallsOf(row.service).size(), 1u);
        // A null buffer is left alone without harm.
        row.call(nullptr);
    }
}

// A name that arrives together with an error is thrown away. The buffer starts as "xy", the host
// writes 'T' and answers 4002, and the caller gets an empty text while PA_GetLastError still gives
// 4002.
TEST_F(NewerFamiliesTest, StructureNamesAreEmptiedOnAHostErrorAndKeepIt) {
    kzfixture::AnswerUnicode(11, [](UnicodeEngineBlock& b) {
        b.fUName[0] = 'T';
        b.fUName[1] = 0;
        b.fBlock.fError = 4002;
    });
    PA_Unichar name[256] = {'x', 'y', 0};
    PA_GetTableName(9, name);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(PA_GetLastError(), 4002);
    // Service 12 has no answer here, so the next call is refused. The kind starts at a valid value
    // to make the change to eFK_InvalidFieldKind visible.
    PA_FieldKind kind = PA_FieldKind::eFK_AlphaField;
    PA_GetFieldName(9, 1, name, &kind);
    EXPECT_EQ(kind, PA_FieldKind::eFK_InvalidFieldKind);
}

// The 300-unit name leaves as 255 units and a zero in fUName, and fBlock.fName stays empty. The
// two numbers come back through fTable and fField of the same block.
TEST_F(NewerFamiliesTest, TableAndFieldNumbersSendTheNameInUName) {
    kzfixture::AnswerUnicode(50, [](UnicodeEngineBlock& b) {
        b.fBlock.fTable = 4;
        b.fBlock.fField = 6;
    });
    // Comes before the lookup because the block sent afterwards is expected to carry 911 in
    // fParam4.
    PA_UseVirtualStructure();
    const std::vector<PA_Unichar> longName = Units(300);
    int16_t table = 0, field = 0;
    PA_GetTableAndFieldNumbers(longName.data(), &table, &field);
    EXPECT_EQ(table, 4);
    EXPECT_EQ(field, 6);
    const UnicodeEngineBlock sent = CallsOf(50).at(0);
    EXPECT_EQ(UpToZero(sent.fUName).size(), 255u);
    // The unary plus makes a plain value of the field, as Value does, so EXPECT_EQ binds no
    // reference to a member of the packed block.
    EXPECT_EQ(+sent.fBlock.fName[0], 0);
    EXPECT_EQ(Value(sent.fBlock.fParam4), 911);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

// Builds a Unistring whose four fields can be recognised after a trip through the host. The length
// is a mark, not a measure: Marked(9) still points at one 'p' and a zero, so code that reads
// fLength units from it would run past the array. The characters are static, so the pointer stays
// valid after the return.
PA_Unistring Marked(int32_t length) {
    static PA_Unichar chars[] = {'p', 0};
    PA_Unistring u;
    std::memset(&u, 0, sizeof u);
    u.fLength = length;
    u.fString = chars;
    u.fReserved1 = 5;
    u.fReserved2 = 6;
    return u;
}

struct PathRow {
    const char* function;
    int32_t service;
    // Paths are returned as a structure instead of being written to a buffer, so a row needs a
    // call without arguments.
    std::function<PA_Unistring()> call;
};

// Path functions hand over what the host left in fUnistring, reserved fields included, and do not
// report its error: the host answers 12, yet the last error ends as eER_NoErr.
TEST_F(NewerFamiliesTest, PathsComeBackAsTheHostsWholeUnistring) {
    const PathRow rows[] = {
        {"PA_GetApplicationFullPath", 335, [] { return PA_GetApplicationFullPath(); }},
        {"PA_GetStructureFullPath", 411, [] { return PA_GetStructureFullPath(); }},
        {"PA_GetKzPreferencesFolder", 115, [] { return PA_GetKzPreferencesFolder(); }},
        {"PA_GetKzfolder", 427, [] { return PA_GetKzfolder(PA_FolderKind::eFK_ExtrasFolder, 1); }},
    };
    for (const PathRow& row : rows) {
        SCOPED_TRACE(row.function);
        kzfixture::Reset();
        // Service 115 also serves PA_GetKzPreferencesFilename, which reads fUName. The folder has
        // to come from fUnistring, so that is the field filled here.
        kzfixture::AnswerUnicode(row.service, [](UnicodeEngineBlock& b) {
            b.fUnistring = Marked(1);
            b.fBlock.fError = 12;
        });
        // A leftover error from before the call; ending with eER_NoErr shows that the call cleared
        // it.
        sErrorCode = 77;
        const PA_Unistring path = row.call();
        EXPECT_EQ(path.fLength, 1);
        EXPECT_EQ(path.fString[0], 'p');
        EXPECT_EQ(path.fReserved1, 5);
        EXPECT_EQ(path.fReserved2, 6);
        EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    }
    // This block is still recorded because the row for service 427 is the last one and Reset runs
    // at the start of a row. Moving the row up would make at(0) throw.
    const UnicodeEngineBlock folder = CallsOf(427).at(0);
    EXPECT_EQ(Value(folder.fBlock.fParam2), 1);
    EXPECT_EQ(Value(folder.fBlock.fParam3), 0x474B7A46);
    // Unserved, a path is empty.
    kzfixture::Reset();
    EXPECT_EQ(PA_GetApplicationFullPath().fLength, 0);
    EXPECT_EQ(+PA_GetApplicationFullPath().fString, nullptr);
}

TEST_F(NewerFamiliesTest, MethodTextsTravelAsUnistringsWithNameAndFolder) {
    // An answer that does nothing still counts as serving the service; without it the call would
    // end with eER_CallNotImplemented instead of eER_NoErr.
    kzfixture::AnswerUnicode(32, [](UnicodeEngineBlock&) {});
    kzfixture::AnswerUnicode(30, [](UnicodeEngineBlock& b) { b.fBlock.fError = 3; });
    kzfixture::AnswerUnicode(31, [](UnicodeEngineBlock& b) {
        // Service 31 gets the address of the result variable in fParam1, whereas the variable and
        // array calls further down pass theirs in fHandle. The host fills that variable and
        // PA_ExecuteFunction returns it by value.
        auto* result = reinterpret_cast<PA_Variable*>(b.fBlock.fParam1);
        result->fType = eVK_Longint;
        result->uValue.fLongint = 42;
    });
    PA_Unistring text = Marked(9);
    PA_MethodFlags flags;
    std::memset(&flags, 0, sizeof flags);
    flags.fInvisible = 1;
    const std::vector<PA_Unichar> name = Units(300);
    const PA_Unichar folder[] = {'F', 0};
    PA_CreateMethod(name.data(), flags, &text, folder);
    // One block carries it all: the name cut to 255 units in fUName, the folder in fUString, the
    // code in fUnistring with its reserved fields, and fInvisible as 1 in fParam2. No handle is
    // made for the text, so fHandle stays null.
    const UnicodeEngineBlock created = CallsOf(32).at(0);
    EXPECT_EQ(UpToZero(created.fUName).size(), 255u);
    EXPECT_EQ(UpToZero(created.fUString), std::vector<PA_Unichar>{'F'});
    EXPECT_EQ(Value(created.fUnistring.fLength), 9);
    EXPECT_EQ(Value(created.fUnistring.fReserved2), 6);
    EXPECT_EQ(Value(created.fBlock.fParam2), 1);
    EXPECT_EQ(Value(created.fBlock.fHandle), nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);

    PA_ExecuteMethod(&text);
    EXPECT_EQ(PA_GetLastError(), 3);
    EXPECT_EQ(Value(CallsOf(30).at(0).fUnistring.fLength), 9);

    const PA_Variable result = PA_ExecuteFunction(&text);
    EXPECT_EQ(+result.fType, eVK_Longint);
    EXPECT_EQ(Value(result.uValue.fLongint), 42);
    // A null text sends an empty Unistring.
    PA_ExecuteMethod(nullptr);
    EXPECT_EQ(Value(CallsOf(30).at(1).fUnistring.fLength), 0);
}

// The token bytes first become a handle through form 5 of service 424, and the host finds that
// handle in fParam1. It answers the handle's size as the length, so a length of 5 shows that the
// handle was made with the full size of the token array.
TEST_F(NewerFamiliesTest, DetokenizeClearsTheSecondReservedLongAndAnswersTheUnistring) {
    ServeData();
    kzfixture::AnswerUnicode(185, [](UnicodeEngineBlock& b) {
        Handle tokens = reinterpret_cast<Handle>(b.fBlock.fParam1);
        // A failed ASSERT_NE returns from the lambda, so GetHandleSize is not reached with a null
        // handle.
        ASSERT_NE(tokens, nullptr);
        b.fUnistring = Marked(static_cast<int32_t>(GetHandleSize(tokens)));
    });
    const char tokens[5] = {1, 2, 3, 4, 5};
    const PA_Unistring code = PA_Detokenize(tokens, sizeof tokens);
    EXPECT_EQ(code.fLength, 5);
    EXPECT_EQ(code.fReserved1, 5);
    const UnicodeEngineBlock sent = CallsOf(185).at(0);
    // Starts at -1 so that the zero checked below must come from the block that was sent.
    int32_t word = -1;
    std::memcpy(&word, sent.fReserved1 + 4, sizeof word);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);

    // Refused, the code is empty and the error the host's.
    kzfixture::Reset();
    ServeData();
    const PA_Unistring none = PA_Detokenize(tokens, sizeof tokens);
    EXPECT_EQ(none.fLength, 0);
    EXPECT_EQ(+none.fString, nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
}

// The host answers its tokens as a handle in fParam1, and PA_Tokenize copies the bytes out through
// form 4 of service 424 and returns their number, here 3. It is told no buffer size, so the caller
// must provide enough room.
TEST_F(NewerFamiliesTest, TokenizeSendsTheTextAndTakesTheTokensBytes) {
    ServeData();
    kzfixture::AnswerUnicode(82, [](UnicodeEngineBlock& b) {
        Handle made = NewHandle(3);
        std::memcpy(*made, "abc", 3);
        b.fBlock.fParam1 = reinterpret_cast<intptr_t>(made);
    });
    PA_Unistring text = Marked(4);
    char tokens[8] = {};
    EXPECT_EQ(PA_Tokenize(&text, tokens), 3);
    EXPECT_EQ(std::memcmp(tokens, "abc", 3), 0);
    EXPECT_EQ(Value(CallsOf(82).at(0).fUnistring.fLength), 4);
}

// The three getters share service 17 and the three setters share service 18. One answer fills
// fUString, fUnistring and fPictureRef together, and a getter is right when it picks its own
// field.
TEST_F(NewerFamiliesTest, FieldValuesTravelInTheUnicodeArea) {
    static PA_Unichar answer[] = {'v', 'a', 'l', 0};
    kzfixture::AnswerUnicode(17, [](UnicodeEngineBlock& b) {
        // The size includes the zero, four units in all, so the text in fUString is terminated.
        std::memcpy(b.fUString, answer, sizeof answer);
        b.fUnistring = Marked(3);
        b.fPictureRef = reinterpret_cast<void*>(0x1234);
    });
    kzfixture::AnswerUnicode(18, [](UnicodeEngineBlock&) {});
    PA_Unichar value[256] = {};
    PA_GetStringField(1, 2, value);
    EXPECT_EQ(UpToZero(value), (std::vector<PA_Unichar>{'v', 'a', 'l'}));
    EXPECT_EQ(PA_GetTextField(1, 2).fReserved2, 6);
    EXPECT_EQ(PA_GetPictureField(1, 2), reinterpret_cast<void*>(0x1234));

    const std::vector<PA_Unichar> longValue = Units(300);
    PA_SetStringField(3, 4, longValue.data());
    PA_Unistring text = Marked(8);
    PA_SetTextField(3, 4, &text);
    PA_SetPictureField(3, 4, reinterpret_cast<void*>(0x99));
    // The recording keeps the order of the calls: index 0 is the string, 1 the text and 2 the
    // picture. The string is cut to 255 units, while the text keeps its length of 8.
    const std::vector<UnicodeEngineBlock> set = CallsOf(18);
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(+set[0].fBlock.fTable, 3);
    EXPECT_EQ(+set[0].fBlock.fField, 4);
    EXPECT_EQ(UpToZero(set[0].fUString).size(), 255u);
    EXPECT_EQ(Value(set[1].fUnistring.fLength), 8);
    EXPECT_EQ(Value(set[2].fPictureRef), reinterpret_cast<void*>(0x99));
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

// No service is answered here. The string buffer must be emptied although it held "xy", and the
// text and picture getters must return null pointers rather than leftovers.
TEST_F(NewerFamiliesTest, AFieldReadTheHostRefusesGivesNothingAndItsError) {
    PA_Unichar value[4] = {'x', 'y', 0, 0};
    PA_GetStringField(1, 2, value);
    EXPECT_EQ(value[0], 0);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
    EXPECT_EQ(+PA_GetTextField(1, 2).fString, nullptr);
    EXPECT_EQ(PA_GetPictureField(1, 2), nullptr);
}

struct VariableNameRow {
    std::vector<PA_Unichar> name;
    int32_t getService;
    int32_t setService;
    std::vector<PA_Unichar> sent;
};

// The prefix decides the service and is stripped from the name: both "<>v" and the lozenge 0x25CA
// before 'v' go to 125 and 126 as "v". A lone '<' is no prefix, so "<v" stays whole and goes to 19
// and 20.
TEST_F(NewerFamiliesTest, VariableNamesLoseTheirInterprocessPrefix) {
    const VariableNameRow rows[] = {
        {{'v', 0}, 19, 20, {'v'}},
        {{'<', '>', 'v', 0}, 125, 126, {'v'}},
        {{0x25CA, 'v', 0}, 125, 126, {'v'}},
        {{'<', 'v', 0}, 19, 20, {'<', 'v'}},
    };
    for (const VariableNameRow& row : rows) {
        kzfixture::Reset();
        kzfixture::AnswerUnicode(row.getService, [](UnicodeEngineBlock& b) {
            auto* result = reinterpret_cast<PA_Variable*>(b.fBlock.fHandle);
            result->fType = eVK_Real;
            result->uValue.fReal = 2.5;
        });
        kzfixture::AnswerUnicode(row.setService, [](UnicodeEngineBlock&) {});
        const PA_Variable got = PA_GetVariable(row.name.data());
        EXPECT_EQ(+got.fType, eVK_Real);
        // If the name had gone to a different service, at(0) would throw on the empty list, so
        // this line checks the choice of service as well as the name.
        EXPECT_EQ(UpToZero(CallsOf(row.getService).at(0).fUName), row.sent);
        PA_SetVariable(row.name.data(), got, 1);
        const UnicodeEngineBlock set = CallsOf(row.setService).at(0);
        EXPECT_EQ(UpToZero(set.fUName), row.sent);
        EXPECT_EQ(+set.fBlock.fClearOldVariable, 1);
    }
    // Unserved, the variable stays undefined.
    kzfixture::Reset();
    EXPECT_EQ(+PA_GetVariable(nullptr).fType, eVK_Undefined);
}

struct CountRow {
    const char* how;
    int32_t service;
    bool newerAnswer;
    PA_UserKind kind;
    int32_t expected;
};

// A newer host writes the array into the variable at fHandle, an older one answers its list
// handle in fHandle: both count, and what the host made is freed either way.
TEST_F(NewerFamiliesTest, CountsOfUsersAndGroupsFreeWhatEitherHostAnswers) {
    const CountRow rows[] = {
        {"users, newer host", 112, true, eUK_CreatedByDesigner, 3},
        {"users, older host", 112, false, eUK_CreatedByAdministrator, 4},
        {"groups, newer host", 145, true, eUK_CreatedByAdministrator, 4},
        {"groups, older host", 145, false, eUK_CreatedByDesigner, 3},
    };
    for (const CountRow& row : rows) {
        SCOPED_TRACE(row.how);
        kzfixture::Reset();
        // An older host's list is freed through the handle service, so the memory manager must
        // stand behind it. Service 410 is answered by doing nothing, which leaves the newer host's
        // list alive for the test to dispose of.
        ServeHandles();
        kzfixture::Answer(410, [](EngineBlock&) {});
        // Static, so the lambda can use it without a capture. A new handle is made for each row
        // because both branches at the end leave the old one freed.
        static Handle list;
        list = NewHandle(64);
        const bool newer = row.newerAnswer;
        kzfixture::AnswerUnicode(row.service, [newer](UnicodeEngineBlock& b) {
            // Both counts are answered at once, 3 for eUK_CreatedByDesigner and 4 for
            // eUK_CreatedByAdministrator, so reading the wrong field gives a wrong number instead
            // of a zero.
            b.fBlock.fParam1 = 3;
            b.fBlock.fParam2 = 4;
            if (newer) {
                auto* array = reinterpret_cast<PA_Variable*>(b.fBlock.fHandle);
                ASSERT_NE(array, nullptr);
                array->fType = eVK_ArrayUnistring;
                array->uValue.fArray.fData = reinterpret_cast<PA_Handle>(list);
            } else {
                b.fBlock.fHandle = reinterpret_cast<PA_Handle>(list);
            }
        });
        const int32_t count =
            row.service == 112 ? PA_CountUsers(row.kind) : PA_CountUserGroups(row.kind);
        EXPECT_EQ(count, row.expected);
        EXPECT_EQ(PA_GetLastError(), eER_NoErr);
        // The array variable goes back through one call of service 410, and the test then frees
        // the list itself. An older host's list has already been freed by the library, shown by a
        // negative live size, so disposing of it here would free it twice.
        if (newer) {
            ASSERT_EQ(CallsOf(410).size(), 1u);
            DisposeHandle(list);
        } else {
            EXPECT_TRUE(CallsOf(410).empty());
            EXPECT_LT(kzpa::LiveHandleSize(reinterpret_cast<PA_Handle>(list)), 0);
        }
    }
    // Unserved: no count, nothing freed, the host's error.
    kzfixture::Reset();
    EXPECT_EQ(PA_CountUsers(eUK_CreatedByDesigner), 0);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
}

} // namespace
} // namespace kztest
