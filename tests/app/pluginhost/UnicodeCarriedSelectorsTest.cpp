// Older handlers reached through the newer block with what it carries its own way: dialog texts
// as Unistrings, array pictures as picture references, the standard dialogs' UTF-16 strings at
// the block's addresses. What the host made for the crossing is freed; a Unistring or picture
// the host did not make is refused and changes nothing. Also the newer services that sit on a
// host service (the picture copy) and the one refused by rule (a call in the main process).
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BlockUnits.h"
#include "commands/CommandDialogs.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/PluginDialogServices.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"

namespace {

template <typename T> T Value(T v) {
    return v;
}

constexpr PluginDialogRef kDialog = 0x1000;

std::unique_ptr<UnicodeEngineBlock> NewBlock() {
    auto block = std::make_unique<UnicodeEngineBlock>();
    std::memset(block.get(), 0, sizeof *block);
    return block;
}

using kztest::SetUnits;
using kztest::Units;

std::u16string TextOf(const PA_Unistring& s) {
    const PA_Unichar* chars = s.fString;
    const int32_t length = s.fLength;
    return chars ? std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(length))
                 : std::u16string();
}

std::string Bytes(Handle h) {
    return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string("<null>");
}

std::string PText(const uint8_t* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string("<null>");
}

PA_Unistring MakeUnistring(const std::u16string& text) {
    PA_Unistring made{};
    EXPECT_TRUE(newerhost::MakeUnistring(reinterpret_cast<const PA_Unichar*>(text.data()),
                                         int32_t(text.size()), &made));
    return made;
}

// What the dialog service was asked: the call, the variable, the element, the text's bytes
// (Mac set) and the handle it was given.
struct Asked {
    std::string op;
    PluginDialogRef dialog = 0;
    std::string name;
    int64_t element = 0;
    std::string bytes;
    Handle handle = nullptr;
};

class RecordingTexts final : public IPluginDialogServices {
public:
    std::vector<Asked> calls;
    std::string answer; // the text the getters answer (Mac set)

    bool Available() override { return true; }
    Asked& Add(const char* op, PluginDialogRef dialog, const uint8_t* name, Handle h) {
        calls.push_back(Asked{op, dialog, PText(name), 0, Bytes(LiveHandleOf(h)), h});
        return calls.back();
    }
    bool takeText = true; // whether a variable takes the text SetText gives
    bool SetText(PluginDialogRef dialog, const uint8_t* name, Handle text) override {
        Add("SetText", dialog, name, text);
        if (!takeText) return false;
        if (text) DisposeHandle(text);
        return true;
    }
    Handle GetText(PluginDialogRef dialog, const uint8_t* name) override {
        Add("GetText", dialog, name, nullptr);
        Handle h = NewHandle(Size(answer.size()));
        std::memcpy(*h, answer.data(), answer.size());
        return h;
    }
    void SetArrayText(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                      Handle text) override {
        Add("SetArrayText", dialog, name, text).element = element;
    }
    void GetArrayText(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                      Handle into) override {
        Add("GetArrayText", dialog, name, into).element = element;
        SetHandleSize(into, Size(answer.size()));
        std::memcpy(*into, answer.data(), answer.size());
    }
    void SetArrayFromText(PluginDialogRef dialog, const uint8_t* name, Handle text,
                          int32_t mode) override {
        Add("SetArrayFromText", dialog, name, text).element = mode;
    }
    void SetArrayPicture(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                         Handle picture) override {
        Add("SetArrayPicture", dialog, name, picture).element = element;
    }
};

class CarriedDialogTexts : public ::testing::Test {
protected:
    void SetUp() override { SetPluginDialogServices(&fServices); }
    void TearDown() override {
        SetPluginDialogServices(nullptr);
        newerhost::ResetNewerHostObjects();
    }
    std::unique_ptr<UnicodeEngineBlock> DialogBlock(const std::u16string& variable,
                                                    intptr_t element = 0) {
        auto block = NewBlock();
        block->fBlock.fParam1 = kDialog;
        block->fBlock.fParam2 = element;
        block->fBlock.fHandle = reinterpret_cast<PA_Handle>(0x5A5A);
        SetUnits(block->fUString, variable);
        return block;
    }
    RecordingTexts fServices;
};

// A text sent as a Unistring reaches the older handler as a handle of its Mac-set characters;
// the copying handlers' handle is freed after them, the setter's goes to the variable. The
// caller's Unistring stays its own and its fHandle is as it gave it.
TEST_F(CarriedDialogTexts, TextsSentAsUnistringsReachTheHandlersInTheMacSet) {
    struct Row {
        int32_t selector;
        const char* op;
        intptr_t element;
    };
    const Row rows[] = {
        {-308, "SetText", 0},
        {-332, "SetArrayText", 4},
        {-241, "SetArrayFromText", 2},
    };
    for (const Row& row : rows) {
        fServices.calls.clear();
        const PA_Unistring text = MakeUnistring(u"Caf\u00e9 \u20ac 5");
        const int32_t live = newerhost::LiveUnistringCount();
        auto block = DialogBlock(u"vT\u00e9xt", row.element);
        block->fUnistring = text;
        DispatchUnicodeExternCall(row.selector, block.get());
        EXPECT_EQ(+block->fBlock.fError, 0) << row.op;
        ASSERT_EQ(fServices.calls.size(), 1u) << row.op;
        const Asked& asked = fServices.calls[0];
        EXPECT_EQ(asked.op, row.op);
        EXPECT_EQ(asked.dialog, kDialog);
        EXPECT_EQ(asked.name, "vT\x8Ext") << row.op;
        EXPECT_EQ(asked.element, row.element) << row.op;
        EXPECT_EQ(asked.bytes, "Caf\x8E \xDB 5") << row.op;
        EXPECT_EQ(LiveHandleOf(reinterpret_cast<PA_Handle>(asked.handle)), nullptr) << row.op;
        EXPECT_EQ(Value(block->fBlock.fHandle), reinterpret_cast<PA_Handle>(0x5A5A)) << row.op;
        EXPECT_EQ(newerhost::LiveUnistringCount(), live) << row.op;
        EXPECT_EQ(TextOf(block->fUnistring), u"Caf\u00e9 \u20ac 5") << row.op;
    }
}

// An empty Unistring (no characters) sets an empty text: no handle.
TEST_F(CarriedDialogTexts, AnEmptyUnistringSetsNoText) {
    auto block = DialogBlock(u"vText");
    DispatchUnicodeExternCall(-308, block.get());
    EXPECT_EQ(+block->fBlock.fError, 0);
    ASSERT_EQ(fServices.calls.size(), 1u);
    EXPECT_EQ(fServices.calls[0].handle, nullptr);
}

// The texts the handlers answer come back as new Unistrings the host made; the handles of the
// crossing are freed.
TEST_F(CarriedDialogTexts, TextsAnsweredComeBackAsUnistrings) {
    fServices.answer = "\x8E\xDB ok";
    for (int32_t selector : {-309, -333}) {
        fServices.calls.clear();
        const int32_t live = newerhost::LiveUnistringCount();
        auto block = DialogBlock(u"vText", 3);
        DispatchUnicodeExternCall(selector, block.get());
        EXPECT_EQ(+block->fBlock.fError, 0) << selector;
        ASSERT_EQ(fServices.calls.size(), 1u) << selector;
        EXPECT_EQ(TextOf(block->fUnistring), u"\u00e9\u20ac ok") << selector;
        int32_t length = 0;
        EXPECT_NE(newerhost::UnistringUnits(block->fUnistring, &length), nullptr) << selector;
        EXPECT_EQ(newerhost::LiveUnistringCount(), live + 1) << selector;
        EXPECT_EQ(Value(block->fBlock.fHandle), reinterpret_cast<PA_Handle>(0x5A5A)) << selector;
        if (selector == -333) {
            EXPECT_EQ(fServices.calls[0].element, 3);
            EXPECT_EQ(LiveHandleOf(reinterpret_cast<PA_Handle>(fServices.calls[0].handle)),
                      nullptr);
        }
    }
}

// A picture reference reaches the array as the picture's handle, which stays the host's.
TEST_F(CarriedDialogTexts, AnArrayPictureIsThePicturesHandle) {
    const uint8_t data[] = {1, 2, 3, 4};
    Handle picture = newerhost::MakePicture(data, sizeof data);
    ASSERT_NE(picture, nullptr);
    auto block = DialogBlock(u"aPictures", 2);
    block->fPictureRef = picture;
    DispatchUnicodeExternCall(-246, block.get());
    EXPECT_EQ(+block->fBlock.fError, 0);
    ASSERT_EQ(fServices.calls.size(), 1u);
    EXPECT_EQ(fServices.calls[0].handle, picture);
    EXPECT_EQ(fServices.calls[0].element, 2);
    EXPECT_EQ(newerhost::PictureOf(picture), picture);
    EXPECT_EQ(Value(block->fBlock.fHandle), reinterpret_cast<PA_Handle>(0x5A5A));
}

// A Unistring or picture the host did not make is refused before any handler runs: nothing
// freed, nothing asked, the caller's block as it was but for the error.
TEST_F(CarriedDialogTexts, ForgedUnistringsAndPicturesChangeNothing) {
    std::u16string own = u"not the host's";
    Handle ownHandle = NewHandle(16);
    uint8_t notAPicture[16] = {};
    struct Row {
        int32_t selector;
        bool picture;
        void* reference;
    };
    const Row rows[] = {
        {-308, false, own.data()}, {-332, false, own.data()}, {-241, false, own.data()},
        {-246, true, ownHandle},   {-246, true, notAPicture},
    };
    const int32_t strings = newerhost::LiveUnistringCount();
    const int32_t pictures = newerhost::LivePictureCount();
    for (const Row& row : rows) {
        auto block = DialogBlock(u"vText");
        if (row.picture) {
            block->fPictureRef = row.reference;
        } else {
            block->fUnistring.fLength = int32_t(own.size());
            block->fUnistring.fString = static_cast<PA_Unichar*>(row.reference);
        }
        auto expected = NewBlock();
        std::memcpy(expected.get(), block.get(), sizeof *block);
        expected->fBlock.fError = eER_CallNotImplemented;
        DispatchUnicodeExternCall(row.selector, block.get());
        EXPECT_EQ(std::memcmp(block.get(), expected.get(), sizeof *block), 0) << row.selector;
        EXPECT_TRUE(fServices.calls.empty()) << row.selector;
    }
    EXPECT_EQ(own, u"not the host's");
    EXPECT_NE(LiveHandleOf(reinterpret_cast<PA_Handle>(ownHandle)), nullptr);
    EXPECT_EQ(newerhost::LiveUnistringCount(), strings);
    EXPECT_EQ(newerhost::LivePictureCount(), pictures);
    DisposeHandle(ownHandle);
}

// A text no variable takes (a dialog that is not live) is freed by the host that made it.
TEST_F(CarriedDialogTexts, ATextNoVariableTakesIsFreed) {
    fServices.takeText = false;
    const PA_Unistring text = MakeUnistring(u"left");
    auto block = DialogBlock(u"vText");
    block->fUnistring = text;
    DispatchUnicodeExternCall(-308, block.get());
    ASSERT_EQ(fServices.calls.size(), 1u);
    ASSERT_NE(fServices.calls[0].handle, nullptr);
    EXPECT_EQ(LiveHandleOf(reinterpret_cast<PA_Handle>(fServices.calls[0].handle)), nullptr);
    EXPECT_EQ(Value(block->fBlock.fHandle), reinterpret_cast<PA_Handle>(0x5A5A));
}

// The shell's dialogs as the confirmation and the request reach them.
class RecordingShellDialogs final : public IShellDialogs {
public:
    std::vector<std::string> forms;
    std::vector<std::string> texts;
    bool RunFormDialogWithTexts(const unsigned char* formName, WindowRef,
                                const FormDialogText* given, int32_t count,
                                FormDialogExchange*) override {
        forms.push_back(PText(formName));
        for (int32_t i = 0; i < count; ++i)
            texts.push_back(PText(given[i].text));
        return true;
    }
};

class RecordingRequests final : public ICommandDialogs {
public:
    std::vector<std::string> seen; // message, default text, accept, cancel
    std::string entered;           // what the user leaves in the entry (Mac set)
    bool keep = false;             // the entry left as it was shown
    bool accept = true;
    bool RunMessageDialog(const MessageDialogRequest& request, unsigned char* out) override {
        seen = {PText(request.message), PText(request.defaultText), PText(request.acceptTitle),
                PText(request.cancelTitle)};
        const std::string left = keep ? seen[1] : entered;
        out[0] = uint8_t(left.size());
        std::memcpy(out + 1, left.data(), left.size());
        return accept;
    }
};

TEST(CarriedStandardDialogs, AConfirmationShowsTheUtf16MessageInTheMacSet) {
    IShellDialogs* before = &ShellDialogs();
    RecordingShellDialogs dialogs;
    SetShellDialogs(&dialogs);
    PA_Unichar message[256] = {};
    SetUnits(message, u"Delete \u00e9 \u20ac?");
    auto block = NewBlock();
    block->fBlock.fParam1 = reinterpret_cast<intptr_t>(message);
    DispatchUnicodeExternCall(-250, block.get());
    SetShellDialogs(before);
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0], "Delete \x8E \xDB?");
    EXPECT_EQ(Value(block->fBlock.fParam2), 1);
    EXPECT_EQ(Value(block->fBlock.fParam1), reinterpret_cast<intptr_t>(message));
    EXPECT_EQ(Units(message), u"Delete \u00e9 \u20ac?");
}

TEST(CarriedStandardDialogs, ARequestTakesItsFourStringsAndAnswersTheEntryInUtf16) {
    RecordingRequests requests;
    ICommandDialogs* before = SetCommandDialogs(&requests);
    PA_Unichar strings[4][256] = {};
    SetUnits(strings[0], u"Your name \u00e9?");
    SetUnits(strings[1], u"Jos\u00e9");
    SetUnits(strings[2], u"OK \u20ac");
    SetUnits(strings[3], u"Stop");
    requests.entered = "Ren\x8E \xDB";
    auto block = NewBlock();
    block->fBlock.fParam1 = reinterpret_cast<intptr_t>(strings[0]);
    block->fBlock.fParam2 = reinterpret_cast<intptr_t>(strings[1]);
    block->fBlock.fParam3 = reinterpret_cast<intptr_t>(strings[2]);
    block->fBlock.fParam4 = reinterpret_cast<intptr_t>(strings[3]);
    DispatchUnicodeExternCall(-407, block.get());
    EXPECT_EQ(requests.seen,
              (std::vector<std::string>{"Your name \x8E?", "Jos\x8E", "OK \xDB", "Stop"}));
    EXPECT_EQ(+block->fBlock.fManyToOne, 1);
    EXPECT_EQ(Units(strings[1]), u"Ren\u00e9 \u20ac");
    EXPECT_EQ(strings[1][6], 0);
    EXPECT_EQ(Units(strings[0]), u"Your name \u00e9?");
    EXPECT_EQ(Value(block->fBlock.fParam2), reinterpret_cast<intptr_t>(strings[1]));
    EXPECT_EQ(Value(block->fBlock.fParam4), reinterpret_cast<intptr_t>(strings[3]));

    // An entry left as it was keeps the caller's own units, which the Mac set cannot hold.
    SetUnits(strings[1], u"\u4e2d");
    requests.keep = true;
    requests.accept = false;
    DispatchUnicodeExternCall(-407, block.get());
    EXPECT_EQ(+block->fBlock.fManyToOne, 0);
    EXPECT_EQ(Units(strings[1]), u"\u4e2d");
    SetCommandDialogs(before);
}

// The alert of a newer plug-in sends its message in fUString and nothing at fParam1: the host
// shows the string field's zero-terminated text.
TEST(CarriedStandardDialogs, AnAlertShowsTheMessageOfTheStringField) {
    ASSERT_EQ(gCurrentProcessRecord, nullptr);
    const size_t runs = kzplat::DialogRuns().size();
    kzplat::ScriptDialog(1);
    auto block = NewBlock();
    SetUnits(block->fUString, u"Disk full \u00e9");
    DispatchUnicodeExternCall(-249, block.get());
    ASSERT_EQ(kzplat::DialogRuns().size(), runs + 1);
    EXPECT_TRUE(kzplat::DialogRuns().back().alert);
    EXPECT_NE(kzplat::DialogRuns().back().text.find("Disk full"), std::string::npos)
        << kzplat::DialogRuns().back().text;
}

class NewerPictureServices : public ::testing::Test {
protected:
    void TearDown() override { newerhost::ResetNewerHostObjects(); }
};

// 654 gives a new reference to a copy; each is freed on its own through 620.
TEST_F(NewerPictureServices, ADuplicateIsANewPictureOfTheSameBytes) {
    const uint8_t data[] = {9, 8, 7};
    Handle picture = newerhost::MakePicture(data, sizeof data);
    for (intptr_t flag : {0, 1}) {
        auto block = NewBlock();
        block->fPictureRef = picture;
        block->fBlock.fParam1 = flag;
        DispatchUnicodeExternCall(-654, block.get());
        EXPECT_EQ(+block->fBlock.fError, 0);
        Handle copy = newerhost::PictureOf(block->fPictureRef);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, picture);
        EXPECT_EQ(Bytes(copy), Bytes(picture));
        auto dispose = NewBlock();
        dispose->fPictureRef = copy;
        DispatchUnicodeExternCall(-620, dispose.get());
        EXPECT_EQ(+dispose->fBlock.fError, 0);
    }
    EXPECT_EQ(newerhost::LivePictureCount(), 1);
    EXPECT_EQ(newerhost::PictureOf(picture), picture);
}

TEST_F(NewerPictureServices, ADuplicateOfAForgedPictureMakesNothing) {
    uint8_t forged[16] = {};
    Handle foreign = NewHandle(10);
    for (void* reference :
         {static_cast<void*>(forged), static_cast<void*>(foreign), static_cast<void*>(nullptr)}) {
        auto block = NewBlock();
        block->fPictureRef = reference;
        DispatchUnicodeExternCall(-654, block.get());
        EXPECT_EQ(+block->fBlock.fError, eER_CallNotImplemented);
        EXPECT_EQ(Value(block->fPictureRef), reference);
    }
    EXPECT_EQ(newerhost::LivePictureCount(), 0);
    DisposeHandle(foreign);
}

int gMainProcessCalls = 0;
int32_t CountMainProcessCall(void*) {
    ++gMainProcessCalls;
    return 77;
}

// 663 would run an address the plug-in hands over, which the loader's rule forbids: refused,
// never called. The services without a host service to sit on answer -1 too.
TEST(NewerHostRefusals, TheMainProcessCallIsRefusedAndNeverRuns) {
    for (int32_t selector : {-663, 663, -655, -671, -672}) {
        gMainProcessCalls = 0;
        auto block = NewBlock();
        block->fRef1 = reinterpret_cast<void*>(&CountMainProcessCall);
        block->fBlock.fLongint = 5;
        DispatchUnicodeExternCall(selector, block.get());
        EXPECT_EQ(+block->fBlock.fError, eER_CallNotImplemented) << selector;
        EXPECT_EQ(Value(block->fBlock.fLongint), 5) << selector;
        EXPECT_EQ(gMainProcessCalls, 0) << selector;
    }
}

// A newer plug-in's Unistring variables free what the host made when cleared (410).
TEST_F(NewerPictureServices, ClearingUnistringVariablesFreesTheirStrings) {
    PA_Variable single{};
    single.fType = eVK_Unistring;
    const PA_Unistring text = MakeUnistring(u"one");
    std::memcpy(&single.uValue, &text, sizeof text);

    Handle elements = NewHandleClear(3 * sizeof(PA_Unistring));
    for (int i = 1; i <= 2; ++i) {
        const PA_Unistring element = MakeUnistring(i == 1 ? u"a" : u"b");
        std::memcpy(*elements + i * sizeof(PA_Unistring), &element, sizeof element);
    }
    PA_Variable array{};
    array.fType = eVK_ArrayUnistring;
    array.uValue.fArray.fNbElements = 2;
    array.uValue.fArray.fData = reinterpret_cast<PA_Handle>(elements);
    ASSERT_EQ(newerhost::LiveUnistringCount(), 3);

    for (PA_Variable* variable : {&single, &array}) {
        auto block = NewBlock();
        block->fBlock.fParam1 = reinterpret_cast<intptr_t>(variable);
        DispatchUnicodeExternCall(-410, block.get());
        EXPECT_EQ(+block->fBlock.fError, 0);
        EXPECT_EQ(+variable->fType, eVK_Undefined);
    }
    EXPECT_EQ(newerhost::LiveUnistringCount(), 0);
    EXPECT_EQ(LiveHandleOf(reinterpret_cast<PA_Handle>(elements)), nullptr);
}

} // namespace
