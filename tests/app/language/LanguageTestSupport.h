// What the language's tests share: a fixture that starts every test from the shell's start state
// with a settings block and the application's resources in the chain, and a resource file on top
// of the chain for a test's own resources.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacTypes.h>

#include <memory>
#include <string>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "TempFolder.h"

namespace kztest {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Takes the application's resources off the chain for the rest of the test.
    void DropApplicationResources() { fResources.reset(); }

private:
    std::unique_ptr<ApplicationResourcesInChain> fResources;
};

// A new resource file, on top of the chain and current while the object lives.
class TopResourceFile {
public:
    TopResourceFile();
    ~TopResourceFile();
    TopResourceFile(const TopResourceFile&) = delete;
    TopResourceFile& operator=(const TopResourceFile&) = delete;

    // Adds a resource of these bytes to the file, with a name when one is given.
    void Add(ResType type, int16_t id, const Bytes& bytes, const std::string& name = "");
    short RefNum() const { return fFile; }

private:
    TempFolder fFolder;
    short fFile = -1;
};

} // namespace kztest
