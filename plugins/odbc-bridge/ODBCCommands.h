// The bridge's 62 plug-in commands, one handler each, named after the ODBC function they call.
// PluginMain runs them by command number (ODBCBridge.cpp's table).
#pragma once

#include <KzPluginTypes.h>

// Connections, statements, diagnostics and the catalog (ODBCConnectionCommands.cpp).
void ODBC_LenDataAtExec(PA_PluginParameters params);       // 1
// The trailing number repeats the handler's index in kCommands, but only the table decides which
// handler runs, so the two have to change together. Numbers skipped in this group belong to the
// second one.
void ODBC_SQLSetCursorName(PA_PluginParameters params);    // 2
// Takes the handle type in p1, the id in p2 and the record number in p3; the state, native code
// and message come back in p4 to p6.
void ODBC_SQLGetDiagRec(PA_PluginParameters params);       // 7
void ODBC_SQLGetTypeInfo(PA_PluginParameters params);      // 8
void ODBC_SQLPrepare(PA_PluginParameters params);          // 12
// The id answered in p2 is what the statement commands expect as their p1; 0 means that no
// statement was made.
void ODBC_SQLAllocStmt(PA_PluginParameters params);        // 13
void ODBC_SQLConnect(PA_PluginParameters params);          // 14
void ODBC_SQLCancel(PA_PluginParameters params);           // 20
void ODBC_SQLCloseCursor(PA_PluginParameters params);      // 21
// Answers the ODBC status as the function result and does not go through the error step, unlike
// most commands of this group.
void ODBC_SQLSetEnvAttr(PA_PluginParameters params);       // 22
// Does more than free: the option in p2 chooses between closing the cursor, dropping the
// statement, and releasing its column or parameter binds.
void ODBC_SQLFreeStmt(PA_PluginParameters params);         // 25
void ODBC_SQLGetEnvAttr(PA_PluginParameters params);       // 29
void ODBC_SQLGetCursorName(PA_PluginParameters params);    // 30
void ODBC_SQLBrowseConnect(PA_PluginParameters params);    // 32
// Ends the session and the ids of its statements, but keeps the connection id, which
// SQLFreeConnect gives up.
void ODBC_SQLDisconnect(PA_PluginParameters params);       // 33
void ODBC_SQLEndTran(PA_PluginParameters params);          // 34
void ODBC_SQLMoreResults(PA_PluginParameters params);      // 36
void ODBC_SQLNativeSql(PA_PluginParameters params);        // 37
void ODBC_SQLNumParams(PA_PluginParameters params);        // 38
void ODBC_SQLNumResultCols(PA_PluginParameters params);    // 39
void ODBC_SQLProcedureColumns(PA_PluginParameters params); // 40
void ODBC_SQLProcedures(PA_PluginParameters params);       // 41
void ODBC_SQLRowCount(PA_PluginParameters params);         // 42
void ODBC_SQLStatistics(PA_PluginParameters params);       // 43
void ODBC_SQLTablePrivileges(PA_PluginParameters params);  // 44
void ODBC_SQLTables(PA_PluginParameters params);           // 45
void ODBC_SQLGetDescRec(PA_PluginParameters params);       // 46
// Comes first in a connection's life: the id it puts in p1 is needed by the connect commands.
void ODBC_SQLAllocConnect(PA_PluginParameters params);     // 47
void ODBC_SQLColumns(PA_PluginParameters params);          // 48
void ODBC_SQLPrimaryKeys(PA_PluginParameters params);      // 49
void ODBC_SQLForeignKeys(PA_PluginParameters params);      // 50
void ODBC_SQLColumnPrivileges(PA_PluginParameters params); // 52
void ODBC_SQLDataSources(PA_PluginParameters params);      // 53
void ODBC_SQLDescribeCol(PA_PluginParameters params);      // 54
void ODBC_SQLDescribeParam(PA_PluginParameters params);    // 55
void ODBC_SQLDrivers(PA_PluginParameters params);          // 56
void ODBC_SQLSpecialColumns(PA_PluginParameters params);   // 58
void ODBC_SetErrorHandler(PA_PluginParameters params);     // 59
// p2 works in both directions: the connection string goes in and the completed one comes back in
// its place.
void ODBC_SQLDriverConnect(PA_PluginParameters params);    // 60
void ODBC_SQLFreeConnect(PA_PluginParameters params);      // 61

// Commands that bind host variables or move data through binds (ODBCBindCommands.cpp).
void ODBC_SQLSetDescField(PA_PluginParameters params);   // 3
// This group holds the 22 numbers that the 40 commands above leave free, so together they cover 1
// to 62 with no number twice.
void ODBC_SQLFetchScroll(PA_PluginParameters params);    // 4
void ODBC_SQLGetData(PA_PluginParameters params);        // 5
void ODBC_SQLSetPos(PA_PluginParameters params);         // 6
void ODBC_SQLFetch(PA_PluginParameters params);          // 9
void ODBC_SQLBindCol(PA_PluginParameters params);        // 10
void ODBC_SQLExecute(PA_PluginParameters params);        // 11
void ODBC_SQLSetStmtAttr(PA_PluginParameters params);    // 15
void ODBC_SQLBindParameter(PA_PluginParameters params);  // 16
void ODBC_SQLParamData(PA_PluginParameters params);      // 17
void ODBC_SQLPutData(PA_PluginParameters params);        // 18
void ODBC_SQLExecDirect(PA_PluginParameters params);     // 19
void ODBC_SQLGetInfo(PA_PluginParameters params);        // 23
void ODBC_SQLGetStmtAttr(PA_PluginParameters params);    // 24
void ODBC_SQLGetDescField(PA_PluginParameters params);   // 26
void ODBC_SQLSetConnectAttr(PA_PluginParameters params); // 27
void ODBC_SQLGetConnectAttr(PA_PluginParameters params); // 28
void ODBC_SQLBulkOperations(PA_PluginParameters params); // 31
void ODBC_SQLGetDiagField(PA_PluginParameters params);   // 35
void ODBC_SQLColAttribute(PA_PluginParameters params);   // 51
void ODBC_SQLGetFunctions(PA_PluginParameters params);   // 57
void ODBC_SQLSetDescRec(PA_PluginParameters params);     // 62
