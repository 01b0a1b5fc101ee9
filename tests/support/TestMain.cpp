// Test entry: brings the platform stand-ins back to their start state before every test, gives
// each test its own special-folder domains, and gives the toolbox its process-wide objects.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PrivateDomains.h"
#include "TempFolder.h"
#include "TestSupport.h"

namespace {

// Every test also gets special-folder domains of its own: the defaults ($HOME and
// KZ_LOCAL_DOMAIN) name folders in a temporary folder of the test, so that no test reads the
// machine's preferences or writes into its folders, even after a reset of the stand-ins; a
// fixture may move the domains again.
class ResetListener : public ::testing::EmptyTestEventListener {
public:
    ResetListener() {
        for (Variable& v : fVariables) {
            const char* value = std::getenv(v.name);
            v.wasSet = value != nullptr;
            if (value) v.saved = value;
        }
    }

private:
    struct Variable {
        const char* name;
        const char* folder;
        std::string saved;
        bool wasSet = false;
    };
    void OnTestStart(const ::testing::TestInfo&) override {
        kztest::ResetProcessObjects();
        kzplat::ResetForTest();
        fDomains = std::make_unique<kztest::TempFolder>("kzdomains");
        for (const Variable& v : fVariables) {
            const std::string folder = fDomains->Path(v.folder);
            std::filesystem::create_directories(folder);
            ::setenv(v.name, folder.c_str(), 1);
        }
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        kztest::UseDefaultDomains();
        for (const Variable& v : fVariables)
            if (v.wasSet)
                ::setenv(v.name, v.saved.c_str(), 1);
            else
                ::unsetenv(v.name);
        fDomains.reset();
    }
    Variable fVariables[2] = {{"HOME", "home", {}, false}, {"KZ_LOCAL_DOMAIN", "local", {}, false}};
    std::unique_ptr<kztest::TempFolder> fDomains;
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
