// The ODBC bridge through the real host over SQLite: the sample's OdbcRoundTrip method connects
// DSN-less to a temporary SQLite file, writes rows through bound parameters, reads them back
// through column binds ten rows a fetch and lists the tables; sqlite3's own API then reads the
// texts in the file as UTF-8. Then the error rows: unknown ids, ODBC errors with and without an
// error method, a bad data source; a 40,000-character text through a column bind; and the debug
// log of a run that connects with a password.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeRun.h"
#include "OdbcFixture.h"
#include "PascalStrings.h"
#include "ProgramRun.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/VDebugLogger.h"

namespace {

using kzodbctest::BridgeProcess;

// The sample method inserts this many rows. The checks also hold literal counts of 10 and 20 for
// the first two fetches, so a change here needs the sample method and those literals changed with
// it.
constexpr int kRows = 20;

// The row texts as the method writes them, in the Mac character set and in UTF-8.
std::string MacLabel(int i) {
    // The space ends the hex escape; a hex digit straight after \x8E would be read as part of it.
    return "Caf\x8E " + std::to_string(i);
}
std::string MacNote(int i) {
    // For i = 1 the bytes are DB, "3", space, "d", 8E, "j", 88: seven in all. The "j" is no hex
    // digit, so it closes the escape before it.
    return "\xDB" + std::to_string(3 * i) + " d\x8Ej\x88";
}
std::string Utf8Label(int i) {
    return "Caf\xC3\xA9 " + std::to_string(i);
}
std::string Utf8Note(int i) {
    // The same text as MacNote in other bytes. For i = 1 the euro sign takes three bytes and each
    // accented letter two, which makes eleven against the seven of the Mac form; a text stored
    // without conversion therefore cannot compare equal.
    return "\xE2\x82\xAC" + std::to_string(3 * i) + " d\xC3\xA9j\xC3\xA0";
}

// The rows of a query through sqlite3 itself, each column's bytes (NULL: "(null)").
std::vector<std::vector<std::string>> SqliteRows(const std::string& path, const char* sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    // A read-only open fails when the file is missing, where sqlite3_open would create an empty
    // one and hide that the bridge wrote nothing there.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "sqlite3 cannot open " << path;
        // sqlite3 usually hands out a handle even when the open fails, and it has to be closed
        // too; closing a null handle does nothing.
        sqlite3_close(db);
        return rows;
    }
    // Stays null when the prepare fails, and sqlite3_finalize accepts null, so both branches share
    // the clean-up below.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The text is asked for before the byte count: this call turns a number into text,
                // and sqlite3_column_bytes then gives the length of that text. Taking the length
                // from sqlite3 also keeps a zero byte inside a value.
                const auto* text = sqlite3_column_text(stmt, c);
                row.push_back(text ? std::string(reinterpret_cast<const char*>(text),
                                                 size_t(sqlite3_column_bytes(stmt, c)))
                                   : "(null)");
            }
            rows.push_back(row);
        }
    }
    // Finalized before the close, since sqlite3_close refuses a connection that still has a
    // statement.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Runs a statement through sqlite3 itself, binding the texts in order (empty optional: NULL).
void SqliteExec(const std::string& path, const char* sql,
                const std::vector<std::vector<std::string>>& rows = {}) {
    sqlite3* db = nullptr;
    // Creates the file when it is not there yet. A failed ASSERT in a helper returns from the
    // helper alone, which is why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    // Without rows the statement runs once as it stands; with rows it is prepared once and stepped
    // once for each row.
    if (rows.empty()) {
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr))
            << sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr));
        for (const std::vector<std::string>& row : rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                // The text "(null)" stands for NULL, the same mark SqliteRows gives back, so that
                // literal text cannot be stored through this helper. Parameters count from 1,
                // hence c + 1. Other values go in as text with their full length, and sqlite3
                // takes its own copy of the bytes.
                if (row[c] == "(null)")
                    sqlite3_bind_null(stmt, int(c + 1));
                else
                    sqlite3_bind_text(stmt, int(c + 1), row[c].data(), int(row[c].size()),
                                      SQLITE_TRANSIENT);
            }
            // An INSERT gives no rows, so a single step runs it to the end.
            EXPECT_EQ(SQLITE_DONE, sqlite3_step(stmt));
            // A stepped statement takes new bindings only after a reset. The reset keeps the old
            // bindings, so a row shorter than the one before would repeat its last values.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

// A variable of the method that ran and the number it must hold afterwards. The tables built from
// it are walked with EXPECT_EQ, so one run reports all the mismatches, each under its variable's
// name.
struct ResultRow {
    const char* variable;
    double expected;
};

// What OdbcRoundTrip left in its variables: the commands' results, the rows counted after each
// fetch, and the numbers and dates read back; the dates as year-month-day.
std::vector<std::string> CheckNumbersAndDates(BridgeProcess& p,
                                              const std::vector<ResultRow>& rows) {
    for (const ResultRow& row : rows)
        EXPECT_EQ(row.expected, p.Number(row.variable)) << row.variable;
    // Counted by the method itself, apart from the rows it reads back later.
    EXPECT_EQ(kRows, p.Number("inserted"));
    EXPECT_EQ(10, p.Number("count1")) << "the first fetch appends ten rows";
    EXPECT_EQ(20, p.Number("count2")) << "the second fetch appends ten more";
    EXPECT_EQ(20, p.Number("count3")) << "the fetch past the end appends nothing";
    std::vector<double> ids, amounts;
    // Multiples of 1.25 are exact in binary (3 * 1.25 is 3.75), so the vectors can be compared
    // with plain equality and no tolerance.
    for (int i = 1; i <= kRows; ++i) {
        ids.push_back(i);
        amounts.push_back(i * 1.25);
    }
    EXPECT_EQ(ids, p.Numbers("outId"));
    EXPECT_EQ(amounts, p.Numbers("outAmount"));
    const std::vector<std::string> dates = p.Dates("outPlaced");
    EXPECT_EQ(size_t(kRows), dates.size());
    // Compares strings, which follows the calendar because the year comes first and the day last.
    // The comparison is strict, so a date repeated by a fetch fails as well.
    for (size_t i = 1; i < dates.size(); ++i)
        EXPECT_LT(dates[i - 1], dates[i]) << "a day after the row before: " << i;
    // Handed back so that the caller can hold the dates against those sqlite3 finds in the file.
    return dates;
}

// The texts read back into text arrays, and the table among those SQLTables listed.
void CheckTexts(BridgeProcess& p) {
    // Both lists are built in full and compared whole, which checks the number of rows, their
    // order and their bytes in one step.
    std::vector<std::string> labels, notes;
    for (int i = 1; i <= kRows; ++i) {
        labels.push_back(MacLabel(i));
        notes.push_back(MacNote(i));
    }
    EXPECT_EQ(labels, p.Texts("outLabel"));
    EXPECT_EQ(notes, p.Texts("outNote"));
    // Looks for the one name and lets others stand beside it, as the listing may hold more than
    // this table.
    bool listed = false;
    for (const std::string& name : p.Texts("tableNames"))
        listed = listed || name == "kz_items";
    EXPECT_TRUE(listed) << "SQLTables with empty patterns lists kz_items";
}

// Results in the order of the method's steps. The value 100 is ODBC's "no data": the third fetch
// finds the twenty rows used up, and the table listing is read to its end. rcConnect must be
// exactly 0 here, while the PostgreSQL tests also accept 1.
const std::vector<ResultRow> kRoundTripResults = {
    {"rcAlloc", 0},      {"rcConnect", 0},    {"rcStmt", 0},        {"rcCreate", 0},
    {"rcPrepare", 0},    {"rcBind1", 0},      {"rcBind2", 0},       {"rcBind3", 0},
    {"rcBind4", 0},      {"rcBind5", 0},      {"rcInsert", 0},      {"rcDrop", 0},
    {"rcQueryStmt", 0},  {"rcRows", 0},       {"rcQuery", 0},       {"rcCol1", 0},
    {"rcCol2", 0},       {"rcCol3", 0},       {"rcCol4", 0},        {"rcCol5", 0},
    {"rcFetch1", 0},     {"rcFetch2", 0},     {"rcFetch3", 100},    {"rcQueryDrop", 0},
    {"rcTablesStmt", 0}, {"rcTables", 0},     {"rcTablesCol", 0},   {"rcTablesFetch", 100},
    {"rcTablesDrop", 0}, {"rcDisconnect", 0}, {"rcFreeConnect", 0},
};

// Gives each test a database path of its own on top of BridgeRun, which supplies RunSteps and
// Alerts. A test body runs its work inside RunSteps and checks the exit status, the alerts and the
// file after it returns.
class OdbcBridgeSqlite : public kzodbctest::BridgeRun {
protected:
    kztest::OdbcFixture fOdbc{KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER};
    // Must stay below fOdbc: members are initialized in the order of their declaration, and this
    // one calls fOdbc. It is just a path; the file comes into being when SqliteExec or the driver
    // first opens it.
    std::string fDatabase = fOdbc.Path("bridge.sqlite");
};

// Two independent readings of the same rows: the method's own variables while the host runs, then
// the file through sqlite3 once it has ended. The dates are carried out of the step to join the
// two.
TEST_F(OdbcBridgeSqlite, TheSampleMethodWritesThroughBindsAndFetchesTenRowsAFetch) {
    const std::string connection = kztest::OdbcFixture::SqliteConnection(fDatabase);
    std::vector<std::string> dates;
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.Run("OdbcRoundTrip"));
        dates = CheckNumbersAndDates(p, kRoundTripResults);
        EXPECT_EQ(connection, p.Text("odbcConnection")) << "the method's input is left as it was";
    }});
    EXPECT_EQ(0, status);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();

    // sqlite3 reads the bytes the bridge wrote: UTF-8, with C3 A9 and E2 82 AC.
    const auto rows =
        SqliteRows(fDatabase, "SELECT id, amount, placed, label, note FROM kz_items ORDER BY id");
    // Both sizes are asserted first, as the loop below indexes the two lists without a check of
    // its own.
    ASSERT_EQ(size_t(kRows), rows.size());
    ASSERT_EQ(size_t(kRows), dates.size());
    for (int i = 1; i <= kRows; ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string>& row = rows[size_t(i - 1)];
        EXPECT_EQ(std::to_string(i), row[0]);
        // SqliteRows returns each column as text, so the amount is turned back into a number
        // before it is compared.
        EXPECT_DOUBLE_EQ(i * 1.25, std::atof(row[1].c_str()));
        EXPECT_EQ(dates[size_t(i - 1)], row[2]) << "the date read back is the one written";
        EXPECT_EQ(Utf8Label(i), row[3]);
        EXPECT_EQ(Utf8Note(i), row[4]);
        // Looks for the raw UTF-8 bytes directly, so this holds even if the Utf8 helpers were
        // changed along with the texts.
        EXPECT_NE(std::string::npos, row[3].find("\xC3\xA9"));
        EXPECT_NE(std::string::npos, row[4].find("\xE2\x82\xAC"));
    }
}

TEST_F(OdbcBridgeSqlite, TheSampleMethodReadsItsTextsBackAndListsTheTable) {
    const std::string connection = kztest::OdbcFixture::SqliteConnection(fDatabase);
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        // Every text the host hands the bridge to read is freed once read.
        const int32_t live = newerhost::LiveUnistringCount();
        ASSERT_TRUE(p.Run("OdbcRoundTrip"));
        // Compared before CheckTexts reads anything, so the difference covers the method's run
        // alone.
        EXPECT_EQ(live, newerhost::LiveUnistringCount()) << "a Unistring was left";
        CheckTexts(p);
    }});
    EXPECT_EQ(0, status);
}

// Binds two empty arrays, with rowSize 2 passed by pointer as the attribute's value. Over four
// rows the first fetch brings rows 1 and 2, the second rows 3 and 4, and the third answers 100.
// The connection is freed with no statement drop or disconnect before it, and that must answer 0.
const std::vector<std::string> kNumberArrays = {
    "Declare Long(c;s;rowSize)",
    "Declare Text(cs)",
    "rcA:=ODBC_SQLAllocConnect(c)",
    "cs:=odbcConnection",
    "rcC:=ODBC_SQLDriverConnect(c;cs;0)",
    "rcS:=ODBC_SQLAllocStmt(c;s)",
    "rowSize:=2",
    "rcR:=ODBC_SQLSetStmtAttr(s;27;->rowSize)",
    "Long Array(ids;0)",
    "Real Array(amounts;0)",
    "rcQ:=ODBC_SQLExecDirect(s;\"SELECT id, amount FROM t ORDER BY id\")",
    "rcB1:=ODBC_SQLBindCol(s;1;->ids)",
    "rcB2:=ODBC_SQLBindCol(s;2;->amounts)",
    "rcF1:=ODBC_SQLFetch(s)",
    "rcF2:=ODBC_SQLFetch(s)",
    "rcF3:=ODBC_SQLFetch(s)",
    "rcFree:=ODBC_SQLFreeConnect(c)",
};

// The arrays a column bind writes are grown in place by the bridge and handed back to the
// variable they came from: the host keeps them.
TEST_F(OdbcBridgeSqlite, NumberArraysGrowByTheRowArrayAtEachFetch) {
    // The table is made through sqlite3 itself before the host starts, so the bridge is tested for
    // reading alone.
    ASSERT_NO_FATAL_FAILURE(SqliteExec(fDatabase, "CREATE TABLE t (id INTEGER, amount REAL)"));
    ASSERT_NO_FATAL_FAILURE(
        SqliteExec(fDatabase, "INSERT INTO t VALUES (1, 1.5), (2, 2.5), (3, 3.5), (4, 4.5)"));
    const std::string connection = kztest::OdbcFixture::SqliteConnection(fDatabase);
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.StoreMethod("NumberArrays", kNumberArrays));
        ASSERT_TRUE(p.Run("NumberArrays"));
        for (const char* rc :
             {"rcA", "rcC", "rcS", "rcR", "rcQ", "rcB1", "rcB2", "rcF1", "rcF2", "rcFree"})
            EXPECT_EQ(0, p.Number(rc)) << rc;
        EXPECT_EQ(100, p.Number("rcF3"));
        // Four values in order show that the second fetch appended to the first one's rows and the
        // third added none. The extra parentheses keep the commas in the braces from splitting the
        // macro's arguments.
        EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), p.Numbers("ids"));
        EXPECT_EQ((std::vector<double>{1.5, 2.5, 3.5, 4.5}), p.Numbers("amounts"));
    }});
    EXPECT_EQ(0, status);
}

// The test's own methods for the error rows. The error method of the sample counts its calls.
const std::vector<std::string> kBadIdWithMethod = {
    "odbcErrorCalls:=0",
    "odbcErrorCode:=0",
    "odbcErrorText:=\"\"",
    "ODBC_SetErrorHandler(\"OdbcOnError\")",
    "rcBad:=ODBC_SQLExecute(99999)",
    "callsAfterBad:=odbcErrorCalls",
    "codeAfterBad:=odbcErrorCode",
    "textAfterBad:=odbcErrorText",
    "Declare Long(c;s)",
    "Declare Text(cs)",
    "rcA:=ODBC_SQLAllocConnect(c)",
    "cs:=odbcConnection",
    "rcC:=ODBC_SQLDriverConnect(c;cs;0)",
    "rcS:=ODBC_SQLAllocStmt(c;s)",
    "rcBadSql:=ODBC_SQLExecDirect(s;\"SELECT * FROM kz_no_such_table\")",
    "callsAfterSql:=odbcErrorCalls",
    "ODBC_SetErrorHandler(\"\")",
    "rcFree:=ODBC_SQLFreeConnect(c)",
};
// Uses ids that no allocation gave, one as a statement and one as a connection. The empty name
// leaves no error method set, and the counter is zeroed first so that a later 0 means no call was
// made.
const std::vector<std::string> kBadIdWithoutMethod = {
    "odbcErrorCalls:=0",
    "ODBC_SetErrorHandler(\"\")",
    "rcBad:=ODBC_SQLExecute(99999)",
    "rcBadConnection:=ODBC_SQLAllocStmt(12345;badStmt)",
};
// Makes two ODBC errors with no error method set. The bad data source needs a second connection,
// c2, because c is already connected; c2 is freed although its connect failed, and that too must
// answer 0.
const std::vector<std::string> kOdbcErrors = {
    "odbcErrorCalls:=0",
    "ODBC_SetErrorHandler(\"\")",
    "Declare Long(c;s;c2)",
    "Declare Text(cs)",
    "rcA:=ODBC_SQLAllocConnect(c)",
    "cs:=odbcConnection",
    "rcC:=ODBC_SQLDriverConnect(c;cs;0)",
    "rcS:=ODBC_SQLAllocStmt(c;s)",
    "rcBadSql:=ODBC_SQLExecDirect(s;\"SELECT * FROM kz_no_such_table\")",
    "rcA2:=ODBC_SQLAllocConnect(c2)",
    "rcBadDsn:=ODBC_SQLConnect(c2;\"KzNoSuchDataSource\";\"\";\"\")",
    "rcFree2:=ODBC_SQLFreeConnect(c2)",
    "rcFree:=ODBC_SQLFreeConnect(c)",
};

// Opens no data source, so odbcConnection is not set here.
TEST_F(OdbcBridgeSqlite, AnUnknownIdAnswers11003AndWithoutErrorMethodItsMessageIsTheAlert) {
    const int status = RunSteps({[&](BridgeProcess& p) {
        ASSERT_TRUE(p.StoreMethod("BadIdWithoutMethod", kBadIdWithoutMethod));
        ASSERT_TRUE(p.Run("BadIdWithoutMethod"));
        EXPECT_EQ(11003, p.Number("rcBad"));
        EXPECT_EQ(11003, p.Number("rcBadConnection"));
        EXPECT_EQ(0, p.Number("badStmt")) << "no statement id for an unknown connection";
        EXPECT_EQ(0, p.Number("odbcErrorCalls")) << "no error method runs";
    }});
    EXPECT_EQ(0, status);
    // One alert per command, each with the message exactly.
    ASSERT_EQ(2u, Alerts().size());
    for (const std::string& alert : Alerts())
        EXPECT_NE(std::string::npos, alert.find("Bad Statement/Connection ID")) << alert;
}

// The method copies the error variables after the first error, since the second one overwrites
// them. The counter runs on through both: 1 after the unknown id, 2 after the bad SQL.
TEST_F(OdbcBridgeSqlite, TheErrorMethodReceives11003AndTheMessageOrMinusOneAndNoText) {
    const std::string connection = kztest::OdbcFixture::SqliteConnection(fDatabase);
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.StoreMethod("BadIdWithMethod", kBadIdWithMethod));
        ASSERT_TRUE(p.Run("BadIdWithMethod"));
        EXPECT_EQ(11003, p.Number("rcBad"));
        EXPECT_EQ(1, p.Number("callsAfterBad"));
        EXPECT_EQ(11003, p.Number("codeAfterBad"));
        EXPECT_EQ("Bad Statement/Connection ID", p.Text("textAfterBad"));
        // An ODBC error without a plug-in error: -1 and an empty text.
        EXPECT_EQ(-1, p.Number("rcBadSql"));
        EXPECT_EQ(2, p.Number("callsAfterSql"));
        // Read from the live variables, not the copies, so these are the values of the last call.
        // The method clears the error method before it frees the connection.
        EXPECT_EQ(-1, p.Number("odbcErrorCode"));
        EXPECT_EQ("", p.Text("odbcErrorText"));
        EXPECT_EQ(0, p.Number("rcFree"));
    }});
    EXPECT_EQ(0, status);
    EXPECT_TRUE(Alerts().empty()) << "an error method takes the place of the alert";
}

// The counterpart of the unknown-id test: there the missing error method leads to an alert, here
// the caller learns of the error from the -1 alone.
TEST_F(OdbcBridgeSqlite,
       AnOdbcErrorWithoutErrorMethodShowsNothingAndABadDataSourceAnswersMinusOne) {
    const std::string connection = kztest::OdbcFixture::SqliteConnection(fDatabase);
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.StoreMethod("OdbcErrors", kOdbcErrors));
        ASSERT_TRUE(p.Run("OdbcErrors"));
        const std::vector<ResultRow> rows = {
            {"rcA", 0},  {"rcC", 0},       {"rcS", 0},     {"rcBadSql", -1},
            {"rcA2", 0}, {"rcBadDsn", -1}, {"rcFree2", 0}, {"rcFree", 0},
        };
        for (const ResultRow& row : rows)
            EXPECT_EQ(row.expected, p.Number(row.variable)) << row.variable;
        EXPECT_EQ(0, p.Number("odbcErrorCalls"));
    }});
    EXPECT_EQ(0, status);
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
}

// Fetches a long text and then a NULL into the same bound variable. Length, text and indicator are
// copied after the first fetch because the second overwrites them. The diagnostic record is read
// between the two fetches too, as the next call on a statement discards the records of the one
// before.
const std::vector<std::string> kBigText = {
    "Declare Long(c;s;bigInd;native)",
    "Declare Text(cs;bigText;state;message)",
    "rcA:=ODBC_SQLAllocConnect(c)",
    "cs:=odbcConnection",
    "rcC:=ODBC_SQLDriverConnect(c;cs;0)",
    "rcS:=ODBC_SQLAllocStmt(c;s)",
    "rcQ:=ODBC_SQLExecDirect(s;\"SELECT body FROM big ORDER BY k\")",
    "rcB:=ODBC_SQLBindCol(s;1;->bigText;->bigInd)",
    "rcF1:=ODBC_SQLFetch(s)",
    "length1:=Text Length(bigText)",
    "firstText:=bigText",
    "ind1:=bigInd",
    "rcD:=ODBC_SQLGetDiagRec(3;s;1;state;native;message)",
    "rcF2:=ODBC_SQLFetch(s)",
    "length2:=Text Length(bigText)",
    "ind2:=bigInd",
    "rcFree:=ODBC_SQLFreeConnect(c)",
};

TEST_F(OdbcBridgeSqlite, AFortyThousandCharacterTextArrivesCutWith01004AndNullAsMinusOne) {
    std::string body;
    // The letters repeat every 26 characters (i = 26 gives "a" again), so a piece lost or shifted
    // in the middle shows up in the comparison, which it would not in a run of one letter.
    for (int i = 0; i < 40000; ++i)
        body.push_back(char('a' + i % 26));
    ASSERT_NO_FATAL_FAILURE(SqliteExec(fDatabase, "CREATE TABLE big (k INTEGER, body TEXT)"));
    // The second row's body is bound as NULL through the "(null)" mark. The keys are bound as
    // text, and the INTEGER column turns them into numbers, which ORDER BY k then sorts.
    ASSERT_NO_FATAL_FAILURE(
        SqliteExec(fDatabase, "INSERT INTO big VALUES (?, ?)", {{"1", body}, {"2", "(null)"}}));
    const std::string connection = kztest::OdbcFixture::SqliteConnection(fDatabase);
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.StoreMethod("BigText", kBigText));
        ASSERT_TRUE(p.Run("BigText"));
        // rcF1 is 1, success with information, because the 40,000 characters were cut to 32,762.
        // The NULL row fetches with a plain 0; its indicator of -1 is what tells it from an empty
        // text.
        const std::vector<ResultRow> rows = {
            {"rcA", 0},  {"rcC", 0},   {"rcS", 0},         {"rcQ", 0},
            {"rcB", 0},  {"rcF1", 1},  {"length1", 32762}, {"rcD", 0},
            {"rcF2", 0}, {"ind2", -1}, {"length2", 0},     {"rcFree", 0},
        };
        for (const ResultRow& row : rows)
            EXPECT_EQ(row.expected, p.Number(row.variable)) << row.variable;
        EXPECT_EQ("01004", p.Text("state"));
        // Compared inside EXPECT_TRUE, so a failure prints the short message and not two texts of
        // over 32,000 characters.
        EXPECT_TRUE(body.substr(0, 32762) == p.Text("firstText")) << "the text's first 32,762";
        // The indicator says what the driver had (the whole value); the text is held to the
        // buffer all the same.
        EXPECT_EQ(40000, p.Number("ind1"));
        // By now the second fetch has replaced the long text: a NULL empties the bound variable
        // and leaves nothing of the row before.
        EXPECT_EQ("", p.Text("bigText"));
    }});
    EXPECT_EQ(0, status);
    EXPECT_TRUE(Alerts().empty());
}

// Ends with the connection still open. The second init has to meet a live connection, so nothing
// is freed here.
const std::vector<std::string> kBeforeSecondInit = {
    "Declare Long(c)",
    "Declare Text(cs)",
    "rcA:=ODBC_SQLAllocConnect(c)",
    "cs:=odbcConnection",
    "rcC:=ODBC_SQLDriverConnect(c;cs;0)",
};
// Does not declare c again: it uses the id the first method left there to show that the old
// connection is gone. The error method is cleared first, so the refused id shows as an alert. Then
// a new connection goes through its whole life.
const std::vector<std::string> kAfterSecondInit = {
    "Declare Long(c2)",
    "Declare Text(cs2)",
    "ODBC_SetErrorHandler(\"\")",
    "rcOld:=ODBC_SQLDisconnect(c)",
    "rcA2:=ODBC_SQLAllocConnect(c2)",
    "cs2:=odbcConnection",
    "rcC2:=ODBC_SQLDriverConnect(c2;cs2;0)",
    "rcFree2:=ODBC_SQLFreeConnect(c2)",
};

// The bridge's place in the host's plug-in table.
int16_t BridgePlugin() {
    // The table counts from 1, which leaves 0 free to mean that the bridge was not found.
    for (int16_t i = 1; i <= CountPluginEntries(); ++i)
        if (kztest::PascalText(GetPluginEntry(i)->fName) == "ODBC Bridge") return i;
    return 0;
}

TEST_F(OdbcBridgeSqlite, ASecondInitFreesTheFirstEnvironmentWithItsConnections) {
    const std::string connection = kztest::OdbcFixture::SqliteConnection(fDatabase);
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.StoreMethod("BeforeSecondInit", kBeforeSecondInit));
        ASSERT_TRUE(p.StoreMethod("AfterSecondInit", kAfterSecondInit));
        ASSERT_TRUE(p.Run("BeforeSecondInit"));
        EXPECT_EQ(0, p.Number("rcC"));
        const int16_t plugin = BridgePlugin();
        // An index of 0 is no entry of the table, so the test stops before it sends the init
        // message with it.
        ASSERT_GT(plugin, 0);
        BroadcastPackMessage(kPackMsgClientInit, plugin);
        ASSERT_TRUE(p.Run("AfterSecondInit"));
        // The connection of the first environment went with it; ids are never given twice.
        EXPECT_EQ(11003, p.Number("rcOld"));
        EXPECT_EQ(0, p.Number("rcA2"));
        // If the first connection had id n, the new one gets n + 1: the second init does not start
        // the numbering again, so an old id held by a method cannot come to mean a new connection.
        EXPECT_EQ(p.Number("c") + 1, p.Number("c2"));
        EXPECT_EQ(0, p.Number("rcC2"));
        EXPECT_EQ(0, p.Number("rcFree2"));
    }});
    EXPECT_EQ(0, status);
    // The one alert comes from rcOld; the commands on the new connection raise none.
    ASSERT_EQ(1u, Alerts().size());
    EXPECT_NE(std::string::npos, Alerts()[0].find("Bad Statement/Connection ID")) << Alerts()[0];
}

// The child run of the debug-log row: the connection string and the password come from its
// environment; it connects through 14 (a data source that does not exist) and 60.
constexpr char kSecretVariable[] = "KZ_ODBC_TEST_SECRET";
constexpr char kConnectionVariable[] = "KZ_ODBC_TEST_CONNECTION";
// Names the path the child copies its debug log to; the parent chooses it inside its own fixture's
// folder.
constexpr char kLogCopyVariable[] = "KZ_ODBC_TEST_LOG_COPY";

// Takes the password by two routes: as an argument of its own to ODBC_SQLConnect, which fails, and
// inside the connection string for ODBC_SQLDriverConnect, which succeeds. That puts a failed and a
// successful connect into the same log.
const std::vector<std::string> kSecretConnects = {
    "Declare Long(c;c2)",
    "Declare Text(cs)",
    "rcA:=ODBC_SQLAllocConnect(c)",
    "rc14:=ODBC_SQLConnect(c;\"KzNoSuchDataSource\";\"kztest\";odbcPassword)",
    "rcA2:=ODBC_SQLAllocConnect(c2)",
    "cs:=odbcConnection",
    "rc60:=ODBC_SQLDriverConnect(c2;cs;0)",
    "rcFree:=ODBC_SQLFreeConnect(c2)",
    "rcFree1:=ODBC_SQLFreeConnect(c)",
};

// The DISABLED_ prefix keeps this out of ordinary runs. The debug-log test below starts it in a
// new process with the three variables set; without them it fails at once.
TEST_F(OdbcBridgeSqlite, DISABLED_ChildConnectsWithThePassword) {
    const char* secret = std::getenv(kSecretVariable);
    const char* connection = std::getenv(kConnectionVariable);
    const char* logCopy = std::getenv(kLogCopyVariable);
    ASSERT_NE(nullptr, secret);
    ASSERT_NE(nullptr, connection);
    ASSERT_NE(nullptr, logCopy);
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcPassword", secret);
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.StoreMethod("SecretConnects", kSecretConnects));
        ASSERT_TRUE(p.Run("SecretConnects"));
        EXPECT_EQ(0, p.Number("rcA"));
        // The data source does not exist, so the command must fail, but it has been handed the
        // password by then.
        EXPECT_EQ(-1, p.Number("rc14"));
        EXPECT_EQ(0, p.Number("rc60"));
        EXPECT_EQ(0, p.Number("rcFree"));
    }});
    EXPECT_EQ(0, status);
    // The log goes away with the sample's folder: the parent reads a copy.
    std::ifstream in(SamplePath(kDebugLogFileName), std::ios::binary);
    // Copied inside the test body, while the fixture and its sample folder still exist.
    std::ofstream out(logCopy, std::ios::binary);
    out << in.rdbuf();
}

// A file that cannot be opened gives an empty string, which the caller has to tell from a real
// log; the test below asserts that the log is not empty.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A plain TEST, since this process runs no host itself. It starts its own executable again with
// the debug log turned on in the environment, then searches what that child left behind.
TEST(OdbcBridgeDebugLog, RunsOf14And60LeaveNoByteOfThePasswordOrConnectionString) {
    kztest::OdbcFixture odbc(KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER);
    std::random_device random;
    // Drawn anew for each run, so a match in the log or the output can hardly be chance.
    const std::string secret = "Kz" + std::to_string(random()) + "Pw" + std::to_string(random());
    // The password is part of this string, so the child receives it both here and in a variable of
    // its own.
    const std::string connection =
        kztest::OdbcFixture::SqliteConnection(odbc.Path("secret.sqlite")) + ";PWD=" + secret;
    kztest::ProgramRun run;
    char self[4096] = {0};
    // readlink writes no terminating zero. The buffer starts zeroed and one byte is held back from
    // the call, so the path always ends in one.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    run.program = self;
    run.args = {"--gtest_also_run_disabled_tests",
                "--gtest_filter=OdbcBridgeSqlite.DISABLED_ChildConnectsWithThePassword"};
    // The child gets the parent's whole environment first, and the test's own variables are added
    // after it.
    for (char** e = environ; *e; ++e)
        run.env.push_back(*e);
    run.env.push_back(std::string(kDebugLogVariable) + "=2");
    run.env.push_back(std::string(kSecretVariable) + "=" + secret);
    run.env.push_back(std::string(kConnectionVariable) + "=" + connection);
    run.env.push_back(std::string(kLogCopyVariable) + "=" + odbc.Path("log copy.txt"));
    run.timeLimitSeconds = 120;
    const kztest::ProgramResult result = kztest::RunProgram(run);
    // The status is looked at only after a normal exit, which a child that was killed or ran out
    // of time does not have.
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.out << result.err;
    const std::string log = FileText(odbc.Path("log copy.txt"));
    ASSERT_FALSE(log.empty()) << result.out;
    // Both command names must be in the log first. Without this, a log that recorded neither
    // connect would pass the searches below for the wrong reason.
    EXPECT_NE(std::string::npos, log.find("ODBC_SQLConnect")) << log;
    EXPECT_NE(std::string::npos, log.find("ODBC_SQLDriverConnect")) << log;
    // The child's standard output and error are searched as well as the log. Looking for "PWD="
    // also catches a piece of the connection string whose password was cut or masked, which the
    // two full searches would miss.
    for (const std::string* where : {&log, &result.out, &result.err}) {
        EXPECT_EQ(std::string::npos, where->find(secret));
        EXPECT_EQ(std::string::npos, where->find(connection));
        EXPECT_EQ(std::string::npos, where->find("PWD="));
    }
}

} // namespace
