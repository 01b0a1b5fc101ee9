// The designer password of a compaction started from the command line: one line of standard
// input, read with the terminal's echo off when standard input is a terminal. It is read once
// per run, when the database open first asks for it; nothing else reads standard input.
#pragma once

#include <string>

// The longest password taken; a longer line gives none.
constexpr size_t kMaxPasswordLength = 255;

// Reads one line from the descriptor without its end of line ("\n" or "\r\n"); with echo off
// while it reads when the descriptor is a terminal (the terminal's settings are put back
// after). False at the end of the input without a line, on a read error or for a line longer
// than kMaxPasswordLength (the rest of that line is read and dropped).
bool ReadPasswordLine(int fd, std::string* out);

// The password provider the open uses: the line of standard input, read on the first call and
// kept for the run. False when there is none.
bool ProvideCommandLinePassword(std::string* out);

// Forgets the kept line (tests); the next call reads again.
void ResetCommandLinePassword();
