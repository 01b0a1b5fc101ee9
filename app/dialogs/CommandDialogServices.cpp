/*
 * Answers the commands' dialog requests by handing them to the dialogs layer, through one static
 * object without state of its own that installation registers and removal replaces by null. Many
 * methods only pass their arguments to the global function of the same name, the leading ::
 * keeping the call from coming back to the method itself. The rest do work here: they turn list
 * references into lists and back, write and read a list as a header followed by its items, find
 * the table of the running form, and look a form up by name in a table's forms list.
 */
#include "dialogs/CommandDialogServices.h"

#include "commands/CommandDialogs.h"
#include "dialogs/CommandMessageDialogs.h"
#include "dialogs/ErrorAlerts.h"
#include "dialogs/FileDialogs.h"
#include "dialogs/HierLists.h"
#include "dialogs/LongFileNames.h"
#include "forms/definitions/FormLoading.h"
#include "forms/execution/FormRunLoops.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"

namespace {

class DialogsForCommands final : public ICommandDialogs {
public:
    // The alert's own result is dropped, since the commands' interface returns nothing here.
    void ErrorAlertOS(int16_t item, OSErr err) override { (void)::ErrorAlertOS(item, err); }
    void ErrorAlertFile(int16_t item, OSErr err, ConstStr255Param fileName) override {
        (void)::ErrorAlertFile(item, err, fileName);
    }
    bool IsListReference(int32_t list) override { return HListFromReference(list) != nullptr; }
    OSErr WriteListRecord(int32_t reference, ValueStream* stream) override {
        // The reference is a plain number from the caller, so it is looked up first; one that
        // matches no list gives paramErr before anything is written to the stream.
        HListRef list = HListFromReference(reference);
        if (!list) return paramErr;
        const OSErr err = WriteListHeader(stream, list);
        // The items follow the header, starting at depth 0, and a header that fails stops the
        // record there. ReadListRecord reads the two parts in this same order, so a change to one
        // side needs the same change on the other.
        return err != noErr ? err : WriteListItems(stream, list->firstItem, 0);
    }
    // The new list keeps its sublists and takes the header's expand icon, row height and
    // editable flag; it is freed, items and all, when the items cannot be read.
    OSErr ReadListRecord(ValueStream* stream, int32_t* reference) override {
        *reference = 0;
        ListHeaderValues header;
        // The header is read before the list is made, so a header that cannot be read leaves
        // nothing to free and the reference at 0.
        OSErr err = ReadListHeader(stream, &header);
        if (err != noErr) return err;
        HListRef list = HListInit(false, 255);
        if (!list) return memFullErr;
        list->keepSublists = 1;
        list->disclosurePicture = header.disclosurePicture;
        list->minLineHeight = header.minLineHeight;
        list->editable = header.editable ? 1 : 0;
        // The items are linked straight into the list's first and last pointers, beginning at
        // depth 0 as they were written.
        err = ReadListItems(stream, list, &list->firstItem, &list->lastItem, 0);
        if (err != noErr) {
            // The reference is not handed out yet, so the list has no other holder and is freed
            // here.
            HListDispose(list);
            return err;
        }
        // The items went in without the list's own insertion calls, so it is marked dirty before
        // its rows are brought up to date; the reference is given out only after that.
        list->dirty = 1;
        HListUpdateRows(list);
        *reference = HListReference(list);
        return noErr;
    }
    OSErr MakeFSSpecFromLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                 FSSpec* spec) override {
        return ::MakeFSSpecFromLongName(volume, folder, path, spec);
    }
    OSErr CreateFileWithLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                 bool replace, OSType type, OSType creator, FSSpec* spec) override {
        return ::CreateFileWithLongName(volume, folder, path, replace, type, creator, spec);
    }
    OSErr CreateFolderWithLongName(int16_t volume, int32_t folder, ConstStr255Param path) override {
        return ::CreateFolderWithLongName(volume, folder, path);
    }
    void ErrorAlertRuntime(OSErr err) override { (void)::ErrorAlertRuntime(err, nullptr); }
    int16_t RunningFormTable() override {
        // The table counts only for a current context that is a record context and has no dialog
        // record. With no context, with one of another sort, for a dialog, or for a form without a
        // table, the answer is 0.
        VFormContext* context = CurrentFormContextOr(nullptr);
        if (!context || !AsRecordContext(context) || context->GetDialogRecord()) return 0;
        return context->GetTable() ? DescriptorTableNumber(context->GetTable()) : 0;
    }
    bool FindTableForm(DataFileContext& db, int16_t table, ConstStr255Param name, int16_t* formId,
                       int32_t* group) override {
        *formId = 0;
        *group = 0;
        // Each lookup depends on the one before: without a descriptor the index stays 0, and
        // without an index above 0 the list stays null. One test of the list therefore covers all
        // the failures, with both outputs left at 0.
        Handle descriptor = TableDescriptorOf(db, table);
        const int16_t index = descriptor ? FindFormByName(descriptor, name) : 0;
        Handle list = index > 0 ? GetTableFormsList(descriptor) : nullptr;
        if (!list) return false;
        *formId = FormResourceIdAt(list, index);
        // Form indexes start at 1 while the entries are packed right after the header, hence index
        // - 1: form 3 lies two entry sizes past the header. The group is read from there as a
        // signed big-endian 16-bit value.
        const auto* entry = reinterpret_cast<const uint8_t*>(*list) + kFormsListHeaderSize +
                            kFormEntrySize * (index - 1);
        *group = LoadS16BE(entry + kFormEntryGroupAt);
        return true;
    }
    bool FormDefinitionReadable(DataFileContext& db, int16_t formId) override {
        return ::FormDefinitionReadable(&db, formId);
    }
    bool RunTableFormByName(DataFileContext& db, int16_t table, ConstStr255Param name) override {
        return ::RunTableFormByName(db, table, name);
    }
    bool RunNamedDialog(ConstStr255Param name) override { return ::RunNamedDialog(name); }
    int16_t PutFileDialog(Str255 path, ConstStr255Param prompt, bool alwaysAsk, OSType type,
                          DocumentResultRecord* result, bool defaultName, bool create,
                          OSErr* err) override {
        return ::PutFileDialog(path, prompt, alwaysAsk, type, result, defaultName, create, err);
    }
    int16_t GetFileDialog(Str255 path, OSType selector, DocumentResultRecord* result,
                          ConstStr255Param prompt, bool chooseFolder, bool sheet,
                          OSErr* err) override {
        return ::GetFileDialog(path, selector, result, prompt, chooseFolder, sheet, err);
    }
    bool ChooseFileFromTypeList(ConstStr255Param defaultPath, const FSSpec* defaultFolder,
                                ConstStr255Param typeList, ConstStr255Param prompt, int32_t options,
                                std::vector<FSSpec>* files) override {
        return ::ChooseFileFromTypeList(defaultPath, defaultFolder, typeList, prompt, options,
                                        files);
    }
    bool RunMessageDialog(const MessageDialogRequest& request, unsigned char* entered) override {
        return RunCommandMessageDialog(request, entered);
    }
};

DialogsForCommands gDialogsForCommands;

} // namespace

void InstallCommandDialogServices() {
    (void)SetCommandDialogs(&gDialogsForCommands);
}

void RemoveCommandDialogServices() {
    (void)SetCommandDialogs(nullptr);
}

bool AreCommandDialogServicesInstalled() {
    return AreCommandDialogsInstalled();
}

ICommandDialogs& DialogsForCommands() {
    return gDialogsForCommands;
}
