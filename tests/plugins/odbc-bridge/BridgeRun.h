// The ODBC bridge end to end: the application run whole in the test's process over a sample
// made with its methods, the product plug-ins of the build tree's application bundle loaded (the
// bridge among them), and steps run in the application's first process once the structure is
// open: process variables set and read, methods of the test's own stored next to the sample's,
// methods run by name. Alerts that nobody presses are recorded with their texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "WholeRuns.h"

namespace kzodbctest {

// The steps' view of the running application.
class BridgeProcess {
public:
    void SetText(const std::string& name, const std::string& macText);
    void SetLong(const std::string& name, int32_t value);
    // A variable's value as a number (NAN when it is none), a text's Mac-set bytes, an array's
    // elements.
    double Number(const std::string& name);
    std::string Text(const std::string& name);
    int32_t Count(const std::string& name);
    std::vector<double> Numbers(const std::string& name);
    std::vector<std::string> Texts(const std::string& name);
    // Dates as "year-month-day" with two-digit month and day.
    std::vector<std::string> Dates(const std::string& name);
    // Stores a method made from its lines (tokenized against the open structure and the loaded
    // plug-ins) under the name; false after a failure of the test.
    bool StoreMethod(const std::string& name, const std::vector<std::string>& lines);
    // Runs a method by name; whether it ran.
    bool Run(const std::string& name);
};

using BridgeStep = std::function<void(BridgeProcess&)>;

class BridgeRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the application over the sample with the steps, in order; its exit status.
    int RunSteps(const std::vector<BridgeStep>& steps);
    std::string SamplePath(const std::string& name) const { return fFolder.Path(name); }
    // The alerts shown during the run: "<form>: <variables>".
    const std::vector<std::string>& Alerts() const;

    kztest::TempFolder fFolder{"kzodbcrun"};
    kzstartuptest::WiredDatabase fWired;
};

} // namespace kzodbctest
