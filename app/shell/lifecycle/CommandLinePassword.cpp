#include "shell/lifecycle/CommandLinePassword.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The password line: whether standard input was read, whether it held a line, and the line.
struct PasswordLineState {
    bool read = false;
    bool have = false;
    std::string line;
};
PasswordLineState gPassword;

// Puts the terminal's settings back however the read ends.
class EchoOff {
public:
    explicit EchoOff(int fd) : fFd(fd) {
        if (!::isatty(fd) || ::tcgetattr(fd, &fSaved) != 0) return;
        termios quiet = fSaved;
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
        fOn = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (fOn) ::tcsetattr(fFd, TCSAFLUSH, &fSaved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fFd;
    termios fSaved{};
    bool fOn = false;
};

} // namespace

bool ReadPasswordLine(int fd, std::string* out) {
    if (out) out->clear();
    EchoOff echo(fd);
    std::string line;
    bool tooLong = false;
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0 || !any) return false;
            break; // the last line without its end of line
        }
        any = true;
        if (c == '\n') break;
        if (line.size() > kMaxPasswordLength) {
            tooLong = true;
            continue;
        }
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (tooLong || line.size() > kMaxPasswordLength) return false;
    if (out) *out = line;
    return true;
}

bool ProvideCommandLinePassword(std::string* out) {
    if (!gPassword.read) {
        gPassword.read = true;
        gPassword.have = ReadPasswordLine(STDIN_FILENO, &gPassword.line);
    }
    if (out) *out = gPassword.have ? gPassword.line : std::string();
    return gPassword.have;
}

void ResetCommandLinePassword() {
    gPassword.read = false;
    gPassword.have = false;
    gPassword.line.assign(gPassword.line.size(), '\0');
    gPassword.line.clear();
}
