// What the tests that draw whole form pages share: the character tables and a default
// international manager for the texts (the charset tests' own set-up, used as a helper).
#pragma once

#include "CharsetTestSupport.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace kztest {

class CharsetSetUp final : public kzcharset::CharsetTest {
public:
    void Start() {
        SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
    }
    void Stop() {
        SetStringServices(nullptr);
        gDefaultIntlMgr = nullptr;
        TearDown();
    }
    void TestBody() override {}

private:
    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
};

} // namespace kztest
