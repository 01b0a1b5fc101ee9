/*
 * Builds in memory the descriptor of a table with the given field types, frees it on destruction
 * and hands out numbered object names.
 */
#include "LayoutTestSupport.h"

#include <cstring>
#include <string>

namespace kztest {

TestOwner::TestOwner(std::vector<uint8_t> types, int16_t formTable_, int32_t tables_)
    : formTable(formTable_), tables(tables_) {
    descriptor = NewHandleClear(Size(30 + 66 * types.size()));
    auto* p = reinterpret_cast<uint8_t*>(*descriptor);
    p[0] = uint8_t(types.size() >> 8);
    p[1] = uint8_t(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        uint8_t* f = p + 30 + 66 * i;
        const std::string name = "Field" + std::to_string(i + 1);
        f[0] = uint8_t(name.size());
        std::memcpy(f + 1, name.data(), name.size());
        // For two types the handle holds 30 + 132 = 162 bytes; the second field's record starts at
        // 96 and its type byte lies at 128.
        f[32] = types[i];
    }
}

TestOwner::~TestOwner() {
    DisposeHandle(descriptor);
}

void TestOwner::MakeUniqueObjectName(LayoutObject* object) {
    const std::string name = "Copy" + std::to_string(++uniqueNames);
    object->name[0] = uint8_t(name.size());
    std::memcpy(object->name + 1, name.data(), name.size());
}

} // namespace kztest
