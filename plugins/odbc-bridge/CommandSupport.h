// What the command handlers share: the environment, and the ids of their parameters looked up
// in it, each failure set as the environment's last error.
#pragma once

#include <KzPluginAPI.h>

#include "Environment.h"
#include "Statement.h"

namespace commandsupport {

inline constexpr char kBadIDMessage[] = "Bad Statement/Connection ID";
inline constexpr char kNoDescriptorMessage[] = "Impossible to retrieve DESC handle";

inline Environment& Env() {
    return Environment::GetEnvironment();
}

// The statement of the id in parameter `index`; null after error 11003.
inline Statement* StatementOf(PA_PluginParameters params, int16_t index) {
    Statement* statement = Env().GetStmtByID(PA_GetLongParameter(params, index));
    if (!statement) Env().SetLastError(kODBCErrorBadID, kBadIDMessage);
    return statement;
}

inline SQLHDBC ConnectionOf(PA_PluginParameters params, int16_t index) {
    SQLHDBC connection = Env().GetConnexionHandleByID(PA_GetLongParameter(params, index));
    if (connection == SQL_NULL_HDBC) Env().SetLastError(kODBCErrorBadID, kBadIDMessage);
    return connection;
}

inline SQLHDESC DescriptorOf(Statement& statement) {
    SQLHDESC descriptor = statement.GetDescHandle();
    if (descriptor == SQL_NULL_HDESC)
        Env().SetLastError(kODBCErrorNoDescriptor, kNoDescriptorMessage);
    return descriptor;
}

} // namespace commandsupport
