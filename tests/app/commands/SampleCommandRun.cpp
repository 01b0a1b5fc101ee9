/*
 * Tokenizes a method line against the open sample's structure, runs it, and returns the outcome.
 * The command-line support is installed after the base fixture's setup and removed before its
 * teardown, so the two nest.
 */
#include "SampleCommandRun.h"

#include <kzmac/MacMemory.h>

#include "dbfiles/DatabaseOpenState.h"
#include "language/LanguageNames.h"
#include "language/LineTokens.h"
#include "language/TokenFormat.h"
#include "language/Tokenizer.h"

namespace kztest {

void SampleCommandTest::SetUp() {
    SampleOpen::SetUp();
    InstallCommandLines();
}

void SampleCommandTest::TearDown() {
    RemoveCommandLines();
    SampleOpen::TearDown();
}

LineOutcome SampleCommandTest::Run(DatabaseOpenState& state, const std::string& text,
                                   const ValueCell& preset, Handle defaultTable) {
    const StructureNames names = StructureNamesOf(state.fData, 0);
    Handle line = NewHandleClear(kLineOverhead);
    TokenizeMethodLine(&names, defaultTable, line, reinterpret_cast<const uint8_t*>(text.data()),
                       int32_t(text.size()), true);
    const LineOutcome outcome = RunCommandLine(line, preset, {}, defaultTable);
    // The line handle belongs to this method; the outcome is already held by value.
    DisposeHandle(line);
    return outcome;
}

} // namespace kztest
