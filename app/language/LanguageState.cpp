#include "language/LanguageState.h"

#include <iterator>

#include "language/CommandCall.h"
#include "language/CompiledMode.h"
#include "language/CoreTextServices.h"
#include "language/IndexValueServices.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LanguageNames.h"
#include "language/LineChecks.h"
#include "language/MethodLookup.h"
#include "language/ModuleKeys.h"
#include "language/ModuleServices.h"
#include "language/Modules.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/QueryVariables.h"
#include "language/RuntimeErrors.h"
#include "language/ShellLanguageServices.h"
#include "language/SyntaxTable.h"
#include "language/TokenTexts.h"
#include "language/Tokenizer.h"
#include "language/ValueConversions.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// The caches the language fills on first use, and the user-break flag, as the start leaves them.
void ForgetLanguageCaches() {
    ForgetTokenTexts();
    ForgetCommandNameOffsets();
    ReleaseAnimatedCursors();
    gUserBreakFlag = 0;
}

bool LanguageCachesAtStart() {
    return !TokenTextsAreRead() && !CommandNameOffsetsAreKnown() && !AnimatedCursorList() &&
           gUserBreakFlag == 0;
}

bool LanguageModulesAtStart() {
    return ModulesAtStart() && MethodListAtStart() && ModuleScrambleSettingsAreDefaults() &&
           !StrictLanguageChecks();
}

// A test that puts other services in place finds the language's back before the next test.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kLanguageServices, "language services",
     [](const ProcessWideStart&) {
         InstallLanguageTextServices();
         InstallIndexValueServices();
         InstallMethodNameLookups();
         InstallQueryLanguageServices();
     },
     [] {
         RemoveQueryLanguageServices();
         RemoveIndexValueServices();
         RemoveLanguageTextServices();
         ForgetLanguageCaches();
         SetLanguageNameLookups(nullptr);
         SetMethodResourceLoader(nullptr);
     },
     [] {
         InstallLanguageTextServices();
         InstallIndexValueServices();
         InstallQueryLanguageServices();
         ForgetLanguageCaches();
         InstallMethodNameLookups();
     },
     LanguageCachesAtStart},
    // No method running and no error after a test.
    {ProcessWidePlace::kLanguageProcessGlobals, "language process globals",
     [](const ProcessWideStart&) { RegisterLanguageProcessGlobals(); },
     [] {
         UnregisterLanguageProcessGlobals();
         ResetLanguageProcessGlobals();
     },
     [] {
         ResetLanguageProcessGlobals();
         RegisterLanguageProcessGlobals();
     },
     LanguageProcessGlobalsAtStart},
    // Interpreted again and without a default century after a test.
    {ProcessWidePlace::kLanguageShellServices, "language services of the shell",
     [](const ProcessWideStart&) { InstallShellLanguageServices(); },
     [] {
         RemoveShellLanguageServices();
         ResetCompiledMode();
         ClearDefaultCentury();
     },
     [] {
         InstallShellLanguageServices();
         ResetCompiledMode();
         ClearDefaultCentury();
     },
     [] {
         int16_t century = -1, pivot = -1;
         GetDefaultCentury(&century, &pivot);
         return !IsCompiledMode() && century == 0 && pivot == 0;
     }},
    // No manager, no method list, the default keys and no strict checks after a test.
    {ProcessWidePlace::kLanguageModules, "language modules",
     [](const ProcessWideStart&) { InstallModuleServices(); },
     [] {
         RemoveModuleServices();
         SetStrictLanguageChecks(false);
     },
     [] {
         RemoveModuleServices();
         SetStrictLanguageChecks(false);
         InstallModuleServices();
     },
     LanguageModulesAtStart},
    // A test that runs lines with its own evaluator finds the language's back.
    {ProcessWidePlace::kLineEvaluator, "line evaluator",
     [](const ProcessWideStart&) { InstallLanguageLineEvaluator(); }, RemoveLanguageLineEvaluator,
     InstallLanguageLineEvaluator, LanguageLineEvaluatorInstalled},
    // The command call installed for the evaluator; the syntax table loaded again, from the
    // resources then in the chain, on the first command after a test.
    {ProcessWidePlace::kLanguageSyntaxTable, "command call and syntax table",
     [](const ProcessWideStart&) { InstallCommandCall(); },
     [] {
         RemoveCommandCall();
         ForgetSyntaxTable();
     },
     [] {
         ForgetSyntaxTable();
         InstallCommandCall();
     },
     [] { return SyntaxTableAtStart() && CommandCallInstalled(); }},
};

} // namespace

void RegisterLanguageState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
