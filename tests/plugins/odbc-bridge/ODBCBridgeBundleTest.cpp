// "ODBC Bridge.bundle" as the application ships it: the real loader hand-shakes it as a newer
// module, finds its 62 commands under the handlers' names with their parameter types, runs one,
// and nm finds KazenPackex as its one export.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModuleExports.h"
#include "PluginFolderFixture.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginTables.h"

namespace {

// GoogleTest builds a new fixture object for each test, so both tests below start from a plugin
// folder of their own.
class ODBCBridgeBundle : public ::testing::Test {
protected:
    kztest::PluginFolderFixture fFolder{"kzodbcbundle", KZ_ODBC_BRIDGE_BUNDLE, "ODBC Bridge"};
};

// The name comes as a length byte followed by its characters. A routine that isn't found gives an
// empty string, which then fails the comparison.
std::string RoutineName(int16_t routine) {
    Str255 name = {};
    if (!GetExternalRoutineName(routine, name)) return "";
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

TEST_F(ODBCBridgeBundle, TheLoaderHandShakesItAsANewerModuleWith62Commands) {
    // Asserted rather than expected, because the lines below look at entry 1 and mean nothing
    // without it.
    ASSERT_EQ(fFolder.Loaded(), 1);
    const PluginEntry* entry = GetPluginEntry(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fNewerGeneration, 1);
    EXPECT_TRUE(entry->fUsable);
    EXPECT_TRUE(entry->fLevel660);
    ASSERT_EQ(CountExternalRoutines(), 62);
    struct Row {
        int16_t number;
        const char* name;
        uint8_t result;
        std::vector<uint8_t> parameters;
    };
    // A sample of the 62 commands, including the first and the last, so a shift in the numbering
    // would show up. Routine 59 is the one row here with result type 0.
    const Row rows[] = {
        {1, "ODBC_LenDataAtExec", 2, {2}},
        {7, "ODBC_SQLGetDiagRec", 2, {2, 2, 2, 5, 2, 5}},
        {13, "ODBC_SQLAllocStmt", 2, {2, 2}},
        {14, "ODBC_SQLConnect", 2, {2, 5, 5, 5}},
        {16, "ODBC_SQLBindParameter", 2, {2, 2, 2, 2, 2, 2, 11, 11}},
        {35, "ODBC_SQLGetDiagField", 2, {2, 2, 2, 2, 11, 11}},
        {45, "ODBC_SQLTables", 2, {2, 5, 5, 5, 5}},
        {47, "ODBC_SQLAllocConnect", 2, {2}},
        {59, "ODBC_SetErrorHandler", 0, {5}},
        {60, "ODBC_SQLDriverConnect", 2, {2, 5, 2}},
        {62, "ODBC_SQLSetDescRec", 2, {2, 2, 2, 2, 2, 2, 2, 11, 11}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RoutineName(row.number), row.name);
        // Starts at a value no row expects; with 0 here, routine 59 would pass even if its result
        // type were never written.
        uint8_t result = 0xFF;
        std::vector<uint8_t> parameters;
        ASSERT_TRUE(GetExternalRoutineSignature(row.number, &result, &parameters));
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(parameters, row.parameters);
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test on
    // the name.
    for (int16_t k = 1; k <= 62; ++k)
        EXPECT_EQ(RoutineName(k).rfind("ODBC_", 0), 0u) << k;
}

TEST_F(ODBCBridgeBundle, ACommandRunsThroughTheLoadedModule) {
    ASSERT_EQ(fFolder.Loaded(), 1);
    PluginEntry* entry = GetPluginEntry(1);
    for (int32_t length : {0, 100}) {
        SCOPED_TRACE(length);
        intptr_t result = 0;
        int32_t argument = length;
        // The routine receives the addresses of its arguments, not their values.
        void* parameters[] = {&argument};
        CallPluginRoutine(1, 1, parameters, &entry->fDataSlot, &result, true);
        // Length 0 gives -100 and length 100 gives -200.
        EXPECT_EQ(result, -100 - length);
    }
}

// Looks at the binary where it lies, without a plugin folder or the loader. Comparing the whole
// list makes an additional export fail just as a missing one does.
TEST(ODBCBridgeModule, ItsOneExportIsKazenPackex) {
    const std::vector<std::string> exported =
        kztest::ExportedNames(std::string(KZ_ODBC_BRIDGE_BUNDLE) + "/Contents/MacOS/ODBC Bridge");
    EXPECT_EQ(exported, (std::vector<std::string>{"KazenPackex"}));
}

} // namespace
