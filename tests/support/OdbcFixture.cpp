/*
 * Gives tests a private ODBC configuration and a small client to run SQL through it. OdbcFixture
 * writes the two configuration files, points the environment at them and puts the old environment
 * back at the end. OdbcClient makes its handles when constructed, and Execute and Query work only
 * after Connect has succeeded. Its ODBC failures pass through Check, which turns the driver's
 * diagnostics into the text in fError.
 */
#include "OdbcFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#if defined(KZ_SANITIZE)
// psqlODBC keeps a few bytes of the connection settings it runs (ConnSettings) past the
// disconnect: the leak is the driver's own, not the caller's.
// The installer library that the SQLite driver loads to read a named data source keeps what it
// read (a test that connects to one keeps the library loaded, so that its frames are named).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:psqlodbca.so\nleak:libodbcinst.so.2\n";
}
#endif

namespace kztest {

namespace {

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the text, so the stream's state is tested only afterwards; a write error may
    // not show before.
    out.close();
    return static_cast<bool>(out);
}

bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

} // namespace

OdbcFixture::OdbcFixture(const std::string& sqliteDriver, const std::string& postgresDriver) {
    // Without a folder nothing is pointed anywhere, so the destructor has nothing to put back.
    if (Folder().empty()) return;
    const std::string drivers = std::string("[ODBC Drivers]\n") + kOdbcSqliteDriver +
                                " = Installed\n" + kOdbcPostgresDriver + " = Installed\n\n[" +
                                kOdbcSqliteDriver + "]\nDriver = " + sqliteDriver + "\n\n[" +
                                kOdbcPostgresDriver + "]\nDriver = " + postgresDriver + "\n";
    if (!WriteText(Path("odbcinst.ini"), drivers))
        ADD_FAILURE() << "cannot write " << Path("odbcinst.ini");
    if (!WriteText(Path("odbc.ini"), "[ODBC Data Sources]\n"))
        ADD_FAILURE() << "cannot write " << Path("odbc.ini");
    Point("ODBCINSTINI", Path("odbcinst.ini"));
    Point("ODBCINI", Path("odbc.ini"));
}

OdbcFixture::~OdbcFixture() {
    // Undone in reverse, so that a variable pointed twice ends with its first value: if it was
    // unset, then A, then B, the loop restores A and then unsets it.
    for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void OdbcFixture::Point(const char* name, const std::string& value) {
    const char* before = std::getenv(name);
    // The old value is copied before setenv, which may invalidate the pointer from getenv. No
    // value means the variable was unset, which differs from being set to empty text.
    fSaved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
}

std::string OdbcFixture::SqliteConnection(const std::string& databasePath) {
    return std::string("DRIVER={") + kOdbcSqliteDriver + "};Database=" + databasePath + ";";
}

OdbcClient::OdbcClient() {
    // There is no handle yet to ask for diagnostics, so Check gets a null one and reports the
    // return code alone.
    if (!Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &fEnvironment), 0, nullptr,
               "SQLAllocHandle(ENV)"))
        return;
    // ODBC wants the version set before a connection is allocated. The attribute is an integer,
    // passed in the pointer argument itself.
    Check(SQLSetEnvAttr(fEnvironment, SQL_ATTR_ODBC_VERSION,
                        reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(SQL_OV_ODBC3)), 0),
          SQL_HANDLE_ENV, fEnvironment, "SQLSetEnvAttr");
    Check(SQLAllocHandle(SQL_HANDLE_DBC, fEnvironment, &fConnection), SQL_HANDLE_ENV, fEnvironment,
          "SQLAllocHandle(DBC)");
}

OdbcClient::~OdbcClient() {
    // ODBC requires this order: disconnect, free the connection, then free the environment it
    // belongs to.
    if (fConnected) SQLDisconnect(fConnection);
    if (fConnection != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, fConnection);
    if (fEnvironment != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, fEnvironment);
}

bool OdbcClient::Check(SQLRETURN rc, SQLSMALLINT kind, SQLHANDLE handle, const char* what) {
    if (Succeeded(rc)) return true;
    // Replaces the earlier text, so fError describes the latest failure; a later success does not
    // clear it.
    fError = std::string(what) + " answered " + std::to_string(rc);
    if (!handle) return false;
    // Diagnostic records are numbered from 1 and read until the driver has no more. The state
    // buffer holds the five characters of an SQLSTATE and a terminator.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLSMALLINT length = 0;
        if (!Succeeded(SQLGetDiagRec(kind, handle, record, state, &native, message, sizeof message,
                                     &length)))
            break;
        fError += std::string("; ") + reinterpret_cast<const char*>(state) + " " +
                  reinterpret_cast<const char*>(message);
    }
    return false;
}

bool OdbcClient::Connect(const std::string& connection) {
    if (fConnection == SQL_NULL_HDBC) return false;
    SQLCHAR completed[1024] = {};
    SQLSMALLINT completedLength = 0;
    // The completed string is dropped at once: it may hold the password.
    const SQLRETURN rc = SQLDriverConnect(
        fConnection, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connection.c_str())),
        static_cast<SQLSMALLINT>(connection.size()), completed, sizeof completed, &completedLength,
        SQL_DRIVER_NOPROMPT);
    fConnected = Check(rc, SQL_HANDLE_DBC, fConnection, "SQLDriverConnect");
    return fConnected;
}

bool OdbcClient::Execute(const std::string& sql) {
    return Execute(sql, {});
}

bool OdbcClient::Execute(const std::string& sql, const std::vector<std::string>& parameters) {
    if (!fConnected) return false;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!Check(SQLAllocHandle(SQL_HANDLE_STMT, fConnection, &statement), SQL_HANDLE_DBC,
               fConnection, "SQLAllocHandle(STMT)"))
        return false;
    // Sized in full beforehand: the driver keeps the address of each element and reads it only at
    // SQLExecDirect, so the vector must not grow in between. SQL_NTS makes the driver stop at the
    // terminator, so a value with a zero byte inside would be cut there.
    std::vector<SQLLEN> lengths(parameters.size(), SQL_NTS);
    bool ok = true;
    // Parameter markers count from 1, so element 0 binds to marker 1. The sizes include the
    // terminator: "abc" gives 4 and an empty value still gives 1.
    for (size_t i = 0; ok && i < parameters.size(); ++i)
        ok = Check(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                    SQL_C_CHAR, SQL_VARCHAR, parameters[i].size() + 1, 0,
                                    const_cast<char*>(parameters[i].c_str()),
                                    static_cast<SQLLEN>(parameters[i].size() + 1), &lengths[i]),
                   SQL_HANDLE_STMT, statement, "SQLBindParameter");
    if (ok) {
        const SQLRETURN rc =
            SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                          static_cast<SQLINTEGER>(sql.size()));
        // An UPDATE or DELETE that matches no rows answers SQL_NO_DATA, which counts as success
        // here.
        ok = rc == SQL_NO_DATA || Check(rc, SQL_HANDLE_STMT, statement, "SQLExecDirect");
    }
    // Freed only after Check has read the diagnostics from it, and while the bound values still
    // exist.
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return ok;
}

bool OdbcClient::Query(const std::string& sql,
                       std::vector<std::vector<std::optional<std::string>>>* rows) {
    // Cleared even when not connected. If a later fetch fails, the rows completed before it stay
    // here although the answer is false.
    rows->clear();
    if (!fConnected) return false;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!Check(SQLAllocHandle(SQL_HANDLE_STMT, fConnection, &statement), SQL_HANDLE_DBC,
               fConnection, "SQLAllocHandle(STMT)"))
        return false;
    bool ok =
        Check(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                            static_cast<SQLINTEGER>(sql.size())),
              SQL_HANDLE_STMT, statement, "SQLExecDirect");
    SQLSMALLINT columns = 0;
    if (ok)
        ok = Check(SQLNumResultCols(statement, &columns), SQL_HANDLE_STMT, statement,
                   "SQLNumResultCols");
    while (ok) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched == SQL_NO_DATA) break;
        if (!Check(fetched, SQL_HANDLE_STMT, statement, "SQLFetch")) {
            ok = false;
            break;
        }
        std::vector<std::optional<std::string>> row;
        for (SQLUSMALLINT column = 1; ok && column <= columns; ++column) {
            // Read in pieces: each piece but the last fills the buffer less its terminator.
            std::string value;
            bool null = false;
            // The indicator gives the length still left before each call. A value of 600 bytes
            // reports 600, 345 and 90, and the pieces add 255 + 255 + 90 bytes.
            for (;;) {
                char piece[256];
                SQLLEN indicator = 0;
                const SQLRETURN rc =
                    SQLGetData(statement, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
                if (rc == SQL_NO_DATA) break;
                if (!Check(rc, SQL_HANDLE_STMT, statement, "SQLGetData")) {
                    ok = false;
                    break;
                }
                // Tested before the indicator is used as a length, because SQL_NULL_DATA is
                // negative and would become a huge size_t.
                if (indicator == SQL_NULL_DATA) {
                    null = true;
                    break;
                }
                // SQL_NO_TOTAL is negative too, so the length comparison alone would miss a piece
                // cut short with its total unknown. A warning that is not about truncation falls
                // through to the last piece.
                const bool more =
                    rc == SQL_SUCCESS_WITH_INFO &&
                    (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof piece));
                if (more) {
                    value.append(piece, sizeof piece - 1);
                    continue;
                }
                value.append(piece, static_cast<size_t>(indicator));
                break;
            }
            // An SQL NULL becomes nullopt, while an empty text stays an empty string. After a
            // failed read the row is pushed here but dropped below.
            row.push_back(null ? std::nullopt : std::optional<std::string>(value));
        }
        if (ok) rows->push_back(std::move(row));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return ok;
}

} // namespace kztest
