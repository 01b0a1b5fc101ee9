// The file dialogs of the document commands and of the application's own open and save steps:
// the create dialog for one document type, the open dialog for a type selector and the open
// dialog over a list of types and extensions, each answering the chosen file's FSSpec,
// its full path and its type.
//
// A path given to them is resolved without a dialog: in its folder (the default folder for a
// bare name), a name too long for an FSSpec through its long form, aliases followed.
// Without a path they run the system's navigation dialogs (toolbox/system/NavDialogs.h) over
// every file; the document type table and the offered types of each selector are not used.
// A file chosen or given becomes the process variable "DOCUMENT" (its full path).
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

#include "commands/CommandDialogs.h"

// The most characters of the full path the dialogs give back.
constexpr int32_t kDialogPathMax = 254;

// Bits of the text-list dialog's options: several files at once, packages chosen as files (and
// opened), package contents browsed, aliases kept unresolved.
constexpr int32_t kChooseMultipleFiles = 0x01;
constexpr int32_t kChoosePackagesAsFiles = 0x02;
constexpr int32_t kChooseInsidePackages = 0x04;
constexpr int32_t kChooseKeepingAliases = 0x08;

// As ICommandDialogs says (commands/CommandDialogs.h).
int16_t PutFileDialog(Str255 path, ConstStr255Param prompt, bool alwaysAsk, OSType type,
                      DocumentResultRecord* result, bool defaultName, bool create, OSErr* err);
int16_t GetFileDialog(Str255 path, OSType selector, DocumentResultRecord* result,
                      ConstStr255Param prompt, bool chooseFolder, bool sheet, OSErr* err);
bool ChooseFileFromTypeList(ConstStr255Param defaultPath, const FSSpec* defaultFolder,
                            ConstStr255Param typeList, ConstStr255Param prompt, int32_t options,
                            std::vector<FSSpec>* files);
