// Built-in commands run from method lines over the sample database: the sample opened in a
// process of its own, each line tokenized against the sample's structure and run through the
// syntax table and the dispatcher in that process.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacTypes.h>

#include <functional>
#include <string>

#include "CommandLineRun.h"
#include "SampleOpenFixture.h"

struct DatabaseOpenState;

namespace kztest {

class SampleCommandTest : public kzsampletest::SampleOpen {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the line, its names those of the open sample (a field without a table name belongs
    // to defaultTable, a table or subtable descriptor; null: none), with the result cell preset.
    LineOutcome Run(DatabaseOpenState& state, const std::string& text, const ValueCell& preset,
                    Handle defaultTable = nullptr);
};

} // namespace kztest
