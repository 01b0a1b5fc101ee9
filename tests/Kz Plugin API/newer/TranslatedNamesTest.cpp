// The newer generation's user and group names, resource name lists, query strings, table
// creation and the text and picture values of a PA_Variable, through the recording host.
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "NewerLibraryTest.h"

namespace kztest {
namespace {

using TranslatedNamesTest = NewerLibraryTest;

std::vector<PA_Unichar> Utf16(const std::string& text) {
    std::vector<PA_Unichar> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

std::string Ascii(const PA_Unichar* units) {
    std::string text;
    for (size_t i = 0; i < 256 && units[i]; ++i)
        text.push_back(static_cast<char>(units[i]));
    return text;
}

std::string MacString(const uint8_t* name) {
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// 675 between the Mac set and UTF-16 for ASCII text, one unit a byte, as much as fits.
void ServeAsciiConversion() {
    kzfixture::AnswerUnicode(675, [](UnicodeEngineBlock& b) {
        const EngineBlock& o = b.fBlock;
        const auto* from = static_cast<const uint8_t*>(b.fRef1);
        auto* to = static_cast<uint8_t*>(b.fRef2);
        int32_t written = 0;
        if (o.fParam2 == ePA_CharSetUTF16 && o.fParam4 == ePA_CharSetMac) {
            for (intptr_t i = 0; i + 1 < o.fParam1 && written < o.fParam3; i += 2)
                to[written++] = from[i];
        } else if (o.fParam2 == ePA_CharSetMac && o.fParam4 == ePA_CharSetUTF16) {
            for (intptr_t i = 0; i < o.fParam1 && written + 2 <= o.fParam3; ++i) {
                const PA_Unichar unit = from[i];
                std::memcpy(to + written, &unit, sizeof unit);
                written += 2;
            }
        } else {
            b.fBlock.fError = -50;
        }
        b.fBlock.fLongint = written;
    });
}

// A handle of 32-byte entries, each a length-byte name.
Handle NameList(const std::vector<std::string>& names) {
    Handle list = NewHandle(static_cast<Size>(32 * names.size()));
    std::memset(*list, 0, 32 * names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        uint8_t* entry = reinterpret_cast<uint8_t*>(*list) + 32 * i;
        entry[0] = static_cast<uint8_t>(names[i].size());
        std::memcpy(entry + 1, names[i].data(), std::min<size_t>(names[i].size(), 31));
    }
    return list;
}

struct ListRow {
    const char* name;
    int32_t service;
    void (*get)(int32_t index, PA_UserKind kind, PA_Unichar* name);
};

const ListRow kListRows[] = {
    {"users", 112, PA_GetIndUserName},
    {"groups", 145, PA_GetIndGroupName},
};

TEST_F(TranslatedNamesTest, IndexedNamesReadAnOlderHostsListAndFreeIt) {
    for (const ListRow& row : kListRows) {
        SCOPED_TRACE(row.name);
        kzfixture::Reset();
        ServeHandles();
        ServeAsciiConversion();
        Handle list = nullptr;
        kzfixture::Answer(row.service, [&list](EngineBlock& b) {
            list = NameList({"ann", "bob", "cy", "dee", "eve"});
            b.fParam1 = 3;
            b.fParam2 = 2;
            b.fHandle = reinterpret_cast<PA_Handle>(list);
            b.fError = 7;
        });
        PA_Unichar name[256];
        std::memset(name, 0xEE, sizeof name);
        row.get(1, eUK_CreatedByAdministrator, name);
        EXPECT_EQ(Ascii(name), "dee");
        EXPECT_EQ(PA_GetLastError(), 7);
        EXPECT_LT(kzpa::LiveHandleSize(reinterpret_cast<PA_Handle>(list)), 0);
        const UnicodeEngineBlock sent = CallsOf(row.service).at(0);
        EXPECT_NE(Value(sent.fBlock.fHandle), nullptr);
        EXPECT_EQ(Value(sent.fBlock.fParam1), 0);
        EXPECT_EQ(Value(sent.fBlock.fParam2), 0);
        EXPECT_EQ(Value(sent.fBlock.fError), 0);

        row.get(3, eUK_CreatedByDesigner, name);
        EXPECT_EQ(Ascii(name), "cy");
        // Outside the entries of the kind, and with a null buffer, nothing is written.
        const int32_t outside[] = {3, 0, -1};
        for (int32_t index : outside) {
            std::memset(name, 0xEE, sizeof name);
            row.get(index, eUK_CreatedByAdministrator, name);
            EXPECT_EQ(name[0], 0xEEEE);
        }
        row.get(1, eUK_CreatedByDesigner, nullptr);
        EXPECT_EQ(CallsOf(row.service).size(), 6u);
        EXPECT_EQ(PA_GetLastError(), 7);
    }
}

// A newer host writes an array of Unistrings into the variable fHandle points to.
TEST_F(TranslatedNamesTest, IndexedNamesReadANewerHostsArrayCutTo255Units) {
    const std::vector<PA_Unichar> long300 = Units(300);
    const std::vector<PA_Unichar> shortName = Utf16("zed");
    for (const ListRow& row : kListRows) {
        SCOPED_TRACE(row.name);
        kzfixture::Reset();
        Handle elements = NewHandle(3 * sizeof(PA_Unistring));
        kzfixture::AnswerUnicode(row.service, [&](UnicodeEngineBlock& b) {
            PA_Unistring items[3] = {};
            items[1] = PA_Unistring{3, const_cast<PA_Unichar*>(shortName.data()), 0, 0};
            items[2] = PA_Unistring{300, const_cast<PA_Unichar*>(long300.data()), 0, 0};
            std::memcpy(*elements, items, sizeof items);
            PA_Variable array;
            std::memset(&array, 0, sizeof array);
            array.fType = eVK_ArrayUnistring;
            array.uValue.fArray.fNbElements = 2;
            array.uValue.fArray.fData = reinterpret_cast<PA_Handle>(elements);
            std::memcpy(b.fBlock.fHandle, &array, sizeof array);
            b.fBlock.fParam1 = 1;
            b.fBlock.fParam2 = 1;
        });
        PA_Unichar name[300];
        std::memset(name, 0xEE, sizeof name);
        row.get(1, eUK_CreatedByAdministrator, name);
        EXPECT_EQ(std::vector<PA_Unichar>(name, name + 255),
                  std::vector<PA_Unichar>(long300.begin(), long300.begin() + 255));
        EXPECT_EQ(name[255], 0);
        EXPECT_EQ(name[256], 0xEEEE);
        row.get(1, eUK_CreatedByDesigner, name);
        EXPECT_EQ(Ascii(name), "zed");
        // The array is the library's to clear.
        EXPECT_EQ(CallsOf(410).size(), 2u);
        EXPECT_EQ(PA_GetLastError(), eER_NoErr);
        DisposeHandle(elements);
    }
}

TEST_F(TranslatedNamesTest, ResourceNameListConvertsEachEntryInto32Units) {
    ServeHandles();
    ServeAsciiConversion();
    Handle list = nullptr;
    kzfixture::Answer(325, [&list](EngineBlock& b) {
        list = NameList({"alpha", std::string(31, 'q')});
        // A length byte past the entry reads as 31 characters.
        (*list)[32] = 40;
        b.fHandle = reinterpret_cast<PA_Handle>(list);
        b.fError = 3;
    });
    std::vector<PA_Unichar> names(3 * 32, 0xEEEE);
    EXPECT_EQ(PA_GetResourceNameList(5, 0x54455854, names.data()), 2);
    EXPECT_EQ(Ascii(names.data()), "alpha");
    EXPECT_EQ(Ascii(names.data() + 32), std::string(31, 'q'));
    EXPECT_EQ(names[63], 0);
    EXPECT_EQ(names[64], 0xEEEE);
    EXPECT_EQ(PA_GetLastError(), 3);
    EXPECT_LT(kzpa::LiveHandleSize(reinterpret_cast<PA_Handle>(list)), 0);
    const UnicodeEngineBlock sent = CallsOf(325).at(0);
    EXPECT_EQ(Value(sent.fBlock.fTable), 5);
    EXPECT_EQ(Value(sent.fBlock.fParam1), 0x54455854);
    EXPECT_EQ(Value(sent.fBlock.fHandle), nullptr);
    EXPECT_EQ(CallsOf(675).size(), 2u);

    // A null buffer counts without converting.
    EXPECT_EQ(PA_GetResourceNameList(5, 0x54455854, nullptr), 2);
    EXPECT_EQ(CallsOf(675).size(), 2u);
}

TEST_F(TranslatedNamesTest, QueryStringConvertsTheStringIntoTheLineCutTo40) {
    ServeHandles();
    ServeAsciiConversion();
    PA_QueryRef ref = PA_OpenQuery(3);
    ASSERT_NE(ref, nullptr);
    const std::vector<PA_Unichar> long300 = Units(300);
    PA_QueryString(ref, 3, 4, eQO_LogicalOR, eQC_IsEqual, long300.data());
    PA_QueryString(ref, 3, 5, eQO_LogicalOR, eQC_Contains, Utf16("abc").data());
    LineBlock lines[2];
    std::memcpy(lines, *ref + sizeof(EngineBlock), sizeof lines);
    EXPECT_EQ(lines[0].fOperator, eQO_NoOperator);
    EXPECT_EQ(lines[0].fField, 4);
    EXPECT_EQ(lines[0].fComparison, eQC_IsEqual);
    EXPECT_EQ(MacString(lines[0].uValue.fString),
              std::string("abcdefghijklmnopqrstuvwxyzabcdefghijklmn"));
    EXPECT_EQ(lines[1].fOperator, eQO_LogicalOR);
    EXPECT_EQ(MacString(lines[1].uValue.fString), "abc");
    // The 300 units reach the conversion as 255, into 40 bytes.
    const UnicodeEngineBlock converted = CallsOf(675).at(0);
    EXPECT_EQ(Value(converted.fBlock.fParam1), 255 * 2);
    EXPECT_EQ(Value(converted.fBlock.fParam2), ePA_CharSetUTF16);
    EXPECT_EQ(Value(converted.fBlock.fParam3), 40);
    EXPECT_EQ(Value(converted.fBlock.fParam4), ePA_CharSetMac);
    PA_DisposeHandle(ref);

    PA_QueryString(nullptr, 3, 4, eQO_NoOperator, eQC_IsEqual, long300.data());
    EXPECT_EQ(PA_GetLastError(), eER_InvalidQueryRef);
    EXPECT_EQ(CallsOf(675).size(), 2u);
}

TEST_F(TranslatedNamesTest, AddFieldPutsTheConvertedNameCutTo31) {
    ServeHandles();
    ServeAsciiConversion();
    PA_TableRef ref = PA_CreateTableRef();
    ASSERT_NE(ref, nullptr);
    const std::vector<PA_Unichar> long300 = Units(300);
    PA_FieldAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.fIndexed = 1;
    PA_AddField(ref, long300.data(), PA_FieldKind::eFK_AlphaField, 20, attributes);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    PA_AddField(ref, Utf16("Name").data(), PA_FieldKind::eFK_TextField, 0, attributes);
    int16_t count = 0;
    std::memcpy(&count, *ref, sizeof count);
    EXPECT_EQ(count, 2);
    PA_FieldBlock fields[2];
    std::memcpy(fields, *ref + 2, sizeof fields);
    EXPECT_EQ(MacString(fields[0].fName), std::string("abcdefghijklmnopqrstuvwxyzabcde"));
    EXPECT_EQ(fields[0].fKind, static_cast<uint8_t>(PA_FieldKind::eFK_AlphaField));
    EXPECT_EQ(fields[0].fAlphaLength, 20);
    uint16_t bits = 0;
    std::memcpy(&bits, &fields[0].fAttributes, sizeof bits);
    EXPECT_EQ(bits, eFA_Indexed);
    EXPECT_EQ(MacString(fields[1].fName), "Name");
    const UnicodeEngineBlock converted = CallsOf(675).at(0);
    EXPECT_EQ(Value(converted.fBlock.fParam1), 255 * 2);
    EXPECT_EQ(Value(converted.fBlock.fParam3), 31);
    PA_DisposeHandle(ref);

    PA_AddField(nullptr, long300.data(), PA_FieldKind::eFK_AlphaField, 20, attributes);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidCreateTableRef);
    EXPECT_EQ(CallsOf(675).size(), 2u);
}

TEST_F(TranslatedNamesTest, CreateTableSendsTheNamesInTheUnicodeAreaAndConsumesTheReference) {
    ServeHandles();
    ServeAsciiConversion();
    PA_TableRef ref = PA_CreateTableRef();
    ASSERT_NE(ref, nullptr);
    std::string detail;
    kzfixture::Answer(167, [&detail](EngineBlock& b) {
        const auto* chars = reinterpret_cast<const char*>(*b.fText.fHandle);
        detail.assign(chars, static_cast<size_t>(b.fText.fSize));
        b.fError = 12;
    });
    const std::vector<PA_Unichar> long300 = Units(300);
    PA_CreateTable(ref, long300.data(), Utf16("List").data(), long300.data());
    EXPECT_EQ(PA_GetLastError(), 12);
    const UnicodeEngineBlock sent = CallsOf(167).at(0);
    EXPECT_EQ(UpToZero(sent.fUName),
              std::vector<PA_Unichar>(long300.begin(), long300.begin() + 255));
    EXPECT_EQ(Value(sent.fUName[255]), 0);
    EXPECT_EQ(Ascii(sent.fUString), "List");
    EXPECT_EQ(Value(sent.fBlock.fHandle), ref);
    // The detail template's 81 characters, in the host's set, in fText.
    EXPECT_EQ(detail.size(), 81u);
    EXPECT_EQ(detail.substr(0, 3), "abc");
    EXPECT_LT(kzpa::LiveHandleSize(ref), 0);
    EXPECT_LT(kzpa::LiveHandleSize(Value(sent.fBlock.fText.fHandle)), 0);

    // Without a reference nothing is sent; the template handle made is still freed.
    kzfixture::Reset();
    ServeHandles();
    ServeAsciiConversion();
    PA_CreateTable(nullptr, long300.data(), nullptr, long300.data());
    EXPECT_EQ(PA_GetLastError(), eER_InvalidCreateTableRef);
    EXPECT_TRUE(CallsOf(167).empty());
    int frees = 0;
    for (const UnicodeEngineBlock& call : CallsOf(434))
        if (call.fBlock.fParam1 == 2) ++frees;
    EXPECT_EQ(frees, 1);
}

// The template handle the library made is the one it frees, whatever the host leaves in fText.
TEST_F(TranslatedNamesTest, CreateTableFreesItsOwnTemplateHandleNotTheHosts) {
    ServeHandles();
    ServeAsciiConversion();
    Handle hosts = NewHandle(4);
    kzfixture::Answer(
        167, [hosts](EngineBlock& b) { b.fText.fHandle = reinterpret_cast<PA_Handle>(hosts); });
    PA_CreateTable(PA_CreateTableRef(), Utf16("T").data(), nullptr, Utf16("Detail").data());
    const UnicodeEngineBlock sent = CallsOf(167).at(0);
    EXPECT_LT(kzpa::LiveHandleSize(Value(sent.fBlock.fText.fHandle)), 0);
    EXPECT_EQ(kzpa::LiveHandleSize(reinterpret_cast<PA_Handle>(hosts)), 4);
    DisposeHandle(hosts);
}

PA_Variable TextVariable(PA_Unichar* chars, int32_t length) {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    PA_Unistring text{length, chars, 11, 12};
    PA_SetTextVariable(&variable, &text);
    return variable;
}

TEST_F(TranslatedNamesTest, TextVariablesHoldAUnistringAndFreeTheOneTheyReplace) {
    PA_Unichar first[] = {'a', 'b', 0};
    PA_Unichar second[] = {'c', 0};
    PA_Variable variable = TextVariable(first, 2);
    EXPECT_EQ(variable.fType, eVK_Unistring);
    PA_Unistring read = PA_GetTextVariable(variable);
    EXPECT_EQ(Value(read.fLength), 2);
    EXPECT_EQ(Value(read.fString), first);
    EXPECT_EQ(Value(read.fReserved1), 11);
    EXPECT_TRUE(CallsOf(614).empty());

    // The same characters again stay; others replace them, the old ones freed through the host.
    PA_Unistring same{2, first, 0, 0};
    PA_SetTextVariable(&variable, &same);
    EXPECT_TRUE(CallsOf(614).empty());
    PA_Unistring other{1, second, 0, 0};
    PA_SetTextVariable(&variable, &other);
    const std::vector<UnicodeEngineBlock> freed = CallsOf(614);
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(Value(freed[0].fUnistring.fString), first);
    EXPECT_EQ(Value(PA_GetTextVariable(variable).fString), second);

    // Another kind reads as an empty Unistring and is not freed when overwritten.
    PA_Variable longint;
    std::memset(&longint, 0, sizeof longint);
    PA_SetLongintVariable(&longint, 0x1234);
    EXPECT_EQ(Value(PA_GetTextVariable(longint).fString), nullptr);
    EXPECT_EQ(Value(PA_GetTextVariable(longint).fLength), 0);
    PA_SetTextVariable(&longint, nullptr);
    EXPECT_EQ(longint.fType, eVK_Unistring);
    EXPECT_EQ(Value(PA_GetTextVariable(longint).fString), nullptr);
    EXPECT_EQ(CallsOf(614).size(), 1u);
    PA_SetTextVariable(nullptr, &other);
}

TEST_F(TranslatedNamesTest, PictureVariablesHoldTheReferenceAndFreeTheOneTheyReplace) {
    int pictures[2];
    PA_PictureRef first = &pictures[0];
    PA_PictureRef second = &pictures[1];
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    PA_SetPictureVariable(&variable, first);
    EXPECT_EQ(variable.fType, eVK_Picture);
    EXPECT_EQ(PA_GetPictureVariable(variable), first);
    EXPECT_TRUE(CallsOf(620).empty());
    PA_SetPictureVariable(&variable, first);
    EXPECT_TRUE(CallsOf(620).empty());
    PA_SetPictureVariable(&variable, second);
    const std::vector<UnicodeEngineBlock> freed = CallsOf(620);
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(Value(freed[0].fPictureRef), first);
    EXPECT_EQ(PA_GetPictureVariable(variable), second);

    PA_Variable text = TextVariable(nullptr, 0);
    EXPECT_EQ(PA_GetPictureVariable(text), nullptr);
    PA_SetPictureVariable(nullptr, second);
    EXPECT_EQ(CallsOf(620).size(), 1u);
}

} // namespace
} // namespace kztest
