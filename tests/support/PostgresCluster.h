// A PostgreSQL cluster of a test's own, on loopback, removed on every path out of the test.
//
// The cluster lives in a fresh folder made by the user the server runs as: as root that is the
// "postgres" user (`runuser -u postgres -- mktemp -d`), and initdb and pg_ctl run as that user
// too; as any other user everything runs as that user. initdb makes the superuser kztest with a
// random password given through a file (0600, removed once initdb is done) and scram-sha-256
// authentication, UTF8, no locale. The server listens on 127.0.0.1 at a port found free by
// binding 127.0.0.1:0, with its socket in the cluster folder. Programs start through
// posix_spawnp with argv arrays; the password is never on a command line, and no message of
// this class holds it.
//
// The destructor stops the server (pg_ctl -m fast) and removes the folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kztest {

constexpr char kPostgresTestUser[] = "kztest";

class PostgresCluster {
public:
    // binFolder holds initdb and pg_ctl. Started() tells whether the server runs; Error() why
    // not.
    explicit PostgresCluster(const std::string& binFolder);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Started() const { return fRunning; }
    const std::string& Error() const { return fError; }
    const std::string& Folder() const { return fFolder; }
    uint16_t Port() const { return fPort; }
    const std::string& Password() const { return fPassword; }
    // A DSN-less ODBC connection string through the driver named `driver` in odbcinst.ini, to
    // the database "postgres" as kztest, with the client encoding set to UTF8.
    std::string OdbcConnection(const std::string& driver) const;

    // Stops the server at once (pg_ctl -m immediate), as a crash would; false when pg_ctl fails.
    bool ImmediateStop();

    // Everything the programs run so far wrote to standard output and error.
    const std::string& Transcript() const { return fTranscript; }
    // The server's log.
    std::string ServerLog() const;

private:
    bool MakeFolder();
    bool InitDatabase();
    bool Start();
    bool Stop(const char* mode);
    // Runs a program (a path, or a name along PATH) as the cluster's user, keeping its standard
    // output in fLastOutput; false with the cause in fError.
    bool Run(const std::string& program, const std::vector<std::string>& args, const char* what);

    std::string fBin;
    bool fAsPostgres = false;
    std::string fFolder;
    std::string fPassword;
    uint16_t fPort = 0;
    bool fRunning = false;
    std::string fError;
    std::string fTranscript;
    std::string fLastOutput;
};

} // namespace kztest
