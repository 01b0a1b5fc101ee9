// A private ODBC world for a test, and a small client of the driver manager (iODBC, narrow calls
// only) with which a test sets up and checks a database.
//
// OdbcFixture makes a fresh folder holding an odbcinst.ini that names two drivers, the SQLite
// driver and psqlODBC's ANSI driver, and an empty odbc.ini, and points ODBCINSTINI and ODBCINI at
// them while it lives; connections are DSN-less ("DRIVER={…};…"). The previous values come back
// when it goes. In the sanitizer tree this file gives the leak checker its suppressions (the
// psqlODBC driver's own leak), so no other file of a binary that links it may.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace kztest {

// The driver names odbcinst.ini gives.
constexpr char kOdbcSqliteDriver[] = "KzSQLite3";
constexpr char kOdbcPostgresDriver[] = "KzPostgreSQLAnsi";

class OdbcFixture {
public:
    // The drivers' shared objects; a folder or file that cannot be written fails the test.
    OdbcFixture(const std::string& sqliteDriver, const std::string& postgresDriver);
    ~OdbcFixture();
    OdbcFixture(const OdbcFixture&) = delete;
    OdbcFixture& operator=(const OdbcFixture&) = delete;

    const std::string& Folder() const { return fFolder.Path(); }
    std::string Path(const std::string& name) const { return fFolder.Path(name); }
    // A DSN-less connection string for the SQLite file at the path.
    static std::string SqliteConnection(const std::string& databasePath);

private:
    void Point(const char* name, const std::string& value);

    TempFolder fFolder{"kzodbc"};
    std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

// One environment and one connection handle, freed (and disconnected) when the object goes.
// Diagnostics never hold the connection string: it may carry a password.
class OdbcClient {
public:
    OdbcClient();
    ~OdbcClient();
    OdbcClient(const OdbcClient&) = delete;
    OdbcClient& operator=(const OdbcClient&) = delete;

    // SQLDriverConnect without a prompt; false with the driver's diagnostics in Error().
    bool Connect(const std::string& connection);
    bool Execute(const std::string& sql);
    // Runs a statement with text parameters bound in order (SQL_C_CHAR, NTS).
    bool Execute(const std::string& sql, const std::vector<std::string>& parameters);
    // Runs a query and reads every column of every row as bytes; a NULL reads as std::nullopt.
    bool Query(const std::string& sql, std::vector<std::vector<std::optional<std::string>>>* rows);
    SQLHDBC Connection() const { return fConnection; }
    const std::string& Error() const { return fError; }

private:
    bool Check(SQLRETURN rc, SQLSMALLINT kind, SQLHANDLE handle, const char* what);

    SQLHENV fEnvironment = SQL_NULL_HENV;
    SQLHDBC fConnection = SQL_NULL_HDBC;
    bool fConnected = false;
    std::string fError;
};

} // namespace kztest
