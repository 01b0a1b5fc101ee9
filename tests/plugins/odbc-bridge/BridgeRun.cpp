#include "BridgeRun.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "PascalStrings.h"
#include "SampleDatabase.h"
#include "StartupRuns.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/DialKzPressScript.h"
#include "forms/definitions/MethodResources.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/LanguageNames.h"
#include "language/MethodLookup.h"
#include "language/MethodRuns.h"
#include "language/MethodText.h"
#include "language/Modules.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ShellMaintenance.h"
#include "storage/DataFile.h"

namespace kzodbctest {

namespace {

std::vector<std::string> gAlerts;

void RecordAlert(const unsigned char* form, const char* text) {
    gAlerts.push_back(kztest::PascalText(form) + ": " + text);
}

std::string CellText(const ValueCell& c) {
    if (c.fType == ValueKind::kText) {
        Handle h = c.uValue.fText.fHandle.get();
        if (!h || !*h) return {};
        return std::string(*h, size_t(std::max<int16_t>(c.uValue.fText.fSize, 0)));
    }
    uint8_t text[256] = {0};
    ValueToString255(c, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

double CellNumber(const ValueCell& c) {
    if (c.fType == ValueKind::kReal) return c.uValue.fReal;
    if (c.fType == ValueKind::kLongint || c.fType == ValueKind::kInteger) return c.uValue.fLongint;
    return NAN;
}

class StepLoop final : public IShellMaintenance {
public:
    explicit StepLoop(const std::vector<BridgeStep>& steps) : fSteps(steps) {}
    void MaintenanceEventLoop(const DatabaseRequest&) override {
        if (!OpenDatabase()) {
            ADD_FAILURE() << "the sample did not open";
            return;
        }
        BridgeProcess process;
        for (const BridgeStep& step : fSteps) {
            step(process);
            if (::testing::Test::HasFatalFailure()) break;
        }
        DialKzClearPressScript();
    }
    void LoadToolsSettings() override {}

private:
    const std::vector<BridgeStep>& fSteps;
};

// Each element of the process array, read into one value; none when there is no such array.
template <typename Read> auto EachElement(const std::string& name, Read read) {
    std::vector<decltype(read(std::declval<const ValueCell&>()))> out;
    ValueCell array{};
    if (!GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &array)) return out;
    for (int32_t i = 1; i <= GetArraySize(array); ++i) {
        ValueCell e{};
        GetArrayElement(array, i, -1, true, &e);
        out.push_back(read(e));
        DisposeValue(e);
    }
    return out;
}

} // namespace

void BridgeProcess::SetText(const std::string& name, const std::string& macText) {
    ValueCell c{};
    Handle h = NewHandle(Size(macText.size()));
    ASSERT_NE(nullptr, h);
    std::memcpy(*h, macText.data(), macText.size());
    c.fType = ValueKind::kText;
    c.uValue.fText.fSize = int16_t(macText.size());
    c.uValue.fText.fHandle = h;
    ValueCell old{};
    if (GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &old)) DisposeValue(old);
    SetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &c);
}

void BridgeProcess::SetLong(const std::string& name, int32_t value) {
    ValueCell c{};
    c.fType = ValueKind::kLongint;
    c.uValue.fLongint = value;
    ValueCell old{};
    if (GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &old)) DisposeValue(old);
    SetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &c);
}

double BridgeProcess::Number(const std::string& name) {
    ValueCell c{};
    if (!GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &c)) return NAN;
    return CellNumber(c);
}

std::string BridgeProcess::Text(const std::string& name) {
    ValueCell c{};
    if (!GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &c)) return "(none)";
    return CellText(c);
}

int32_t BridgeProcess::Count(const std::string& name) {
    ValueCell c{};
    if (!GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &c)) return -1;
    return GetArraySize(c);
}

std::vector<double> BridgeProcess::Numbers(const std::string& name) {
    return EachElement(name, [](const ValueCell& e) { return CellNumber(e); });
}

std::vector<std::string> BridgeProcess::Texts(const std::string& name) {
    return EachElement(name, [](const ValueCell& e) { return CellText(e); });
}

std::vector<std::string> BridgeProcess::Dates(const std::string& name) {
    return EachElement(name, [](const ValueCell& e) {
        char text[32];
        if (e.fType == ValueKind::kDate)
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(e.uValue.fDate.fYear),
                          int(e.uValue.fDate.fMonth), int(e.uValue.fDate.fDay));
        else
            std::snprintf(text, sizeof text, "kind %d", int(e.fType));
        return std::string(text);
    });
}

bool BridgeProcess::StoreMethod(const std::string& name, const std::vector<std::string>& lines) {
    DatabaseOpenState* state = OpenDatabase();
    if (!state) return false;
    static int16_t nextId = 30101;
    const int16_t id = nextId++;
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r";
    if (!text.empty()) text.pop_back();
    const StructureNames names = StructureNamesOf(state->fData, 0);
    std::vector<Handle> tokenized = TextToTokenizedLines(
        &names, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    EXPECT_EQ(lines.size(), tokenized.size()) << name;
    if (tokenized.size() != lines.size()) return false;
    Handle method = BuildMethodResource(tokenized, true);
    if (!method) return false;
    PseudoUseResFile(state->fStructureResFile);
    gPseudoLastError = noErr;
    PseudoAddResource(method, kMethodResourceKind, id);
    if (gPseudoLastError != noErr) return false;
    Handle list = PseudoGet1Resource(kProjectMethodsType, 0);
    if (!list) return false;
    const Size size = GetHandleSize(list);
    SetHandleSize(list, size + kProjectMethodEntrySize);
    if (MemError() != noErr) return false;
    uint8_t* entry = reinterpret_cast<uint8_t*>(*list) + size;
    std::memset(entry, 0, kProjectMethodEntrySize);
    entry[0] = uint8_t(name.size());
    std::memcpy(entry + 1, name.data(), entry[0]);
    Store16BE(entry + kProjectMethodIdOffset, uint16_t(id));
    PseudoChangedResource(list);
    SetProjectMethodList(list, int16_t((size + kProjectMethodEntrySize) / kProjectMethodEntrySize));
    BuildMethodNameIndex(true);
    return gPseudoLastError == noErr;
}

bool BridgeProcess::Run(const std::string& name) {
    uint8_t ran = 0;
    RunMethodByName(kztest::PStr(name), &ran);
    return ran != 0;
}

void BridgeRun::SetUp() {
    gAlerts.clear();
    ASSERT_NO_FATAL_FAILURE(kzstartuptest::EnterWholeRun(fFolder.Path("domains")));
    const kztest::ProgramResult made = kzstartuptest::MakeSample(fFolder.Path(), 4, {"--methods"});
    ASSERT_EQ(0, made.status) << made.err;
    kzstartuptest::WireDatabase(fWired, nullptr);
    DialKzSetUnscriptedHandler(RecordAlert);
}

void BridgeRun::TearDown() {
    DialKzSetUnscriptedHandler(nullptr);
    kzstartuptest::UnwireDatabase();
    kzstartuptest::LeaveWholeRun();
}

int BridgeRun::RunSteps(const std::vector<BridgeStep>& steps) {
    StepLoop loop(steps);
    fWired.loop = &loop;
    const int status = kzstartuptest::RunApplicationOn(fFolder.Path(kSampleStructureName));
    fWired.loop = nullptr;
    return status;
}

const std::vector<std::string>& BridgeRun::Alerts() const {
    return gAlerts;
}

} // namespace kzodbctest
