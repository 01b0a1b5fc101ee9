// The bridge's dispatcher: -1 and -2 make and free the ODBC environment; commands 1 to 62 run
// their handler; every other selector is ignored.
#include <KzPluginAPI.h>

#include "Environment.h"
#include "ODBCCommands.h"

namespace {

// Both lifecycle selectors are negative, so they cannot collide with a command number, which
// starts at 1.
constexpr int32_t kInitPluginSelector = -1;
constexpr int32_t kDeinitPluginSelector = -2;

using Handler = void (*)(PA_PluginParameters);

// Indexed by command number; entry 0 is none.
constexpr Handler kCommands[] = {
    nullptr,
    ODBC_LenDataAtExec,       // 1
    ODBC_SQLSetCursorName,    // 2
    ODBC_SQLSetDescField,     // 3
    ODBC_SQLFetchScroll,      // 4
    ODBC_SQLGetData,          // 5
    ODBC_SQLSetPos,           // 6
    ODBC_SQLGetDiagRec,       // 7
    ODBC_SQLGetTypeInfo,      // 8
    ODBC_SQLFetch,            // 9
    ODBC_SQLBindCol,          // 10
    ODBC_SQLExecute,          // 11
    ODBC_SQLPrepare,          // 12
    ODBC_SQLAllocStmt,        // 13
    ODBC_SQLConnect,          // 14
    ODBC_SQLSetStmtAttr,      // 15
    ODBC_SQLBindParameter,    // 16
    ODBC_SQLParamData,        // 17
    ODBC_SQLPutData,          // 18
    ODBC_SQLExecDirect,       // 19
    ODBC_SQLCancel,           // 20
    ODBC_SQLCloseCursor,      // 21
    ODBC_SQLSetEnvAttr,       // 22
    ODBC_SQLGetInfo,          // 23
    ODBC_SQLGetStmtAttr,      // 24
    ODBC_SQLFreeStmt,         // 25
    ODBC_SQLGetDescField,     // 26
    ODBC_SQLSetConnectAttr,   // 27
    ODBC_SQLGetConnectAttr,   // 28
    ODBC_SQLGetEnvAttr,       // 29
    ODBC_SQLGetCursorName,    // 30
    ODBC_SQLBulkOperations,   // 31
    ODBC_SQLBrowseConnect,    // 32
    ODBC_SQLDisconnect,       // 33
    ODBC_SQLEndTran,          // 34
    ODBC_SQLGetDiagField,     // 35
    ODBC_SQLMoreResults,      // 36
    ODBC_SQLNativeSql,        // 37
    ODBC_SQLNumParams,        // 38
    ODBC_SQLNumResultCols,    // 39
    ODBC_SQLProcedureColumns, // 40
    ODBC_SQLProcedures,       // 41
    ODBC_SQLRowCount,         // 42
    ODBC_SQLStatistics,       // 43
    ODBC_SQLTablePrivileges,  // 44
    ODBC_SQLTables,           // 45
    ODBC_SQLGetDescRec,       // 46
    ODBC_SQLAllocConnect,     // 47
    ODBC_SQLColumns,          // 48
    ODBC_SQLPrimaryKeys,      // 49
    ODBC_SQLForeignKeys,      // 50
    ODBC_SQLColAttribute,     // 51
    ODBC_SQLColumnPrivileges, // 52
    ODBC_SQLDataSources,      // 53
    ODBC_SQLDescribeCol,      // 54
    ODBC_SQLDescribeParam,    // 55
    ODBC_SQLDrivers,          // 56
    ODBC_SQLGetFunctions,     // 57
    ODBC_SQLSpecialColumns,   // 58
    ODBC_SetErrorHandler,     // 59
    ODBC_SQLDriverConnect,    // 60
    ODBC_SQLFreeConnect,      // 61
    ODBC_SQLSetDescRec,       // 62
};
// Subtracting 1 leaves the empty entry 0 out of the count: 63 entries give 62, which is also the
// highest index the dispatcher may use.
constexpr int32_t kCommandCount = sizeof kCommands / sizeof kCommands[0] - 1;
// Stops the build when an entry is added or lost and this number is not changed with it. It cannot
// notice two handlers that swapped places, so a new command goes at the end and the others keep
// their position.
static_assert(kCommandCount == 62);

} // namespace

void PluginMain(int32_t selector, PA_PluginParameters params) {
    switch (selector) {
    // Neither this selector nor -2 looks at params, so both work with a null pointer.
    case kInitPluginSelector:
        Environment::GetEnvironment().InitEnvironment();
        return;
    case kDeinitPluginSelector:
        Environment::GetEnvironment().DeinitEnvironment();
        return;
    default:
        // The lower bound keeps selector 0 from calling the null entry, and the upper bound keeps
        // 63 and above from reading past the table. Null params are dropped here because the
        // handlers pass params straight on to the host's accessors. A call that fails this test
        // returns without reporting an error.
        if (selector >= 1 && selector <= kCommandCount && params) kCommands[selector](params);
        return;
    }
}
