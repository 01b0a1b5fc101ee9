// The bridge's environment: ids for connections and statements, what freeing and disconnecting
// make of them, a second initialisation, and the error step with and without an error method.
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BridgeTest.h"
#include "Environment.h"
#include "Statement.h"

namespace kztest {
namespace {

// Runs numbered bridge commands and the two host messages -1 and -2, then checks what they leave
// behind: the command's result, the alerts shown, the error method's runs and the ids the
// environment still knows. Most tests follow one path: Connect gives a connection id,
// AllocStatement turns it into a statement id, and a later command or message makes one or both
// unknown. Expectations on files look at the process's open descriptors, because a result of 0
// alone would not prove that the driver let go. The last two tests go round the commands and call
// SetLastError and TriggerError on the environment directly.
class ODBCEnvironment : public BridgeTest {};

// Statement ids start at 15000, so 14999 is just below the first of them. Connection ids start at
// 10000 and would reach it only with the 5000th connection.
constexpr int32_t kNeverHandedOut = 14999;

TEST_F(ODBCEnvironment, TheFirstConnectionsAre10000And10001AndTheFirstStatement15000) {
    // Ids are never reused in a process: a fresh one runs the first allocations.
    const auto firstIds = [this] {
        // The two allocations take 10000 and 10001, which is why the connection made by Connect
        // must be 10002.
        BridgeArgs first;
        BridgeArgs second;
        first.Long(0);
        second.Long(0);
        const bool allocated = Run(47, first) == 0 && Run(47, second) == 0;
        const int32_t connection = Connect(fOdbc.Path("ids.db"));
        const int32_t statement = AllocStatement(connection);
        return allocated && first.LongAt(0) == 10000 && second.LongAt(0) == 10001 &&
               connection == 10002 && statement == 15000;
    };
    // The threadsafe style starts the test program anew for the child, so its id counters are
    // untouched. A plain fork would inherit the ids that earlier tests used up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The lambda runs only in the child, and its answer comes back as the exit code: 0 when all
    // four ids match, 1 otherwise.
    EXPECT_EXIT(std::exit(firstIds() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(ODBCEnvironment, FreeingAConnectionMakesItsStatementsUnknown) {
    const int32_t connection = Connect(fOdbc.Path("free.db"));
    ASSERT_NE(connection, 0);
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    // The same command succeeds while the statement lives, so the bad id further down can only
    // come from freeing the connection.
    EXPECT_EQ(Run(20, BridgeArgs().Long(statement)), SQL_SUCCESS);
    EXPECT_EQ(Run(61, BridgeArgs().Long(connection)), 0);
    EXPECT_EQ(Environment::GetEnvironment().GetStmtByID(statement), nullptr);
    EXPECT_EQ(Run(20, BridgeArgs().Long(statement)), kODBCErrorBadID);
    // Freeing twice must end in a bad id and not reach a handle that is already freed.
    EXPECT_EQ(Run(61, BridgeArgs().Long(connection)), kODBCErrorBadID);
}

// Whether any descriptor of this process is open on the file.
bool OpenInThisProcess(const std::string& path) {
    std::error_code error;
    // The links in /proc name resolved paths, so a path that runs through a symlink has to be
    // resolved before the two can be equal.
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        // A descriptor can vanish during the scan. With its own error code the unreadable link is
        // passed over without an exception.
        std::error_code link;
        if (std::filesystem::read_symlink(fd.path(), link) == file) return true;
    }
    return false;
}

// A prepared statement keeps the SQLite driver from disconnecting: freeing the connection frees
// its statements' handles first, so the connection really closes its file.
TEST_F(ODBCEnvironment, FreeingAConnectionWithAPreparedStatementClosesIt) {
    const std::string path = fOdbc.Path("prepared.db");
    const int32_t connection = Connect(path);
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    ASSERT_EQ(Run(12, BridgeArgs().Long(statement).Text("SELECT 1")), SQL_SUCCESS);
    // Shows that the scan does find the file while it is open; without this, the false after
    // freeing would prove nothing.
    ASSERT_TRUE(OpenInThisProcess(path));
    EXPECT_EQ(Run(61, BridgeArgs().Long(connection)), 0);
    EXPECT_FALSE(OpenInThisProcess(path));
}

// Freeing a connection in the middle of a transaction rolls it back and closes the connection.
TEST_F(ODBCEnvironment, FreeingAConnectionInATransactionRollsItBackAndClosesIt) {
    const std::string path = fOdbc.Path("transaction.db");
    {
        // The table is created in a scope of its own, so this client is gone before the bridge
        // connects to the same file.
        OdbcClient client;
        ASSERT_TRUE(client.Connect(OdbcFixture::SqliteConnection(path))) << client.Error();
        ASSERT_TRUE(client.Execute("CREATE TABLE t (n INTEGER)")) << client.Error();
    }
    const int32_t connection = Connect(path);
    SQLHDBC handle = Environment::GetEnvironment().GetConnexionHandleByID(connection);
    // With autocommit off, the INSERT below opens a transaction that nobody commits. ODBC refuses
    // to disconnect while one is open, so freeing has to end it first.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(
        handle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    SQLHSTMT insert = Environment::GetEnvironment().GetStmtByID(statement)->GetHandle();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
        insert, reinterpret_cast<SQLCHAR*>(const_cast<char*>("INSERT INTO t VALUES (1)")),
        SQL_NTS)));
    // Dropping the statement leaves the open transaction as the one obstacle to closing, apart
    // from the prepared statement case above.
    EXPECT_EQ(Run(25, BridgeArgs().Long(statement).Long(SQL_DROP)), SQL_SUCCESS);
    EXPECT_EQ(Run(61, BridgeArgs().Long(connection)), 0);
    EXPECT_FALSE(OpenInThisProcess(path));
    // A new connection sees only committed rows, so an empty result means that the insert was
    // rolled back.
    OdbcClient reader;
    ASSERT_TRUE(reader.Connect(OdbcFixture::SqliteConnection(path))) << reader.Error();
    std::vector<std::vector<std::optional<std::string>>> rows;
    ASSERT_TRUE(reader.Query("SELECT n FROM t", &rows)) << reader.Error();
    EXPECT_TRUE(rows.empty());
}

TEST_F(ODBCEnvironment, ShutdownClosesConnectionsWithPreparedStatements) {
    const std::string path = fOdbc.Path("shutdown-prepared.db");
    const int32_t statement = AllocStatement(Connect(path));
    ASSERT_NE(statement, 0);
    ASSERT_EQ(Run(12, BridgeArgs().Long(statement).Text("SELECT 1")), SQL_SUCCESS);
    // No free or disconnect command comes before the message: shutdown itself has to release the
    // prepared statement and then the connection.
    Message(-2);
    EXPECT_FALSE(OpenInThisProcess(path));
}

TEST_F(ODBCEnvironment, DisconnectingMakesTheConnectionsStatementsUnknown) {
    const int32_t connection = Connect(fOdbc.Path("disconnect.db"));
    ASSERT_NE(connection, 0);
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    // If the bridge kept the statement id after this, later commands would hand a freed handle to
    // the driver manager.
    EXPECT_EQ(Run(33, BridgeArgs().Long(connection)), SQL_SUCCESS);
    // The driver manager freed the statement handle with the connection.
    EXPECT_EQ(Environment::GetEnvironment().GetStmtByID(statement), nullptr);
    EXPECT_EQ(Run(20, BridgeArgs().Long(statement)), kODBCErrorBadID);
    // The connection itself stays, to connect again.
    EXPECT_NE(Environment::GetEnvironment().GetConnexionHandleByID(connection), nullptr);
    EXPECT_EQ(Run(61, BridgeArgs().Long(connection)), 0);
}

TEST_F(ODBCEnvironment, ASecondInitialisationFreesTheFirstEnvironmentWithItsConnections) {
    const int32_t connection = Connect(fOdbc.Path("twice.db"));
    ASSERT_NE(connection, 0);
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    // The message comes without a shutdown before it, so the connection and its statement are
    // still live when the environment is replaced.
    Message(-1);
    Environment& environment = Environment::GetEnvironment();
    EXPECT_NE(environment.GetEnvironmentHandle(), nullptr);
    EXPECT_EQ(environment.GetConnexionHandleByID(connection), nullptr);
    EXPECT_EQ(environment.GetStmtByID(statement), nullptr);
    // The new environment serves new connections, with ids that go on.
    const int32_t next = Connect(fOdbc.Path("twice.db"));
    // Since ids go on rising, an old id still held by a caller cannot hit the new connection by
    // chance.
    EXPECT_GT(next, connection);
}

TEST_F(ODBCEnvironment, ShutdownDropsEveryConnectionAndCommandsThenFindNone) {
    const int32_t connection = Connect(fOdbc.Path("shutdown.db"));
    ASSERT_NE(connection, 0);
    Message(-2);
    EXPECT_EQ(Environment::GetEnvironment().GetEnvironmentHandle(), nullptr);
    EXPECT_EQ(Run(33, BridgeArgs().Long(connection)), kODBCErrorBadID);
    BridgeArgs attribute;
    // The -5 is a marker in the output parameter: it must still be there after the command fails.
    attribute.Long(SQL_ATTR_ODBC_VERSION).Long(-5);
    EXPECT_EQ(Run(29, attribute), kODBCErrorNoEnvironment);
    EXPECT_EQ(attribute.LongAt(1), -5);
    // The disconnect with the dead id raised the first alert, the attribute command the second,
    // hence index 1 below.
    ASSERT_EQ(Alerts().size(), 2u);
    EXPECT_EQ(Alerts()[1], u"Failed to retrieve environment handle");
}

TEST_F(ODBCEnvironment, WithoutAnErrorMethodAnOdbcErrorShowsNothingAndRunsNoMethod) {
    const int32_t connection = Connect(fOdbc.Path("quiet.db"));
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    // The table does not exist, so the driver reports the error. The caller gets SQL_ERROR as the
    // result and no alert, unlike an error of the plugin itself, such as an unknown id.
    EXPECT_EQ(Run(12, BridgeArgs().Long(statement).Text("SELECT * FROM nowhere")), SQL_ERROR);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(MethodRuns().empty());
}

TEST_F(ODBCEnvironment, WithoutAnErrorMethodAnUnknownIdShowsItsMessage) {
    EXPECT_EQ(Run(20, BridgeArgs().Long(kNeverHandedOut)), kODBCErrorBadID);
    EXPECT_EQ(Alerts(), (std::vector<std::u16string>{u"Bad Statement/Connection ID"}));
    EXPECT_TRUE(MethodRuns().empty());
    // The error was reported once: the next command starts clean.
    const int32_t connection = Connect(fOdbc.Path("clean.db"));
    EXPECT_NE(connection, 0);
    EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(ODBCEnvironment, TheErrorMethodReceivesThePluginErrorOrTheOdbcStatus) {
    Run(59, BridgeArgs().Text(std::u16string(kErrorMethodName)));
    EXPECT_EQ(Run(25, BridgeArgs().Long(kNeverHandedOut).Long(SQL_CLOSE)), kODBCErrorBadID);
    const int32_t connection = Connect(fOdbc.Path("method.db"));
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    EXPECT_EQ(Run(12, BridgeArgs().Long(statement).Text("SELECT * FROM nowhere")), SQL_ERROR);
    // One run for each failed command: the plugin error arrives with its code and message, the
    // ODBC error with the bare status and an empty text.
    ASSERT_EQ(MethodRuns().size(), 2u);
    EXPECT_EQ(MethodRuns()[0].id, kErrorMethodId);
    EXPECT_EQ(MethodRuns()[0].code, kODBCErrorBadID);
    EXPECT_EQ(MethodRuns()[0].text, u"Bad Statement/Connection ID");
    EXPECT_EQ(MethodRuns()[1].id, kErrorMethodId);
    EXPECT_EQ(MethodRuns()[1].code, SQL_ERROR);
    EXPECT_EQ(MethodRuns()[1].text, u"");
    EXPECT_TRUE(Alerts().empty());
    // A name that names no method switches it off again.
    Run(59, BridgeArgs().Text("NoSuchMethod"));
    EXPECT_EQ(Run(20, BridgeArgs().Long(kNeverHandedOut)), kODBCErrorBadID);
    // Still two runs, and one alert in place of a third: the unknown id is reported as if no
    // method had ever been set.
    EXPECT_EQ(MethodRuns().size(), 2u);
    EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(ODBCEnvironment, TwoPluginErrorsInOneCommandReportTheFirst) {
    Environment& environment = Environment::GetEnvironment();
    BridgeArgs args;
    args.Long(0);
    PluginBlock block{};
    intptr_t result = 0;
    // The block is built by hand and points into args and result, so both must outlive the
    // TriggerError calls.
    block.fParameters = args.Pointers();
    block.fResult = &result;
    environment.SetLastError(kODBCErrorBadID, "Bad Statement/Connection ID");
    environment.SetLastError(kODBCErrorMemory, "memory allocation failure");
    environment.TriggerError(&block, SQL_ERROR);
    // The pending plugin code replaces the SQL_ERROR that was passed in, and the second
    // SetLastError did not overwrite the first.
    EXPECT_EQ(result, kODBCErrorBadID);
    EXPECT_EQ(Alerts(), (std::vector<std::u16string>{u"Bad Statement/Connection ID"}));
    // Reported, the error is gone: a success leaves the status alone.
    environment.TriggerError(&block, SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(result, SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(ODBCEnvironment, APendingMessageIsHeldTo254BytesOfWholeCharacters) {
    Environment& environment = Environment::GetEnvironment();
    // 253 bytes, then "é" (2 bytes) would end at 255: it is left out whole.
    const std::string message = std::string(253, 'm') + "\xC3\xA9" + "tail";
    BridgeArgs args;
    args.Long(0);
    PluginBlock block{};
    intptr_t result = 0;
    block.fParameters = args.Pointers();
    block.fResult = &result;
    environment.SetLastError(kODBCErrorBadPointer, message.c_str());
    // A pending plugin error is shown even though the status passed here is a success.
    environment.TriggerError(&block, SQL_SUCCESS);
    ASSERT_EQ(Alerts().size(), 1u);
    // The whole message has 259 bytes. A plain cut at 254 would keep the first byte of "é" alone,
    // so the text stops at 253.
    EXPECT_EQ(Alerts()[0], std::u16string(253, u'm'));
}

} // namespace
} // namespace kztest
