// What the tests over the sample database share: kzsample run into a folder, and a fixture with
// the shell's scheduler that opens the sample in a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabaseOpenState.h"

namespace kzsampletest {

// The records of each table the tests make.
constexpr int32_t kSampleTestRecords = 40;

// Runs kzsample into the folder with the options.
void RunSample(const std::string& folder, std::vector<std::string> options);

// What a sample opened in a process of its own needs of the database layers: the byte-swap
// templates of the application's extensions and the process, access, files, structure-open and
// index-text services. Installed after the test fixture's SetUp, removed before its TearDown.
void InstallSampleOpenServices();
void RemoveSampleOpenServices();

class SampleOpen : public kztest::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // kzsample into the folder, kSampleTestRecords records a table (in the other byte order when
    // otherOrder is set).
    void Make(std::vector<std::string> options = {});
    // Opens the sample in a process of its own, runs body on the open database, closes it.
    void Opened(const std::function<void(DatabaseOpenState&)>& body);

    kztest::TempFolder folder{"sample-data"};
    // The data file in the other byte order than the host's.
    bool otherOrder = false;
};

} // namespace kzsampletest
