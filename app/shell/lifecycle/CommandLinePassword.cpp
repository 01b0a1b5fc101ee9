#include "shell/lifecycle/CommandLinePassword.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool gRead = false;
bool gHave = false;
std::string gLine;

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
    if (!gRead) {
        gRead = true;
        gHave = ReadPasswordLine(STDIN_FILENO, &gLine);
    }
    if (out) *out = gHave ? gLine : std::string();
    return gHave;
}

void ResetCommandLinePassword() {
    gRead = false;
    gHave = false;
    gLine.assign(gLine.size(), '\0');
    gLine.clear();
}
