#include "LibraryTest.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "HandleService.h"
#include "LibraryReset.h"

namespace kztest {

namespace {

std::vector<int32_t> gPluginMainSelectors;

// The two characters whose codes differ between the sets, enough to see a conversion.
struct CharPair {
    uint8_t mac;
    uint8_t ansi;
};
constexpr CharPair kDiffering[] = {{0x8E, 0xE9} /* é */, {0x9F, 0xFC} /* ü */};

uint8_t Convert(uint8_t c, intptr_t conversion) {
    for (const CharPair& pair : kDiffering) {
        if (conversion == 2 && c == pair.mac) return pair.ansi;
        if (conversion == 3 && c == pair.ansi) return pair.mac;
    }
    return c;
}

} // namespace

} // namespace kztest

void PluginMain(int32_t selector, PA_PluginParameters) {
    kztest::gPluginMainSelectors.push_back(selector);
}

namespace kztest {

void LibraryTest::SetUp() {
    kzfixture::Reset();
    ResetLibraryState();
    gPluginMainSelectors.clear();
    HandShake(0x0807);
    kzfixture::Reset();
    gPluginMainSelectors.clear();
}

void LibraryTest::TearDown() {
    kzfixture::Reset();
    ResetLibraryState();
}

int32_t LibraryTest::HandShake(uint32_t version, int32_t message) {
    kzfixture::Answer(56, [version](EngineBlock& b) { b.fParam2 = static_cast<int32_t>(version); });
    return kzpa::HandShakeWith(kzfixture::RecordingCallback, message);
}

const std::vector<int32_t>& LibraryTest::PluginMainSelectors() {
    return gPluginMainSelectors;
}

std::vector<EngineBlock> LibraryTest::CallsOf(int32_t service) {
    std::vector<EngineBlock> blocks;
    for (const kzfixture::Callback& call : kzfixture::Calls())
        if (call.selector == -service || call.selector == service) blocks.push_back(call.block);
    return blocks;
}

void LibraryTest::ServeHandles() {
    kzfixture::ServeHandles();
}

void LibraryTest::ServeConversions() {
    kzfixture::Answer(424, [](EngineBlock& b) {
        const intptr_t conversion = b.fParam1;
        if (b.fParam2 == 0) {
            // The text form: copies out of a handle, or new handles.
            if (b.fParam1 == 2 || b.fParam1 == 4) {
                Handle h = reinterpret_cast<Handle>(b.fHandle);
                const Size size = GetHandleSize(h);
                auto* dest = reinterpret_cast<uint8_t*>(b.fParam3);
                if (dest)
                    for (Size i = 0; i < size; ++i)
                        dest[i] = Convert(static_cast<uint8_t>((*h)[i]), b.fParam1);
                b.fParam4 = size;
            } else {
                const auto* source = reinterpret_cast<const uint8_t*>(b.fParam3);
                const Size size = static_cast<Size>(b.fParam4);
                Handle h = NewHandle(size);
                for (Size i = 0; i < size; ++i)
                    (*h)[i] = static_cast<char>(Convert(source[i], b.fParam1 == 3 ? 3 : 4));
                b.fHandle = reinterpret_cast<PA_Handle>(h);
            }
            return;
        }
        const auto* source = reinterpret_cast<const uint8_t*>(b.fParam3);
        auto* dest = reinterpret_cast<uint8_t*>(b.fParam4);
        const bool fromP = b.fParam2 == 1 || b.fParam2 == 2;
        const bool toP = b.fParam2 == 1 || b.fParam2 == 3;
        if (b.fParam2 < 1 || b.fParam2 > 4 || !source || !dest) {
            b.fError = -1;
            return;
        }
        const size_t length =
            fromP ? source[0] : std::strlen(reinterpret_cast<const char*>(source));
        const uint8_t* chars = fromP ? source + 1 : source;
        uint8_t* out = toP ? dest + 1 : dest;
        const size_t kept = length > 255 ? 255 : length;
        for (size_t i = 0; i < kept; ++i)
            out[i] = Convert(chars[i], conversion);
        if (toP)
            dest[0] = static_cast<uint8_t>(kept);
        else
            out[kept] = 0;
    });
}

bool LibraryTest::DisposedByHost(PA_Handle handle) {
    for (const EngineBlock& b : CallsOf(434))
        if (b.fParam1 == 2 && b.fHandle == handle) return true;
    return false;
}

std::vector<uint8_t> PString(const std::string& text) {
    std::vector<uint8_t> p(1 + text.size());
    p[0] = static_cast<uint8_t>(text.size());
    std::memcpy(p.data() + 1, text.data(), text.size());
    return p;
}

} // namespace kztest
