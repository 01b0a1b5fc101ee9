// Why a run could not use a file, told in one line: what could not be done to which file, the
// cause in words, then the code ("Cannot open the data file "/a/Base.KzD": the file is damaged:
// it ends inside its header (error -39)"). The texts are the items of STR# 93 (kFileFailureList):
// the actions, the causes and the parts of a file where damage was found, so that one place
// turns a code into words for every program that reports a failure.
//
// A failure names the file it concerns by the path the user gave or the file was opened by; the
// cause of a missing file or folder is worked out from that path (the first folder of it that
// does not exist, or the item that is not a folder), so that a line never blames the file when a
// folder above it is missing.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

constexpr int16_t kFileFailureList = 93;

// What could not be done, and to which file (the first items of the list).
enum class FileAction : int16_t {
    kNone = 0,
    kOpenStructure = 1,
    kOpenData = 2,
    kOpenSegment = 3,
    kMakeNewData = 4,
    kWriteNewData = 5,
    kFindStructure = 6,
    kFindData = 7,
    kMakeFolder = 8,
    kWriteStructure = 9,
    kWriteData = 10,
    kMakeSegment = 11,
    kReadData = 12,
    kCompactData = 13,
    kOpenStructureCompanion = 14,
    kWriteNewDataCompanion = 15,
    kOpenDataCompanion = 16,
};

// The part of a file in which the damage was found (items from 41).
enum class FilePart : int16_t {
    kNone = 0,
    kHeader = 41,
    kSegmentTable = 42,
    kTableDirectory = 43,
    kIndexTable = 44,
    kSegmentNumber = 45,
    kResourceMap = 46,
    kStructureSettings = 47,
};

// A cause that the code alone does not tell (items from 61); kFromCode: the code's own words.
enum class FileCause : int16_t {
    kFromCode = 0,
    kOtherStructure = 61,
    kNotDataFile = 62,
    kOtherVersion = 63,
};

struct FileFailure {
    FileAction fAction = FileAction::kNone;
    std::string fPath;
    // Set where damage was found: a code that is not one of the file system's then reads as
    // damage of that part.
    FilePart fPart = FilePart::kNone;
    FileCause fCause = FileCause::kFromCode;
    OSErr fCode = noErr;

    bool IsSet() const { return fAction != FileAction::kNone; }
};

// The file system's path of spec, for a failure to name it: the file's own when it exists, else
// its folder's followed by its name; the bare name when the folder is not known either.
std::string FileFailurePath(const FSSpec& spec);

// Whether the folder that a POSIX path (one with no colon, or starting with "/") names its item
// in is missing or is not a folder.
bool PosixFolderMissing(const std::string& path);

// The failure of action on the file spec with code, damage found in part (kNone: none).
FileFailure MakeFileFailure(FileAction action, const FSSpec& spec, OSErr code,
                            FilePart part = FilePart::kNone);

// The cause in words: the words of the file system's code; else the given cause; else the
// damage of the part. A missing item also names the folder of the path that is missing, or the
// item on it that is not a folder.
std::string FileFailureCause(const FileFailure& failure);

// The whole line, without its newline: "<action> "<path>": <cause> (error <code>)".
std::string FileFailureLine(const FileFailure& failure);
