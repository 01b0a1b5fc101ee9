// The file error alerts of the document commands recorded, everything else the dialogs layer's
// own (its file dialogs over scripted navigation replies, its long names).
#pragma once

#include <kzmac/Files.h>

#include <ostream>
#include <string>
#include <vector>

#include "commands/CommandDialogs.h"
#include "dialogs/CommandDialogServices.h"

namespace kztest {

// The two alert overrides turn each call into a FileAlert and append it to one public list, in
// call order. The other overrides pass their arguments unchanged to DialogsForCommands() and
// return its answer, results through pointers included. The equality and PrintTo let a test
// compare the whole list with an expected one. The object takes effect once it is installed with
// SetCommandDialogs, and it has to outlive that installation.
struct FileAlert {
    int16_t item;
    OSErr err;
    std::string name;
    bool operator==(const FileAlert&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FileAlert; a failed comparison then shows the fields instead of raw bytes.
inline void PrintTo(const FileAlert& alert, std::ostream* out) {
    *out << "{" << alert.item << ", " << alert.err << ", \"" << alert.name << "\"}";
}

// The alerts recorded; the file dialogs and long names those of the dialogs layer.
class RecordedFileDialogs final : public ICommandDialogs {
public:
    // This alert carries no file name, so the entry's name is empty and compares equal only to an
    // expected entry without one.
    void ErrorAlertOS(int16_t item, OSErr err) override { alerts.push_back({item, err, ""}); }
    // The Pascal name is copied by its length byte, so the entry stays valid after the caller's
    // buffer is gone.
    void ErrorAlertFile(int16_t item, OSErr err, ConstStr255Param name) override {
        alerts.push_back(
            {item, err, std::string(reinterpret_cast<const char*>(name + 1), name[0])});
    }
    OSErr MakeFSSpecFromLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                 FSSpec* spec) override {
        return DialogsForCommands().MakeFSSpecFromLongName(volume, folder, path, spec);
    }
    OSErr CreateFileWithLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                 bool replace, OSType type, OSType creator, FSSpec* spec) override {
        return DialogsForCommands().CreateFileWithLongName(volume, folder, path, replace, type,
                                                           creator, spec);
    }
    OSErr CreateFolderWithLongName(int16_t volume, int32_t folder, ConstStr255Param path) override {
        return DialogsForCommands().CreateFolderWithLongName(volume, folder, path);
    }
    int16_t PutFileDialog(Str255 path, ConstStr255Param prompt, bool alwaysAsk, OSType type,
                          DocumentResultRecord* result, bool defaultName, bool create,
                          OSErr* err) override {
        return DialogsForCommands().PutFileDialog(path, prompt, alwaysAsk, type, result,
                                                  defaultName, create, err);
    }
    int16_t GetFileDialog(Str255 path, OSType selector, DocumentResultRecord* result,
                          ConstStr255Param prompt, bool chooseFolder, bool sheet,
                          OSErr* err) override {
        return DialogsForCommands().GetFileDialog(path, selector, result, prompt, chooseFolder,
                                                  sheet, err);
    }
    bool ChooseFileFromTypeList(ConstStr255Param defaultPath, const FSSpec* defaultFolder,
                                ConstStr255Param typeList, ConstStr255Param prompt, int32_t options,
                                std::vector<FSSpec>* files) override {
        return DialogsForCommands().ChooseFileFromTypeList(defaultPath, defaultFolder, typeList,
                                                           prompt, options, files);
    }
    // Entries pile up over the object's life; a test that checks one command by itself has to
    // clear the list first.
    std::vector<FileAlert> alerts;
};

} // namespace kztest
