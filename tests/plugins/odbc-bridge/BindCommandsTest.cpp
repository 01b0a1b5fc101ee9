// The bridge's binds and data commands through the recording host's variables and the real
// SQLite ODBC driver: arrays filled a rowset at a time, parameters sent from host variables,
// texts cut at their buffer, NULLs, pointer attributes and the refusals of bad pointers.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "BindBase.h"
#include "BridgeCall.h"
#include "Environment.h"
#include "FixtureHost.h"
#include "HostVariables.h"
#include "ODBCCommands.h"
#include "OdbcFixture.h"
#include "Statement.h"

namespace {

using kztest::BridgeCall;
using kztest::HostVariables;
using EMap = Statement::EMap;

constexpr int32_t kUnknownId = 99999;
// The bytes one text element takes in a bind's buffer. One of them is for the terminating null,
// which leaves 32762 for the text itself.
constexpr int32_t kTextSlot = 32763;

// Repeats the alphabet, so that a text cut or shifted at the wrong place differs from what is
// expected. Index 25 is 'z' and index 26 is 'a' again.
std::u16string Pattern(size_t n) {
    std::u16string text(n, u'a');
    for (size_t i = 0; i < n; ++i)
        text[i] = static_cast<char16_t>(u'a' + i % 26);
    return text;
}

// Gives each test an environment, a connection to a SQLite database and one statement. The
// bridge's commands know the connection and the statement by their ids, while the helpers that
// prepare or check data use the ODBC connection handle directly.
class BindCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Environment& env = Environment::GetEnvironment();
        ASSERT_EQ(env.InitEnvironment(), 0);
        SQLHDBC connection = SQL_NULL_HDBC;
        ASSERT_TRUE(
            SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.GetEnvironmentHandle(), &connection)));
        const std::string text = kztest::OdbcFixture::SqliteConnection(fOdbc.Path("bind.db"));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(
            connection, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
            SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
        // Set only once the driver has connected. The environment gets the same handle and gives
        // back the id that the connection commands take.
        fConnection = connection;
        fConnectionId = env.AddConnectionHandle(connection);
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)));
        fStatementId = env.AddStmtHandle(statement, fConnectionId);
        ASSERT_NE(fStatementId, 0);
    }

    // The statement goes as command 25 drops it: a connection with an open cursor on it
    // refuses to disconnect.
    void TearDown() override {
        Environment& env = Environment::GetEnvironment();
        // gtest runs TearDown even when an assertion stopped SetUp halfway, so there may be no
        // statement yet. The lookup is tested here for that reason, where Stmt() would dereference
        // its result unchecked. The ODBC handle is freed first, because it is reached through the
        // Statement that DropStmtByID gives up.
        if (Statement* statement = env.GetStmtByID(fStatementId)) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement->GetHandle());
            env.DropStmtByID(fStatementId);
        }
        env.DeinitEnvironment();
    }

    // Looks the statement up at each call and does not check the result, so it is for use only
    // after SetUp has succeeded.
    Statement& Stmt() { return *Environment::GetEnvironment().GetStmtByID(fStatementId); }

    // A command whose arguments are longs and then one pointer to a host variable.
    static int32_t PointerCall(void (*command)(PA_PluginParameters),
                               std::initializer_list<int32_t> longs, const char* variable) {
        // Commands read their arguments by position, so the longs are pushed in the order given
        // and the pointer comes last. The answer is either ODBC's return code or one of the
        // bridge's own errors, such as kODBCErrorBadID.
        BridgeCall call;
        for (int32_t value : longs)
            call.Long(value);
        return call.Pointer(HostVariables::Pointer(variable)).Run(command);
    }
    // A statement of the test's own on the same connection.
    void Sql(const std::string& sql) {
        // Working on a separate statement leaves the binds, the cursor and the diagnostics of the
        // statement under test as they are. A failed ASSERT in this helper returns from the helper
        // only: the test is marked as failed but goes on.
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, fConnection, &statement)));
        const SQLRETURN rc = SQLExecDirect(
            statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        // Freed before the result is checked, since a failed ASSERT returns at once and would
        // leave the statement open on the connection.
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << sql;
    }

    // Sends the bytes as a bound parameter instead of writing them into the SQL, so that long
    // texts and quotes need no escaping.
    void InsertText(const std::string& table, const std::string& bytes) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, fConnection, &statement)));
        const std::string sql = "insert into " + table + " values (?)";
        // ODBC keeps the addresses of the data and of this length and reads them at execution, so
        // both must live until SQLExecDirect has returned.
        SQLLEN length = static_cast<SQLLEN>(bytes.size());
        SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, bytes.size(),
                         0, const_cast<char*>(bytes.data()), length, &length);
        const SQLRETURN rc = SQLExecDirect(
            statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        ASSERT_TRUE(SQL_SUCCEEDED(rc));
    }

    // Reads the first column of every row as text through a statement of its own, so it shows what
    // really reached the database. If no statement can be had, the list is empty.
    std::vector<std::string> Column(const std::string& sql) {
        kztest::OdbcClient unused;
        std::vector<std::string> values;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, fConnection, &statement))) return values;
        SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                      SQL_NTS);
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            char value[256] = {};
            SQLLEN length = 0;
            SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof value, &length);
            // A NULL is listed as the word NULL, so a stored text "NULL" would look the same.
            // Values longer than 255 bytes are cut at the buffer, which the tests' short values
            // never reach.
            values.push_back(length == SQL_NULL_DATA ? "NULL" : value);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return values;
    }

    // Reads the SQLSTATE of the first diagnostic record on the statement under test: five
    // characters and a terminating null. Call it right after the command in question, as the next
    // ODBC call on that statement replaces its diagnostics.
    std::string DiagState() {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {};
        SQLSMALLINT length = 0;
        SQLGetDiagRec(SQL_HANDLE_STMT, Stmt().GetHandle(), 1, state, &native, message,
                      sizeof message, &length);
        return reinterpret_cast<const char*>(state);
    }

    // The command takes the attribute's value from a host variable, so the number goes into vRows
    // first. Going through the bridge also records the size in the Statement, which a direct
    // SQLSetStmtAttr would not do.
    int32_t SetRowArraySize(int32_t rows) {
        fHost.SetLongint("vRows", rows);
        return BridgeCall()
            .Long(fStatementId)
            .Long(SQL_ATTR_ROW_ARRAY_SIZE)
            .Pointer(HostVariables::Pointer("vRows"))
            .Run(ODBC_SQLSetStmtAttr);
    }

    int32_t ExecDirect(const std::u16string& sql) {
        return BridgeCall().Long(fStatementId).Text(sql).Run(ODBC_SQLExecDirect);
    }

    // An empty indicator name passes a null pointer for the fourth argument, which means that no
    // indicator is wanted. An indicator variable, when named, receives the length or SQL_NULL_DATA
    // after a fetch.
    int32_t BindCol(int32_t column, const std::string& target, const std::string& indicator = "") {
        BridgeCall call;
        call.Long(fStatementId).Long(column).Pointer(HostVariables::Pointer(target));
        if (indicator.empty())
            call.NoPointer();
        else
            call.Pointer(HostVariables::Pointer(indicator));
        return call.Run(ODBC_SQLBindCol);
    }

    int32_t Fetch() { return BridgeCall().Long(fStatementId).Run(ODBC_SQLFetch); }

    // Members are destroyed after TearDown has run, so the host variables and the ODBC fixture
    // outlive the statement, its binds and the connection.
    HostVariables fHost;
    kztest::OdbcFixture fOdbc{KZ_SQLITE_ODBC_DRIVER, KZ_PSQL_ODBC_DRIVER};
    SQLHDBC fConnection = SQL_NULL_HDBC;
    int32_t fConnectionId = 0;
    int32_t fStatementId = 0;
};

TEST_F(BindCommandsTest, TypeTableRows) {
    // A scalar and its array kind share their SQL and C types. Three kinds map to nothing and give
    // 0 throughout: a plain integer, an undefined variable and a pointer array. eVK_ArrayPicture
    // is different, as its size is 0 but it still maps to binary. Texts have a size of 4 in this
    // table, not the length of their slot, which only shows once a VariantAbstract is built on a
    // variable.
    const struct {
        PA_VariableKind kind;
        int32_t typeSize;
        SQLSMALLINT sqlType;
        SQLSMALLINT cType;
    } rows[] = {
        {eVK_Real, 8, SQL_DOUBLE, SQL_C_DOUBLE},
        {eVK_ArrayReal, 8, SQL_DOUBLE, SQL_C_DOUBLE},
        {eVK_Date, 6, SQL_TYPE_DATE, SQL_C_TYPE_DATE},
        {eVK_ArrayDate, 6, SQL_TYPE_DATE, SQL_C_TYPE_DATE},
        {eVK_Time, 6, SQL_TYPE_TIME, SQL_C_TYPE_TIME},
        {eVK_Boolean, 4, SQL_BIT, SQL_C_BIT},
        {eVK_ArrayBoolean, 4, SQL_BIT, SQL_C_BIT},
        {eVK_Longint, 4, SQL_INTEGER, SQL_C_SLONG},
        {eVK_ArrayLongint, 4, SQL_INTEGER, SQL_C_SLONG},
        // 16-bit elements are read and written as such.
        {eVK_ArrayInteger, 2, SQL_SMALLINT, SQL_C_SSHORT},
        {eVK_Picture, 4, SQL_BINARY, SQL_C_BINARY},
        {eVK_ArrayPicture, 0, SQL_BINARY, SQL_C_BINARY},
        {eVK_Blob, 4, SQL_BINARY, SQL_C_BINARY},
        {eVK_Unistring, 4, SQL_CHAR, SQL_C_CHAR},
        {eVK_ArrayUnistring, 4, SQL_CHAR, SQL_C_CHAR},
        {eVK_Integer, 0, 0, 0},
        {eVK_Undefined, 0, 0, 0},
        {eVK_ArrayPointer, 0, 0, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VariantAbstract::LookUpTypeSize(row.kind), row.typeSize) << row.kind;
        EXPECT_EQ(VariantAbstract::MapToSQLDataType(row.kind), row.sqlType) << row.kind;
        EXPECT_EQ(VariantAbstract::MapToCType(row.kind), row.cType) << row.kind;
    }

    // Element sizes: a text slot, a BLOB's current size, a number's own.
    fHost.SetText("vText", u"abc");
    fHost.SetBlob("vBlob", "12345");
    fHost.SetLongintArray("aLong", {1, 2, 3});
    // A scalar has a count of 0 and not 1, while the array gives its three elements. The BLOB
    // "12345" has an element size of 5, its current length. An undeclared variable can still be
    // wrapped and reports zeros.
    const struct {
        const char* name;
        PA_VariableKind kind;
        int32_t count;
        int32_t elementSize;
    } variables[] = {{"vText", eVK_Unistring, 0, kTextSlot},
                     {"vBlob", eVK_Blob, 0, 5},
                     {"aLong", eVK_ArrayLongint, 3, 4},
                     {"vNone", eVK_Undefined, 0, 0}};
    for (const auto& v : variables) {
        PointerBlock pointer = HostVariables::Pointer(v.name);
        const VariantAbstract value(&pointer);
        EXPECT_EQ(value.GetKind(), v.kind) << v.name;
        EXPECT_EQ(value.GetCount(), v.count) << v.name;
        EXPECT_EQ(value.GetElementSize(), v.elementSize) << v.name;
        // The stride is the step from one element to the next in a buffer. It equals the element
        // size until a bind asks for another, as the 40-byte output text further down does.
        EXPECT_EQ(value.GetStride(), v.elementSize) << v.name;
    }
}

TEST_F(BindCommandsTest, GetCTypeRows) {
    fHost.SetLongint("vLong", 1);
    PointerBlock pointer = HostVariables::Pointer("vLong");
    const VariantAbstract value(&pointer);
    // An SQL type of 0 leaves the choice to the variable, so the longint gives SQL_C_SLONG. In the
    // other rows the SQL type decides: the numeric types that answer 8 are read as doubles
    // although the variable is a longint. An answer of 0 means that the bridge has no C type for
    // that SQL type.
    const struct {
        SQLSMALLINT sqlType;
        SQLSMALLINT cType;
    } rows[] = {{0, SQL_C_SLONG}, {1, 1},   {12, 1},  {-8, 1},  {-1, 1},  {2, 8},   {3, 8},
                {6, 8},           {7, 8},   {8, 8},   {10, 8},  {4, 4},   {5, 5},   {-6, -6},
                {-5, -5},         {11, 92}, {92, 92}, {93, 92}, {91, 91}, {-7, -7}, {-4, -2},
                {-3, -2},         {-2, -2}, {9, 0},   {-9, 0},  {99, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(BindBase::GetCType(row.sqlType, value), row.cType) << row.sqlType;
}

TEST_F(BindCommandsTest, LongintArrayColumnAppendsARowsetAtEachFetch) {
    Sql("create table t (n integer)");
    for (int i = 1; i <= 25; ++i)
        Sql("insert into t values (" + std::to_string(i) + ")");
    // The driver writes a whole rowset into the bound buffer at each fetch, so the number of rows
    // has to be known before the column is bound.
    ASSERT_EQ(SetRowArraySize(10), SQL_SUCCESS);
    EXPECT_EQ(Stmt().GetRowArraySize(), 10u);
    fHost.SetLongintArray("aN", {});
    ASSERT_EQ(ExecDirect(u"select n from t order by n"), SQL_SUCCESS);
    ASSERT_EQ(BindCol(1, "aN"), SQL_SUCCESS);

    std::vector<int32_t> expected;
    // A fetch adds its rows behind the ones already there and does not replace them. The array
    // holds 1 to 10 after the first round and 1 to 20 after the second. Rows 21 to 25 are never
    // fetched, so both rowsets are full.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Fetch(), SQL_SUCCESS);
        for (int i = 1; i <= 10; ++i)
            expected.push_back(round * 10 + i);
        EXPECT_EQ(fHost.LongintArray("aN"), expected);
    }
    EXPECT_EQ(fHost.StrayUnistrings(), 0u);
    EXPECT_EQ(fHost.LentHandlesBack(), 0);
}

TEST_F(BindCommandsTest, BooleanArrayInputParameterSendsOneBytePerElementInOrder) {
    Sql("create table b (v integer)");
    fHost.SetBooleanArray("aB", {true, false, true, true});
    // Set on the driver itself. With four parameter sets, one execution of the insert runs once
    // for each element and makes four rows.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(Stmt().GetHandle(), SQL_ATTR_PARAMSET_SIZE,
                                             reinterpret_cast<SQLPOINTER>(4), 0)));
    // The eight arguments are the statement's id, the parameter's number, its direction, its SQL
    // type, its size, its decimal digits, the value variable and the indicator variable. The C
    // type that ODBC also wants is not passed, since the bridge works it out.
    ASSERT_EQ(BridgeCall()
                  .Long(fStatementId)
                  .Long(1)
                  .Long(SQL_PARAM_INPUT)
                  .Long(SQL_BIT)
                  .Long(1)
                  .Long(0)
                  .Pointer(HostVariables::Pointer("aB"))
                  .NoPointer()
                  .Run(ODBC_SQLBindParameter),
              SQL_SUCCESS);
    // The map is keyed by the parameter's number, which starts at 1 as in ODBC.
    BindBase& bind = *Stmt().Map(EMap::kParameters).at(1);
    EXPECT_EQ(bind.GetCount(), 4);
    // Copies the host's array into the bind's buffer by hand, so that the bytes can be looked at
    // before the driver gets them. SQL_C_BIT is one byte for each element. If the elements were
    // spaced four bytes apart, the driver would find all four of its values inside the first
    // element.
    ASSERT_TRUE(bind.UpdateBuffer(false));
    const auto* bytes = static_cast<const uint8_t*>(bind.GetBuffer());
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{1, 0, 1, 1}));

    ASSERT_EQ(ExecDirect(u"insert into b values (?)"), SQL_SUCCESS);
    EXPECT_EQ(Column("select v from b order by rowid"),
              (std::vector<std::string>{"1", "0", "1", "1"}));
}

TEST_F(BindCommandsTest, OutputTextParameterReceivesTheConvertedText) {
    fHost.SetText("vOut", u"");
    ASSERT_EQ(BridgeCall()
                  .Long(fStatementId)
                  .Long(1)
                  .Long(SQL_PARAM_OUTPUT)
                  .Long(SQL_VARCHAR)
                  .Long(40)
                  .Long(0)
                  .Pointer(HostVariables::Pointer("vOut"))
                  .NoPointer()
                  .Run(ODBC_SQLBindParameter),
              SQL_SUCCESS);
    // SQLite has no output parameters, so the test plays the driver's part: it writes the bytes
    // and their length into the bind and then asks UpdateVar to bring them to the host variable.
    BindBase& bind = *Stmt().Map(EMap::kParameters).at(1);
    EXPECT_EQ(bind.GetSQLBindType(), SQL_PARAM_OUTPUT);
    // The declared size of 40 becomes the stride here, in place of the full text slot.
    EXPECT_EQ(bind.GetValue().GetStride(), 40);
    // What the driver leaves in an output parameter: the bytes and their length.
    const std::string returned = "caf\xC3\xA9 \xE2\x82\xAC";
    std::memcpy(bind.GetBuffer(), returned.c_str(), returned.size() + 1);
    // ODBC gives lengths in bytes. This text is 9 bytes of UTF-8, as the accented letter takes two
    // and the euro sign three, and it becomes 6 UTF-16 characters in the host.
    bind.GetLengths()[0] = static_cast<SQLLEN>(returned.size());
    ASSERT_TRUE(bind.UpdateVar());
    EXPECT_EQ(fHost.Text("vOut"), u"caf\u00E9 \u20AC");
    EXPECT_EQ(fHost.StrayUnistrings(), 0u);
}

TEST_F(BindCommandsTest, BindingAColumnTwiceKeepsOnlyTheSecond) {
    Sql("create table t (n integer)");
    Sql("insert into t values (7)");
    fHost.SetLongintArray("aFirst", {});
    fHost.SetLongintArray("aSecond", {});
    ASSERT_EQ(ExecDirect(u"select n from t"), SQL_SUCCESS);
    ASSERT_EQ(BindCol(1, "aFirst"), SQL_SUCCESS);
    ASSERT_EQ(BindCol(1, "aSecond"), SQL_SUCCESS);
    // The second bind takes the place of the first under the same column number. Were the first
    // kept, a fetch would also add to aFirst, which has to stay empty.
    EXPECT_EQ(Stmt().Map(EMap::kColumns).size(), 1u);
    ASSERT_EQ(Fetch(), SQL_SUCCESS);
    EXPECT_EQ(fHost.LongintArray("aFirst"), std::vector<int32_t>{});
    EXPECT_EQ(fHost.LongintArray("aSecond"), std::vector<int32_t>{7});
}

TEST_F(BindCommandsTest, LongTextThroughAColumnBindKeepsItsFirst32762Characters) {
    Sql("create table l (t text)");
    const std::u16string whole = Pattern(40000);
    // Narrowing each char16_t to a char loses nothing here, because Pattern makes only the letters
    // a to z.
    InsertText("l", std::string(whole.begin(), whole.end()));
    fHost.SetText("vText", u"");
    fHost.SetLongint("vLength", 0);
    ASSERT_EQ(ExecDirect(u"select t from l"), SQL_SUCCESS);
    ASSERT_EQ(BindCol(1, "vText", "vLength"), SQL_SUCCESS);
    // A text cut at its buffer is a success with information, and its state 01004 tells of the
    // truncation. The slot of 32763 bytes keeps 32762 characters and the terminating null, and the
    // other 7238 of the 40000 are dropped.
    EXPECT_EQ(Fetch(), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(DiagState(), "01004");
    EXPECT_EQ(fHost.Text("vText"), whole.substr(0, kTextSlot - 1));
    // The indicator tells the whole length the driver had.
    EXPECT_EQ(fHost.Longint("vLength"), 40000);
    EXPECT_EQ(fHost.StrayUnistrings(), 0u);
}

TEST_F(BindCommandsTest, NullGivesIndicatorMinusOneAndAnEmptyText) {
    Sql("create table n (t text)");
    Sql("insert into n values (NULL)");
    // Both variables start with something in them, so the test can tell a NULL that clears the
    // text and sets the indicator from a fetch that leaves them alone.
    fHost.SetText("vText", u"old");
    fHost.SetLongint("vIndicator", 5);
    ASSERT_EQ(ExecDirect(u"select t from n"), SQL_SUCCESS);
    ASSERT_EQ(BindCol(1, "vText", "vIndicator"), SQL_SUCCESS);
    ASSERT_EQ(Fetch(), SQL_SUCCESS);
    EXPECT_EQ(fHost.Longint("vIndicator"), SQL_NULL_DATA);
    EXPECT_EQ(fHost.Text("vText"), u"");
}

TEST_F(BindCommandsTest, ForgedPointersAnswerTheirErrorsAndMakeNoBind) {
    // Zeroed first, so that only the table number, and in the copy below the field number too,
    // differ from zero.
    PointerBlock table;
    std::memset(&table, 0, sizeof table);
    table.uValue.fTableField.fTable = 1;
    PointerBlock field = table;
    field.uValue.fTableField.fField = 3;
    PointerBlock forged;
    // Fills every byte of the block with the same value, so it describes no variable that the host
    // has handed out.
    std::memset(&forged, 0x5A, sizeof forged);
    // Where given is false, the row's pointer is only a filler and the command gets a null
    // pointer. Each kind of refusal has its own code: no pointer at all, a pointer that names no
    // variable, and a variable that was never declared.
    const struct {
        const char* what;
        bool given;
        PointerBlock pointer;
        int32_t code;
    } rows[] = {
        {"no pointer", false, table, kODBCErrorNoPointer},
        {"table", true, table, kODBCErrorBadPointer},
        {"field of no table", true, field, kODBCErrorBadPointer},
        {"forged block", true, forged, kODBCErrorBadPointer},
        {"undeclared", true, HostVariables::Pointer("vNone"), kODBCErrorUndeclaredVariable}};
    for (const auto& row : rows) {
        BridgeCall bind;
        bind.Long(fStatementId).Long(1).Long(SQL_PARAM_INPUT).Long(SQL_INTEGER).Long(4).Long(0);
        if (row.given)
            bind.Pointer(row.pointer);
        else
            bind.NoPointer();
        EXPECT_EQ(bind.NoPointer().Run(ODBC_SQLBindParameter), row.code) << row.what;
        // A refused pointer must leave no entry behind, or a later execution would send a
        // parameter that has no variable.
        EXPECT_TRUE(Stmt().Map(EMap::kParameters).empty()) << row.what;

        // The same pointers go to the one-shot read. No query has been executed, and the answer is
        // still the pointer's own error, so the pointer is checked before the driver is asked for
        // data.
        BridgeCall read;
        read.Long(fStatementId).Long(1);
        if (row.given)
            read.Pointer(row.pointer);
        else
            read.NoPointer();
        EXPECT_EQ(read.Long(0).Run(ODBC_SQLGetData), row.code) << row.what;
    }
}

TEST_F(BindCommandsTest, UnknownIdsAnswer11003) {
    fHost.SetLongint("vLong", 1);
    const PointerBlock p = HostVariables::Pointer("vLong");
    // The name is the command's number in the plugin, and parameters counts all of its arguments
    // with the id among them.
    const struct {
        const char* what;
        void (*handler)(PA_PluginParameters);
        int parameters;
    } rows[] = {{"3", ODBC_SQLSetDescField, 4},    {"4", ODBC_SQLFetchScroll, 3},
                {"5", ODBC_SQLGetData, 4},         {"6", ODBC_SQLSetPos, 4},
                {"9", ODBC_SQLFetch, 1},           {"10", ODBC_SQLBindCol, 4},
                {"11", ODBC_SQLExecute, 1},        {"15", ODBC_SQLSetStmtAttr, 3},
                {"16", ODBC_SQLBindParameter, 8},  {"17", ODBC_SQLParamData, 2},
                {"18", ODBC_SQLPutData, 3},        {"19", ODBC_SQLExecDirect, 2},
                {"23", ODBC_SQLGetInfo, 3},        {"24", ODBC_SQLGetStmtAttr, 3},
                {"26", ODBC_SQLGetDescField, 4},   {"27", ODBC_SQLSetConnectAttr, 3},
                {"28", ODBC_SQLGetConnectAttr, 3}, {"31", ODBC_SQLBulkOperations, 2},
                {"35", ODBC_SQLGetDiagField, 6},   {"51", ODBC_SQLColAttribute, 4},
                {"57", ODBC_SQLGetFunctions, 3},   {"62", ODBC_SQLSetDescRec, 9}};
    for (const auto& row : rows) {
        BridgeCall call;
        // Counts the arguments pushed so far and starts at 1 for the id pushed below. Command 35
        // has its handle type as well, so it starts the loop at 2 and gets four pointers, which
        // makes six arguments.
        int pushed = 1;
        // Command 35 names its handle type first.
        if (row.handler == ODBC_SQLGetDiagField) {
            call.Long(SQL_HANDLE_STMT);
            ++pushed;
        }
        // The id is the only argument that is wrong on purpose. The others are pointers even where
        // a command expects a long, which is enough because the unknown id settles the answer.
        call.Long(kUnknownId);
        for (; pushed < row.parameters; ++pushed) {
            if (row.handler == ODBC_SQLExecDirect)
                call.Text(u"select 1");
            else
                call.Pointer(p);
        }
        EXPECT_EQ(call.Run(row.handler), kODBCErrorBadID) << row.what;
    }
    // The variable behind all those pointers keeps its 1, so no command wrote to its target after
    // refusing the id.
    EXPECT_EQ(fHost.Longint("vLong"), 1);
}

// An input's indicator of NULL reaches the driver: the value's own length does not replace it.
TEST_F(BindCommandsTest, InputIndicatorOfNullSendsNull) {
    Sql("create table v (n integer)");
    fHost.SetLongint("vN", 42);
    fHost.SetLongint("vIndicator", SQL_NULL_DATA);
    ASSERT_EQ(BridgeCall()
                  .Long(fStatementId)
                  .Long(1)
                  .Long(SQL_PARAM_INPUT)
                  .Long(SQL_INTEGER)
                  .Long(4)
                  .Long(0)
                  .Pointer(HostVariables::Pointer("vN"))
                  .Pointer(HostVariables::Pointer("vIndicator"))
                  .Run(ODBC_SQLBindParameter),
              SQL_SUCCESS);
    ASSERT_EQ(ExecDirect(u"insert into v values (?)"), SQL_SUCCESS);
    // Only the host variable changes and the parameter is not bound again, so the indicator must
    // be read afresh at each execution. The first insert stores NULL although vN holds 42, and the
    // second stores the 42.
    fHost.SetLongint("vIndicator", 0);
    ASSERT_EQ(ExecDirect(u"insert into v values (?)"), SQL_SUCCESS);
    EXPECT_EQ(Column("select n from v order by rowid"), (std::vector<std::string>{"NULL", "42"}));
}

// Rows fetched a rowset at a time into a text array: every slot of the buffer is cleared
// before each fetch, so a short last rowset leaves no text of the one before.
TEST_F(BindCommandsTest, FetchClearsEverySlotOfATextBuffer) {
    Sql("create table s (t text)");
    for (const char* text : {"first", "second", "z"})
        Sql(std::string("insert into s values ('") + text + "')");
    ASSERT_EQ(SetRowArraySize(2), SQL_SUCCESS);
    fHost.SetTextArray("aText", {});
    ASSERT_EQ(ExecDirect(u"select t from s order by rowid"), SQL_SUCCESS);
    ASSERT_EQ(BindCol(1, "aText"), SQL_SUCCESS);
    ASSERT_EQ(Fetch(), SQL_SUCCESS);
    ASSERT_EQ(Fetch(), SQL_SUCCESS);
    // Each fetch adds the whole rowset of two, even when fewer rows came. The second fetch finds
    // only "z", so its other slot gives an empty text. Without the clearing it would repeat
    // "second".
    EXPECT_EQ(fHost.TextArray("aText"),
              (std::vector<std::u16string>{u"first", u"second", u"z", u""}));
    EXPECT_EQ(fHost.StrayUnistrings(), 0u);
}

// Each row's length is an SQLLEN: the driver manager writes 8 bytes a row.
TEST_F(BindCommandsTest, TextArrayRowsKeepTheirOwnLengths) {
    Sql("create table s (t text)");
    for (const char* text : {"a", "bbb", "cc", "dddd"})
        Sql(std::string("insert into s values ('") + text + "')");
    ASSERT_EQ(SetRowArraySize(4), SQL_SUCCESS);
    fHost.SetTextArray("aText", {});
    fHost.SetLongintArray("aLengths", {});
    ASSERT_EQ(ExecDirect(u"select t from s order by rowid"), SQL_SUCCESS);
    // The four texts have different lengths, so a wrong step through the lengths shows at once.
    // Read four bytes at a time on a little-endian machine, the 8-byte values would begin 1, 0, 3,
    // 0 instead of 1, 3, 2, 4.
    ASSERT_EQ(BindCol(1, "aText", "aLengths"), SQL_SUCCESS);
    ASSERT_EQ(Fetch(), SQL_SUCCESS);
    EXPECT_EQ(fHost.TextArray("aText"),
              (std::vector<std::u16string>{u"a", u"bbb", u"cc", u"dddd"}));
    EXPECT_EQ(fHost.LongintArray("aLengths"), (std::vector<int32_t>{1, 3, 2, 4}));
}

TEST_F(BindCommandsTest, IntegerArrayColumnReadsSixteenBitElements) {
    Sql("create table i (n integer)");
    for (int n : {1, 2, -3})
        Sql("insert into i values (" + std::to_string(n) + ")");
    ASSERT_EQ(SetRowArraySize(3), SQL_SUCCESS);
    fHost.SetIntegerArray("aSmall", {});
    ASSERT_EQ(ExecDirect(u"select n from i order by rowid"), SQL_SUCCESS);
    // The elements lie two bytes apart, so the driver has to be given a 16-bit C type. Four bytes
    // for each row would run over the next element. The -3 checks that the sign is kept.
    ASSERT_EQ(BindCol(1, "aSmall"), SQL_SUCCESS);
    ASSERT_EQ(Fetch(), SQL_SUCCESS);
    EXPECT_EQ(fHost.IntegerArray("aSmall"), (std::vector<int16_t>{1, 2, -3}));
    EXPECT_EQ(fHost.LentHandlesBack(), 0);
}

// Row statuses are 16-bit and the rows fetched an SQLULEN: each reaches the host's longints.
TEST_F(BindCommandsTest, PointerAttributesReadODBCsOwnWidths) {
    Sql("create table p (n integer)");
    for (int n = 1; n <= 4; ++n)
        Sql("insert into p values (" + std::to_string(n) + ")");
    ASSERT_EQ(SetRowArraySize(3), SQL_SUCCESS);
    fHost.SetLongintArray("aStatus", {});
    // Starts at -1, a count that no fetch can give, so a missing write would show.
    fHost.SetLongint("vFetched", -1);
    fHost.SetLongintArray("aN", {});
    for (auto [attribute, name] : {std::pair{SQL_ATTR_ROW_STATUS_PTR, "aStatus"},
                                   std::pair{SQL_ATTR_ROWS_FETCHED_PTR, "vFetched"}})
        ASSERT_EQ(BridgeCall()
                      .Long(fStatementId)
                      .Long(attribute)
                      .Pointer(HostVariables::Pointer(name))
                      .Run(ODBC_SQLSetStmtAttr),
                  SQL_SUCCESS)
            << name;
    // The driver keeps these addresses and writes to them at every later fetch, so the statement
    // holds a bind for each attribute, apart from its columns and parameters.
    EXPECT_EQ(Stmt().Map(EMap::kAttributes).size(), 2u);
    ASSERT_EQ(ExecDirect(u"select n from p order by n"), SQL_SUCCESS);
    ASSERT_EQ(BindCol(1, "aN"), SQL_SUCCESS);
    ASSERT_EQ(Fetch(), SQL_SUCCESS);
    EXPECT_EQ(fHost.Longint("vFetched"), 3);
    ASSERT_EQ(Fetch(), SQL_SUCCESS);
    EXPECT_EQ(fHost.Longint("vFetched"), 1);
    // The status array grows by a whole rowset at each fetch, as column arrays do, while the
    // scalar row count is overwritten. Four rows in rowsets of three give three successes, then
    // one success and two SQL_ROW_NOROW.
    EXPECT_EQ(fHost.LongintArray("aStatus"),
              (std::vector<int32_t>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_SUCCESS,
                                    SQL_ROW_SUCCESS, SQL_ROW_NOROW, SQL_ROW_NOROW}));

    // Only integer and longint arrays serve the status arrays.
    EXPECT_EQ(BridgeCall()
                  .Long(fStatementId)
                  .Long(SQL_ATTR_ROW_STATUS_PTR)
                  .Pointer(HostVariables::Pointer("vFetched"))
                  .Run(ODBC_SQLSetStmtAttr),
              kODBCErrorPointerAttribute);
}

// What a text slot gives back, by the length ODBC left with it.
TEST_F(BindCommandsTest, TextSlotsAreReadUpToTheirLengthHeldToTheSlot) {
    // Eight bytes and seven characters, as the accented letter takes two bytes. A length taken for
    // a count of characters would therefore cut at the wrong place.
    const std::string bytes = "abc\xC3\xA9xyz";
    // A length of 5 stops behind the accented letter, which gives four characters. 40000 is more
    // than the slot holds and SQL_NO_TOTAL is no length at all, so both read up to the terminating
    // null. SQL_NULL_DATA gives an empty text, whatever bytes are in the slot. The indicator
    // receives ODBC's length unchanged in each case.
    const struct {
        const char* what;
        SQLLEN length;
        std::u16string text;
        int32_t indicator;
    } rows[] = {{"exact", 5, u"abc\u00E9", 5},
                {"truncated", 40000, u"abc\u00E9xyz", 40000},
                {"no total", SQL_NO_TOTAL, u"abc\u00E9xyz", SQL_NO_TOTAL},
                {"null", SQL_NULL_DATA, u"", SQL_NULL_DATA}};
    for (const auto& row : rows) {
        fHost.SetText("vText", u"old");
        fHost.SetLongint("vIndicator", 0);
        PointerBlock value = HostVariables::Pointer("vText");
        PointerBlock indicator = HostVariables::Pointer("vIndicator");
        // The bind is made without a statement, so no driver takes part: the test fills the buffer
        // and the length itself. The pointer blocks are locals of the loop, declared before the
        // bind, and so they outlive it.
        std::unique_ptr<BindBase> bind =
            BindBase::NewBindBase(&value, 1, &indicator, BindBase::kOutput);
        ASSERT_TRUE(bind) << row.what;
        std::memcpy(bind->GetBuffer(), bytes.c_str(), bytes.size() + 1);
        bind->GetLengths()[0] = row.length;
        ASSERT_TRUE(bind->UpdateVar()) << row.what;
        EXPECT_EQ(fHost.Text("vText"), row.text) << row.what;
        EXPECT_EQ(fHost.Longint("vIndicator"), row.indicator) << row.what;
    }
    EXPECT_EQ(fHost.StrayUnistrings(), 0u);
}

// Buffer sizes come from host counts in 64 bits: 131094 text slots are past what the memory
// manager hands out (and would wrap to 65426 bytes in 32).
TEST_F(BindCommandsTest, BuffersPastTheMemoryLimitAnswer11007) {
    // At 32763 bytes a slot this comes to 4,295,032,722 bytes, just above the 4,294,967,296 that
    // 32 bits can count. A wrapped size would get a small buffer and the copying would run far
    // past its end, so the bind has to be refused.
    fHost.SetTextArray("aMany", std::vector<std::u16string>(131094));
    EXPECT_EQ(BridgeCall()
                  .Long(fStatementId)
                  .Long(1)
                  .Long(SQL_PARAM_INPUT)
                  .Long(SQL_CHAR)
                  .Long(10)
                  .Long(0)
                  .Pointer(HostVariables::Pointer("aMany"))
                  .NoPointer()
                  .Run(ODBC_SQLBindParameter),
              kODBCErrorMemory);
    // The refusal comes before the bind is entered, so nothing half made is left for the next
    // execution.
    EXPECT_TRUE(Stmt().Map(EMap::kParameters).empty());
}

} // namespace

namespace {

TEST_F(BindCommandsTest, OneShotReadsCopyWhatTheDriverWrote) {
    Sql("create table o (n integer, t text, r real)");
    Sql("insert into o values (42, 'caf\xC3\xA9', 2.5)");
    // The bridge records a rowset of 7, and the driver is then set back to a single row without
    // the bridge knowing. The one-shot reads below must give one value each all the same, whatever
    // size the bridge remembers.
    ASSERT_EQ(SetRowArraySize(7), SQL_SUCCESS);
    ASSERT_EQ(ExecDirect(u"select n, t, r from o"), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetStmtAttr(Stmt().GetHandle(), SQL_ATTR_ROW_ARRAY_SIZE,
                                             reinterpret_cast<SQLPOINTER>(1), 0)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(Stmt().GetHandle())));
    fHost.SetLongint("vN", 0);
    fHost.SetText("vT", u"");
    fHost.SetReal("vR", 0);
    BridgeCall number;
    EXPECT_EQ(number.Long(fStatementId)
                  .Long(1)
                  .Pointer(HostVariables::Pointer("vN"))
                  .Long(0)
                  .Run(ODBC_SQLGetData),
              SQL_SUCCESS);
    EXPECT_EQ(fHost.Longint("vN"), 42);
    BridgeCall text;
    EXPECT_EQ(text.Long(fStatementId)
                  .Long(2)
                  .Pointer(HostVariables::Pointer("vT"))
                  .Long(0)
                  .Run(ODBC_SQLGetData),
              SQL_SUCCESS);
    EXPECT_EQ(fHost.Text("vT"), u"caf\u00E9");
    // The command's fourth argument comes back with the length in bytes: 5 for a text of four
    // characters.
    EXPECT_EQ(text.LongAt(4), 5);
    EXPECT_EQ(BridgeCall()
                  .Long(fStatementId)
                  .Long(3)
                  .Pointer(HostVariables::Pointer("vR"))
                  .Long(0)
                  .Run(ODBC_SQLGetData),
              SQL_SUCCESS);
    EXPECT_DOUBLE_EQ(fHost.Real("vR"), 2.5);

    // Statement and connection attributes are SQLULEN: they land in a slot that holds one.
    fHost.SetLongint("vAttr", -1);
    EXPECT_EQ(PointerCall(ODBC_SQLGetStmtAttr, {fStatementId, SQL_ATTR_ROW_ARRAY_SIZE}, "vAttr"),
              SQL_SUCCESS);
    // The answer is the driver's own 1 and not the 7 that the bridge was told, so the attribute is
    // really read from the driver.
    EXPECT_EQ(fHost.Longint("vAttr"), 1);
    fHost.SetLongint("vOff", SQL_AUTOCOMMIT_OFF);
    EXPECT_EQ(PointerCall(ODBC_SQLSetConnectAttr, {fConnectionId, SQL_ATTR_AUTOCOMMIT}, "vOff"),
              SQL_SUCCESS);
    EXPECT_EQ(PointerCall(ODBC_SQLGetConnectAttr, {fConnectionId, SQL_ATTR_AUTOCOMMIT}, "vAttr"),
              SQL_SUCCESS);
    // vAttr still held 1 from the read before, which is also the value of SQL_AUTOCOMMIT_ON, so
    // only a true answer from the connection can turn it into SQL_AUTOCOMMIT_OFF, which is 0.
    EXPECT_EQ(fHost.Longint("vAttr"), SQL_AUTOCOMMIT_OFF);

    fHost.SetText("vName", u"");
    // One command serves both kinds of answer: a column's name goes into a text variable, and its
    // type, asked for next, into a longint.
    EXPECT_EQ(PointerCall(ODBC_SQLColAttribute, {fStatementId, 2, SQL_DESC_NAME}, "vName"),
              SQL_SUCCESS);
    EXPECT_EQ(fHost.Text("vName"), u"t");
    EXPECT_EQ(PointerCall(ODBC_SQLColAttribute, {fStatementId, 1, SQL_DESC_TYPE}, "vAttr"),
              SQL_SUCCESS);
    EXPECT_EQ(fHost.Longint("vAttr"), SQL_INTEGER);

    fHost.SetText("vInfo", u"");
    EXPECT_EQ(PointerCall(ODBC_SQLGetInfo, {fConnectionId, SQL_DBMS_NAME}, "vInfo"), SQL_SUCCESS);
    EXPECT_EQ(fHost.Text("vInfo"), u"SQLite");
    EXPECT_EQ(fHost.StrayUnistrings(), 0u);
}

// All of ODBC 3's functions: 250 flag words into an integer array, whatever its size.
TEST_F(BindCommandsTest, GetFunctionsFillsTheWholeBitmap) {
    // The array starts empty, so the command itself has to bring it to the full number of words.
    fHost.SetIntegerArray("aFlags", {});
    ASSERT_EQ(
        PointerCall(ODBC_SQLGetFunctions, {fConnectionId, SQL_API_ODBC3_ALL_FUNCTIONS}, "aFlags"),
        SQL_SUCCESS);
    const std::vector<int16_t> flags = fHost.IntegerArray("aFlags");
    ASSERT_EQ(flags.size(), size_t{SQL_API_ODBC3_ALL_FUNCTIONS_SIZE});
    // The host's integers are signed, while ODBC's macro tests bits in unsigned words, so they are
    // copied over first. The macro takes the word at id / 16 and the bit at id % 16:
    // SQL_API_SQLFETCH is 13, so it looks at bit 13 of word 0.
    std::vector<SQLUSMALLINT> words(flags.begin(), flags.end());
    EXPECT_EQ(SQL_FUNC_EXISTS(words.data(), SQL_API_SQLFETCH), SQL_TRUE);
    fHost.SetLongint("vOne", 0);
    // Asked about a single function, ODBC answers with one flag and no bitmap, so a longint is
    // enough as the target.
    ASSERT_EQ(PointerCall(ODBC_SQLGetFunctions, {fConnectionId, SQL_API_SQLFETCH}, "vOne"),
              SQL_SUCCESS);
    EXPECT_EQ(fHost.Longint("vOne"), SQL_TRUE);
}

// A parameter given at execution: the driver asks for it and the method sends it in a piece;
// nothing touches the parameter's length while the driver still reads it.
TEST_F(BindCommandsTest, DataAtExecutionGoesThroughParamDataAndPutData) {
    Sql("create table d (t text)");
    fHost.SetText("vPiece", u"");
    // The macro turns 6 into -106. ODBC takes such a negative length to mean that the data comes
    // later, so the execution stops with SQL_NEED_DATA instead of reading vPiece.
    fHost.SetLongint("vIndicator", SQL_LEN_DATA_AT_EXEC(6));
    ASSERT_EQ(BridgeCall()
                  .Long(fStatementId)
                  .Long(1)
                  .Long(SQL_PARAM_INPUT)
                  .Long(SQL_LONGVARCHAR)
                  .Long(100)
                  .Long(0)
                  .Pointer(HostVariables::Pointer("vPiece"))
                  .Pointer(HostVariables::Pointer("vIndicator"))
                  .Run(ODBC_SQLBindParameter),
              SQL_SUCCESS);
    // A zeroed block is handed to SQLParamData below. Its own address is no bind's buffer, so it
    // also serves to show that the lookup answers null for an address it does not know.
    PointerBlock asked;
    std::memset(&asked, 0, sizeof asked);
    ASSERT_EQ(ExecDirect(u"insert into d values (?)"), SQL_NEED_DATA);
    // The bind a driver names by its buffer, as ODBC's own drivers answer SQLParamData (the
    // SQLite driver answers an address of its own, which names no bind).
    BindBase* bound = Stmt().Map(EMap::kParameters).at(1).get();
    EXPECT_EQ(Stmt().LookupVarPointer(bound->GetBuffer()), bound);
    EXPECT_EQ(Stmt().LookupVarPointer(&asked), nullptr);
    BridgeCall data;
    // The calls must come in this order. The first SQLParamData opens the parameter for its data,
    // SQLPutData sends the piece, and the second SQLParamData says that there is no more and lets
    // the insert finish. That is why the first answers SQL_NEED_DATA and the last SQL_SUCCESS.
    ASSERT_EQ(data.Long(fStatementId).Pointer(asked).Run(ODBC_SQLParamData), SQL_NEED_DATA);
    // The piece comes from a variable other than the bound one, as SQLPutData takes its own
    // pointer. In UTF-8 it is 6 bytes, which is the length announced above.
    fHost.SetText("vSent", u"pi\u00E8ce");
    EXPECT_EQ(BridgeCall()
                  .Long(fStatementId)
                  .Pointer(HostVariables::Pointer("vSent"))
                  .Long(0)
                  .Run(ODBC_SQLPutData),
              SQL_SUCCESS);
    EXPECT_EQ(BridgeCall().Long(fStatementId).NoPointer().Run(ODBC_SQLParamData), SQL_SUCCESS);
    // The literal is split because a hex escape takes in every hex digit after it, and both c and
    // e are hex digits.
    EXPECT_EQ(Column("select t from d"), std::vector<std::string>{"pi\xC3\xA8"
                                                                  "ce"});
}

} // namespace

namespace {

// A prepared insert with longint, real and text parameters, executed twice, then read back a
// row at a time by FetchScroll.
TEST_F(BindCommandsTest, PreparedInsertSendsEachExecutionsValues) {
    Sql("create table m (n integer, r real, t text)");
    ASSERT_EQ(BridgeCall()
                  .Long(fStatementId)
                  .Text(u"insert into m values (?, ?, ?)")
                  .Run(ODBC_SQLPrepare),
              SQL_SUCCESS);
    fHost.SetLongint("vN", 1);
    fHost.SetReal("vR", 1.5);
    fHost.SetText("vT", u"caf\u00E9 \u20AC");
    const struct {
        const char* name;
        int32_t sqlType;
        int32_t size;
    } parameters[] = {{"vN", SQL_INTEGER, 4}, {"vR", SQL_DOUBLE, 8}, {"vT", SQL_VARCHAR, 30}};
    // Raised before each use, so the parameters are numbered from 1 in the order of the question
    // marks.
    int32_t number = 0;
    for (const auto& p : parameters)
        ASSERT_EQ(BridgeCall()
                      .Long(fStatementId)
                      .Long(++number)
                      .Long(SQL_PARAM_INPUT)
                      .Long(p.sqlType)
                      .Long(p.size)
                      .Long(0)
                      .Pointer(HostVariables::Pointer(p.name))
                      .NoPointer()
                      .Run(ODBC_SQLBindParameter),
                  SQL_SUCCESS)
            << p.name;
    ASSERT_EQ(BridgeCall().Long(fStatementId).Run(ODBC_SQLExecute), SQL_SUCCESS);
    // The variables change and nothing is prepared or bound again, so the second row is right only
    // if the values are copied from the host at each execution.
    fHost.SetLongint("vN", 2);
    fHost.SetReal("vR", -0.25);
    fHost.SetText("vT", u"x");
    ASSERT_EQ(BridgeCall().Long(fStatementId).Run(ODBC_SQLExecute), SQL_SUCCESS);
    // Joins the three columns into one text, since Column reads only the first. Both reals are
    // exact in binary and so come out as they were written.
    EXPECT_EQ(Column("select n || '|' || r || '|' || t from m order by n"),
              (std::vector<std::string>{"1|1.5|caf\xC3\xA9 \xE2\x82\xAC", "2|-0.25|x"}));

    // Ends what the insert left open and keeps the parameter binds, so that the same statement can
    // run a query.
    ASSERT_EQ(BridgeCall().Long(fStatementId).Long(SQL_CLOSE).Run(ODBC_SQLFreeStmt), SQL_SUCCESS);
    fHost.SetTextArray("aT", {});
    ASSERT_EQ(ExecDirect(u"select t from m order by n"), SQL_SUCCESS);
    ASSERT_EQ(BindCol(1, "aT"), SQL_SUCCESS);
    // No rowset size was set, so each call brings one row and adds one element to the array.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            BridgeCall().Long(fStatementId).Long(SQL_FETCH_NEXT).Long(0).Run(ODBC_SQLFetchScroll),
            SQL_SUCCESS);
    // Past the last row the fetch answers SQL_NO_DATA and must not touch the array, which is
    // checked to hold two elements and no empty third.
    EXPECT_EQ(BridgeCall().Long(fStatementId).Long(SQL_FETCH_NEXT).Long(0).Run(ODBC_SQLFetchScroll),
              SQL_NO_DATA);
    EXPECT_EQ(fHost.TextArray("aT"), (std::vector<std::u16string>{u"caf\u00E9 \u20AC", u"x"}));
    EXPECT_EQ(fHost.StrayUnistrings(), 0u);
}

// The diagnostic's state and its length reach the target and length variables.
TEST_F(BindCommandsTest, GetDiagFieldFillsTheTargetAndItsLength) {
    // The table does not exist, and the failure leaves the diagnostic record that the next command
    // reads.
    EXPECT_EQ(ExecDirect(u"select * from nowhere"), SQL_ERROR);
    fHost.SetText("vState", u"");
    fHost.SetLongint("vLength", 0);
    EXPECT_EQ(BridgeCall()
                  .Long(SQL_HANDLE_STMT)
                  .Long(fStatementId)
                  .Long(1)
                  .Long(SQL_DIAG_SQLSTATE)
                  .Pointer(HostVariables::Pointer("vState"))
                  .Pointer(HostVariables::Pointer("vLength"))
                  .Run(ODBC_SQLGetDiagField),
              SQL_SUCCESS);
    // Only the size is checked. An SQLSTATE is always five characters, but which one a missing
    // table gives is up to the driver.
    EXPECT_EQ(fHost.Text("vState").size(), 5u);
    EXPECT_EQ(fHost.Longint("vLength"), 5);
    // No ODBC handle type has the number 7, so the command refuses it with the error for a bad id
    // although the statement's id is good.
    EXPECT_EQ(BridgeCall()
                  .Long(7)
                  .Long(fStatementId)
                  .Long(1)
                  .Long(SQL_DIAG_SQLSTATE)
                  .Pointer(HostVariables::Pointer("vState"))
                  .Pointer(HostVariables::Pointer("vLength"))
                  .Run(ODBC_SQLGetDiagField),
              kODBCErrorBadID);
}

} // namespace

namespace {

// ODBC writes 8-byte attribute values and numeric answers into a one-shot read's slot, and
// the driver's writes are beyond a sanitizer's sight: every slot holds an SQLLEN.
TEST_F(BindCommandsTest, EverySlotHoldsAnSQLLEN) {
    fHost.SetLongint("vLong", 0);
    fHost.SetIntegerArray("aSmall", {1, 2, 3});
    for (const char* name : {"vLong", "aSmall"}) {
        PointerBlock pointer = HostVariables::Pointer(name);
        std::unique_ptr<BindBase> bind =
            BindBase::NewBindBase(&pointer, 1, nullptr, BindBase::kInputOutput);
        ASSERT_TRUE(bind) << name;
        // Three 16-bit integers are only 6 bytes of data, but their buffer must have at least 24,
        // 8 for each element. With a buffer just as large as the data, an 8-byte answer would
        // write past its end.
        EXPECT_GE(bind->GetBufferSize(), static_cast<int64_t>(bind->GetCount() * sizeof(SQLLEN)))
            << name;
    }
}

} // namespace

namespace {

// The parameter descriptor is asked for once and kept; a field set on it reads back where the
// driver keeps it.
TEST_F(BindCommandsTest, DescriptorFieldsGoThroughTheParameterDescriptor) {
    fHost.SetLongint("vN", 5);
    ASSERT_EQ(BridgeCall().Long(fStatementId).Text(u"select ?").Run(ODBC_SQLPrepare), SQL_SUCCESS);
    SQLHDESC descriptor = Stmt().GetDescHandle();
    ASSERT_NE(descriptor, nullptr);
    // The second call has to give the same handle, as the Statement keeps the one it got first.
    EXPECT_EQ(Stmt().GetDescHandle(), descriptor);
    fHost.SetLongint("vType", SQL_INTEGER);
    // The status is kept and not checked at once, because setting the field may succeed or be
    // refused, depending on the driver.
    const int32_t set = BridgeCall()
                            .Long(fStatementId)
                            .Long(1)
                            .Long(SQL_DESC_TYPE)
                            .Pointer(HostVariables::Pointer("vType"))
                            .Run(ODBC_SQLSetDescField);
    fHost.SetLongint("vRead", -1);
    const int32_t read = BridgeCall()
                             .Long(fStatementId)
                             .Long(1)
                             .Long(SQL_DESC_TYPE)
                             .Pointer(HostVariables::Pointer("vRead"))
                             .Run(ODBC_SQLGetDescField);
    // The SQLite driver keeps no parameter descriptor fields: it refuses both, and the target
    // keeps its value.
    for (int32_t status : {set, read})
        EXPECT_TRUE(status == SQL_SUCCESS || status == SQL_SUCCESS_WITH_INFO || status == SQL_ERROR)
            << status;
    // Both outcomes are tied to the target: a read that succeeded must give the type that was set,
    // and a refused one must leave the -1.
    EXPECT_EQ(fHost.Longint("vRead"), SQL_SUCCEEDED(read) ? SQL_INTEGER : -1);
}

} // namespace

namespace {

// A host that hands text arrays over in the older kind gets the rows back in that kind: new
// text handles in the Mac set, the ones it had copied rather than handed back.
TEST_F(BindCommandsTest, OlderTextArraysReceiveRowsInTheirOwnKind) {
    Sql("create table s (t text)");
    for (const char* text : {"two", "three"})
        Sql(std::string("insert into s values ('") + text + "')");
    ASSERT_EQ(SetRowArraySize(2), SQL_SUCCESS);
    fHost.SetOlderTextArray("aOld", {"one"});
    PointerBlock pointer = HostVariables::Pointer("aOld");
    {
        // The inner block ends this value's life before the fetch adds rows to the array it was
        // built on.
        const VariantAbstract value(&pointer);
        EXPECT_EQ(value.GetKind(), eVK_ArrayUnistring);
        // Elements are counted from 1 here, as the host counts them, so this is the length of
        // "one".
        EXPECT_EQ(value.GetStrLen(1), 3);
    }
    ASSERT_EQ(ExecDirect(u"select t from s order by rowid"), SQL_SUCCESS);
    ASSERT_EQ(BindCol(1, "aOld"), SQL_SUCCESS);
    ASSERT_EQ(Fetch(), SQL_SUCCESS);
    // The rows go behind the element that the array already had, as they do for the newer kind of
    // text array.
    EXPECT_EQ(fHost.OlderTextArray("aOld"), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(fHost.TextsHandedBack(), 0);

    // Sent as a parameter, each element goes as its bytes.
    Sql("create table c (t text)");
    std::unique_ptr<BindBase> bind = BindBase::NewBindBase(&pointer, 1, nullptr, BindBase::kInput);
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->GetCount(), 3);
    ASSERT_TRUE(bind->UpdateBuffer(false));
    const char* slots = static_cast<const char*>(bind->GetBuffer());
    // The buffer is counted from 0, so the second element starts one whole slot in, at byte 32763.
    EXPECT_STREQ(slots + kTextSlot, "two");
    // The third element, "three", has its length of 5 bytes at index 2.
    EXPECT_EQ(bind->GetLengths()[2], 5);
}

} // namespace
