// Alerts, the character-set conversion, pointer properties, text arrays resized, and the
// picture, XML, main-process and method services, through the recording host.
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "NewerLibraryTest.h"

namespace kztest {
namespace {

using HostServicesTest = NewerLibraryTest;

std::vector<uint8_t> Utf16Bytes(std::initializer_list<PA_Unichar> units) {
    std::vector<uint8_t> bytes(units.size() * 2);
    std::memcpy(bytes.data(), std::data(units), bytes.size());
    return bytes;
}

TEST_F(HostServicesTest, AlertSendsTheMessageInFUStringCutTo255Units) {
    kzfixture::AnswerUnicode(249, [](UnicodeEngineBlock&) {});
    const std::vector<PA_Unichar> longMessage = Units(300);
    PA_Alert(longMessage.data());
    PA_Alert(nullptr);
    const std::vector<UnicodeEngineBlock> sent = CallsOf(249);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(UpToZero(sent[0].fUString),
              std::vector<PA_Unichar>(longMessage.begin(), longMessage.begin() + 255));
    EXPECT_EQ(sent[1].fUString[0], 0);
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-249, -249}));
}

TEST_F(HostServicesTest, CharAlertSendsALengthByteStringAndClearsTheError) {
    std::string seen;
    intptr_t second = 0;
    kzfixture::AnswerUnicode(249, [&](UnicodeEngineBlock& b) {
        const auto* text = reinterpret_cast<const uint8_t*>(b.fBlock.fParam1);
        seen.assign(reinterpret_cast<const char*>(text + 1), text[0]);
        second = b.fBlock.fParam2;
        b.fBlock.fError = 12;
    });
    sErrorCode = 4001;
    PA_CharAlert("Disk full", 3);
    EXPECT_EQ(seen, "Disk full");
    EXPECT_EQ(second, 3);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    const std::string longText(300, 'x');
    PA_CharAlert(longText.c_str(), 0);
    EXPECT_EQ(seen, std::string(254, 'x'));
}

struct ConversionRow {
    const char* what;
    std::vector<uint8_t> source;
    int32_t from, to, targetSize;
    int16_t error;
    std::vector<uint8_t> written;
};

TEST_F(HostServicesTest, ConvertCharsetToCharsetUsesTheHostsFieldsAndAnswersTheBytesWritten) {
    const std::vector<uint8_t> eAcuteEuro = {0xC3, 0xA9, 0xE2, 0x82, 0xAC};
    const ConversionRow rows[] = {
        {"UTF-16 to UTF-8", Utf16Bytes({0xE9, 0x20AC}), 2, -2, 16, 0, eAcuteEuro},
        {"UTF-8 to UTF-16", eAcuteEuro, -2, 2, 16, 0, Utf16Bytes({0xE9, 0x20AC})},
        {"whole characters only", Utf16Bytes({0xE9, 0x20AC}), 2, -2, 4, 0, {0xC3, 0xA9}},
        {"unknown set", Utf16Bytes({0x41}), 2, 9, 16, -50, {}},
        {"negative target size", Utf16Bytes({0x41}), 2, -2, -1, -50, {}},
        {"unreadable source", {0xE2, 0x82}, -2, 2, 16, -108, {}},
    };
    for (const ConversionRow& row : rows) {
        SCOPED_TRACE(row.what);
        kzfixture::Reset();
        std::vector<char> target(16, '\x7F');
        sErrorCode = 4001;
        const int32_t written =
            PA_ConvertCharsetToCharset(reinterpret_cast<const char*>(row.source.data()),
                                       static_cast<int32_t>(row.source.size()), row.from,
                                       target.data(), row.targetSize, row.to);
        EXPECT_EQ(written, static_cast<int32_t>(row.written.size()));
        EXPECT_EQ(PA_GetLastError(), row.error);
        EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + row.written.size()),
                  row.written);
        EXPECT_EQ(target[row.written.size()], '\x7F');
        const UnicodeEngineBlock sent = CallsOf(675).at(0);
        EXPECT_EQ(+sent.fRef1, static_cast<const void*>(row.source.data()));
        EXPECT_EQ(Value(sent.fBlock.fParam1), static_cast<intptr_t>(row.source.size()));
        EXPECT_EQ(Value(sent.fBlock.fParam2), row.from);
        EXPECT_EQ(+sent.fRef2, static_cast<void*>(target.data()));
        EXPECT_EQ(Value(sent.fBlock.fParam3), row.targetSize);
        EXPECT_EQ(Value(sent.fBlock.fParam4), row.to);
    }
}

TEST_F(HostServicesTest, ConvertCharsetToCharsetNeverAnswersMoreThanTheTargetHolds) {
    kzfixture::AnswerUnicode(675, [](UnicodeEngineBlock& b) { b.fBlock.fLongint = 64; });
    char target[8] = {};
    EXPECT_EQ(PA_ConvertCharsetToCharset("abc", 3, -2, target, sizeof target, 2), 0);
}

TEST_F(HostServicesTest, UnifyVarKindMakesOlderTextsUnicodeTexts) {
    const struct {
        PA_VariableKind given, unified;
    } rows[] = {
        {eVK_StringField, eVK_Unistring},
        {eVK_Text, eVK_Unistring},
        {eVK_String, eVK_Unistring},
        {eVK_ArrayText, eVK_ArrayUnistring},
        {eVK_ArrayString, eVK_ArrayUnistring},
        {eVK_Real, eVK_Real},
        {eVK_Longint, eVK_Longint},
        {eVK_Blob, eVK_Blob},
        {eVK_Unistring, eVK_Unistring},
        {eVK_ArrayLongint, eVK_ArrayLongint},
    };
    for (const auto& row : rows)
        EXPECT_EQ(UnifyVarKind(row.given), row.unified) << row.given;
}

TEST_F(HostServicesTest, PointerValuePropertiesOfAVariableComeFromTheHostUnified) {
    kzfixture::AnswerUnicode(662, [](UnicodeEngineBlock& b) {
        b.fBlock.fParam2 = eVK_ArrayString;
        b.fBlock.fParam3 = 80;
        b.fBlock.fParam4 = 12;
    });
    PointerBlock pointer;
    std::memset(&pointer, 0, sizeof pointer);
    pointer.fClass = 1;
    PA_VariableKind kind = eVK_Real;
    int32_t second = 0, third = 0;
    PA_GetPointerValueProperties(&pointer, &kind, &second, &third);
    EXPECT_EQ(kind, eVK_ArrayUnistring);
    EXPECT_EQ(second, 80);
    EXPECT_EQ(third, 12);
    EXPECT_EQ(reinterpret_cast<PA_Pointer>(CallsOf(662).at(0).fBlock.fParam1), &pointer);
    // Null outputs are skipped.
    PA_GetPointerValueProperties(&pointer, nullptr, nullptr, nullptr);
    // No pointer: undefined, and no call.
    kzfixture::Reset();
    kind = eVK_Real;
    PA_GetPointerValueProperties(nullptr, &kind, &second, &third);
    EXPECT_EQ(kind, eVK_Undefined);
    EXPECT_TRUE(kzfixture::Selectors().empty());
}

TEST_F(HostServicesTest, PointerValuePropertiesOfAFieldMapTheFieldType) {
    const struct {
        int32_t fieldType;
        PA_VariableKind kind;
    } rows[] = {{0, eVK_Unistring}, {2, eVK_Unistring}, {1, eVK_Real},     {4, eVK_Date},
                {6, eVK_Boolean},   {8, eVK_Integer},   {9, eVK_Longint},  {10, eVK_Picture},
                {11, eVK_Time},     {30, eVK_Blob},     {7, eVK_Undefined}};
    for (const auto& row : rows) {
        kzfixture::Reset();
        kzfixture::Answer(12, [&](EngineBlock& b) {
            b.fParam1 = row.fieldType;
            b.fParam2 = 40;
        });
        PointerBlock pointer;
        std::memset(&pointer, 0, sizeof pointer);
        pointer.uValue.fTableField.fTable = 2;
        pointer.uValue.fTableField.fField = 3;
        PA_VariableKind kind = eVK_Real;
        int32_t second = 0;
        PA_GetPointerValueProperties(&pointer, &kind, &second, nullptr);
        EXPECT_EQ(kind, row.kind) << row.fieldType;
        EXPECT_EQ(second, 40);
        EXPECT_TRUE(CallsOf(662).empty());
    }
}

TEST_F(HostServicesTest, ResizeArrayKeepsTextArrayElementsAndFreesTheRemovedOnes) {
    ServeHandles();
    std::vector<PA_Unichar*> freed;
    kzfixture::AnswerUnicode(614,
                             [&](UnicodeEngineBlock& b) { freed.push_back(+b.fUnistring.fString); });
    PA_Variable texts;
    std::memset(&texts, 0, sizeof texts);
    ASSERT_EQ(PA_AllocateArrayVariable(&texts, eVK_ArrayUnistring, 3, 0), eER_NoErr);
    PA_Unichar chars[4][2] = {{'a', 0}, {'b', 0}, {'c', 0}, {'d', 0}};
    for (int32_t i = 0; i <= 3; ++i) {
        PA_Unistring ustr{1, chars[i], 0, 0};
        PA_SetStringInArray(texts, i, &ustr);
    }
    freed.clear();
    EXPECT_EQ(PA_GetArrayNbElements(texts), 3);
    PA_ResizeArray(&texts, 1);
    EXPECT_EQ(PA_GetArrayNbElements(texts), 1);
    EXPECT_EQ(freed, (std::vector<PA_Unichar*>{chars[2], chars[3]}));
    PA_ResizeArray(&texts, 5);
    ASSERT_EQ(PA_GetArrayNbElements(texts), 5);
    PA_Unistring element;
    std::memcpy(&element, *texts.uValue.fArray.fData + sizeof(PA_Unistring), sizeof element);
    EXPECT_EQ(+element.fString, chars[1]);
    std::memcpy(&element, *texts.uValue.fArray.fData + 4 * sizeof(PA_Unistring), sizeof element);
    EXPECT_EQ(+element.fString, nullptr);
    EXPECT_EQ(+element.fLength, 0);
    // A negative count is refused.
    PA_ResizeArray(&texts, -1);
    EXPECT_EQ(PA_GetArrayNbElements(texts), 5);
    DisposeHandle(reinterpret_cast<Handle>(texts.uValue.fArray.fData));
}

TEST_F(HostServicesTest, BlobHandleOnlyForABlobVariable) {
    Handle data = NewHandle(4);
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Blob;
    variable.uValue.fBlob.fHandle = reinterpret_cast<PA_Handle>(data);
    EXPECT_EQ(PA_GetBlobHandleVariable(variable), reinterpret_cast<PA_Handle>(data));
    variable.fType = eVK_Picture;
    EXPECT_EQ(PA_GetBlobHandleVariable(variable), nullptr);
    DisposeHandle(data);
}

TEST_F(HostServicesTest, PictureDataAndDuplicatesGoThroughTheHost) {
    kzfixture::AnswerUnicode(671, [](UnicodeEngineBlock& b) {
        for (size_t k = 0; k < sizeof b.fReserved1; ++k)
            b.fReserved1[k] = static_cast<uint8_t>(b.fBlock.fParam1 + k);
        b.fBlock.fError = 7;
    });
    const PA_PictureData data = PA_GetPictureData(40, 5, 6);
    for (size_t k = 0; k < sizeof data.fBytes; ++k)
        EXPECT_EQ(data.fBytes[k], 40 + k);
    EXPECT_EQ(PA_GetLastError(), 7);
    const UnicodeEngineBlock asked = CallsOf(671).at(0);
    EXPECT_EQ(Value(asked.fBlock.fParam2), 5);
    EXPECT_EQ(Value(asked.fBlock.fParam3), 6);

    int copy = 0;
    kzfixture::AnswerUnicode(654, [&](UnicodeEngineBlock& b) {
        if (b.fPictureRef) b.fPictureRef = &copy;
    });
    int original = 0;
    EXPECT_EQ(PA_DuplicatePicture(&original, 0), &copy);
    EXPECT_EQ(PA_DuplicatePicture(&original, 1), &copy);
    const std::vector<UnicodeEngineBlock> sent = CallsOf(654);
    EXPECT_EQ(Value(sent.at(0).fBlock.fParam1), 1);
    EXPECT_EQ(Value(sent.at(1).fBlock.fParam1), 0);
    EXPECT_EQ(+sent.at(0).fPictureRef, &original);
}

void Noop(void*) {}

TEST_F(HostServicesTest, XmlMainProcessAndModifyMethodCarryTheirArguments) {
    kzfixture::AnswerUnicode(655, [](UnicodeEngineBlock& b) { b.fBlock.fError = 31; });
    kzfixture::AnswerUnicode(663, [](UnicodeEngineBlock& b) { b.fBlock.fLongint = 99; });
    kzfixture::AnswerUnicode(672, [](UnicodeEngineBlock& b) { b.fBlock.fError = 32; });
    PA_Unichar xml[] = {'<', 'a', '/', '>', 0};
    const PA_Unistring text{4, xml, 0, 0};
    PA_CreateElementsFromXMLDefinition(&text);
    EXPECT_EQ(PA_GetLastError(), 31);
    EXPECT_EQ(+CallsOf(655).at(0).fUnistring.fString, xml);

    int data = 0;
    EXPECT_EQ(PA_RunInMainProcess(Noop, &data), 99);
    const UnicodeEngineBlock run = CallsOf(663).at(0);
    EXPECT_EQ(+run.fRef1, reinterpret_cast<void*>(&Noop));
    EXPECT_EQ(+run.fRef2, &data);

    const std::vector<PA_Unichar> name = Units(300);
    PA_ModifyMethod(name.data(), &text);
    EXPECT_EQ(PA_GetLastError(), 32);
    const UnicodeEngineBlock modified = CallsOf(672).at(0);
    EXPECT_EQ(UpToZero(modified.fUName).size(), 255u);
    EXPECT_EQ(+modified.fUnistring.fString, xml);
    EXPECT_EQ(+modified.fUnistring.fLength, 4);
}

} // namespace
} // namespace kztest
