// The ODBC fixtures: a private odbcinst.ini through which iODBC reaches the SQLite driver and
// psqlODBC DSN-less, and a PostgreSQL cluster of the test's own that goes on every path out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "OdbcFixture.h"
#include "PostgresCluster.h"

namespace {

using kztest::OdbcClient;
using kztest::OdbcFixture;
using kztest::PostgresCluster;
using Rows = std::vector<std::vector<std::optional<std::string>>>;

// é and € in UTF-8.
const std::string kAccented = "caf\xC3\xA9 \xE2\x82\xAC"
                              "5";

// A file that cannot be opened reads as empty text, so the caller's search for expected words is
// what fails.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Listens(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The value of one column of one row, as stored by SQLite.
std::string SqliteHex(const std::string& path, const std::string& sql) {
    // Opened read-only and without ODBC, so the check does not lean on the driver under test. A
    // failed open or prepare, or a query with no row, gives an empty string.
    sqlite3* db = nullptr;
    std::string hex;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // The column's text belongs to the statement, so it is copied into hex before
        // sqlite3_finalize frees it.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            hex = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return hex;
}

// One variable starts set and the other unset, so both ways of restoring are tested: putting a
// value back and removing the variable again.
TEST(OdbcFixture, PointsTheDriverManagerAtItsOwnFilesAndRestoresTheEnvironment) {
    ::setenv("ODBCINI", "/nonexistent/odbc.ini", 1);
    ::unsetenv("ODBCINSTINI");
    std::string folder;
    {
        OdbcFixture odbc(KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER);
        folder = odbc.Folder();
        // An empty name would make the later check that the folder is gone pass without proving
        // anything.
        ASSERT_FALSE(folder.empty());
        EXPECT_STREQ(std::getenv("ODBCINSTINI"), odbc.Path("odbcinst.ini").c_str());
        EXPECT_STREQ(std::getenv("ODBCINI"), odbc.Path("odbc.ini").c_str());
        const std::string drivers = ReadFile(odbc.Path("odbcinst.ini"));
        EXPECT_NE(drivers.find(std::string("Driver = ") + KZ_SQLITE_ODBC_DRIVER),
                  std::string::npos);
        EXPECT_NE(drivers.find(std::string("Driver = ") + KZ_PSQL_ODBC_DRIVER), std::string::npos);
        EXPECT_NE(std::string(KZ_PSQL_ODBC_DRIVER).find("psqlodbca.so"), std::string::npos)
            << "the ANSI driver, for the narrow calls";
    }
    EXPECT_STREQ(std::getenv("ODBCINI"), "/nonexistent/odbc.ini");
    EXPECT_EQ(std::getenv("ODBCINSTINI"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder));
    ::unsetenv("ODBCINI");
}

// Sends a text with one-, two- and three-byte characters through a bound parameter, then reads it
// back through ODBC and straight from SQLite. In hex, caf is 636166, é is C3A9, the space 20, € is
// E282AC and 5 is 35, which gives the expected 636166C3A920E282AC35.
TEST(OdbcFixture, ConnectsDsnLessToATemporarySqliteFile) {
    OdbcFixture odbc(KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER);
    const std::string file = odbc.Path("data.sqlite");
    {
        // The client goes at the end of this block, so its connection is closed before SQLite
        // opens the file itself; the fixture outlives both because the file lies in its folder.
        OdbcClient client;
        ASSERT_TRUE(client.Connect(OdbcFixture::SqliteConnection(file))) << client.Error();
        ASSERT_TRUE(client.Execute("CREATE TABLE t (id INTEGER, name TEXT)")) << client.Error();
        ASSERT_TRUE(client.Execute("INSERT INTO t VALUES (1, ?)", {kAccented})) << client.Error();
        ASSERT_TRUE(client.Execute("INSERT INTO t VALUES (2, NULL)")) << client.Error();
        Rows rows;
        ASSERT_TRUE(client.Query("SELECT id, name FROM t ORDER BY id", &rows)) << client.Error();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0][0], std::optional<std::string>("1"));
        EXPECT_EQ(rows[0][1], std::optional<std::string>(kAccented));
        EXPECT_EQ(rows[1][1], std::nullopt);
    }
    // The bytes in the file are UTF-8, as SQLite itself reads them.
    EXPECT_EQ(SqliteHex(file, "SELECT hex(name) FROM t WHERE id = 1"), "636166C3A920E282AC35");
}

TEST(OdbcFixture, AnUnknownDriverDoesNotConnect) {
    OdbcFixture odbc(KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER);
    OdbcClient client;
    EXPECT_FALSE(client.Connect("DRIVER={NoSuchDriver};Database=" + odbc.Path("x.sqlite") + ";"));
    EXPECT_FALSE(client.Error().empty());
    // After a failed Connect, a statement must report false as well.
    EXPECT_FALSE(client.Execute("SELECT 1"));
}

// Follows one cluster from start to removal. The folder, port, password and transcript are copied
// out of the block because they are checked after its closing brace, where the cluster's
// destructor has run.
TEST(PostgresCluster, StartsTakesUtf8TextsThroughOdbcAndGoesAway) {
    OdbcFixture odbc(KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER);
    std::string folder, password, transcript;
    uint16_t port = 0;
    {
        PostgresCluster cluster(KZ_POSTGRES_BIN);
        ASSERT_TRUE(cluster.Started()) << cluster.Error();
        folder = cluster.Folder();
        port = cluster.Port();
        password = cluster.Password();
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        const passwd* server = ::getpwnam("postgres");
        EXPECT_EQ(st.st_uid, ::geteuid() == 0 && server ? server->pw_uid : ::geteuid())
            << "the folder belongs to the server's user";
        // No bits for group or others: 0700 & 077 is 0, while 0750 would leave 050.
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_TRUE(Listens(port));
        OdbcClient client;
        ASSERT_TRUE(client.Connect(cluster.OdbcConnection(kztest::kOdbcPostgresDriver)))
            << client.Error();
        Rows rows;
        ASSERT_TRUE(client.Query("SHOW client_encoding", &rows)) << client.Error();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], std::optional<std::string>("UTF8"));
        ASSERT_TRUE(client.Execute("CREATE TABLE t (id integer, name text)")) << client.Error();
        ASSERT_TRUE(client.Execute("INSERT INTO t VALUES (1, ?)", {kAccented})) << client.Error();
        ASSERT_TRUE(client.Query("SELECT name, octet_length(name) FROM t", &rows))
            << client.Error();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], std::optional<std::string>(kAccented));
        // Counted by the server in bytes: 3 for caf, 2 for é, 1 for the space, 3 for € and 1 for 5
        // make 10. Counting characters would give 7.
        EXPECT_EQ(rows[0][1], std::optional<std::string>("10"));
        // Taken while the cluster lives, because its log file is removed with the folder.
        transcript = cluster.Transcript() + cluster.ServerLog();
    }
    EXPECT_FALSE(Listens(port));
    EXPECT_FALSE(std::filesystem::exists(folder));
    // A search for an empty string succeeds at position 0, so an empty password would be reported
    // below as a leak.
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(transcript.find(password), std::string::npos)
        << "the password is in a program's output or the server's log";
}

// The client is declared after the cluster, so it is destroyed first, still holding the broken
// connection. ImmediateStop clears the running state, so the cluster's destructor has no server to
// stop and just removes the folder.
TEST(PostgresCluster, AnImmediateStopBreaksTheOpenConnection) {
    OdbcFixture odbc(KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER);
    std::string folder;
    {
        PostgresCluster cluster(KZ_POSTGRES_BIN);
        ASSERT_TRUE(cluster.Started()) << cluster.Error();
        folder = cluster.Folder();
        OdbcClient client;
        ASSERT_TRUE(client.Connect(cluster.OdbcConnection(kztest::kOdbcPostgresDriver)))
            << client.Error();
        ASSERT_TRUE(client.Execute("SELECT 1")) << client.Error();
        ASSERT_TRUE(cluster.ImmediateStop()) << cluster.Error();
        EXPECT_FALSE(cluster.Started());
        // The first call meets the closed link (psqlODBC reports the server's 57P01 or the lost
        // link); from then on the connection answers 08S01.
        EXPECT_FALSE(client.Execute("SELECT 1"));
        EXPECT_FALSE(client.Execute("SELECT 1"));
        EXPECT_NE(client.Error().find("08S01"), std::string::npos) << client.Error();
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// mktemp is found along PATH, not in the given folder, so the cluster already has a folder when
// initdb fails. The destructor must then clean up without a server ever having run.
TEST(PostgresCluster, AClusterThatDoesNotStartStillRemovesItsFolder) {
    std::string folder;
    {
        PostgresCluster cluster("/nonexistent/postgresql/bin");
        EXPECT_FALSE(cluster.Started());
        EXPECT_NE(cluster.Error().find("initdb"), std::string::npos) << cluster.Error();
        folder = cluster.Folder();
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        // The password is made before the first program runs, so this searches for real text even
        // though the start failed.
        EXPECT_EQ(cluster.Error().find(cluster.Password()), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// Swaps just the password inside a complete connection string, so driver, port, user and database
// stay as the cluster gave them.
TEST(PostgresCluster, AWrongPasswordIsRefused) {
    OdbcFixture odbc(KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER);
    PostgresCluster cluster(KZ_POSTGRES_BIN);
    ASSERT_TRUE(cluster.Started()) << cluster.Error();
    std::string connection = cluster.OdbcConnection(kztest::kOdbcPostgresDriver);
    const size_t at = connection.find(cluster.Password());
    // Without this check, replace would throw std::out_of_range when the password is not found.
    ASSERT_NE(at, std::string::npos);
    connection.replace(at, cluster.Password().size(), "wrong");
    OdbcClient client;
    EXPECT_FALSE(client.Connect(connection));
}

} // namespace
