// The connection, statement, diagnostics and catalog commands against the real SQLite driver.
#include <sqlext.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "BridgeTest.h"
#include "Environment.h"
#include "FixtureHost.h"
#include "ODBCUnicodeString.h"
#include "Statement.h"

namespace kztest {
namespace {

// Arguments are read back by their position from 0: after a Long and a Text, the text is at 1.
// Outputs replace the values passed in.
class ODBCConnectionCommands : public BridgeTest {};

// Stands for an id the environment does not know, so the lookup fails before ODBC is reached.
constexpr int32_t kNeverHandedOut = 16999999;
// Put into output arguments beforehand: finding it afterwards shows that the command wrote nothing
// there.
constexpr int32_t kUntouched = -4242;

// A text written back into a host Unistring goes through the host's 613 with its units
// zero-terminated; an empty text empties it; no target, no call.
TEST_F(ODBCConnectionCommands, SetUnistringReplacesTheHostsCharacters) {
    PA_Unistring target{};
    // Five UTF-8 bytes, two for the first character and three for the second, must arrive as two
    // UTF-16 units.
    ODBCUnicodeString(reinterpret_cast<const SQLCHAR*>("\xC3\xA9\xE2\x82\xAC"), SQL_NTS)
        .SetUnistring(&target);
    // Copied out: the exchanged record is packed.
    const PA_Unichar* units = target.fString;
    const int32_t length = target.fLength;
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(units), size_t(length)), u"é€");
    ODBCUnicodeString().SetUnistring(&target);
    EXPECT_EQ(+target.fLength, 0);
    // The number of recorded calls is taken before and after, so a call that merely failed would
    // also be noticed.
    const size_t calls = kzfixture::UnicodeCalls().size();
    ODBCUnicodeString(reinterpret_cast<const SQLCHAR*>("x"), SQL_NTS).SetUnistring(nullptr);
    EXPECT_EQ(kzfixture::UnicodeCalls().size(), calls);
}

TEST_F(ODBCConnectionCommands, LenDataAtExecOffsetsTheLengthBy100) {
    struct Row {
        int32_t length;
        intptr_t result;
    };
    // The last row is the overflow case: -100 - 2147483647 does not fit in 32 bits, and the answer
    // must be the lowest value rather than one wrapped round to positive.
    for (const Row& row :
         {Row{0, -100}, Row{100, -200}, Row{1, -101},
          Row{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}}) {
        SCOPED_TRACE(row.length);
        EXPECT_EQ(Run(1, BridgeArgs().Long(row.length)), row.result);
    }
    EXPECT_TRUE(Alerts().empty());
}

// Each statement command of this group with an id never handed out: 11003, no ODBC call, so
// nothing written back.
TEST_F(ODBCConnectionCommands, AnUnknownStatementIdAnswers11003AndCallsNoOdbcFunction) {
    struct Row {
        int32_t command;
        int texts;
        int longs; // after the id and the texts
    };
    // Each row is command, texts, longs: {40, 4, 0} runs command 40 with the id and four texts,
    // {55, 0, 5} runs 55 with the id and five longs.
    const Row rows[] = {{2, 1, 0},  {8, 0, 1},  {12, 1, 0}, {20, 0, 0}, {21, 0, 0},
                        {25, 0, 1}, {30, 1, 0}, {36, 0, 0}, {38, 0, 1}, {39, 0, 1},
                        {40, 4, 0}, {41, 3, 0}, {42, 0, 1}, {44, 3, 0}, {45, 4, 0},
                        {48, 4, 0}, {49, 3, 0}, {50, 6, 0}, {52, 4, 0}, {55, 0, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        BridgeArgs args;
        args.Long(kNeverHandedOut);
        for (int i = 0; i < row.texts; ++i)
            args.Text("keep");
        for (int i = 0; i < row.longs; ++i)
            args.Long(kUntouched);
        EXPECT_EQ(Run(row.command, args), kODBCErrorBadID);
        for (int i = 0; i < row.texts; ++i)
            EXPECT_EQ(args.TextAt(size_t(1 + i)), u"keep");
        // The longs come after the id and the texts, so with four texts the first long would be at
        // position 5.
        for (int i = 0; i < row.longs; ++i)
            EXPECT_EQ(args.LongAt(size_t(1 + row.texts + i)), kUntouched);
    }
    // One alert for each row: a bad id is reported to the user, while an error from ODBC itself is
    // not, as the data source test below shows.
    EXPECT_EQ(Alerts().size(), std::size(rows));
}

TEST_F(ODBCConnectionCommands, AnUnknownConnectionIdConnectsNothing) {
    const std::string path = fOdbc.Path("never.db");
    BridgeArgs connect;
    connect.Long(kNeverHandedOut)
        .Text(OdbcFixture::SqliteConnection(path))
        .Long(SQL_DRIVER_NOPROMPT);
    EXPECT_EQ(Run(60, connect), kODBCErrorBadID);
    // The driver would have made the file; the completed string starts empty.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(connect.TextAt(1), u"");
    BridgeArgs statement;
    statement.Long(kNeverHandedOut).Long(kUntouched);
    EXPECT_EQ(Run(13, statement), kODBCErrorBadID);
    // Command 13 clears its output even when the connection is unknown, unlike the statement
    // commands above, which leave theirs as they were.
    EXPECT_EQ(statement.LongAt(1), 0);
}

TEST_F(ODBCConnectionCommands, DriverConnectWritesTheCompletedStringBack) {
    BridgeArgs alloc;
    alloc.Long(0);
    ASSERT_EQ(Run(47, alloc), SQL_SUCCESS);
    const std::string path = fOdbc.Path("complete.db");
    BridgeArgs connect;
    // Command 47 has put the new connection's id in place of the 0 it was given.
    connect.Long(alloc.LongAt(0))
        .Text(OdbcFixture::SqliteConnection(path))
        .Long(SQL_DRIVER_NOPROMPT);
    const intptr_t status = Run(60, connect);
    // A driver may connect and still have something to say, so success with information is
    // accepted too.
    EXPECT_TRUE(status == SQL_SUCCESS || status == SQL_SUCCESS_WITH_INFO) << status;
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(Ascii(connect.TextAt(1)).find("complete.db"), std::string::npos);
    EXPECT_TRUE(Alerts().empty());
}

// A data source named in odbc.ini, its name not ASCII: the driver manager gets its UTF-8 bytes
// with their byte length, and 53 lists it.
TEST_F(ODBCConnectionCommands, ConnectReachesANamedDataSourceAndDataSourcesListsIt) {
    const std::string path = fOdbc.Path("named.db");
    {
        // The inner block closes the stream, so the file is fully written before the driver
        // manager reads it.
        std::ofstream ini(fOdbc.Path("odbc.ini"));
        // The name is five characters but seven bytes in UTF-8, so a length counted in characters
        // would cut it short and the source would not be found.
        ini << "[ODBC Data Sources]\nKz\xC3\xA9t\xC3\xA9 = " << kOdbcSqliteDriver
            << "\n\n[Kz\xC3\xA9t\xC3\xA9]\nDriver = " << kOdbcSqliteDriver
            << "\nDatabase = " << path << "\n";
    }
    BridgeArgs alloc;
    alloc.Long(0);
    ASSERT_EQ(Run(47, alloc), SQL_SUCCESS);
    const int32_t connection = alloc.LongAt(0);
    const intptr_t status =
        Run(14, BridgeArgs().Long(connection).Text(u"Kzété").Text("kz").Text("secret"));
    EXPECT_TRUE(status == SQL_SUCCESS || status == SQL_SUCCESS_WITH_INFO) << status;
    // The database file shows that the driver really opened the path given in the ini file.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(Run(33, BridgeArgs().Long(connection)), SQL_SUCCESS);
    BridgeArgs sources;
    // The outputs start with a text so that both the values and the later emptying are seen to be
    // written.
    sources.Long(SQL_FETCH_FIRST).Text("old").Text("old");
    EXPECT_EQ(Run(53, sources), SQL_SUCCESS);
    EXPECT_EQ(sources.TextAt(1), u"Kzété");
    EXPECT_EQ(Ascii(sources.TextAt(2)), kOdbcSqliteDriver);
    // Past the last one both outputs are still written, empty.
    BridgeArgs past;
    // Goes on from the source just fetched; the ini file defines one, so there is nothing left.
    past.Long(SQL_FETCH_NEXT).Text("old").Text("old");
    EXPECT_EQ(Run(53, past), SQL_NO_DATA);
    EXPECT_EQ(past.TextAt(1), u"");
    EXPECT_EQ(past.TextAt(2), u"");
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(ODBCConnectionCommands, ABadDataSourceAnswersMinusOne) {
    BridgeArgs alloc;
    alloc.Long(0);
    ASSERT_EQ(Run(47, alloc), SQL_SUCCESS);
    const int32_t connection = alloc.LongAt(0);
    EXPECT_EQ(Run(14, BridgeArgs().Long(connection).Text("NoSuchSource").Text("kz").Text("pw")),
              SQL_ERROR);
    BridgeArgs afterConnect;
    // Command 7 takes the handle type, the id and the record number, and writes the state at 3,
    // the native error at 4 and the message at 5.
    afterConnect.Long(SQL_HANDLE_DBC).Long(connection).Long(1).Text("").Long(0).Text("");
    EXPECT_EQ(Run(7, afterConnect), SQL_SUCCESS);
    // IM002 is the state a driver manager gives when it finds neither the data source nor a
    // default driver.
    EXPECT_EQ(Ascii(afterConnect.TextAt(3)), "IM002") << Ascii(afterConnect.TextAt(5));
    BridgeArgs connect;
    connect.Long(connection).Text("DRIVER={NoSuchDriver};DATABASE=x").Long(SQL_DRIVER_NOPROMPT);
    EXPECT_EQ(Run(60, connect), SQL_ERROR);
    BridgeArgs diagnostics;
    // ODBC clears a handle's diagnostics when another function is called on it, so record 1 now
    // belongs to the driver error and not to the failed connect before it.
    diagnostics.Long(SQL_HANDLE_DBC).Long(connection).Long(1).Text("").Long(0).Text("");
    EXPECT_EQ(Run(7, diagnostics), SQL_SUCCESS);
    // The driver manager names the driver it could not load.
    EXPECT_EQ(diagnostics.TextAt(3).size(), 5u);
    EXPECT_NE(Ascii(diagnostics.TextAt(5)).find("NoSuchDriver"), std::string::npos);
    // An ODBC error without an error method shows nothing.
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(ODBCConnectionCommands, DiagRecAfterAFailedStatementGivesItsStateAndMessage) {
    const int32_t connection = Connect(fOdbc.Path("diag.db"));
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    // The missing table is already reported here, without the statement being executed.
    EXPECT_EQ(Run(12, BridgeArgs().Long(statement).Text("SELECT * FROM nowhere")), SQL_ERROR);
    BridgeArgs diagnostics;
    diagnostics.Long(SQL_HANDLE_STMT).Long(statement).Long(1).Text("").Long(kUntouched).Text("");
    EXPECT_EQ(Run(7, diagnostics), SQL_SUCCESS);
    EXPECT_EQ(diagnostics.TextAt(3).size(), 5u);
    EXPECT_NE(Ascii(diagnostics.TextAt(5)).find("no such table"), std::string::npos)
        << Ascii(diagnostics.TextAt(5));
    // The native error code depends on the driver, so the test asks just that something was
    // written.
    EXPECT_NE(diagnostics.LongAt(4), kUntouched);
    // No further record.
    BridgeArgs second;
    // Asks for record 2 with filled outputs, to see that a missing record empties the texts
    // instead of leaving old ones behind.
    second.Long(SQL_HANDLE_STMT).Long(statement).Long(2).Text("x").Long(7).Text("x");
    EXPECT_EQ(Run(7, second), SQL_NO_DATA);
    EXPECT_EQ(second.TextAt(3), u"");
    EXPECT_EQ(second.TextAt(5), u"");
}

TEST_F(ODBCConnectionCommands, DiagRecWithoutAHandleAnswers11003AndWritesEmptyOutputs) {
    // Three handle types ODBC defines and 9, which is none of them; an unknown id and an unknown
    // type get the same answer.
    for (int32_t type : {SQL_HANDLE_DBC, SQL_HANDLE_STMT, SQL_HANDLE_DESC, 9}) {
        SCOPED_TRACE(type);
        BridgeArgs diagnostics;
        diagnostics.Long(type)
            .Long(kNeverHandedOut)
            .Long(1)
            .Text("old")
            .Long(kUntouched)
            .Text("old");
        EXPECT_EQ(Run(7, diagnostics), kODBCErrorBadID);
        // Here a bad id still clears the outputs, so a caller can't take an earlier error's text
        // for a new one.
        EXPECT_EQ(diagnostics.TextAt(3), u"");
        EXPECT_EQ(diagnostics.LongAt(4), 0);
        EXPECT_EQ(diagnostics.TextAt(5), u"");
    }
}

TEST_F(ODBCConnectionCommands, TablesWithFourEmptyTextsListsEveryTable) {
    const std::string path = fOdbc.Path("tables.db");
    {
        // The tables are made through a separate client whose scope ends before the bridge opens
        // the same file.
        OdbcClient client;
        ASSERT_TRUE(client.Connect(OdbcFixture::SqliteConnection(path))) << client.Error();
        for (const char* sql : {"CREATE TABLE first (a INTEGER)", "CREATE TABLE second (b TEXT)",
                                "CREATE TABLE third (c REAL)"})
            ASSERT_TRUE(client.Execute(sql)) << client.Error();
    }
    const int32_t connection = Connect(path);
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    EXPECT_EQ(Run(45, BridgeArgs().Long(statement).Text("").Text("").Text("").Text("")),
              SQL_SUCCESS);
    // The rows read straight from the statement's handle: column 3 is the table's name.
    SQLHSTMT handle = Environment::GetEnvironment().GetStmtByID(statement)->GetHandle();
    std::set<std::string> names;
    while (SQL_SUCCEEDED(SQLFetch(handle))) {
        SQLCHAR name[256] = {};
        SQLLEN length = 0;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(handle, 3, SQL_C_CHAR, name, sizeof name, &length)));
        names.insert(reinterpret_cast<const char*>(name));
    }
    EXPECT_EQ(names, (std::set<std::string>{"first", "second", "third"}));
    // A pattern restricts the list.
    EXPECT_EQ(Run(21, BridgeArgs().Long(statement)), SQL_SUCCESS);
    // The percent sign stands for any run of characters, so of the three tables only the second
    // matches.
    EXPECT_EQ(Run(45, BridgeArgs().Long(statement).Text("").Text("").Text("sec%").Text("")),
              SQL_SUCCESS);
    names.clear();
    while (SQL_SUCCEEDED(SQLFetch(handle))) {
        SQLCHAR name[256] = {};
        SQLLEN length = 0;
        SQLGetData(handle, 3, SQL_C_CHAR, name, sizeof name, &length);
        names.insert(reinterpret_cast<const char*>(name));
    }
    EXPECT_EQ(names, (std::set<std::string>{"second"}));
}

TEST_F(ODBCConnectionCommands, PrepareDescribeAndCountsGoThroughTheStatement) {
    const std::string path = fOdbc.Path("describe.db");
    {
        OdbcClient client;
        ASSERT_TRUE(client.Connect(OdbcFixture::SqliteConnection(path))) << client.Error();
        // Table name in UTF-8 bytes, the same name the query below gives as UTF-16.
        ASSERT_TRUE(client.Execute("CREATE TABLE \xC3\xA9t\xC3\xA9 (nom TEXT, n INTEGER)"))
            << client.Error();
    }
    const int32_t connection = Connect(path);
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    // The query has two columns and one parameter marker, which are the 2 and the 1 expected
    // below. It is never executed, so these come from the prepared statement.
    EXPECT_EQ(Run(12, BridgeArgs().Long(statement).Text(u"SELECT nom, n FROM été WHERE n > ?")),
              SQL_SUCCESS);
    BridgeArgs columns;
    columns.Long(statement).Long(kUntouched);
    EXPECT_EQ(Run(39, columns), SQL_SUCCESS);
    EXPECT_EQ(columns.LongAt(1), 2);
    BridgeArgs parameters;
    parameters.Long(statement).Long(kUntouched);
    EXPECT_EQ(Run(38, parameters), SQL_SUCCESS);
    EXPECT_EQ(parameters.LongAt(1), 1);
    BridgeArgs describe;
    describe.Long(statement).Long(1).Text("").Long(0).Long(0).Long(0).Long(0);
    EXPECT_EQ(Run(54, describe), SQL_SUCCESS);
    EXPECT_EQ(describe.TextAt(2), u"nom");
    BridgeArgs native;
    // Command 37 goes by the connection's id, not the statement's.
    native.Long(connection).Text(u"SELECT 'é€'").Text("");
    EXPECT_EQ(Run(37, native), SQL_SUCCESS);
    EXPECT_EQ(native.TextAt(2), u"SELECT 'é€'");
    // Dropping removes the statement from the environment, so its id, good a moment ago, is then
    // answered like one never handed out.
    EXPECT_EQ(Run(25, BridgeArgs().Long(statement).Long(SQL_DROP)), SQL_SUCCESS);
    EXPECT_EQ(Environment::GetEnvironment().GetStmtByID(statement), nullptr);
    EXPECT_EQ(Run(39, BridgeArgs().Long(statement).Long(0)), kODBCErrorBadID);
}

// The names in column 4 of the statement's result set.
std::set<std::string> ColumnFourOf(int32_t statement) {
    // The id must belong to a live statement with an open result set, as the lookup's result is
    // used unchecked.
    SQLHSTMT handle = Environment::GetEnvironment().GetStmtByID(statement)->GetHandle();
    std::set<std::string> names;
    while (SQL_SUCCEEDED(SQLFetch(handle))) {
        SQLCHAR name[256] = {};
        SQLLEN length = 0;
        SQLGetData(handle, 4, SQL_C_CHAR, name, sizeof name, &length);
        names.insert(reinterpret_cast<const char*>(name));
    }
    // Closing the cursor here lets the caller run the next catalog command on the same statement
    // straight away.
    SQLCloseCursor(handle);
    return names;
}

// Commands 48 and 49 have their rows checked against the table's columns and its key. For 8, 43
// and 58 the status is enough, so the test runs 21 itself where another catalog command follows.
TEST_F(ODBCConnectionCommands, CatalogCommandsTakeTheirPatternsAsUtf8) {
    const std::string path = fOdbc.Path("catalog.db");
    {
        OdbcClient client;
        ASSERT_TRUE(client.Connect(OdbcFixture::SqliteConnection(path))) << client.Error();
        ASSERT_TRUE(client.Execute("CREATE TABLE \xC3\xA9t\xC3\xA9 (nom TEXT PRIMARY KEY, "
                                   "\xE2\x82\xAC INTEGER)"))
            << client.Error();
        ASSERT_TRUE(client.Execute("CREATE TABLE other (x INTEGER)")) << client.Error();
    }
    const int32_t statement = AllocStatement(Connect(path));
    ASSERT_NE(statement, 0);
    EXPECT_EQ(Run(48, BridgeArgs().Long(statement).Text("").Text("").Text(u"été").Text("")),
              SQL_SUCCESS);
    EXPECT_EQ(ColumnFourOf(statement), (std::set<std::string>{"nom", "\xE2\x82\xAC"}));
    EXPECT_EQ(Run(49, BridgeArgs().Long(statement).Text("").Text("").Text(u"été")), SQL_SUCCESS);
    // Just the key column is listed, where 48 gave both columns of the table.
    EXPECT_EQ(ColumnFourOf(statement), (std::set<std::string>{"nom"}));
    EXPECT_EQ(Run(8, BridgeArgs().Long(statement).Long(SQL_ALL_TYPES)), SQL_SUCCESS);
    EXPECT_EQ(Run(21, BridgeArgs().Long(statement)), SQL_SUCCESS);
    EXPECT_EQ(Run(43, BridgeArgs()
                          .Long(statement)
                          .Text("")
                          .Text("")
                          .Text(u"été")
                          .Long(SQL_INDEX_ALL)
                          .Long(SQL_QUICK)),
              SQL_SUCCESS);
    EXPECT_EQ(Run(21, BridgeArgs().Long(statement)), SQL_SUCCESS);
    EXPECT_EQ(Run(58, BridgeArgs()
                          .Long(statement)
                          .Long(SQL_BEST_ROWID)
                          .Text("")
                          .Text("")
                          .Text(u"été")
                          .Long(SQL_SCOPE_SESSION)
                          .Long(SQL_NULLABLE)),
              SQL_SUCCESS);
    EXPECT_TRUE(Alerts().empty());
}

// The driver manager gives the descriptor; the SQLite driver has no records in it to read.
TEST_F(ODBCConnectionCommands, DescRecAsksTheParameterDescriptorAndWritesWhatCameBack) {
    const int32_t statement = AllocStatement(Connect(fOdbc.Path("desc.db")));
    ASSERT_NE(statement, 0);
    ASSERT_EQ(Run(12, BridgeArgs().Long(statement).Text("SELECT ?")), SQL_SUCCESS);
    // Checked first, so that the error below can be put down to the missing record and not to a
    // missing descriptor.
    ASSERT_NE(Environment::GetEnvironment().GetStmtByID(statement)->GetDescHandle(), nullptr);
    BridgeArgs record;
    // Nine arguments in all: the id, the record number, the name at 2 and six longs at 3 to 8.
    record.Long(statement).Long(1).Text("old");
    for (int i = 0; i < 6; ++i)
        record.Long(kUntouched);
    EXPECT_EQ(Run(46, record), SQL_ERROR);
    // The driver's error still overwrites the outputs with empty values, whereas the unknown id
    // further down leaves the name as it was.
    EXPECT_EQ(record.TextAt(2), u"");
    for (size_t i = 3; i < 9; ++i)
        EXPECT_EQ(record.LongAt(i), 0) << i;
    EXPECT_TRUE(Alerts().empty());
    BridgeArgs unknown;
    unknown.Long(kNeverHandedOut).Long(1).Text("old");
    for (int i = 0; i < 6; ++i)
        unknown.Long(kUntouched);
    EXPECT_EQ(Run(46, unknown), kODBCErrorBadID);
    EXPECT_EQ(unknown.TextAt(2), u"old");
}

// Two commands on one statement: the name set through 2 has to be the one 30 reads back from the
// driver.
TEST_F(ODBCConnectionCommands, CursorNamesGoInAndComeBack) {
    const int32_t connection = Connect(fOdbc.Path("cursor.db"));
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    EXPECT_EQ(Run(2, BridgeArgs().Long(statement).Text("kz_cursor")), SQL_SUCCESS);
    BridgeArgs name;
    name.Long(statement).Text("");
    EXPECT_EQ(Run(30, name), SQL_SUCCESS);
    EXPECT_EQ(name.TextAt(1), u"kz_cursor");
}

TEST_F(ODBCConnectionCommands, EnvironmentAttributesAndTransactions) {
    BridgeArgs version;
    version.Long(SQL_ATTR_ODBC_VERSION).Long(0);
    EXPECT_EQ(Run(29, version), SQL_SUCCESS);
    EXPECT_EQ(version.LongAt(1), SQL_OV_ODBC3);
    // 22 answers the status itself, with no error step.
    EXPECT_EQ(Run(22, BridgeArgs().Long(SQL_ATTR_ODBC_VERSION).Long(SQL_OV_ODBC3)), SQL_SUCCESS);
    const int32_t connection = Connect(fOdbc.Path("tran.db"));
    ASSERT_NE(connection, 0);
    EXPECT_EQ(Run(34, BridgeArgs().Long(SQL_HANDLE_DBC).Long(connection).Long(SQL_COMMIT)),
              SQL_SUCCESS);
    EXPECT_EQ(Run(34, BridgeArgs().Long(SQL_HANDLE_DBC).Long(kNeverHandedOut).Long(SQL_COMMIT)),
              kODBCErrorBadID);
    // The connection's id is good, but 3 is the statement handle type, which this command does not
    // accept.
    EXPECT_EQ(Run(34, BridgeArgs().Long(3).Long(connection).Long(SQL_COMMIT)), kODBCErrorBadID);
}

TEST_F(ODBCConnectionCommands, DriversListsTheFixturesDrivers) {
    std::set<std::string> drivers;
    // The first call starts the list and later ones continue it; a status other than the two
    // successes ends the loop.
    for (int32_t direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        BridgeArgs args;
        args.Long(direction).Text("").Text("");
        const intptr_t status = Run(56, args);
        if (status != SQL_SUCCESS && status != SQL_SUCCESS_WITH_INFO) break;
        drivers.insert(Ascii(args.TextAt(1)));
        ASSERT_LT(drivers.size(), 100u);
    }
    // Asks only that the SQLite driver is among those listed, so other drivers do not disturb the
    // test.
    EXPECT_TRUE(drivers.count(kOdbcSqliteDriver)) << drivers.size();
}

TEST_F(ODBCConnectionCommands, FreeStmtUnbindsAndResetsThroughTheStatement) {
    const int32_t connection = Connect(fOdbc.Path("freestmt.db"));
    const int32_t statement = AllocStatement(connection);
    ASSERT_NE(statement, 0);
    // These three options keep the statement alive under its id, in contrast to SQL_DROP, which
    // removes it.
    for (int32_t option : {SQL_CLOSE, SQL_UNBIND, SQL_RESET_PARAMS}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(Run(25, BridgeArgs().Long(statement).Long(option)), SQL_SUCCESS);
        EXPECT_NE(Environment::GetEnvironment().GetStmtByID(statement), nullptr);
    }
    // The driver manager refuses other options itself.
    EXPECT_EQ(Run(25, BridgeArgs().Long(statement).Long(7)), SQL_ERROR);
    // A refused option must not cost the caller the statement.
    EXPECT_NE(Environment::GetEnvironment().GetStmtByID(statement), nullptr);
}

} // namespace
} // namespace kztest
