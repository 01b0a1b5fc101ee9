// The dialog selectors through the dispatcher: without a dialog service each answers fError -1
// with nothing done; with one, the block's fields reach the service's calls and the answers come
// back in the fields their selectors give. The service here only records what it is asked.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginDialogServices.h"
#include "shell/processes/ProcessRecords.h"

namespace {

template <typename T> T Value(T v) {
    return v;
}

// clang-format off
// The selectors answered by the dialog service.
const std::vector<int> kDialogSelectors = {
    200, 449, 202, 336, 359, 363, 381, 216, 226, 227, 233, 234, 258, 259, 261, 262, 394, 395, 405,
    409, 425, 515, 220, 204, 251, 232, 337, 340, 341, 329, 330, 393, 416, 428, 214, 447, 406, 260,
    205, 206, 207, 208, 209, 210, 211, 212, 230, 231, 338, 339, 308, 309, 213, 228, 331, 239, 327,
    245, 587, 589, 229, 332, 240, 328, 246, 247, 588, 590, 218, 333, 219, 217, 594, 242, 243, 224,
    225, 241, 236, 201, 203, 385, 358, 448, 215, 221, 222, 223, 244, 252, 253, 396, 397, 398, 399,
    516, 360,
};
// clang-format on

constexpr int32_t kMach = 0x4D414348;

std::string Text(const uint8_t* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string("<null>");
}

void PutZ(uint8_t* field, const char* text) {
    std::strcpy(reinterpret_cast<char*>(field), text);
}

void PutP(uint8_t* field, const char* text) {
    field[0] = uint8_t(std::strlen(text));
    std::memcpy(field + 1, text, field[0]);
}

std::string FieldZ(const uint8_t* field) {
    return reinterpret_cast<const char*>(field);
}

// What the service was asked last.
struct Call {
    std::string op;
    PluginDialogRef dialog = 0;
    std::string name;
    std::string text;
    int64_t a = 0, b = 0, c = 0;
    double real = 0;
    const void* p = nullptr;
    const void* q = nullptr;
};

class RecordingServices final : public IPluginDialogServices {
public:
    std::vector<Call> calls;
    Call& Add(const char* op, PluginDialogRef dialog, const uint8_t* name = nullptr) {
        calls.push_back(Call{});
        calls.back().op = op;
        calls.back().dialog = dialog;
        if (name) calls.back().name = Text(name);
        return calls.back();
    }
    const Call& Last() const { return calls.back(); }

    bool Available() override { return true; }
    PluginDialogRef NewDialog(bool own) override {
        Add("NewDialog", 0).a = own;
        return own ? 0x1000 : 0x2000;
    }
    PluginDialogRef OpenDialog(const uint8_t* form, const uint8_t* title, const Rect* rect,
                               int16_t kind, int16_t windowType, bool closeBox,
                               PluginDialogRef record, bool dontShow) override {
        Call& c = Add("OpenDialog", record, form);
        c.text = Text(title);
        c.a = kind;
        c.b = windowType;
        c.c = closeBox * 10 + dontShow;
        if (rect) c.real = rect->top * 1000 + rect->left * 100 + rect->bottom * 10 + rect->right;
        return 0x3000;
    }
    void ModalStep(PluginDialogRef dialog, PluginDialogEventProc proc,
                   PluginDialogStep* step) override {
        Call& c = Add("ModalStep", dialog);
        c.p = reinterpret_cast<const void*>(proc);
        c.a = gCurrentProcessRecord ? gCurrentProcessRecord->currentPlugin : -1;
        PutP(step->hitName, "bOK");
        step->ended = true;
        step->cancelled = false;
    }
    bool HandleEvent(PluginDialogRef dialog, EventRecord* event, PluginDialogEventProc proc,
                     PluginDialogStep* step) override {
        Call& c = Add("HandleEvent", dialog);
        c.a = event->what;
        c.p = reinterpret_cast<const void*>(proc);
        PutP(step->hitName, "bAdd");
        step->hit = true;
        step->ended = true;
        step->cancelled = false;
        return true;
    }
    bool HandleEventEnded(PluginDialogRef dialog, EventRecord* event, PluginDialogEventProc proc,
                          bool* ended) override {
        Call& c = Add("HandleEventEnded", dialog);
        c.a = event->what;
        c.p = reinterpret_cast<const void*>(proc);
        *ended = true;
        return false;
    }
    void CancelValidate(PluginDialogRef dialog, bool cancelled) override {
        Add("CancelValidate", dialog).a = cancelled;
    }
    void AllowResize(PluginDialogRef dialog, bool horizontal, bool allow) override {
        Call& c = Add("AllowResize", dialog);
        c.a = horizontal;
        c.b = allow;
    }
    bool GetLimits(PluginDialogRef dialog, PluginDialogLimits* limits) override {
        Add("GetLimits", dialog);
        *limits = PluginDialogLimits{10, 20, 30, 40};
        return true;
    }
    void SetWindowSize(PluginDialogRef dialog, int32_t w, int32_t h) override {
        Call& c = Add("SetWindowSize", dialog);
        c.a = w;
        c.b = h;
    }
    void SetAreaHandler(PluginDialogRef dialog, const uint8_t* name, void* handler,
                        void* data) override {
        Call& c = Add("SetAreaHandler", dialog, name);
        c.p = handler;
        c.q = data;
    }
    PluginDialogRef SaveVariables(PluginDialogRef dialog) override {
        Add("SaveVariables", dialog);
        return 0x4000;
    }
    void RestoreVariables(PluginDialogRef dialog, PluginDialogRef save) override {
        Add("RestoreVariables", dialog).a = save;
    }
    void SetBound(PluginDialogRef dialog, const uint8_t* name, bool maximum, uint8_t kind,
                  double real, const PA_Date& date) override {
        Call& c = Add("SetBound", dialog, name);
        c.a = maximum;
        c.b = kind;
        c.real = real;
        c.c = date.fYear;
    }
    int32_t GetLong(PluginDialogRef dialog, const uint8_t* name) override {
        Add("GetLong", dialog, name);
        return 42;
    }
    void SetLong(PluginDialogRef dialog, const uint8_t* name, int32_t value) override {
        Add("SetLong", dialog, name).a = value;
    }
    void GetString(PluginDialogRef dialog, const uint8_t* name, uint8_t* out) override {
        Add("GetString", dialog, name);
        PutP(out, "hello");
    }
    void SetString(PluginDialogRef dialog, const uint8_t* name, const uint8_t* value) override {
        Add("SetString", dialog, name).text = Text(value);
    }
    bool SetText(PluginDialogRef dialog, const uint8_t* name, Handle text) override {
        Add("SetText", dialog, name).p = text;
        return false;
    }
    void GetArrayString(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                        uint8_t* out) override {
        Add("GetArrayString", dialog, name).a = element;
        out[0] = 200;
        std::memset(out + 1, 'x', 200);
    }
    int32_t GetArraySize(PluginDialogRef dialog, const uint8_t* name) override {
        Add("GetArraySize", dialog, name);
        return 12;
    }
    void SetArrayLong(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                      int32_t value) override {
        Call& c = Add("SetArrayLong", dialog, name);
        c.a = element;
        c.b = value;
    }
    void NewArray(PluginDialogRef dialog, const uint8_t* name,
                  PluginDialogArrayKind kind) override {
        Add("NewArray", dialog, name).a = int(kind);
    }
    void SetArrayFromResource(PluginDialogRef dialog, const uint8_t* name,
                              PluginDialogArraySource source, int16_t id) override {
        Call& c = Add("SetArrayFromResource", dialog, name);
        c.a = int(source);
        c.b = id;
    }
    void SetArrayFromTableList(PluginDialogRef dialog, const uint8_t* name,
                               bool virtualNumbering) override {
        Add("SetArrayFromTableList", dialog, name).a = virtualNumbering;
    }
    void SetArrayFromFieldList(PluginDialogRef dialog, const uint8_t* name, int16_t table,
                               bool virtualNumbering, const uint8_t* filter) override {
        Call& c = Add("SetArrayFromFieldList", dialog, name);
        c.a = table;
        c.b = virtualNumbering;
        c.text = Text(filter);
    }
    int32_t FindArrayLong(PluginDialogRef dialog, const uint8_t* name, int32_t start,
                          int32_t value) override {
        Call& c = Add("FindArrayLong", dialog, name);
        c.a = start;
        c.b = value;
        return 7;
    }
    void DisposeHList(PluginDialogRef dialog, const uint8_t* name) override {
        Add("DisposeHList", dialog, name);
    }
    bool NameEquals(const uint8_t* name, const uint8_t* other) override {
        Call& c = Add("NameEquals", 0, other);
        c.text = Text(name);
        return true;
    }
    void FindVariableRect(PluginDialogRef dialog, const uint8_t* name, Rect* rect) override {
        Add("FindVariableRect", dialog, name);
        *rect = Rect{0, 0, 0, 0};
    }
    void GetVariableRect(PluginDialogRef dialog, const uint8_t* name, Rect* rect) override {
        Add("GetVariableRect", dialog, name);
        *rect = Rect{1, 2, 3, 4};
    }
};

int32_t SomeProc(void*, EventRecord*, uint8_t*, uint8_t, uint8_t) {
    return 0;
}

void SomeAreaHandler(int32_t*, const uint8_t*, const PA_Rect*, PA_Event*) {}

EngineBlock Block(PluginDialogRef dialog = 0x1000, const char* name = "vName") {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fError = 77;
    block.fParam1 = dialog;
    PutZ(block.fString, name);
    return block;
}

class DialogSelectors : public ::testing::Test {
protected:
    void SetUp() override { SetPluginDialogServices(&fServices); }
    void TearDown() override { SetPluginDialogServices(nullptr); }
    RecordingServices fServices;
};

TEST(DialogSelectorsUnserved, WithoutADialogServiceEveryDialogSelectorAnswersMinusOne) {
    SetPluginDialogServices(nullptr);
    for (int s : kDialogSelectors) {
        EXPECT_EQ(DescribeSelector(s).kind, SelectorKind::kServed) << s;
        for (int32_t selector : {s, -s}) {
            EngineBlock block = Block(0x1000);
            block.fParam2 = 0x55;
            block.fLongint = 9;
            DispatchExternCall(selector, &block);
            EXPECT_EQ(block.fError, eER_CallNotImplemented) << selector;
            EXPECT_EQ(Value(block.fParam1), 0x1000) << selector;
            EXPECT_EQ(Value(block.fParam2), 0x55) << selector;
            EXPECT_EQ(Value(block.fLongint), 9) << selector;
            EXPECT_EQ(FieldZ(block.fString), "vName") << selector;
        }
    }
}

TEST_F(DialogSelectors, EachSelectorReachesItsCallWithTheBlocksFields) {
    struct Row {
        int selector;
        void (*set)(EngineBlock&);
        const char* op;
        int64_t a;
        int64_t b;
    };
    const Row rows[] = {
        {-200, [](EngineBlock&) {}, "NewDialog", 1, 0},
        {-449, [](EngineBlock&) {}, "NewDialog", 0, 0},
        {-425,
         [](EngineBlock& b) {
             b.fHandle = reinterpret_cast<PA_Handle>(0x1000);
             b.fParam1 = 0;
         },
         "CancelValidate", 0, 0},
        {-425,
         [](EngineBlock& b) {
             b.fHandle = reinterpret_cast<PA_Handle>(0x1000);
             b.fParam1 = 1;
         },
         "CancelValidate", 1, 0},
        {-394, [](EngineBlock& b) { b.fParam2 = 1; }, "AllowResize", 1, 1},
        {-395, [](EngineBlock& b) { b.fParam2 = 0; }, "AllowResize", 0, 0},
        {-397,
         [](EngineBlock& b) {
             b.fParam2 = 300;
             b.fParam3 = 200;
         },
         "SetWindowSize", 300, 200},
        {-208, [](EngineBlock& b) { b.fLongint = -5; }, "SetLong", -5, 0},
        {-240,
         [](EngineBlock& b) {
             b.fParam2 = -1;
             b.fParam3 = 99;
         },
         "SetArrayLong", -1, 99},
        {-228, [](EngineBlock&) {}, "NewArray", int(PluginDialogArrayKind::kString), 0},
        {-331, [](EngineBlock&) {}, "NewArray", int(PluginDialogArrayKind::kText), 0},
        {-239, [](EngineBlock&) {}, "NewArray", int(PluginDialogArrayKind::kLong), 0},
        {-327, [](EngineBlock&) {}, "NewArray", int(PluginDialogArrayKind::kReal), 0},
        {-245, [](EngineBlock&) {}, "NewArray", int(PluginDialogArrayKind::kPicture), 0},
        {-587, [](EngineBlock&) {}, "NewArray", int(PluginDialogArrayKind::kDate), 0},
        {-589, [](EngineBlock&) {}, "NewArray", int(PluginDialogArrayKind::kBoolean), 0},
        {-223,
         [](EngineBlock& b) {
             b.fParam2 = 0x53545223;
             b.fParam3 = 1000;
         },
         "SetArrayFromResource", int(PluginDialogArraySource::kStringList), 1000},
        {-223,
         [](EngineBlock& b) {
             b.fParam2 = 0x54585423;
             b.fParam3 = 5;
         },
         "SetArrayFromResource", int(PluginDialogArraySource::kTextList), 5},
        {-223,
         [](EngineBlock& b) {
             b.fParam2 = 0x4D454E55;
             b.fParam3 = 6;
         },
         "SetArrayFromResource", int(PluginDialogArraySource::kMenu), 6},
        {-224, [](EngineBlock& b) { b.fParam4 = 911; }, "SetArrayFromTableList", 1, 0},
        {-224, [](EngineBlock& b) { b.fParam4 = 0; }, "SetArrayFromTableList", 0, 0},
        {-225,
         [](EngineBlock& b) {
             b.fTable = 3;
             b.fParam4 = 911;
         },
         "SetArrayFromFieldList", 3, 1},
        {-225,
         [](EngineBlock& b) {
             b.fTable = 2;
             b.fParam4 = 912;
         },
         "SetArrayFromFieldList", 2, 0},
        {-398,
         [](EngineBlock& b) {
             b.fParam2 = 4;
             b.fLongint = 17;
         },
         "FindArrayLong", 4, 17},
        {-236, [](EngineBlock&) {}, "DisposeHList", 0, 0},
        {-216, [](EngineBlock& b) { b.fParam2 = 0x4000; }, "RestoreVariables", 0x4000, 0},
        {-252,
         [](EngineBlock& b) {
             b.fParam2 = 1;
             b.fReal = 2.5;
         },
         "SetBound", 0, 1},
        {-253,
         [](EngineBlock& b) {
             b.fParam2 = 4;
             b.fDate.fYear = 2026;
         },
         "SetBound", 1, 4},
        {-253, [](EngineBlock& b) { b.fParam2 = 11; }, "SetBound", 1, 11},
        {-252, [](EngineBlock& b) { b.fParam2 = 5; }, "SetBound", 0, 5},
    };
    for (const Row& row : rows) {
        fServices.calls.clear();
        EngineBlock block = Block();
        row.set(block);
        DispatchExternCall(row.selector, &block);
        ASSERT_EQ(fServices.calls.size(), 1u) << row.selector;
        const Call& c = fServices.Last();
        EXPECT_EQ(c.op, row.op) << row.selector;
        EXPECT_EQ(c.a, row.a) << row.selector;
        EXPECT_EQ(c.b, row.b) << row.selector;
        EXPECT_EQ(block.fError, 0) << row.selector;
        if (row.selector != -200 && row.selector != -449) {
            EXPECT_EQ(c.dialog, 0x1000) << row.selector;
        }
    }
}

TEST_F(DialogSelectors, OtherBoundKindsAndResourceKindsCallNothing) {
    for (int kind : {0, 2, 3, 6, 10, 12}) {
        for (int s : {-252, -253}) {
            EngineBlock block = Block();
            block.fParam2 = kind;
            DispatchExternCall(s, &block);
        }
    }
    for (intptr_t code : {intptr_t{0}, intptr_t{0x50494354}, intptr_t{0x53545220}}) {
        EngineBlock block = Block();
        block.fParam2 = code;
        DispatchExternCall(-223, &block);
    }
    EXPECT_TRUE(fServices.calls.empty());
}

TEST_F(DialogSelectors, OpenTakesTheDontShowFlagOnlyWithTheMarker) {
    struct Row {
        int32_t marker;
        uint8_t flag;
        int64_t closeAndDontShow;
    };
    for (const Row& row :
         {Row{0x36353635, 1, 11}, Row{0x36353635, 0, 10}, Row{0, 1, 10}, Row{0x35363536, 1, 10}}) {
        EngineBlock block = Block(0, "My title");
        PutZ(block.fName, "areyousur");
        PA_Rect rect{1, 2, 3, 4};
        block.fParam2 = reinterpret_cast<intptr_t>(&rect);
        block.fShort = 1;
        block.fParam3 = 5;
        block.fManyToOne = 1;
        block.fParam4 = 0x1000;
        block.fLongint = row.marker;
        block.fOneToMany = row.flag;
        DispatchExternCall(-201, &block);
        const Call& c = fServices.Last();
        EXPECT_EQ(c.op, "OpenDialog");
        EXPECT_EQ(c.name, "areyousur");
        EXPECT_EQ(c.text, "My title");
        EXPECT_EQ(c.dialog, 0x1000);
        EXPECT_EQ(c.a, 1);
        EXPECT_EQ(c.b, 5);
        EXPECT_EQ(c.c, row.closeAndDontShow) << row.marker << " " << int(row.flag);
        EXPECT_EQ(c.real, 1234);
        EXPECT_EQ(Value(block.fParam1), 0x3000);
    }
}

TEST_F(DialogSelectors, AModalStepCallsOnlyAMachProcedure) {
    taskuser process;
    process.currentPlugin = 3;
    taskuser* const saved = gCurrentProcessRecord;
    gCurrentProcessRecord = &process;
    const auto proc = reinterpret_cast<intptr_t>(&SomeProc);
    struct Row {
        intptr_t proc;
        intptr_t tag;
        const void* passed;
        int64_t pluginDuringStep;
        int16_t error;
    };
    for (const Row& row :
         {Row{proc, kMach, reinterpret_cast<const void*>(&SomeProc), 3, 0},
          Row{proc, 0x50504320, nullptr, 0, eER_CallNotImplemented},
          Row{proc, 0, nullptr, 0, eER_CallNotImplemented}, Row{0, 0, nullptr, 0, 0}}) {
        fServices.calls.clear();
        EngineBlock block = Block();
        block.fParam2 = row.proc;
        block.fParam3 = row.tag;
        DispatchExternCall(-203, &block);
        ASSERT_EQ(fServices.calls.size(), 1u);
        EXPECT_EQ(fServices.Last().p, row.passed);
        EXPECT_EQ(fServices.Last().a, row.pluginDuringStep);
        EXPECT_EQ(process.currentPlugin, 3);
        EXPECT_EQ(FieldZ(block.fString), "bOK");
        EXPECT_EQ(block.fOneToMany, 1);
        EXPECT_EQ(block.fManyToOne, 0);
        EXPECT_EQ(block.fError, row.error);
    }
    gCurrentProcessRecord = saved;
}

TEST_F(DialogSelectors, AnAreaHandlerIsRegisteredOnlyWhenTaggedMach) {
    int data = 0;
    struct Row {
        intptr_t tag;
        intptr_t marker;
        bool registered;
        const void* data;
    };
    for (const Row& row : {Row{kMach, 6642, true, &data}, Row{kMach, 0, true, nullptr},
                           Row{0x50504320, 6642, false, nullptr}, Row{0, 6642, false, nullptr}}) {
        fServices.calls.clear();
        EngineBlock block = Block(0x1000, "area1");
        block.fParam4 = reinterpret_cast<intptr_t>(&SomeAreaHandler);
        block.fParam3 = row.tag;
        block.fParam2 = row.marker;
        block.fHandle = reinterpret_cast<PA_Handle>(&data);
        DispatchExternCall(-221, &block);
        ASSERT_EQ(fServices.calls.size(), row.registered ? 1u : 0u);
        EXPECT_EQ(block.fError, row.registered ? 0 : eER_CallNotImplemented);
        if (!row.registered) continue;
        EXPECT_EQ(fServices.Last().name, "area1");
        EXPECT_EQ(fServices.Last().p, reinterpret_cast<const void*>(&SomeAreaHandler));
        EXPECT_EQ(fServices.Last().q, row.data);
    }
}

TEST_F(DialogSelectors, AnswersComeBackInTheirFields) {
    EngineBlock block = Block();
    DispatchExternCall(-207, &block);
    EXPECT_EQ(Value(block.fLongint), 42);
    EXPECT_EQ(fServices.Last().name, "vName");

    block = Block();
    DispatchExternCall(-211, &block);
    EXPECT_EQ(Text(block.fName), "hello");

    block = Block();
    DispatchExternCall(-242, &block);
    EXPECT_EQ(Value(block.fParam2), 12);

    block = Block();
    block.fParam2 = 3;
    DispatchExternCall(-218, &block); // at most 80 characters
    EXPECT_EQ(block.fName[0], 80);
    EXPECT_EQ(fServices.Last().a, 3);

    block = Block();
    DispatchExternCall(-215, &block);
    EXPECT_EQ(Value(block.fParam2), 0x4000);

    block = Block();
    DispatchExternCall(-396, &block);
    EXPECT_EQ(Value(block.fParam1), 10);
    EXPECT_EQ(Value(block.fParam2), 20);
    EXPECT_EQ(Value(block.fParam3), 30);
    EXPECT_EQ(Value(block.fParam4), 40);

    block = Block();
    PutP(block.fName, "Abc");
    DispatchExternCall(-214, &block);
    EXPECT_EQ(block.fManyToOne, 1);
    EXPECT_EQ(fServices.Last().text, "Abc");
    EXPECT_EQ(fServices.Last().name, "vName");

    // 222: the object's rectangle when the variable gives none.
    PA_Rect rect{9, 9, 9, 9};
    block = Block();
    block.fParam2 = reinterpret_cast<intptr_t>(&rect);
    DispatchExternCall(-222, &block);
    EXPECT_EQ(fServices.Last().op, "GetVariableRect");
    EXPECT_EQ(rect.fTop, 1);
    EXPECT_EQ(rect.fRight, 4);
}

TEST_F(DialogSelectors, WithoutADialogSomeSelectorsDoNothing) {
    // 394 and 395 do nothing for a null dialog; 396 answers zeros; 397 does nothing.
    for (int s : {-394, -395, -397}) {
        EngineBlock block = Block(0);
        block.fParam2 = 1;
        DispatchExternCall(s, &block);
    }
    EXPECT_TRUE(fServices.calls.empty());
    EngineBlock block = Block(0);
    block.fParam2 = block.fParam3 = block.fParam4 = 5;
    DispatchExternCall(-396, &block);
    EXPECT_EQ(Value(block.fParam1), 0);
    EXPECT_EQ(Value(block.fParam2), 0);
    EXPECT_EQ(Value(block.fParam3), 0);
    EXPECT_EQ(Value(block.fParam4), 0);
}

TEST_F(DialogSelectors, ANameOf81CharactersArrivesWhole) {
    const std::string name(81, 'n');
    EngineBlock block = Block(0x1000, name.c_str());
    DispatchExternCall(-207, &block);
    EXPECT_EQ(fServices.Last().name, name);
    // An fString without its terminator is read to its end and no further.
    std::memset(block.fString, 'm', sizeof block.fString);
    DispatchExternCall(-207, &block);
    EXPECT_EQ(fServices.Last().name, std::string(81, 'm'));
}

TEST_F(DialogSelectors, AForgedHandleIsNotHandedOn) {
    char notAHandle[16] = {};
    EngineBlock block = Block();
    block.fHandle = reinterpret_cast<PA_Handle>(&notAHandle);
    DispatchExternCall(-308, &block);
    EXPECT_TRUE(fServices.calls.empty());
    // A null handle is the empty text; a live one passes.
    block.fHandle = nullptr;
    DispatchExternCall(-308, &block);
    ASSERT_EQ(fServices.calls.size(), 1u);
    EXPECT_EQ(fServices.Last().p, nullptr);
    Handle h = NewHandle(3);
    block.fHandle = reinterpret_cast<PA_Handle>(h);
    DispatchExternCall(-308, &block);
    EXPECT_EQ(fServices.Last().p, h);
    DisposeHandle(h);
}

TEST_F(DialogSelectors, EventsReachTheServiceAndTheirAnswersComeBack) {
    EventRecord event{};
    event.what = nullEvent;
    EngineBlock block = Block();
    block.fParam3 = reinterpret_cast<intptr_t>(&event);
    block.fParam2 = reinterpret_cast<intptr_t>(&SomeProc);
    DispatchExternCall(-381, &block);
    EXPECT_EQ(fServices.Last().op, "HandleEventEnded");
    EXPECT_EQ(fServices.Last().a, 18); // the null event becomes the idle event
    EXPECT_EQ(block.fOneToMany, 0);
    EXPECT_EQ(block.fManyToOne, 1);

    event.what = mouseDown;
    block = Block();
    block.fParam3 = reinterpret_cast<intptr_t>(&event);
    DispatchExternCall(-385, &block);
    EXPECT_EQ(fServices.Last().a, mouseDown);
    EXPECT_EQ(Value(block.fLongint), 1);
    EXPECT_EQ(Value(block.fShort), 1);
    EXPECT_EQ(FieldZ(block.fString), "bAdd");
    EXPECT_EQ(block.fOneToMany, 1); // ended
    EXPECT_EQ(block.fManyToOne, 0); // cancelled

    // No event record: nothing is asked.
    fServices.calls.clear();
    block = Block();
    DispatchExternCall(-385, &block);
    DispatchExternCall(-381, &block);
    EXPECT_TRUE(fServices.calls.empty());
}

} // namespace
