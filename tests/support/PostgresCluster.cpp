/*
 * Brings up a throwaway PostgreSQL server for a test and tears it down again. The constructor
 * takes fixed steps: folder, database, port, start. The first that fails leaves its cause in
 * fError and ends the work, so a half-built cluster is still a valid object whose Started() is
 * false. External programs go through Run, which gathers the transcript and the last good output.
 * fFolder and fRunning record what exists so far, and the destructor undoes just that.
 */
#include "PostgresCluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "ProgramRun.h"
#include "TempFolder.h"

namespace kztest {

namespace {

constexpr char kServerUser[] = "postgres";
constexpr double kProgramSeconds = 120;

// A port of 127.0.0.1 that nothing listens on now, or 0.
uint16_t FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a port in the bind, and getsockname reads the choice back. The
    // socket must be closed again before the server can bind the same port.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Hex digits alone, so the password needs no quoting in the connection string. 16 divides the
// range of std::random_device, so the remainder favours no digit.
std::string RandomPassword() {
    std::random_device source;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string password;
    for (int i = 0; i < 32; ++i)
        password += kDigits[source() % 16];
    return password;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

PostgresCluster::PostgresCluster(const std::string& binFolder)
    : fBin(binFolder), fAsPostgres(::geteuid() == 0) {
    if (fBin.empty()) {
        fError = "no PostgreSQL programs were found at configure time";
        return;
    }
    fPassword = RandomPassword();
    if (!MakeFolder() || !InitDatabase()) return;
    fPort = FreeLoopbackPort();
    if (fPort == 0) {
        fError = "no free port on 127.0.0.1";
        return;
    }
    Start();
}

// A fast stop that fails is followed by an immediate one, and the folder is removed whatever came
// of it. The stop comes first because the server's data and socket lie in that folder.
PostgresCluster::~PostgresCluster() {
    if (fRunning && !Stop("fast")) Stop("immediate");
    if (!fFolder.empty()) RemoveTree(fFolder);
}

bool PostgresCluster::Run(const std::string& program, const std::vector<std::string>& args,
                          const char* what) {
    ProgramRun run;
    // As root the programs run as postgres, which may have no access to this process's own
    // temporary folder, so /tmp is used.
    const std::string tmp = fAsPostgres ? "/tmp" : TemporaryRoot();
    run.env = {"PATH=/usr/bin:/bin:/usr/sbin:/sbin", "LANG=C", "TMPDIR=" + tmp};
    run.workingFolder = fFolder.empty() ? tmp : fFolder;
    run.timeLimitSeconds = kProgramSeconds;
    if (fAsPostgres) {
        run.program = "runuser";
        run.args = {"-u", kServerUser, "--", program};
        run.args.insert(run.args.end(), args.begin(), args.end());
    } else {
        run.program = program;
        run.args = args;
    }
    ProgramResult result = RunProgram(run);
    if (!result.started && fAsPostgres) {
        // runuser lies in an sbin folder that this process's PATH may lack.
        run.program = "/usr/sbin/runuser";
        result = RunProgram(run);
    }
    // Output is kept even from a failed run, but fLastOutput changes only on success, so read it
    // right after a true result.
    fTranscript += result.out;
    fTranscript += result.err;
    if (result.exited && result.status == 0) {
        fLastOutput = result.out;
        return true;
    }
    fError = std::string(what) + (result.started ? " failed" : " did not start");
    if (result.exited) fError += " with status " + std::to_string(result.status);
    if (result.timedOut) fError += " (timed out)";
    if (!result.err.empty()) fError += ": " + Trimmed(result.err);
    return false;
}

bool PostgresCluster::MakeFolder() {
    if (!Run("mktemp", {"-d"}, "mktemp -d")) return false;
    const std::string folder = Trimmed(fLastOutput);
    struct stat st {};
    // An unknown postgres user yields uid -1, which matches no real owner, so the folder is
    // refused.
    const uid_t owner = fAsPostgres ? [] {
        const passwd* user = ::getpwnam(kServerUser);
        return user ? user->pw_uid : static_cast<uid_t>(-1);
    }()
                                    : ::geteuid();
    // Only a fresh private folder of the server's user is taken (and later removed).
    if (folder.empty() || folder[0] != '/' || folder.find("/../") != std::string::npos ||
        ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != owner ||
        (st.st_mode & 077) != 0) {
        fError = "mktemp -d gave no private folder of the server's user";
        return false;
    }
    // Set only after the checks, since the destructor deletes the whole tree this names.
    fFolder = folder;
    return true;
}

bool PostgresCluster::InitDatabase() {
    const std::string pwfile = fFolder + "/pwfile";
    const int fd =
        ::open(pwfile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fError = "cannot make the password file";
        return false;
    }
    const std::string line = fPassword + "\n";
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // The file is 0600 and made by root here, so initdb, running as postgres, could not read it
    // without the change of owner.
    if (written && fAsPostgres) {
        const passwd* user = ::getpwnam(kServerUser);
        written = user && ::fchown(fd, user->pw_uid, user->pw_gid) == 0;
    }
    ::close(fd);
    bool ok = written;
    if (!ok)
        fError = "cannot write the password file";
    else
        ok = Run(fBin + "/initdb",
                 {"-D", fFolder + "/data", "-U", kPostgresTestUser, "--pwfile", pwfile, "-A",
                  "scram-sha-256", "-E", "UTF8", "--no-locale"},
                 "initdb");
    ::unlink(pwfile.c_str());
    return ok;
}

bool PostgresCluster::Start() {
    const std::string options =
        "-c listen_addresses=127.0.0.1 -p " + std::to_string(fPort) + " -k " + fFolder;
    // With -w pg_ctl waits until the server is ready or the start has failed, so a true fRunning
    // means it accepts connections.
    fRunning =
        Run(fBin + "/pg_ctl",
            {"-w", "-D", fFolder + "/data", "-l", fFolder + "/server.log", "-o", options, "start"},
            "pg_ctl start");
    return fRunning;
}

bool PostgresCluster::Stop(const char* mode) {
    const bool stopped =
        Run(fBin + "/pg_ctl", {"-w", "-D", fFolder + "/data", "-m", mode, "stop"}, "pg_ctl stop");
    // A failed stop leaves fRunning true, so the destructor tries again.
    if (stopped) fRunning = false;
    return stopped;
}

// Also false when no server is running, and then pg_ctl is not called.
bool PostgresCluster::ImmediateStop() {
    return fRunning && Stop("immediate");
}

std::string PostgresCluster::ServerLog() const {
    if (fFolder.empty()) return "";
    std::ifstream in(fFolder + "/server.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string PostgresCluster::OdbcConnection(const std::string& driver) const {
    return "DRIVER={" + driver + "};Servername=127.0.0.1;Port=" + std::to_string(fPort) +
           ";Database=postgres;Username=" + kPostgresTestUser + ";Password=" + fPassword +
           ";ConnSettings=SET client_encoding TO 'UTF8';";
}

} // namespace kztest
