// The ODBC fixtures' tools, as configure found them: each missing one fails here, by name, and
// never makes the fixtures' tests skip.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

struct Tool {
    const char* name;
    std::string path;
    const char* package;
};

// A program of the PostgreSQL folder, or nothing when there is none.
std::string PostgresProgram(const char* name) {
    const std::string bin = KZ_POSTGRES_BIN;
    return bin.empty() ? std::string() : bin + "/" + name;
}

class OdbcToolsTest : public ::testing::TestWithParam<Tool> {};

TEST_P(OdbcToolsTest, IsThere) {
    const Tool& tool = GetParam();
    ASSERT_FALSE(tool.path.empty() || tool.path.find("NOTFOUND") != std::string::npos)
        << tool.name << " was not found at configure time; install " << tool.package;
    EXPECT_EQ(::access(tool.path.c_str(), R_OK), 0)
        << tool.name << " at " << tool.path << " is gone; install " << tool.package;
}

INSTANTIATE_TEST_SUITE_P(
    Found, OdbcToolsTest,
    ::testing::Values(Tool{"SqliteDriver", KZ_SQLITE_ODBC_DRIVER, "libsqliteodbc"},
                      Tool{"PostgresDriver", KZ_PSQL_ODBC_DRIVER, "odbc-postgresql"},
                      Tool{"PostgresInitdb", PostgresProgram("initdb"), "postgresql"},
                      Tool{"PostgresCtl", PostgresProgram("pg_ctl"), "postgresql"}),
    [](const ::testing::TestParamInfo<Tool>& info) { return std::string(info.param.name); });

TEST(OdbcTools, DriverManagerIsThere) {
    EXPECT_TRUE(KZ_IODBC_FOUND) << "pkg-config libiodbc found nothing; install libiodbc2-dev";
}

} // namespace
