/*
 * Files ODBC connection and statement handles under numeric ids, turns those ids back into
 * handles, and holds the one error a running command may have pending. Teardown goes from the
 * inside out: a connection's statements go before the connection, and the connections before the
 * environment handle. A command records a failure of its own with SetLastError. TriggerError then
 * makes that code, or else the ODBC status, the command's result, reports it where a report is due
 * and empties the slot, so that the next command starts without an error.
 */
#include "Environment.h"

#include <KzPluginAPI.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ODBCUnicodeString.h"
#include "Statement.h"

namespace {

bool Succeeded(SQLRETURN status) {
    return status == SQL_SUCCESS || status == SQL_SUCCESS_WITH_INFO;
}

// The most bytes of a UTF-8 text that fit in max without cutting a character.
size_t WholeCharacters(const char* text, size_t max) {
    // Looks at no more than max + 1 bytes, enough to tell whether the text is too long. With max
    // 254 and a two-byte character at bytes 253 and 254, text[254] is a continuation byte, so n
    // steps back to 253 and the whole character is left out.
    size_t n = strnlen(text, max + 1);
    if (n <= max) return n;
    n = max;
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

Environment& Environment::GetEnvironment() {
    static Environment environment;
    return environment;
}

Environment::~Environment() {
    DeinitEnvironment();
    fStatements.clear();
    fConnections.clear();
}

int32_t Environment::InitEnvironment() {
    // A second initialisation would leak the handle made before, with its connections.
    DeinitEnvironment();
    SQLHENV handle = SQL_NULL_HENV;
    if (Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
        fEnvironment = handle;
        // ODBC wants the version declared before a connection is allocated on the environment.
        SQLSetEnvAttr(fEnvironment, SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(SQL_OV_ODBC3)), 0);
        return 0;
    }
    PA_CharAlert("Unable to allocate the environment: check your driver manager", 0);
    return 1;
}

void Environment::DeinitEnvironment() {
    if (fEnvironment == SQL_NULL_HENV) return;
    // The ids are copied first because DropConnection erases from fConnections, which would
    // invalidate the iterator of a loop running over the map itself.
    std::vector<int32_t> ids;
    for (const auto& connection : fConnections)
        ids.push_back(connection.first);
    for (int32_t id : ids)
        DropConnection(id);
    SQLFreeHandle(SQL_HANDLE_ENV, fEnvironment);
    fEnvironment = SQL_NULL_HENV;
}

int32_t Environment::AddConnectionHandle(SQLHDBC handle) {
    if (handle == SQL_NULL_HDBC) return 0;
    // Ids only count up and a drop does not give them back, so an old id held by the host does not
    // come to mean a newer connection.
    const int32_t id = fNextConnectionId++;
    fConnections[id] = handle;
    return id;
}

int32_t Environment::AddStmtHandle(SQLHSTMT handle, int32_t connectionId) {
    if (handle == SQL_NULL_HSTMT) return 0;
    auto statement = std::make_unique<Statement>(handle, connectionId);
    const int32_t id = fNextStatementId++;
    fStatements[id] = std::move(statement);
    return id;
}

SQLHDBC Environment::GetConnexionHandleByID(int32_t id) const {
    const auto found = fConnections.find(id);
    return found == fConnections.end() ? SQL_NULL_HDBC : found->second;
}

Statement* Environment::GetStmtByID(int32_t id) const {
    const auto found = fStatements.find(id);
    return found == fStatements.end() ? nullptr : found->second.get();
}

void Environment::DropConnection(int32_t id) {
    const auto found = fConnections.find(id);
    if (found == fConnections.end()) return;
    SQLHDBC handle = found->second;
    // A driver refuses to disconnect while a statement of the connection is unfinished: the
    // statements go first, their handles before their binds.
    for (const auto& [statementId, statement] : fStatements)
        if (statement->GetConnectionId() == id)
            SQLFreeHandle(SQL_HANDLE_STMT, statement->GetHandle());
    DropStmtOnConn(id);
    // Work left uncommitted would keep the connection open: it is rolled back.
    if (!Succeeded(SQLDisconnect(handle))) {
        SQLEndTran(SQL_HANDLE_DBC, handle, SQL_ROLLBACK);
        SQLDisconnect(handle);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, handle);
    fConnections.erase(id);
}

void Environment::DropStmtOnConn(int32_t connectionId) {
    for (auto it = fStatements.begin(); it != fStatements.end();) {
        if (it->second->GetConnectionId() == connectionId)
            it = fStatements.erase(it);
        else
            ++it;
    }
}

void Environment::DropStmtByID(int32_t id) {
    fStatements.erase(id);
}

void Environment::ClearPendingError() {
    fPendingCode = 0;
    std::memset(fPendingMessage, 0, sizeof fPendingMessage);
}

void Environment::SetLastError(int32_t code, const char* message) {
    if (fPendingCode != 0 || fPendingMessage[0] != 0) return;
    fPendingCode = code;
    std::memset(fPendingMessage, 0, sizeof fPendingMessage);
    if (message)
        std::memcpy(fPendingMessage, message, WholeCharacters(message, sizeof fPendingMessage - 1));
}

void Environment::TriggerError(PA_PluginParameters params, SQLRETURN status) {
    const bool pending = fPendingCode != 0;
    PA_ReturnLong(params, pending ? fPendingCode : status);
    // Statuses such as SQL_NO_DATA (100) or SQL_SUCCESS_WITH_INFO (1) are returned to the host but
    // not reported; only SQL_ERROR or a pending code goes further.
    if (status != SQL_ERROR && !pending) {
        ClearPendingError();
        return;
    }
    const ODBCUnicodeString message(reinterpret_cast<const SQLCHAR*>(fPendingMessage), SQL_NTS);
    static const PA_Unichar kEmpty[1] = {0};
    const PA_Unichar* units = message.GetUnichars() ? message.GetUnichars() : kEmpty;
    if (fErrorMethod <= 0) {
        // Without an error method an ODBC error alone shows nothing: only the plug-in's own
        // message is worth an alert.
        if (pending) PA_Alert(units);
        ClearPendingError();
        return;
    }
    const int32_t code = pending ? fPendingCode : status;
    // Emptied before the method runs: an error still pending would make SetLastError discard one
    // raised meanwhile. The code and the converted message were taken out above.
    ClearPendingError();
    PA_Variable parameters[2];
    std::memset(parameters, 0, sizeof parameters);
    parameters[0].fType = eVK_Longint;
    parameters[0].uValue.fLongint = code;
    PA_Unistring text = PA_CreateUnistring(units);
    parameters[1].fType = eVK_Unistring;
    // A bitwise copy, so the parameter shares the string's storage; text is disposed of once,
    // after the method has returned.
    std::memcpy(&parameters[1].uValue, &text, sizeof text);
    PA_Variable result = PA_ExecuteMethodByID(fErrorMethod, parameters, 2);
    if (result.fType != eVK_Undefined) PA_ClearVariable(&result);
    PA_DisposeUnistring(&text);
}
