// Test entry: brings the platform stand-ins back to their start state before every test and
// gives the toolbox its process-wide objects.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include "TestSupport.h"

namespace {

class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        kztest::ResetProcessObjects();
        kzplat::ResetForTest();
    }
};

// A dialog, alert or other modal request that no script answers fails the test with its text.
void FailUnscriptedRequest(const char* text) {
    ADD_FAILURE() << "unscripted modal request: " << (text ? text : "");
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
    kzplat::SetUnscriptedRequestHandler(FailUnscriptedRequest);
    kztest::StartProcessObjects();
    int rc = RUN_ALL_TESTS();
    kztest::StopProcessObjects();
    return rc;
}
