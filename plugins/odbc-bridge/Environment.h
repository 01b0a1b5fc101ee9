// The ODBC bridge's one environment: it owns the driver manager's environment handle, hands the
// host numeric ids for connection handles (from 10000) and statements (from 15000), keeps the
// statements with their binds, and collects the plug-in's own errors (one pending code and
// message) for the error step that ends every command.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <KzPluginTypes.h>

#include <cstdint>
#include <map>
#include <memory>

class Statement;

// The plug-in's own error codes.
enum : int32_t {
    kODBCErrorBadID = 11003,
    kODBCErrorNoDescriptor = 11005,
    kODBCErrorMemory = 11007,
    kODBCErrorUndeclaredVariable = 11010,
    kODBCErrorBadPointer = 11011,
    kODBCErrorBadParamType = 11015,
    kODBCErrorNoEnvironment = 11016,
    kODBCErrorNoPointer = 11018,
    kODBCErrorBadFreeOption = 11019,
    kODBCErrorPointerAttribute = 11020,
};

class Environment {
public:
    // The single object, made on first use and shut down at process exit.
    static Environment& GetEnvironment();

    // Selector -1: 0 on success, 1 (after the host's alert) when the driver manager gives no
    // environment. An environment made before is shut down first, with its connections.
    int32_t InitEnvironment();
    // Selector -2: drops every connection in id order and frees the environment handle.
    void DeinitEnvironment();

    SQLHENV GetEnvironmentHandle() const { return fEnvironment; }

    // The new id, or 0 for a null handle.
    int32_t AddConnectionHandle(SQLHDBC handle);
    int32_t AddStmtHandle(SQLHSTMT handle, int32_t connectionId);
    // Null when the id is not in its map.
    SQLHDBC GetConnexionHandleByID(int32_t id) const;
    Statement* GetStmtByID(int32_t id) const;

    // Disconnects and frees the connection after dropping its statements; nothing for an unknown
    // id.
    void DropConnection(int32_t id);
    void DropStmtOnConn(int32_t connectionId);
    // Destroys the statement and its binds; the ODBC statement handle is not freed here.
    void DropStmtByID(int32_t id);

    // Keeps the first error of a command: a pending error is never replaced.
    void SetLastError(int32_t code, const char* message);
    // Sets the command's result (the pending code, else the status) and reports the error to the
    // error method or in an alert.
    void TriggerError(PA_PluginParameters params, SQLRETURN status);

    // Command 59: the method's id, 0 or less switching the error method off.
    void SetErrorMethod(int32_t methodId) { fErrorMethod = methodId; }

    ~Environment();

private:
    Environment() = default;
    void ClearPendingError();

    SQLHENV fEnvironment = SQL_NULL_HENV;
    int32_t fNextConnectionId = 10000;
    int32_t fNextStatementId = 15000;
    std::map<int32_t, SQLHDBC> fConnections;
    std::map<int32_t, std::unique_ptr<Statement>> fStatements;
    int32_t fErrorMethod = 0;
    int32_t fPendingCode = 0;
    char fPendingMessage[255] = {};
};
