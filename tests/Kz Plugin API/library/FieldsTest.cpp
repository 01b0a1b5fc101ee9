// Field access, variables by name and the PA_Variable values a plug-in builds and reads.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "LibraryTest.h"

namespace kztest {
namespace {

class FieldsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ServeHandles();
        ServeConversions();
    }
    static PA_Handle HandleOf(const std::string& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        return reinterpret_cast<PA_Handle>(h);
    }
    static void Free(PA_Handle h) {
        if (kzpa::LiveHandleSize(h) >= 0) DisposeHandle(reinterpret_cast<Handle>(h));
    }
    static PA_Variable Empty() {
        PA_Variable v;
        std::memset(&v, 0, sizeof v);
        return v;
    }
};

// The host's answer to a field read: every value field set, so each reader shows which it reads.
void AnswerField(int16_t error, PA_Handle text, int16_t textSize) {
    kzfixture::Answer(17, [=](EngineBlock& b) {
        b.fError = error;
        b.fReal = 2.5;
        b.fLongint = 123456;
        b.fShort = 0x1FF;
        b.fDate = PA_Date{24, 12, 2026};
        std::memcpy(b.fString,
                    "\x03"
                    "abc",
                    4);
        b.fText.fSize = textSize;
        b.fText.fHandle = text;
    });
}

TEST_F(FieldsTest, TheFieldReadersSendTheFieldAndReadTheirOwnValue) {
    PA_Handle text = HandleOf("Hello, world");
    AnswerField(0, text, 5);
    EXPECT_EQ(PA_GetRealField(3, 2), 2.5);
    const EngineBlock sent = CallsOf(17).back();
    EXPECT_EQ(+sent.fTable, 3);
    EXPECT_EQ(+sent.fField, 2);
    EXPECT_EQ(kzfixture::Calls().back().selector, -17);
    EXPECT_EQ(PA_GetLongintField(1, 1), 123456);
    EXPECT_EQ(PA_GetTimeField(1, 1), 123456);
    EXPECT_EQ(PA_GetIntegerField(1, 1), 0x1FF);
    EXPECT_EQ(PA_GetBooleanField(1, 1), 0xFF);
    int16_t day = 0, month = 0, year = 0;
    PA_GetDateField(1, 1, &day, &month, &year);
    EXPECT_EQ((std::vector<int16_t>{day, month, year}), (std::vector<int16_t>{24, 12, 2026}));
    PA_GetDateField(1, 1, nullptr, nullptr, nullptr);
    char string[256] = {};
    PA_GetStringField(1, 1, string);
    EXPECT_STREQ(string, "abc");
    // The text's characters alone, not the rest of the host's handle; a null buffer gets the
    // length only. The host's handle is not freed.
    char out[32] = {};
    EXPECT_EQ(PA_GetTextField(1, 1, out), 5);
    EXPECT_STREQ(out, "Hello");
    EXPECT_EQ(PA_GetTextField(1, 1, nullptr), 5);
    EXPECT_EQ(PA_GetBlobHandleField(1, 1), text);
    EXPECT_EQ(PA_GetBlobField(1, 1, out), 12);
    EXPECT_EQ(kzpa::LiveHandleSize(text), 12);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    // A length byte past the 82 bytes of fString gives the 81 characters fString holds.
    kzfixture::Answer(17, [](EngineBlock& b) {
        std::memset(b.fString, 'x', sizeof b.fString);
        b.fString[0] = 200;
    });
    PA_UsePStrings();
    PA_GetStringField(1, 1, string);
    EXPECT_EQ(std::string(string, 82), "\x51" + std::string(81, 'x'));
    PA_UseCStrings();
    // A text size past the host's handle is held to the handle.
    AnswerField(0, text, 500);
    EXPECT_EQ(PA_GetTextField(1, 1, nullptr), 12);
    Free(text);
}

TEST_F(FieldsTest, AFieldErrorGivesEmptyValuesAndTheLastError) {
    PA_Handle picture = HandleOf(std::string("PICT") + std::string("\x01\x00\x02\x00\x03\x00", 6));
    for (int16_t error : {eER_InvalidFileNumber, eER_InvalidFieldNumber, eER_NoCurrentRecord}) {
        AnswerField(error, picture, -1);
        char string[256] = "kept";
        PA_GetStringField(99, 1, string);
        EXPECT_STREQ(string, "");
        EXPECT_EQ(PA_GetLastError(), error);
        EXPECT_EQ(PA_GetTextField(99, 1, string), 0);
        EXPECT_EQ(PA_GetBlobField(99, 1, string), 0);
        EXPECT_EQ(PA_GetBlobHandleField(99, 1), nullptr);
        EXPECT_EQ(PA_GetPictureField(99, 1, string, nullptr), 0);
        PA_PictureInfo info{};
        EXPECT_EQ(PA_GetPictureHandleField(99, 1, &info), nullptr);
        EXPECT_EQ(+info.fMode, 3); // filled in every case
        EXPECT_EQ(PA_GetLastError(), error);
    }
    AnswerField(0, picture, -1);
    char bytes[8] = {};
    PA_PictureInfo info{};
    EXPECT_EQ(PA_GetPictureField(1, 1, bytes, &info), 4);
    EXPECT_EQ(std::string(bytes), "PICT");
    EXPECT_EQ(+info.fHOffset, 2);
    EXPECT_EQ(PA_GetPictureHandleField(1, 1, &info), picture);
    Free(picture);
}

TEST_F(FieldsTest, TheFieldWritersSendTheirValueAndHandOverTheirHandles) {
    kzfixture::Answer(18, [](EngineBlock& b) { b.fError = eER_NoCurrentRecord; });
    PA_SetLongintField(2, 3, -7);
    EXPECT_EQ(PA_GetLastError(), eER_NoCurrentRecord);
    PA_SetTimeField(2, 3, 3600);
    PA_SetIntegerField(2, 3, 0x12345);
    PA_SetBooleanField(2, 3, 0x180);
    PA_SetRealField(2, 3, 0.25);
    PA_SetDateField(2, 3, 1, 2, 2003);
    const std::vector<EngineBlock> sent = CallsOf(18);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(kzfixture::Calls().back().selector, -18);
    for (const EngineBlock& b : sent) {
        EXPECT_EQ(+b.fTable, 2);
        EXPECT_EQ(+b.fField, 3);
        EXPECT_EQ(+b.fHandle, nullptr);
    }
    EXPECT_EQ(+sent[0].fLongint, -7);
    EXPECT_EQ(+sent[1].fLongint, 3600);
    EXPECT_EQ(+sent[2].fShort, 0x2345);
    EXPECT_EQ(+sent[3].fShort, -128); // the low byte, sign-extended
    EXPECT_EQ(+sent[4].fReal, 0.25);
    EXPECT_EQ(+sent[5].fDate.fYear, 2003);

    PA_SetTextField(1, 1, "some text", 9);
    const EngineBlock text = CallsOf(18).back();
    EXPECT_EQ(+text.fText.fSize, 9);
    ASSERT_EQ(kzpa::LiveHandleSize(text.fText.fHandle), 9);
    Free(text.fText.fHandle);
    PA_SetBlobField(1, 1, "blob", 4);
    const EngineBlock blob = CallsOf(18).back();
    EXPECT_EQ(+blob.fText.fSize, -1);
    EXPECT_EQ(kzpa::LiveHandleSize(blob.fText.fHandle), 4);
    Free(blob.fText.fHandle);
    PA_Handle mine = HandleOf("xy");
    PA_SetBlobHandleField(1, 1, mine);
    EXPECT_EQ(+CallsOf(18).back().fText.fHandle, mine);
    EXPECT_EQ(+CallsOf(18).back().fText.fSize, -1);
    PA_SetPictureField(1, 1, "PICT", 4, PA_PictureInfo{0, 0, 1});
    EXPECT_EQ(+CallsOf(18).back().fText.fSize, -1);
    EXPECT_EQ(kzpa::LiveHandleSize(CallsOf(18).back().fText.fHandle), 10);
    Free(CallsOf(18).back().fText.fHandle);
    PA_SetPictureHandleField(1, 1, mine, PA_PictureInfo{0, 0, 1});
    EXPECT_EQ(+CallsOf(18).back().fText.fHandle, mine);
    EXPECT_EQ(kzpa::LiveHandleSize(mine), 8);
    Free(mine);
}

TEST_F(FieldsTest, AStringFieldLongerThanTheBlocksStringIsCutThere) {
    PA_SetStringField(1, 1, std::string(100, 'a').c_str());
    const EngineBlock sent = CallsOf(18).back();
    EXPECT_EQ(sent.fString[0], 81);
    EXPECT_EQ(sent.fString[81], 'a');
    // Nothing after the 82 bytes of fString was written.
    EXPECT_EQ(+sent.fText.fSize, 0);
    EXPECT_EQ(+sent.fText.fHandle, nullptr);
    EXPECT_EQ(+sent.fClearOldVariable, 0);
    EXPECT_EQ(+sent.fNbSearchLines, 0);
    PA_SetStringField(1, 1, "short");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CallsOf(18).back().fString), 6),
              "\x05short");
}

TEST_F(FieldsTest, VariablesByNameUseTheInterprocessServicesForAPrefixedName) {
    struct Row {
        const char* name;
        int32_t get;
        int32_t set;
        std::string sent;
    };
    for (const Row& row :
         {Row{"vCount", 19, 20, "\x06vCount"}, Row{"<>gCount", 125, 126, "\x06gCount"},
          Row{"\xD7gCount", 125, 126, "\x06gCount"}}) {
        kzfixture::Reset();
        ServeConversions();
        kzfixture::Answer(row.get, [](EngineBlock& b) {
            auto* result = reinterpret_cast<PA_Variable*>(b.fHandle);
            result->fType = eVK_Longint;
            result->uValue.fLongint = 42;
        });
        const PA_Variable got = PA_GetVariable(row.name);
        EXPECT_EQ(PA_GetLongintVariable(got), 42) << row.name;
        ASSERT_EQ(CallsOf(row.get).size(), 1u) << row.name;
        EXPECT_EQ(kzfixture::Calls().back().selector, -row.get);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(CallsOf(row.get)[0].fName), 7),
                  row.sent);

        PA_Variable seen = Empty();
        kzfixture::Answer(row.set, [&seen](EngineBlock& b) {
            seen = *reinterpret_cast<PA_Variable*>(b.fHandle);
            b.fError = eER_InvalidFieldNumber;
        });
        PA_Variable value = Empty();
        PA_SetRealVariable(&value, 1.25);
        PA_SetVariable(row.name, value, 0x101);
        ASSERT_EQ(CallsOf(row.set).size(), 1u) << row.name;
        EXPECT_EQ(+CallsOf(row.set)[0].fClearOldVariable, 1);
        EXPECT_EQ(PA_GetRealVariable(seen), 1.25);
        EXPECT_EQ(PA_GetLastError(), eER_InvalidFieldNumber);
    }
    // Unserved: an undefined variable and the host's error.
    kzfixture::Reset();
    ServeConversions();
    EXPECT_EQ(PA_GetVariable("nobody").fType, eVK_Undefined);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
}

TEST_F(FieldsTest, ClearingAVariableSendsItsAddressAndReportsNoError) {
    kzfixture::Answer(410, [](EngineBlock& b) { b.fError = eER_NotEnoughMemory; });
    PA_Variable v = Empty();
    PA_ClearVariable(&v);
    ASSERT_EQ(CallsOf(410).size(), 1u);
    EXPECT_EQ(+CallsOf(410)[0].fParam1, reinterpret_cast<intptr_t>(&v));
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(FieldsTest, TheVariableReadersAnswerOnlyTheirKind) {
    PA_Variable longint = Empty();
    PA_SetLongintVariable(&longint, 77);
    sErrorCode = 4002;
    EXPECT_EQ(PA_GetVariableKind(longint), eVK_Longint);
    EXPECT_EQ(PA_GetLongintVariable(longint), 77);
    EXPECT_EQ(PA_GetRealVariable(longint), 0.0);
    EXPECT_EQ(PA_GetTimeVariable(longint), 0);
    EXPECT_EQ(PA_GetBooleanVariable(longint), 0);
    EXPECT_EQ(PA_GetTextVariable(longint, nullptr), 0);
    EXPECT_EQ(PA_GetBlobHandleVariable(longint), nullptr);
    EXPECT_EQ(PA_CopyPictureHandleVariable(longint), nullptr);
    int16_t day = -1;
    PA_GetDateVariable(longint, &day, nullptr, nullptr);
    EXPECT_EQ(day, -1);
    char string[256] = "kept";
    PA_GetStringVariable(longint, string);
    EXPECT_STREQ(string, "kept");

    // An alpha field value delivers its string; a text writes nothing.
    PA_Variable alpha = Empty();
    alpha.fType = eVK_StringField;
    std::memcpy(alpha.uValue.fStringField.fString,
                "\x05"
                "alpha",
                6);
    PA_GetStringVariable(alpha, string);
    EXPECT_STREQ(string, "alpha");
    PA_Variable text = Empty();
    PA_SetTextVariable(&text, "txt", 3);
    std::strcpy(string, "kept");
    PA_GetStringVariable(text, string);
    EXPECT_STREQ(string, "kept");
    char out[8] = {};
    EXPECT_EQ(PA_GetTextVariable(text, out), 3);
    EXPECT_STREQ(out, "txt");
    EXPECT_EQ(PA_GetLastError(), 4002);
    Free(text.uValue.fText.fHandle);

    PA_Variable values = Empty();
    PA_SetStringVariable(&values, "str");
    EXPECT_EQ(+values.uValue.fString.fSize, 256);
    PA_GetStringVariable(values, string);
    EXPECT_STREQ(string, "str");
    PA_SetDateVariable(&values, 5, 6, 2007);
    int16_t month = 0, year = 0;
    PA_GetDateVariable(values, &day, &month, &year);
    EXPECT_EQ((std::vector<int16_t>{day, month, year}), (std::vector<int16_t>{5, 6, 2007}));
    PA_SetBooleanVariable(&values, 0x101);
    EXPECT_EQ(PA_GetBooleanVariable(values), 1);
    PA_SetTimeVariable(&values, 60);
    EXPECT_EQ(PA_GetTimeVariable(values), 60);
    PA_SetRealVariable(&values, -0.5);
    EXPECT_EQ(PA_GetRealVariable(values), -0.5);
}

TEST_F(FieldsTest, HandleWritersFreeTheHandleTheyReplaceButNotTheOneTheyKeep) {
    PA_Variable blob = Empty();
    PA_SetBlobVariable(&blob, "12345", 5);
    PA_Handle first = PA_GetBlobHandleVariable(blob);
    EXPECT_EQ(+blob.uValue.fBlob.fSize, 5);
    char out[8] = {};
    EXPECT_EQ(PA_GetBlobVariable(blob, out), 5);
    PA_SetBlobHandleVariable(&blob, first);
    EXPECT_EQ(kzpa::LiveHandleSize(first), 5);
    EXPECT_EQ(PA_GetBlobHandleVariable(blob), first);
    PA_SetBlobVariable(&blob, "ab", 2);
    EXPECT_TRUE(DisposedByHost(first));
    Free(PA_GetBlobHandleVariable(blob));

    PA_Variable picture = Empty();
    PA_SetPictureVariable(&picture, "PICT", 4, PA_PictureInfo{7, 8, 9});
    PA_Handle pict = picture.uValue.fPicture.fHandle;
    EXPECT_EQ(+picture.uValue.fPicture.fSize, 10);
    PA_PictureInfo info{};
    EXPECT_EQ(PA_GetPictureHandleVariable(picture, &info), pict);
    EXPECT_EQ(+info.fVOffset, 7);
    PA_Handle copy = PA_CopyPictureHandleVariable(picture);
    ASSERT_EQ(kzpa::LiveHandleSize(copy), 4);
    EXPECT_EQ(std::string(*copy, 4), "PICT");
    Free(copy);
    char bytes[8] = {};
    EXPECT_EQ(PA_GetPictureVariable(picture, bytes, &info), 4);
    PA_SetPictureHandleVariable(&picture, pict, PA_PictureInfo{1, 1, 1});
    EXPECT_EQ(kzpa::LiveHandleSize(pict), 16);
    PA_Handle other = HandleOf("ab");
    PA_SetPictureHandleVariable(&picture, other, PA_PictureInfo{1, 1, 1});
    EXPECT_TRUE(DisposedByHost(pict));
    EXPECT_EQ(+picture.uValue.fPicture.fSize, 8);

    // A picture of its trailer alone has nothing to copy.
    PA_Variable empty = Empty();
    PA_SetPictureVariable(&empty, "", 0, PA_PictureInfo{});
    EXPECT_EQ(PA_CopyPictureHandleVariable(empty), nullptr);
    Free(empty.uValue.fPicture.fHandle);

    // A writer of a kind without a handle frees nothing the variable held.
    PA_SetLongintVariable(&picture, 1);
    EXPECT_EQ(kzpa::LiveHandleSize(other), 8);
    Free(other);
}

TEST_F(FieldsTest, CreatedVariablesHoldEmptyValuesInNewHandles) {
    struct Row {
        PA_VariableKind kind;
        int16_t stringSize;
        std::string data; // the data handle's bytes, when it has one; handles shown as 'H'
    };
    const std::string noHandle(sizeof(PA_Handle), '\0');
    for (const Row& row :
         {Row{eVK_ArrayReal, 0, std::string(8, '\0')},
          Row{eVK_ArrayInteger, 0, std::string(2, '\0')},
          Row{eVK_ArrayBoolean, 0, std::string(2, '\0')},
          Row{eVK_ArrayLongint, 0, std::string(4, '\0')},
          Row{eVK_ArrayDate, 0, std::string(6, '\0')},
          Row{eVK_ArrayText, 0, std::string(2, '\0') + "H"}, Row{eVK_ArrayPicture, 0, "H"},
          Row{eVK_ArrayString, 40, std::string("\x28\0", 2) + std::string(40, '\0')}}) {
        const PA_Variable v = PA_CreateVariable(row.kind, row.stringSize);
        EXPECT_EQ(v.fType, row.kind);
        EXPECT_EQ(PA_GetArrayNbElements(v), 0);
        EXPECT_EQ(PA_GetArrayCurrent(v), 0);
        PA_Handle data = v.uValue.fArray.fData;
        const int32_t size = kzpa::LiveHandleSize(data);
        ASSERT_GE(size, 0) << row.kind;
        std::string bytes(*data, static_cast<size_t>(size));
        // Element 0's own handle: new, empty, and shown as H.
        const size_t at = row.data.find('H');
        if (at != std::string::npos) {
            PA_Handle element;
            std::memcpy(&element, bytes.data() + at, sizeof element);
            EXPECT_EQ(kzpa::LiveHandleSize(element), 0) << row.kind;
            bytes.replace(at, sizeof element, "H");
            Free(element);
        }
        EXPECT_EQ(bytes, row.data) << row.kind;
        Free(data);
    }
    for (PA_VariableKind kind : {eVK_Text, eVK_Picture, eVK_Blob}) {
        const PA_Variable v = PA_CreateVariable(kind, 0);
        PA_Handle h = kind == eVK_Text ? v.uValue.fText.fHandle : v.uValue.fBlob.fHandle;
        EXPECT_EQ(kzpa::LiveHandleSize(h), 0) << kind;
        Free(h);
    }
    EXPECT_EQ(+PA_CreateVariable(eVK_String, 30).uValue.fString.fSize, 30);
    EXPECT_EQ(+PA_CreateVariable(eVK_Real, 0).uValue.fReal, 0.0);
    EXPECT_EQ(PA_CreateVariable(eVK_Undefined, 0).fType, eVK_Undefined);
    EXPECT_EQ(+PA_CreateVariable(eVK_Boolean, 0).fFiller, 0);
}

} // namespace
} // namespace kztest
