/*
 * Prepares the library and the recording host around a test and gives the tests their common
 * helpers. SetUp resets both, then shakes hands through the recording callback, so that later
 * library calls land in the recording that CallsOf filters by service. PluginMain is the entry
 * point the library expects from a plugin; it just notes its selectors in a list that SetUp
 * empties.
 */
#include "NewerLibraryTest.h"

#include <kzmac/MacMemory.h>

#include "HandleService.h"
#include "LibraryReset.h"

namespace kztest {
namespace {
std::vector<int32_t> gPluginMainSelectors;
} // namespace
} // namespace kztest

void PluginMain(int32_t selector, PA_PluginParameters) {
    kztest::gPluginMainSelectors.push_back(selector);
}

namespace kztest {

void NewerLibraryTest::SetUp() {
    kzfixture::Reset();
    ResetLibraryState();
    kzpa::HandShakeWith(kzfixture::RecordingUnicodeCallback);
    // The second Reset removes what the handshake recorded, so that counts and at(0) in a test
    // start from its own calls.
    kzfixture::Reset();
    gPluginMainSelectors.clear();
}

void NewerLibraryTest::TearDown() {
    kzfixture::Reset();
    ResetLibraryState();
}

const std::vector<int32_t>& NewerLibraryTest::PluginMainSelectors() {
    return gPluginMainSelectors;
}

std::vector<UnicodeEngineBlock> NewerLibraryTest::CallsOf(int32_t service) {
    std::vector<UnicodeEngineBlock> blocks;
    // Unicode calls are recorded with a negated selector, such as -434 for service 434; both signs
    // are accepted.
    for (const kzfixture::UnicodeCallback& call : kzfixture::UnicodeCalls())
        if (call.selector == -service || call.selector == service) blocks.push_back(call.block);
    return blocks;
}

void NewerLibraryTest::ServeHandles() {
    kzfixture::ServeHandles();
}

std::vector<PA_Unichar> Units(size_t n) {
    // The extra element stays zero as terminator, so comparisons with UpToZero must leave the last
    // element out.
    std::vector<PA_Unichar> units(n + 1, 0);
    for (size_t i = 0; i < n; ++i)
        units[i] = static_cast<PA_Unichar>('a' + i % 26);
    return units;
}

std::vector<PA_Unichar> UpToZero(const PA_Unichar* field) {
    std::vector<PA_Unichar> units;
    // The bound is tested first, so a field filled without a zero is not read past its 256 units.
    for (size_t i = 0; i < 256 && field[i]; ++i)
        units.push_back(field[i]);
    return units;
}

} // namespace kztest
