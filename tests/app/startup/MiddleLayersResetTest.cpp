// The entries of database access, the language, the plug-in host and the maintenance engine come
// back to their start with the tests' reset of the table: each case changes one piece of what an
// entry keeps, by the call a job would make, and the entry answers no until the reset.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "access/Login.h"
#include "access/PasswordTables.h"
#include "language/CommandCaller.h"
#include "language/LineExecution.h"
#include "language/MethodLookup.h"
#include "language/ModuleKeys.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/SyntaxTable.h"
#include "language/TokenTexts.h"
#include "maintenance/SelectionSort.h"
#include "pluginhost/PluginAreaCalls.h"
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/VDebugLogger.h"
#include "startup/Toolbox.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

using P = ProcessWidePlace;

// Both expectations are non-fatal, so the null guards after them are needed: a place with no
// entry, or an entry with no atStart, is recorded as a failure and answers false instead of
// crashing.
bool AtStart(ProcessWidePlace place) {
    const ProcessWideEntry* entry = GetProcessWideEntry(place);
    EXPECT_NE(entry, nullptr) << static_cast<int>(place);
    EXPECT_NE(entry ? entry->atStart : nullptr, nullptr) << (entry ? entry->name : "");
    return entry && entry->atStart && entry->atStart();
}

bool AnyPassword(std::string* out) {
    *out = "x";
    return true;
}

void NoArea(int32_t*, const uint8_t*, const PA_Rect*, PA_Event*) {}

// It overrides nothing, because the sort editor case needs only an object whose address can be
// set. The object is static, so that pointer stays valid after the case's lambda has returned.
class AnyEditor final : public ISortEditorServices {};
AnyEditor gEditor;

// The first byte is the length of the text that follows, 3 for "abc" here and 4 for "area" below.
// Change both together when editing either.
const unsigned char kOtherKey[] = {3, 'a', 'b', 'c'};
const uint8_t kAreaName[] = {4, 'a', 'r', 'e', 'a'};
int gDialog = 0;
// Only the address is used, cast to a VKzVariables pointer. An int is no such object, so nothing
// may read through that pointer while it is set.
int gLocals = 0;
char gMethodListBytes[64] = {};
char* gMethodListMaster = gMethodListBytes;

// Several rows may share a place: each then shows that its own piece of state alone is enough to
// move the entry from its start.
struct Change {
    const char* what;
    ProcessWidePlace place;
    std::function<void()> change;
};

// A null argument counts as a change too, as in the line evaluator and command call rows. An
// ASSERT inside a lambda leaves only that lambda, so the test body still goes on to the reset and
// the exit.
const Change kChanges[] = {
    {"password key", P::kAccess, [] { SetPasswordKey(kOtherKey); }},
    {"startup password provider", P::kAccess, [] { SetStartupPasswordProvider(AnyPassword); }},
    {"sort editor", P::kMaintenance, [] { SetSortEditorServices(&gEditor); }},
    {"token texts", P::kLanguageServices, [] { ReloadTokenTexts(); }},
    {"user break", P::kLanguageServices, [] { gUserBreakFlag = 1; }},
    {"runtime error", P::kLanguageProcessGlobals, [] { gLanguageRuntimeError = -1; }},
    {"local variables", P::kLanguageProcessGlobals,
     [] { gLocalVariables = reinterpret_cast<VKzVariables*>(&gLocals); }},
    {"method parameters", P::kLanguageProcessGlobals, [] { gMethodParameters.count = 2; }},
    {"strict checks", P::kLanguageModules, [] { SetStrictLanguageChecks(true); }},
    {"module keys", P::kLanguageModules,
     [] {
         ModuleScrambleSettings other{};
         SetModuleScrambleSettings(&other);
     }},
    {"line evaluator", P::kLineEvaluator, [] { SetLineEvaluator(nullptr); }},
    {"command call", P::kLanguageSyntaxTable, [] { SetCommandCaller(nullptr); }},
    // Loaded, or refused when the resources hold none: either way no longer at its start.
    {"syntax table", P::kLanguageSyntaxTable, [] { LoadSyntaxTable(); }},
    {"project method list", P::kLanguageModules,
     // The list is the structure's: the reset only forgets it.
     [] { SetProjectMethodList(&gMethodListMaster, 1); }},
    {"kept data slot", P::kPluginHostProcesses, [] { gPlugin14500DataSlot = 7; }},
    {"current process", P::kPluginHostProcesses, [] { gPluginHostCurrentProcess = 2; }},
    {"module table", P::kPluginHostTables, [] { ASSERT_GE(AddPluginModule(5), 0); }},
    {"area handler", P::kPluginHostTables,
     [] { ASSERT_NE(RegisterAreaHandler(&gDialog, kAreaName, NoArea), 0); }},
    {"debug log level", P::kPluginHostTables, [] { SetDebugLogLevel(1); }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Change.
// Without it a failing case would print the raw bytes of the struct.
void PrintTo(const Change& c, std::ostream* out) {
    *out << c.what;
}

class MiddleLayersReset : public testing::TestWithParam<Change> {};

// The first check comes before the change, so state left over from an earlier case shows up here
// and is not mistaken for the effect of this one. The checks after the toolbox has started are
// EXPECTs, so a failed one still lets the reset and ExitToolbox run.
TEST_P(MiddleLayersReset, TheEntryIsBackAtItsStart) {
    const Change& c = GetParam();
    ASSERT_TRUE(InitToolbox(nullptr, 0));
    EXPECT_TRUE(AtStart(c.place)) << c.what;
    c.change();
    EXPECT_FALSE(AtStart(c.place)) << c.what;
    ResetProcessWideStateForTest();
    EXPECT_TRUE(AtStart(c.place)) << c.what;
    ExitToolbox();
}

INSTANTIATE_TEST_SUITE_P(Changes, MiddleLayersReset, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique. Only spaces are dropped, so "user
                             // break" becomes "userbreak", while a label with a hyphen, or one
                             // differing from another just by spaces, would be rejected.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (*p != ' ') name += *p;
                             return name;
                         });

} // namespace
