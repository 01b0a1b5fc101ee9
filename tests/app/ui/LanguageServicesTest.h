// Tests whose texts convert through the language services of the application's resources.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstdlib>

#include "toolbox/system/VIntlManagerRoot.h"

namespace kztest {

class LanguageServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
    }
    void TearDown() override {
        DisposeIntlManagerRoot();
        ::unsetenv("KZ_APP_RSRC");
    }
};

} // namespace kztest
