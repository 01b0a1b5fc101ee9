// The resource files of the language's resource commands: 496 creates a resource file and opens
// it, 497 opens one, 498 closes one the language opened, 499 lists the resource types and 500
// the ids and names of the resources of a type.
//
// The files the language opened are remembered in OpenedResFileList, in opening order; the last
// one is the language's default resource file, which RestoreCurrentResFile makes current again
// after other code worked in other resource files. A resource command may name one of these
// files by its reference number to search it alone (SelectCommandResFile); without one it
// searches the chain from the default file down. Every command that selects a file this way
// makes the file that was current before current again at its end.
//
// 496 replaces an existing file of the path, except one the application holds open (the
// database's files, a document, a resource file): that is busy (-47) and stays as it was.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/Resources.h>

#include <cstdint>
#include <vector>

#include "commands/CommandCall.h"

constexpr int16_t kCreateResourceFileCommand = 496;
constexpr int16_t kOpenResourceFileCommand = 497;
constexpr int16_t kCloseResourceFileCommand = 498;
constexpr int16_t kResourceTypesCommand = 499;
constexpr int16_t kResourceListCommand = 500;

// Messages of the file error alert, and of the error alert when an array cannot be filled.
constexpr int16_t kOpenResourceFileAlert = 75;
constexpr int16_t kCreateResourceFileAlert = 76;
constexpr int16_t kResourceArrayAlert = 62;

// The types a file is chosen by: any file when opening, a new file's type when creating.
constexpr OSType kAnyResourceFileType = 0x40404040; // '@@@@'
constexpr OSType kNewResourceFileType = 0x72657320; // 'res '

// A resource file the language opened: its reference number, and whether the file was open in
// the chain already (then 498 only writes its changes and leaves it open).
struct OpenedResFile {
    int16_t refNum = 0;
    bool alreadyOpen = false;
    bool operator==(const OpenedResFile&) const = default;
};

// The process's list, in opening order.
const std::vector<OpenedResFile>& OpenedResFileList();
// Whether the number is one of the list's.
bool IsOpenedResFile(int16_t refNum);
// Closes the files the list says the language opened (none of the protected ones) and empties
// it: the application's shut-down and the tests' reset.
void ForgetOpenedResFiles();

// While a database is open and the running process is not inside a form dialog's context,
// makes current the language's default resource file, else the database resource file (the
// open structure's). Nothing while no database is open.
void RestoreCurrentResFile();

// What a resource command searches, and the file to make current again at its end.
struct CommandResFile {
    int16_t saved = -1;
    // One file only (the "1" calls of the Resource Manager), else the chain.
    bool oneFile = false;
};
// Notes the current file; a parameter n that is the reference number of a language-opened file
// makes it current and searches it alone, otherwise RestoreCurrentResFile runs and the chain is
// searched.
CommandResFile SelectCommandResFile(const CommandCall* call, int16_t n);
// Makes the noted file current again.
void EndCommandResFile(const CommandResFile& selected);

// The Resource Manager's look-ups over what the command selected.
Handle SelectedResource(const CommandResFile& selected, ResType type, int16_t id);
int16_t SelectedTypeCount(const CommandResFile& selected);
ResType SelectedType(const CommandResFile& selected, int16_t index);
int16_t SelectedResourceCount(const CommandResFile& selected, ResType type);
// The index-th resource of the type, its data not loaded.
Handle SelectedIndexedResource(const CommandResFile& selected, ResType type, int16_t index);

// 496 and 497, by the call's command number: the reference number (a time cell, 0 when no file
// was opened); OK 1 when a file was opened.
void OpenResourceFileCommand(CommandCall* call);
// 498: writes the file's changes and closes it when the language opened it; a number the
// language did not open does nothing.
void CloseResourceFileCommand(CommandCall* call);
// 499: the types into the text array of parameter 1.
void ResourceTypesCommand(CommandCall* call);
// 500: the ids and names of the resources of the type into the arrays of parameters 2 and 3.
void ResourceListCommand(CommandCall* call);
