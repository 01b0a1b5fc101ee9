// The maintenance log: a plain text file beside the structure file to which every maintenance
// operation appends the lines it reports, the count of those lines with the error limit, and
// the data check's on-screen error list.
//
// The file. Its name is text 8006/1 (at most 63 characters), in the folder of the open
// structure file; made on first use with type 'TEXT' and creator 'ttxt', then reused and
// written at its end; never truncated, rotated or deleted. Contents: lines in the system
// script's encoding (Mac Roman), each the bytes of one length-byte string (at most 255)
// followed by one CR (13); no other framing, no byte-order mark, no line numbers. Each opening
// writes a header of four lines: two spaces; two spaces; text 8006/2, the structure file's
// name, ", ", today's long date, " ", the time of day with seconds; two spaces.
//
// The count and the limit. Each maintenance operation (a data check, a structure check)
// starts its count at 0 (StartMaintenanceLineCount); the opening header is not counted. With
// the error limit n of ToolsSettings above 0, lines 1 to n of the operation are written, line
// n + 1 is replaced by text 8021/45 and raises the stop request of the running process, and
// the later lines of the operation are dropped (also from the file). A limit of 0 or less
// never stops.
//
// The error list exists only while a data check runs (it makes and disposes of it); while it
// exists, lines also go to it: at most 255 ordinary lines, then "..." in place of the 256th,
// then nothing more except the limit line; each line ends in a CR.
//
// Application-wide state, one log at most: the file reference (0: closed), the line count and
// the error list live for the whole run; the stop request is the running process's.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

// Texts.
constexpr int16_t kMaintenanceLogTextsList = 8006;
constexpr int16_t kLogFileNameItem = 1;
constexpr int16_t kLogOpeningItem = 2;
constexpr int16_t kStructureCheckTextsList = 8021;
constexpr int16_t kErrorLimitReachedItem = 45;

// The file.
constexpr int32_t kLogFileNameMax = 63;
constexpr OSType kLogFileType = 0x54455854;    // 'TEXT'
constexpr OSType kLogFileCreator = 0x74747874; // 'ttxt'
constexpr uint8_t kLogLineEnd = 13;

// The error list keeps this many lines, the last of them "...".
constexpr int32_t kErrorListLines = 256;

// Opens the log of the open structure, making the file when missing, and writes the opening
// header at its end. Nothing happens when a log is open already; without a structure, or when
// the file cannot be opened, the log stays closed and no error is shown.
void OpenMaintenanceLog();
// Closes the log if it is open; the close's result becomes the engine error.
void CloseMaintenanceLog();
bool IsMaintenanceLogOpen();
// The open log's file reference; 0 when closed.
FSIORefNum GetMaintenanceLogFile();

// Counts the line, applies the error limit, and appends the line to the error list (capped)
// and to the log file (one write; not flushed). Write errors are ignored: the next line tries
// again.
void WriteMaintenanceLogLine(ConstStr255Param line);
// For writers of their own (the structure check): appends the line and a CR to the open log
// file in one write, without counting it, and flushes the file when asked. noErr when the log
// is closed.
[[nodiscard]] OSErr AppendMaintenanceLogFileLine(ConstStr255Param line, bool flush);

// The count of the running operation's lines.
void StartMaintenanceLineCount();
int32_t GetMaintenanceLineCount();
// Raises the count by one and answers it: a problem the structure check counts.
int32_t CountMaintenanceLine();

// The error list: CreateDataCheckErrorList makes an empty one (false without memory: then
// there is none); DisposeDataCheckErrorList frees it. Its text is every line it took, each
// ended by a CR, in a handle the list owns: null while there is no list.
[[nodiscard]] bool CreateDataCheckErrorList();
void DisposeDataCheckErrorList();
Handle GetDataCheckErrorText();

// Closes the log, frees the error list and sets the count back to 0.
void ResetMaintenanceLog();
// Whether the log is as the reset leaves it: closed, no line counted, no error list.
bool MaintenanceLogAtStart();
