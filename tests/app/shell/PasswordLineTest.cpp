// The password line of standard input: one line, its end of line dropped, read with the
// terminal's echo off and the terminal put back after.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "ShellTestSupport.h"
#include "shell/lifecycle/CommandLinePassword.h"

namespace {

// Owns both ends of a pipe; -1 marks an end that is no longer open.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    // Nothing reads yet while this writes, so the text has to fit the pipe's buffer; the longest
    // one here is 306 bytes.
    void Write(const std::string& text) {
        EXPECT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    }
    void CloseWriter() {
        ::close(fds[1]);
        // Without this the destructor would close the same descriptor number a second time.
        fds[1] = -1;
    }
};

TEST(PasswordLine, OneLineWithoutItsEndOfLine) {
    struct Case {
        std::string input;
        bool closed;
        bool ok;
        std::string line;
    };
    // Only the inputs without an end of line close the writer, since a read would otherwise wait
    // for more. 255 characters are the longest line accepted; with 256 the call fails and the line
    // comes back empty.
    const Case cases[] = {
        {"secret\nnext\n", false, true, "secret"},
        {"secret\r\n", false, true, "secret"},
        {"\n", false, true, ""},
        {"last", true, true, "last"},
        {"", true, false, ""},
        {std::string(255, 'p') + "\n", false, true, std::string(255, 'p')},
        {std::string(256, 'p') + "\nafter\n", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        Pipe p;
        p.Write(c.input);
        if (c.closed) p.CloseWriter();
        std::string line = "x";
        EXPECT_EQ(ReadPasswordLine(p.fds[0], &line), c.ok);
        EXPECT_EQ(line, c.line);
    }
}

TEST(PasswordLine, ATooLongLineIsReadToItsEnd) {
    Pipe p;
    p.Write(std::string(300, 'x') + "\nnext\n");
    std::string line;
    // The refused line must be consumed up to its newline, or the second call would return the
    // remaining x's instead of "next".
    EXPECT_FALSE(ReadPasswordLine(p.fds[0], &line));
    EXPECT_TRUE(ReadPasswordLine(p.fds[0], &line));
    EXPECT_EQ(line, "next");
}

TEST(PasswordLine, ATerminalReadsWithoutEchoAndGetsItsSettingsBack) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ECHO);
    std::atomic<bool> typed{false};
    // The typing waits until the echo is off, as a person would type at the prompt.
    std::thread typist([&] {
        for (int i = 0; i < 2000; ++i) {
            termios now{};
            ::tcgetattr(slave, &now);
            if (!(now.c_lflag & ECHO)) {
                const char text[] = "hidden\n";
                ::write(master, text, sizeof text - 1);
                typed = true;
                return;
            }
            ::usleep(1000);
        }
    });
    std::string line;
    const bool ok = ReadPasswordLine(slave, &line);
    // The join comes before any ASSERT that could return, because destroying a thread that is
    // still joinable ends the program.
    typist.join();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(ok);
    EXPECT_EQ(line, "hidden");
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // Nothing of the password came back to the terminal.
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char echoed[64];
    const ssize_t n = ::read(master, echoed, sizeof echoed);
    // An echoed newline is allowed, and so is an empty read, which returns -1 on the non-blocking
    // descriptor; only the typed word must not appear.
    EXPECT_TRUE(n <= 0 || std::string(echoed, size_t(n)).find("hidden") == std::string::npos);
    ::close(master);
    ::close(slave);
}

class PasswordProviderTest : public kztest::ShellTest {};

TEST_F(PasswordProviderTest, StandardInputIsReadOnceForTheRun) {
    Pipe p;
    p.Write("designer\nmore\n");
    // The real standard input is kept here and put back before the results are compared.
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(::dup2(p.fds[0], STDIN_FILENO), 0);
    std::string first, second;
    EXPECT_TRUE(ProvideCommandLinePassword(&first));
    EXPECT_TRUE(ProvideCommandLinePassword(&second));
    std::string rest;
    // "more" is still unread after two calls, so the second password came from the remembered one
    // and not from the pipe.
    EXPECT_TRUE(ReadPasswordLine(STDIN_FILENO, &rest));
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_EQ(first, "designer");
    EXPECT_EQ(second, "designer");
    EXPECT_EQ(rest, "more");
}

} // namespace
