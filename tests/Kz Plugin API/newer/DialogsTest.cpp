// The dialog functions of the newer generation through the recording host: names in fUString,
// strings in fUName, texts as Unistrings and pictures as references, the older fields where
// they always were.
#include <cstring>
#include <functional>
#include <string>

#include "NewerLibraryTest.h"
#include "PA_Dialogs.h"

namespace kztest {
namespace {

using DialogsTest = NewerLibraryTest;

constexpr PA_DialKz kDialog = 0x2A;
constexpr int16_t kOtherError = 4001;

std::vector<PA_Unichar> U(const char16_t* text) {
    std::vector<PA_Unichar> units;
    for (; *text; ++text)
        units.push_back(static_cast<PA_Unichar>(*text));
    units.push_back(0);
    return units;
}

std::vector<PA_Unichar> Chars(const std::vector<PA_Unichar>& zeroTerminated) {
    return {zeroTerminated.begin(), zeroTerminated.end() - 1};
}

PA_Unistring Text(int32_t length, uintptr_t characters) {
    return PA_Unistring{length, reinterpret_cast<PA_Unichar*>(characters), 5, 6};
}

// The recorded Unicode blocks of one service.
std::vector<UnicodeEngineBlock> Sent(int32_t service) {
    std::vector<UnicodeEngineBlock> blocks;
    for (const kzfixture::UnicodeCallback& call : kzfixture::UnicodeCalls())
        if (call.selector == -service) blocks.push_back(call.block);
    return blocks;
}

bool SameUnistring(const PA_Unistring& a, const PA_Unistring& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

const std::vector<PA_Unichar> kString = U(u"caf\u00e9");
const PA_Unistring kText = Text(3, 0x7000);

// A function that names a variable, array, list or object, and what else it sends.
struct SendRow {
    const char* function;
    int32_t service;
    std::function<void(const PA_Unichar*)> call;
    std::function<void(const UnicodeEngineBlock&)> check;
    bool keepsError = false;
};

std::vector<SendRow> SendRows() {
    static PA_Unistring text = kText;
    static int16_t ids[] = {1, 2};
    static PA_Rect rect{1, 2, 3, 4};
    return {
        {"PA_DialKzSetVariable", 206,
         [](const PA_Unichar* n) {
             PA_Variable v;
             std::memset(&v, 0, sizeof v);
             v.fType = eVK_Longint;
             PA_DialKzSetVariable(kDialog, n, v);
         },
         [](const UnicodeEngineBlock& b) { EXPECT_NE(Value(b.fBlock.fHandle), nullptr); }},
        {"PA_DialKzSetLong", 208, [](const PA_Unichar* n) { PA_DialKzSetLong(kDialog, n, 77); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(Value(b.fBlock.fLongint), 77); }},
        {"PA_DialKzSetReal", 210, [](const PA_Unichar* n) { PA_DialKzSetReal(kDialog, n, 2.5); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(Value(b.fBlock.fReal), 2.5); }},
        {"PA_DialKzSetString", 212,
         [](const PA_Unichar* n) { PA_DialKzSetString(kDialog, n, kString.data()); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(UpToZero(b.fUName), Chars(kString)); }},
        {"PA_DialKzSetDate", 230,
         [](const PA_Unichar* n) { PA_DialKzSetDate(kDialog, n, 3, 4, 2001); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fDate.fDay), 3);
             EXPECT_EQ(Value(b.fBlock.fDate.fMonth), 4);
             EXPECT_EQ(Value(b.fBlock.fDate.fYear), 2001);
         }},
        {"PA_DialKzSetTime", 338, [](const PA_Unichar* n) { PA_DialKzSetTime(kDialog, n, 3600); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(Value(b.fBlock.fLongint), 3600); }},
        {"PA_DialKzSetText", 308, [](const PA_Unichar* n) { PA_DialKzSetText(kDialog, n, &text); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_TRUE(SameUnistring(b.fUnistring, kText));
             EXPECT_EQ(Value(b.fBlock.fHandle), nullptr);
         }},
        {"PA_DialKzNewArrayString", 228,
         [](const PA_Unichar* n) { PA_DialKzNewArrayString(kDialog, n); }, nullptr},
        {"PA_DialKzNewArrayLong", 239,
         [](const PA_Unichar* n) { PA_DialKzNewArrayLong(kDialog, n); }, nullptr},
        {"PA_DialKzNewArrayPicture", 245,
         [](const PA_Unichar* n) { PA_DialKzNewArrayPicture(kDialog, n); }, nullptr},
        {"PA_DialKzNewArrayReal", 327,
         [](const PA_Unichar* n) { PA_DialKzNewArrayReal(kDialog, n); }, nullptr},
        {"PA_DialKzNewArrayText", 331,
         [](const PA_Unichar* n) { PA_DialKzNewArrayText(kDialog, n); }, nullptr},
        {"PA_DialKzDeleteArrayElements", 243,
         [](const PA_Unichar* n) { PA_DialKzDeleteArrayElements(kDialog, n, 2, 3); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 2);
             EXPECT_EQ(Value(b.fBlock.fParam3), 3);
         }},
        {"PA_DialKzSetArrayLong", 240,
         [](const PA_Unichar* n) { PA_DialKzSetArrayLong(kDialog, n, 9, 4); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 4);
             EXPECT_EQ(Value(b.fBlock.fParam3), 9);
         }},
        {"PA_DialKzSetArrayReal", 328,
         [](const PA_Unichar* n) { PA_DialKzSetArrayReal(kDialog, n, 1.25, 4); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 4);
             EXPECT_EQ(Value(b.fBlock.fReal), 1.25);
         }},
        {"PA_DialKzSetArrayString", 229,
         [](const PA_Unichar* n) { PA_DialKzSetArrayString(kDialog, n, kString.data(), 4); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 4);
             EXPECT_EQ(UpToZero(b.fUName), Chars(kString));
         }},
        {"PA_DialKzSetArrayText", 332,
         [](const PA_Unichar* n) { PA_DialKzSetArrayText(kDialog, n, &text, 4); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 4);
             EXPECT_TRUE(SameUnistring(b.fUnistring, kText));
         }},
        {"PA_DialKzSetArrayPicture", 246,
         [](const PA_Unichar* n) {
             PA_DialKzSetArrayPicture(kDialog, n, reinterpret_cast<PA_PictureRef>(0x5000), 4);
         },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 4);
             EXPECT_EQ(Value(b.fPictureRef), reinterpret_cast<PA_PictureRef>(0x5000));
             EXPECT_EQ(Value(b.fBlock.fHandle), nullptr);
         }},
        {"PA_DialKzSetArrayPictureFromResources", 247,
         [](const PA_Unichar* n) { PA_DialKzSetArrayPictureFromResources(kDialog, n, ids, 2); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fHandle), reinterpret_cast<PA_Handle>(ids));
             EXPECT_EQ(Value(b.fBlock.fParam2), 2);
         }},
        {"PA_DialKzSetArrayTextFromResource", 223,
         [](const PA_Unichar* n) { PA_DialKzSetArrayTextFromResource(kDialog, n, 130); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 0x53545223);
             EXPECT_EQ(Value(b.fBlock.fParam3), 130);
         }},
        {"PA_DialKzSetArrayTextFromTableList", 224,
         [](const PA_Unichar* n) { PA_DialKzSetArrayTextFromTableList(kDialog, n); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(Value(b.fBlock.fParam4), 1); }},
        {"PA_DialKzSetArrayTextFromFieldList", 225,
         [](const PA_Unichar* n) { PA_DialKzSetArrayTextFromFieldList(kDialog, n, 6); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fTable), 6);
             EXPECT_EQ(Value(b.fBlock.fParam4), 1);
         }},
        {"PA_DialKzSetArrayTextFromTTR", 241,
         [](const PA_Unichar* n) { PA_DialKzSetArrayTextFromTTR(kDialog, n, &text); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 0);
             EXPECT_TRUE(SameUnistring(b.fUnistring, kText));
         }},
        {"PA_DialKzNewTableFieldHList", 235,
         [](const PA_Unichar* n) { PA_DialKzNewTableFieldHList(kDialog, n, 5, 1, 1, 0, 1); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fTable), 5);
             EXPECT_EQ(Value(b.fBlock.fField), 1);
             EXPECT_EQ(Value(b.fBlock.fManyToOne), 1);
             EXPECT_EQ(Value(b.fBlock.fOneToMany), 0);
             EXPECT_EQ(Value(b.fBlock.fParam3), 0);
             EXPECT_EQ(Value(b.fBlock.fParam4), 1);
         }},
        {"PA_DialKzDisposeHList", 236,
         [](const PA_Unichar* n) { PA_DialKzDisposeHList(kDialog, n); }, nullptr},
        {"PA_DialKzSetTableFieldHListCurrent", 263,
         [](const PA_Unichar* n) { PA_DialKzSetTableFieldHListCurrent(kDialog, n, 5, 7); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fTable), 5);
             EXPECT_EQ(Value(b.fBlock.fField), 7);
             EXPECT_EQ(Value(b.fBlock.fParam4), 1);
         }},
        {"PA_DialKzSetEnable", 204, [](const PA_Unichar* n) { PA_DialKzSetEnable(kDialog, n, 1); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(Value(b.fBlock.fManyToOne), 1); }},
        {"PA_DialKzSetEnterable", 251,
         [](const PA_Unichar* n) { PA_DialKzSetEnterable(kDialog, n, 1); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(Value(b.fBlock.fManyToOne), 1); }, true},
        {"PA_DialKzShowHideVariable", 232,
         [](const PA_Unichar* n) { PA_DialKzShowHideVariable(kDialog, n, 1); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(Value(b.fBlock.fParam2), 1); }},
        {"PA_DialKzShowHideObject", 337,
         [](const PA_Unichar* n) { PA_DialKzShowHideObject(kDialog, n, 1); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(Value(b.fBlock.fParam2), 1); }},
        {"PA_DialKzSet3StatesCheckBox", 260,
         [](const PA_Unichar* n) { PA_DialKzSet3StatesCheckBox(kDialog, n, 2); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(Value(b.fBlock.fParam2), 2); }},
        {"PA_DialKzSetObjectTitle", 340,
         [](const PA_Unichar* n) { PA_DialKzSetObjectTitle(kDialog, n, kString.data()); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fManyToOne), 0);
             EXPECT_EQ(UpToZero(b.fUName), Chars(kString));
         }},
        {"PA_DialKzUpdateObjectTitle", 341,
         [](const PA_Unichar* n) { PA_DialKzUpdateObjectTitle(kDialog, n); }, nullptr},
        {"PA_DialKzSetEntryFilter", 329,
         [](const PA_Unichar* n) { PA_DialKzSetEntryFilter(kDialog, n, kString.data()); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(UpToZero(b.fUName), Chars(kString)); }},
        {"PA_DialKzSetDisplayFormat", 330,
         [](const PA_Unichar* n) { PA_DialKzSetDisplayFormat(kDialog, n, kString.data()); },
         [](const UnicodeEngineBlock& b) { EXPECT_EQ(UpToZero(b.fUName), Chars(kString)); }},
        {"PA_DialKzSetMin", 252, [](const PA_Unichar* n) { PA_DialKzSetMin(kDialog, n, -1.5); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 1);
             EXPECT_EQ(Value(b.fBlock.fReal), -1.5);
         }},
        {"PA_DialKzSetMax", 253, [](const PA_Unichar* n) { PA_DialKzSetMax(kDialog, n, 9.5); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 1);
             EXPECT_EQ(Value(b.fBlock.fReal), 9.5);
         }},
        {"PA_DialKzSetMinDate", 252,
         [](const PA_Unichar* n) { PA_DialKzSetMinDate(kDialog, n, 1, 2, 1999); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 4);
             EXPECT_EQ(Value(b.fBlock.fDate.fYear), 1999);
         }},
        {"PA_DialKzSetMaxDate", 253,
         [](const PA_Unichar* n) { PA_DialKzSetMaxDate(kDialog, n, 1, 2, 2030); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 4);
             EXPECT_EQ(Value(b.fBlock.fDate.fYear), 2030);
         }},
        {"PA_DialKzSetVariableRect", 393,
         [](const PA_Unichar* n) { PA_DialKzSetVariableRect(kDialog, n, rect); },
         [](const UnicodeEngineBlock& b) { EXPECT_NE(Value(b.fBlock.fParam2), 0); }},
        {"PA_DialKzGetVariableRect", 222,
         [](const PA_Unichar* n) { PA_DialKzGetVariableRect(kDialog, n, &rect); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), reinterpret_cast<intptr_t>(&rect));
         }},
        {"PA_DialKzRedrawExternalArea", 244,
         [](const PA_Unichar* n) { PA_DialKzRedrawExternalArea(kDialog, n); }, nullptr},
        {"PA_DialKzGotoVariable", 416,
         [](const PA_Unichar* n) { PA_DialKzGotoVariable(kDialog, n); }, nullptr},
        {"PA_DialKzHighlightText", 428,
         [](const PA_Unichar* n) { PA_DialKzHighlightText(kDialog, n, 2, 5); },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam2), 2);
             EXPECT_EQ(Value(b.fBlock.fParam3), 5);
             const std::vector<UnicodeEngineBlock> gone = Sent(416);
             ASSERT_EQ(gone.size(), 1u);
             EXPECT_EQ(Value(gone[0].fBlock.fParam3), 5);
         }},
        {"PA_DialKzSetAreaHandler", 221,
         [](const PA_Unichar* n) {
             PA_DialKzSetAreaHandler(kDialog, n, reinterpret_cast<PA_DialAreaHandler>(0x40),
                                     reinterpret_cast<void*>(0x50));
         },
         [](const UnicodeEngineBlock& b) {
             EXPECT_EQ(Value(b.fBlock.fParam4), 0x40);
             EXPECT_EQ(Value(b.fBlock.fHandle), reinterpret_cast<PA_Handle>(0x50));
             EXPECT_EQ(Value(b.fBlock.fParam2), 6642);
         }},
    };
}

TEST_F(DialogsTest, NamedCallsSendTheNameInUStringAndTheirValuesInTheOlderFields) {
    const std::vector<PA_Unichar> longName = Units(300);
    const std::vector<PA_Unichar> kept(longName.begin(), longName.begin() + 255);
    const std::vector<PA_Unichar> shortName = U(u"v\u00e9ntana");
    for (const SendRow& row : SendRows()) {
        SCOPED_TRACE(row.function);
        for (const std::vector<PA_Unichar>* name : {&shortName, &longName}) {
            kzfixture::Reset();
            kzfixture::AnswerUnicode(row.service,
                                     [](UnicodeEngineBlock& b) { b.fBlock.fError = 9; });
            sVirtualStructureMode = 1;
            sErrorCode = kOtherError;
            row.call(name->data());
            const std::vector<UnicodeEngineBlock> sent = Sent(row.service);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(Value(sent[0].fBlock.fParam1), kDialog);
            EXPECT_EQ(UpToZero(sent[0].fUString), name == &longName ? kept : Chars(shortName));
            EXPECT_EQ(sent[0].fUString[255], 0);
            // The older fName is never used for names.
            EXPECT_EQ(sent[0].fBlock.fName[0], 0);
            if (row.check) row.check(sent[0]);
            EXPECT_EQ(PA_GetLastError(), row.keepsError ? kOtherError : int16_t{eER_NoErr});
        }
    }
}

// A function that answers what the host wrote, and how the answer reaches the plug-in.
struct ResultRow {
    const char* function;
    int32_t service;
    std::function<void(UnicodeEngineBlock&)> answer;
    std::function<void()> callAndCheck;
};

std::vector<ResultRow> ResultRows() {
    static const std::vector<PA_Unichar> name = U(u"v1");
    const PA_Unichar* n = name.data();
    return {
        {"PA_DialKzGetVariable", 205,
         [](UnicodeEngineBlock& b) {
             auto* v = reinterpret_cast<PA_Variable*>(b.fBlock.fHandle);
             v->fType = eVK_Longint;
         },
         [n] { EXPECT_EQ(+PA_DialKzGetVariable(kDialog, n).fType, eVK_Longint); }},
        {"PA_DialKzGetLong", 207, [](UnicodeEngineBlock& b) { b.fBlock.fLongint = -8; },
         [n] { EXPECT_EQ(PA_DialKzGetLong(kDialog, n), -8); }},
        {"PA_DialKzGetReal", 209, [](UnicodeEngineBlock& b) { b.fBlock.fReal = 0.5; },
         [n] { EXPECT_EQ(PA_DialKzGetReal(kDialog, n), 0.5); }},
        {"PA_DialKzGetString", 211,
         [](UnicodeEngineBlock& b) { std::memcpy(b.fUName, kString.data(), 2 * kString.size()); },
         [n] {
             PA_Unichar buffer[256] = {};
             PA_DialKzGetString(kDialog, n, buffer);
             EXPECT_EQ(UpToZero(buffer), Chars(kString));
         }},
        {"PA_DialKzGetDate", 231,
         [](UnicodeEngineBlock& b) {
             b.fBlock.fDate = PA_Date{9, 10, 2011};
         },
         [n] {
             int16_t day = 0, month = 0, year = 0;
             PA_DialKzGetDate(kDialog, n, &day, &month, &year);
             EXPECT_EQ(day, 9);
             EXPECT_EQ(month, 10);
             EXPECT_EQ(year, 2011);
             PA_DialKzGetDate(kDialog, n, nullptr, nullptr, nullptr);
         }},
        {"PA_DialKzGetTime", 339, [](UnicodeEngineBlock& b) { b.fBlock.fLongint = 7200; },
         [n] { EXPECT_EQ(PA_DialKzGetTime(kDialog, n), 7200); }},
        {"PA_DialKzGetText", 309, [](UnicodeEngineBlock& b) { b.fUnistring = kText; },
         [n] { EXPECT_TRUE(SameUnistring(PA_DialKzGetText(kDialog, n), kText)); }},
        {"PA_DialKzGetArraySize", 242, [](UnicodeEngineBlock& b) { b.fBlock.fParam2 = 12; },
         [n] { EXPECT_EQ(PA_DialKzGetArraySize(kDialog, n), 12); }},
        {"PA_DialKzGetArrayLong", 219,
         [](UnicodeEngineBlock& b) { b.fBlock.fParam3 = b.fBlock.fParam2 * 10; },
         [n] { EXPECT_EQ(PA_DialKzGetArrayLong(kDialog, n, 3), 30); }},
        {"PA_DialKzGetArrayReal", 217,
         [](UnicodeEngineBlock& b) { b.fBlock.fReal = static_cast<double>(b.fBlock.fParam2) / 4; },
         [n] { EXPECT_EQ(PA_DialKzGetArrayReal(kDialog, n, 3), 0.75); }},
        {"PA_DialKzGetArrayString", 218,
         [](UnicodeEngineBlock& b) {
             if (b.fBlock.fParam2 == 3) std::memcpy(b.fUName, kString.data(), 2 * kString.size());
         },
         [n] {
             PA_Unichar buffer[256] = {};
             PA_DialKzGetArrayString(kDialog, n, buffer, 3);
             EXPECT_EQ(UpToZero(buffer), Chars(kString));
         }},
        {"PA_DialKzGetArrayText", 333,
         [](UnicodeEngineBlock& b) {
             if (b.fBlock.fParam2 == 3) b.fUnistring = kText;
         },
         [n] { EXPECT_TRUE(SameUnistring(PA_DialKzGetArrayText(kDialog, n, 3), kText)); }},
        {"PA_DialKzFindArrayLong", 398,
         [](UnicodeEngineBlock& b) { b.fBlock.fParam2 = b.fBlock.fLongint + b.fBlock.fParam2; },
         [n] { EXPECT_EQ(PA_DialKzFindArrayLong(kDialog, n, 40, 2), 42); }},
        {"PA_DialKzFindArrayReal", 399,
         [](UnicodeEngineBlock& b) { b.fBlock.fParam2 = b.fBlock.fReal == 1.5 ? 6 : -1; },
         [n] { EXPECT_EQ(PA_DialKzFindArrayReal(kDialog, n, 1.5, 1), 6); }},
        {"PA_DialKzGetTableFieldHListCurrent", 238,
         [](UnicodeEngineBlock& b) {
             b.fBlock.fTable = 4;
             b.fBlock.fField = 11;
         },
         [n] {
             int16_t table = 0, field = 0;
             PA_DialKzGetTableFieldHListCurrent(kDialog, n, &table, &field);
             EXPECT_EQ(table, 4);
             EXPECT_EQ(field, 11);
             PA_DialKzGetTableFieldHListCurrent(kDialog, n, nullptr, nullptr);
         }},
        {"PA_DialKzGetLastObject", 405,
         [](UnicodeEngineBlock& b) { std::memcpy(b.fUName, kString.data(), 2 * kString.size()); },
         [] {
             PA_Unichar buffer[256] = {};
             PA_DialKzGetLastObject(kDialog, buffer);
             EXPECT_EQ(UpToZero(buffer), Chars(kString));
         }},
        {"PA_OpenDialog", 201,
         [](UnicodeEngineBlock& b) {
             if (UpToZero(b.fUName) == Chars(U(u"Options"))) b.fBlock.fParam1 = 0x77;
         },
         [] {
             const std::vector<PA_Unichar> form = U(u"Options");
             EXPECT_EQ(PA_OpenDialog(kDialog, form.data(), 1), 0x77);
             const UnicodeEngineBlock sent = Sent(201).at(0);
             EXPECT_EQ(Value(sent.fBlock.fParam4), kDialog);
             EXPECT_EQ(Value(sent.fBlock.fManyToOne), 1);
             EXPECT_EQ(Value(sent.fBlock.fParam3), 5);
             EXPECT_EQ(Value(sent.fBlock.fShort), 1);
             EXPECT_EQ(Value(sent.fBlock.fLongint), 0x36353635);
             EXPECT_EQ(sent.fBlock.fName[0], 0);
         }},
    };
}

TEST_F(DialogsTest, ResultsComeBackFromTheFieldsTheHostWrote) {
    for (const ResultRow& row : ResultRows()) {
        SCOPED_TRACE(row.function);
        kzfixture::Reset();
        kzfixture::AnswerUnicode(row.service, row.answer);
        sErrorCode = kOtherError;
        row.callAndCheck();
        ASSERT_FALSE(Sent(row.service).empty());
        EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    }
}

TEST_F(DialogsTest, UnansweredGettersGiveTheirPresets) {
    const std::vector<PA_Unichar> name = U(u"v1");
    EXPECT_EQ(PA_DialKzGetLong(kDialog, name.data()), 0);
    EXPECT_EQ(PA_DialKzGetReal(kDialog, name.data()), 0.0);
    EXPECT_EQ(+PA_DialKzGetVariable(kDialog, name.data()).fType, eVK_Undefined);
    EXPECT_EQ(PA_OpenDialog(kDialog, name.data(), 0), 0);
    const PA_Unistring empty = PA_DialKzGetText(kDialog, name.data());
    EXPECT_EQ(Value(empty.fLength), 0);
    EXPECT_EQ(Value(empty.fString), nullptr);
    PA_Unichar buffer[256];
    buffer[0] = 'x';
    PA_DialKzGetString(kDialog, name.data(), buffer);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(DialogsTest, DragInfoReadsBothVariableNamesAsUtf16) {
    const std::vector<PA_Unichar> drop = U(u"d\u00e9pot"), drag = U(u"source");
    kzfixture::AnswerUnicode(237, [&](UnicodeEngineBlock& b) {
        std::memcpy(b.fUString, drop.data(), 2 * drop.size());
        std::memcpy(b.fUName, drag.data(), 2 * drag.size());
        b.fBlock.fParam2 = (20 << 16) | 30;
        b.fBlock.fParam3 = 2;
        b.fBlock.fParam4 = 0x55;
        b.fBlock.fLongint = 7;
    });
    PA_Unichar dropName[256] = {}, dragName[256] = {};
    int16_t x = 0, y = 0;
    PA_DialKz from = 0;
    int32_t dropElement = 0, dragElement = 0;
    PA_DialKzGetDragInfo(kDialog, dropName, &x, &y, &from, dragName, &dropElement, &dragElement);
    EXPECT_EQ(UpToZero(dropName), Chars(drop));
    EXPECT_EQ(UpToZero(dragName), Chars(drag));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(from, 0x55);
    EXPECT_EQ(dropElement, 2);
    EXPECT_EQ(dragElement, 7);
    PA_DialKzGetDragInfo(kDialog, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Sent(237).size(), 2u);
}

} // namespace
} // namespace kztest
