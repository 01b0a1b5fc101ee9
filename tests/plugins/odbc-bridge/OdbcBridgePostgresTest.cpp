// The ODBC bridge through the real host against a PostgreSQL cluster of the test's own, through
// psqlODBC's ANSI driver with the client encoding UTF8: the sample's OdbcRoundTrip method gives
// the same rows as over SQLite, and the server holds the texts as UTF-8. A cluster stopped at
// once in the middle of a session makes the next execute answer -1, with the driver's states
// read through command 7.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BridgeRun.h"
#include "OdbcFixture.h"
#include "PostgresCluster.h"

namespace {

using kzodbctest::BridgeProcess;

class OdbcBridgePostgres : public kzodbctest::BridgeRun {
protected:
    void SetUp() override {
        ASSERT_TRUE(fCluster.Started()) << fCluster.Error() << fCluster.Transcript();
        BridgeRun::SetUp();
    }
    kztest::OdbcFixture fOdbc{KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER};
    kztest::PostgresCluster fCluster{KZ_POSTGRES_BIN};
};

TEST_F(OdbcBridgePostgres, TheSampleMethodWritesAndFetchesTheSameRowsAndTheServerHoldsUtf8) {
    const std::string connection = fCluster.OdbcConnection(kztest::kOdbcPostgresDriver);
    std::vector<double> ids, amounts;
    int32_t count1 = -1, count2 = -1, count3 = -1;
    double fetch3 = 0, connect = -9;
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.Run("OdbcRoundTrip"));
        connect = p.Number("rcConnect");
        for (const char* rc :
             {"rcAlloc", "rcStmt", "rcCreate", "rcPrepare", "rcBind1", "rcBind2", "rcBind3",
              "rcBind4", "rcBind5", "rcInsert", "rcRows", "rcQuery", "rcCol1", "rcCol5", "rcFetch1",
              "rcFetch2", "rcTables", "rcDisconnect", "rcFreeConnect"})
            EXPECT_EQ(0, p.Number(rc)) << rc;
        EXPECT_EQ(20, p.Number("inserted"));
        count1 = int32_t(p.Number("count1"));
        count2 = int32_t(p.Number("count2"));
        count3 = int32_t(p.Number("count3"));
        fetch3 = p.Number("rcFetch3");
        ids = p.Numbers("outId");
        amounts = p.Numbers("outAmount");
        EXPECT_EQ(20, p.Count("outPlaced"));
    }});
    EXPECT_EQ(0, status);
    EXPECT_TRUE(connect == 0 || connect == 1) << connect;
    EXPECT_EQ(10, count1);
    EXPECT_EQ(20, count2);
    EXPECT_EQ(20, count3);
    EXPECT_EQ(100, fetch3);
    ASSERT_EQ(20u, ids.size());
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(i, ids[size_t(i - 1)]);
        EXPECT_EQ(i * 1.25, amounts[size_t(i - 1)]);
    }
    EXPECT_TRUE(Alerts().empty());

    // The server's own view: UTF-8 bytes in a UTF8 database.
    kztest::OdbcClient client;
    ASSERT_TRUE(client.Connect(connection)) << client.Error();
    std::vector<std::vector<std::optional<std::string>>> rows;
    ASSERT_TRUE(
        client.Query("SELECT label, note, octet_length(note) FROM kz_items ORDER BY id", &rows))
        << client.Error();
    ASSERT_EQ(20u, rows.size());
    EXPECT_EQ("Caf\xC3\xA9 1", rows[0][0].value_or(""));
    EXPECT_EQ("\xE2\x82\xAC"
              "3 d\xC3\xA9j\xC3\xA0",
              rows[0][1].value_or(""));
    EXPECT_EQ("11", rows[0][2].value_or(""));
}

TEST_F(OdbcBridgePostgres, TheSampleMethodReadsItsTextsBackAndListsTheTable) {
    const std::string connection = fCluster.OdbcConnection(kztest::kOdbcPostgresDriver);
    std::vector<std::string> labels, notes;
    bool listed = false;
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.Run("OdbcRoundTrip"));
        labels = p.Texts("outLabel");
        notes = p.Texts("outNote");
        for (const std::string& name : p.Texts("tableNames"))
            listed = listed || name == "kz_items";
    }});
    EXPECT_EQ(0, status);
    EXPECT_TRUE(listed);
    ASSERT_EQ(20u, labels.size());
    ASSERT_EQ(20u, notes.size());
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ("Caf\x8E " + std::to_string(i), labels[size_t(i - 1)]);
        EXPECT_EQ("\xDB" + std::to_string(3 * i) + " d\x8Ej\x88", notes[size_t(i - 1)]);
    }
}

const std::vector<std::string> kSession = {
    "Declare Long(pgConn;pgStmt)",
    "Declare Text(cs)",
    "ODBC_SetErrorHandler(\"\")",
    "rcA:=ODBC_SQLAllocConnect(pgConn)",
    "cs:=odbcConnection",
    "rcC:=ODBC_SQLDriverConnect(pgConn;cs;0)",
    "rcS:=ODBC_SQLAllocStmt(pgConn;pgStmt)",
    "rcBefore:=ODBC_SQLExecDirect(pgStmt;\"SELECT 1\")",
    "rcClose:=ODBC_SQLCloseCursor(pgStmt)",
};

const std::vector<std::string> kAfterStop = {
    "Declare Long(native1;native2;native3)",
    "Declare Text(state1;state2;state3;message1;message2;message3)",
    "rcExec1:=ODBC_SQLExecDirect(pgStmt;\"SELECT 1\")",
    "rcDiag1:=ODBC_SQLGetDiagRec(3;pgStmt;1;state1;native1;message1)",
    "rcExec2:=ODBC_SQLExecDirect(pgStmt;\"SELECT 1\")",
    "rcDiag2:=ODBC_SQLGetDiagRec(3;pgStmt;1;state2;native2;message2)",
    "rcExec3:=ODBC_SQLExecDirect(pgStmt;\"SELECT 1\")",
    "rcDiag3:=ODBC_SQLGetDiagRec(3;pgStmt;1;state3;native3;message3)",
    "rcFree:=ODBC_SQLFreeConnect(pgConn)",
};

TEST_F(OdbcBridgePostgres, AClusterStoppedMidSessionMakesTheNextExecuteFailWithItsStates) {
    const std::string connection = fCluster.OdbcConnection(kztest::kOdbcPostgresDriver);
    const int status = RunSteps({[&](BridgeProcess& p) {
        p.SetText("odbcConnection", connection);
        ASSERT_TRUE(p.StoreMethod("PgSession", kSession));
        ASSERT_TRUE(p.StoreMethod("PgAfterStop", kAfterStop));
        ASSERT_TRUE(p.Run("PgSession"));
        EXPECT_EQ(0, p.Number("rcS"));
        EXPECT_EQ(0, p.Number("rcBefore"));
        ASSERT_TRUE(fCluster.ImmediateStop()) << fCluster.Error();
        ASSERT_TRUE(p.Run("PgAfterStop"));
        EXPECT_EQ(-1, p.Number("rcExec1"));
        EXPECT_EQ(0, p.Number("rcDiag1"));
        EXPECT_EQ(-1, p.Number("rcExec2"));
        EXPECT_EQ(0, p.Number("rcDiag2"));
        EXPECT_EQ(-1, p.Number("rcExec3"));
        // psqlODBC reports the server's goodbye on the first execute after the stop (57P01,
        // with "server closed the connection unexpectedly" and "The connection has been lost"),
        // and the lost connection (08S01) from then on. When the goodbye is lost on the way the
        // first is 08S01 as well.
        const std::string first = p.Text("state1");
        EXPECT_TRUE(first == "57P01" || first == "08S01") << first << " " << p.Text("message1");
        EXPECT_EQ("08S01", p.Text("state2")) << p.Text("message2");
        EXPECT_EQ("08S01", p.Text("state3")) << p.Text("message3");
        EXPECT_EQ(0, p.Number("rcFree"));
    }});
    EXPECT_EQ(0, status);
    EXPECT_TRUE(Alerts().empty()) << "an ODBC error without an error method shows nothing";
}

} // namespace
