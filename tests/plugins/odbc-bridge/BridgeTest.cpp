#include "BridgeTest.h"

#include <kzmac/MacMemory.h>

#include <sqlext.h>

#include <dlfcn.h>

#include <cstring>

#include "FixtureHost.h"
#include "HandleService.h"

extern "C" void KazenPackex(int32_t selector, void* parameters, intptr_t* data, intptr_t* result);

namespace kztest {
namespace {

constexpr int32_t kCreateUnistringService = 612;
constexpr int32_t kSetUnistringService = 613;
constexpr int32_t kDisposeUnistringService = 614;
constexpr int32_t kHandlesService = 434;
constexpr int32_t kMethodIdService = 508;
constexpr int32_t kAlertService = 249;
constexpr int32_t kExecuteMethodService = 118;

// The host's Unistrings: their characters live here until the test ends.
std::deque<std::u16string> gHostStrings;
std::vector<MethodRun> gMethodRuns;
std::vector<std::u16string> gAlerts;
intptr_t gDataSlot = 0;

PA_Unistring HostString(const PA_Unichar* units) {
    std::u16string text;
    if (units)
        for (size_t i = 0; units[i]; ++i)
            text.push_back(static_cast<char16_t>(units[i]));
    gHostStrings.push_back(text);
    std::u16string& kept = gHostStrings.back();
    PA_Unistring string{};
    string.fLength = static_cast<int32_t>(kept.size());
    string.fString = reinterpret_cast<PA_Unichar*>(kept.data());
    return string;
}

void ServeHost() {
    kzfixture::AnswerUnicode(kCreateUnistringService, [](UnicodeEngineBlock& b) {
        b.fUnistring = HostString(reinterpret_cast<const PA_Unichar*>(b.fBlock.fHandle));
    });
    kzfixture::AnswerUnicode(kSetUnistringService, [](UnicodeEngineBlock& b) {
        b.fUnistring = HostString(reinterpret_cast<const PA_Unichar*>(b.fBlock.fHandle));
    });
    kzfixture::AnswerUnicode(kDisposeUnistringService, [](UnicodeEngineBlock&) {});
    kzfixture::AnswerUnicode(kMethodIdService, [](UnicodeEngineBlock& b) {
        b.fBlock.fParam1 =
            std::u16string(reinterpret_cast<const char16_t*>(b.fUName)) == kErrorMethodName
                ? kErrorMethodId
                : -1;
    });
    // Read while the call lasts: a byte alert's string is the plug-in's own.
    kzfixture::AnswerUnicode(kAlertService, [](UnicodeEngineBlock& b) {
        std::u16string text;
        for (size_t i = 0; i < 256 && b.fUString[i]; ++i)
            text.push_back(static_cast<char16_t>(b.fUString[i]));
        if (text.empty() && b.fBlock.fParam1) {
            const auto* p = reinterpret_cast<const uint8_t*>(b.fBlock.fParam1);
            text = U16(std::string(reinterpret_cast<const char*>(p + 1), p[0]));
        }
        gAlerts.push_back(text);
    });
    kzfixture::ServeHandles(kHandlesService);
    kzfixture::Answer(kExecuteMethodService, [](EngineBlock& b) {
        Handle cells = reinterpret_cast<Handle>(b.fHandle);
        MethodRun run{static_cast<int32_t>(b.fParam1), 0, u""};
        if (cells && *cells && b.fParam2 == 2 &&
            GetHandleSize(cells) >= static_cast<Size>(3 * sizeof(PA_Variable))) {
            PA_Variable parameters[3];
            std::memcpy(parameters, *cells, sizeof parameters);
            if (parameters[1].fType == eVK_Longint) run.code = parameters[1].uValue.fLongint;
            if (parameters[2].fType == eVK_Unistring) {
                PA_Unistring text;
                std::memcpy(&text, &parameters[2].uValue, sizeof text);
                if (text.fString)
                    run.text.assign(reinterpret_cast<const char16_t*>(text.fString),
                                    size_t(text.fLength));
            }
        } else {
            run.code = -999999;
        }
        gMethodRuns.push_back(run);
    });
}

} // namespace

BridgeArgs& BridgeArgs::Long(int32_t value) {
    fLongs.push_back(value);
    fSlots.push_back(&fLongs.back());
    fPointers.push_back(&fLongs.back());
    fIsText.push_back(false);
    return *this;
}

BridgeArgs& BridgeArgs::Text(const std::u16string& text) {
    fTexts.push_back(text);
    PA_Unistring string{};
    string.fLength = static_cast<int32_t>(fTexts.back().size());
    string.fString = reinterpret_cast<PA_Unichar*>(fTexts.back().data());
    fUnistrings.push_back(string);
    fSlots.push_back(&fUnistrings.back());
    fPointers.push_back(&fUnistrings.back());
    fIsText.push_back(true);
    return *this;
}

BridgeArgs& BridgeArgs::Text(const std::string& ascii) {
    return Text(U16(ascii));
}

int32_t BridgeArgs::LongAt(size_t index) const {
    if (index >= fSlots.size() || fIsText[index]) return -777777;
    return *static_cast<const int32_t*>(fSlots[index]);
}

std::u16string BridgeArgs::TextAt(size_t index) const {
    if (index >= fSlots.size() || !fIsText[index]) return u"<not a text>";
    const auto* string = static_cast<const PA_Unistring*>(fSlots[index]);
    if (!string->fString) return u"";
    return std::u16string(reinterpret_cast<const char16_t*>(string->fString),
                          size_t(string->fLength));
}

void BridgeTest::SetUp() {
    // The SQLite driver loads the installer library to read a data source's settings and
    // unloads it again; kept loaded, what that library leaves behind is named in the leak
    // checker's report, whose suppressions the ODBC fixture gives.
    static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(installer, nullptr) << dlerror();
    kzfixture::Reset();
    gMethodRuns.clear();
    gAlerts.clear();
    ServeHost();
    // The newer hand-shake: the older callback at 12, the level at 20, the Unicode callback at
    // 24; -1 then makes the environment.
    uint8_t block[32] = {};
    const EngineProcPtr older = kzfixture::RecordingCallback;
    const UnicodeEngineProcPtr unicode = kzfixture::RecordingUnicodeCallback;
    std::memcpy(block + 12, &older, sizeof older);
    std::memcpy(block + 24, &unicode, sizeof unicode);
    intptr_t result = 0;
    KazenPackex(-1, block, &gDataSlot, &result);
}

void BridgeTest::TearDown() {
    Message(-2);
    kzfixture::Reset();
    gMethodRuns.clear();
    gAlerts.clear();
}

void BridgeTest::Message(int32_t selector) {
    intptr_t result = 0;
    uint8_t block[32] = {};
    if (selector == -1) {
        const UnicodeEngineProcPtr unicode = kzfixture::RecordingUnicodeCallback;
        std::memcpy(block + 24, &unicode, sizeof unicode);
    }
    KazenPackex(selector, block, &gDataSlot, &result);
}

intptr_t BridgeTest::Run(int32_t command, BridgeArgs& args) {
    intptr_t result = 0x5A5A5A;
    KazenPackex(command, args.Pointers(), &gDataSlot, &result);
    return result;
}

int32_t BridgeTest::Connect(const std::string& databasePath) {
    BridgeArgs alloc;
    alloc.Long(0);
    if (Run(47, alloc) != SQL_SUCCESS) return 0;
    const int32_t connection = alloc.LongAt(0);
    BridgeArgs connect;
    connect.Long(connection)
        .Text(OdbcFixture::SqliteConnection(databasePath))
        .Long(SQL_DRIVER_NOPROMPT);
    const intptr_t status = Run(60, connect);
    return status == SQL_SUCCESS || status == SQL_SUCCESS_WITH_INFO ? connection : 0;
}

int32_t BridgeTest::AllocStatement(int32_t connection) {
    BridgeArgs alloc;
    alloc.Long(connection).Long(-1);
    const intptr_t status = Run(13, alloc);
    return status == SQL_SUCCESS || status == SQL_SUCCESS_WITH_INFO ? alloc.LongAt(1) : 0;
}

const std::vector<std::u16string>& BridgeTest::Alerts() {
    return gAlerts;
}

const std::vector<MethodRun>& BridgeTest::MethodRuns() {
    return gMethodRuns;
}

std::u16string U16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::string Ascii(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

} // namespace kztest
