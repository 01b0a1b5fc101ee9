// What the built-in commands ask of the built-in dialogs, which sit above them: the error alerts,
// the hierarchical lists that commands store and rebuild, and files named by long names. The
// dialogs install their implementation at start-up (dialogs/CommandDialogServices.h) and remove
// it before they go; until then, and again after, the defaults below answer.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

struct DataFileContext;
struct ValueStream;

// What the type-driven file dialogs answer: done is 1 when a file was chosen or a path was
// given, type the chosen file's type, spec its FSSpec.
struct DocumentResultRecord {
    uint8_t done = 0;
    OSType type = 0;
    FSSpec spec{};
};

// The answer of the create dialog when the document it names must be created by the caller.
constexpr OSErr kDocumentMustBeCreated = -666;

// A message dialog on one of the application's forms: the form's name (zero-terminated), the
// message for "mess0", the default text for "Ent0" (null: the form has no entry), the titles for
// "bOK" and "bCancel" (null or empty: the form's), the window type, and what the dialog answers
// when nobody can answer it (headless: accepted, as an alert's default button, or cancelled).
struct MessageDialogRequest {
    const char* form = nullptr;
    ConstStr255Param message = nullptr;
    ConstStr255Param defaultText = nullptr;
    ConstStr255Param acceptTitle = nullptr;
    ConstStr255Param cancelTitle = nullptr;
    int16_t windowType = 0;
    bool headlessAccepts = false;
};

class ICommandDialogs {
public:
    // The system error alert with message `item` of the error messages: the default is the
    // language's, which records the error as the process's last error.
    virtual void ErrorAlertOS(int16_t item, OSErr err);
    // The file error alert naming the document; the default is ErrorAlertOS above.
    virtual void ErrorAlertFile(int16_t item, OSErr err, ConstStr255Param fileName);

    // Whether the number is the reference of a live hierarchical list. Default: none is.
    virtual bool IsListReference(int32_t list);
    // Appends the list's 44-byte header and its item stream (sublists included) in the stream's
    // byte order; the stream's first error. Default: paramErr, nothing written.
    virtual OSErr WriteListRecord(int32_t list, ValueStream* stream);
    // Reads a list header and its items from the stream into a new list, whose reference goes
    // to *list (0 on any error, the list freed). Default: paramErr, 0.
    virtual OSErr ReadListRecord(ValueStream* stream, int32_t* list);

    // The FSSpec of a file whose name may be longer than one holds; the
    // folder must exist (-43). Default: the name as FSMakeFSSpec takes it (-37 when longer).
    virtual OSErr MakeFSSpecFromLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                         FSSpec* spec);
    // Creates the file (replacing an existing one only when asked; without, the existing one is
    // taken and -48 answered) and gives it the type and creator; *spec names it. Default:
    // paramErr, nothing created.
    virtual OSErr CreateFileWithLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                         bool replace, OSType type, OSType creator, FSSpec* spec);
    // Creates the folder the path names in its parent folder, which must exist (-43), through
    // the name's long form; the platform's result. Default: paramErr, nothing created.
    virtual OSErr CreateFolderWithLongName(int16_t volume, int32_t folder, ConstStr255Param path);

    // The error alert of a language command with its code: the default is the language's
    // system error alert, which records the code as the process's last error.
    virtual void ErrorAlertRuntime(OSErr err);
    // The number of the table whose records the running form shows (the running method's form
    // context, else the process's current one); 0 when no record form runs. Default: 0.
    virtual int16_t RunningFormTable();
    // The first of the table's forms whose name compares equal to the name (in list order): its
    // form resource id and the group allowed to use it. Default: the table has no forms.
    virtual bool FindTableForm(DataFileContext& db, int16_t table, ConstStr255Param name,
                               int16_t* formId, int32_t* group);
    // Whether the form resource of the id reads as a form. Default: no form reads.
    virtual bool FormDefinitionReadable(DataFileContext& db, int16_t formId);
    // Runs the table's form of that name on its current record as a modal data-entry dialog in a
    // window of its own; true when the entry was accepted. Default: nothing runs, false.
    virtual bool RunTableFormByName(DataFileContext& db, int16_t table, ConstStr255Param name);
    // Runs the form of that name as a dialog inside the built-in dialog that runs in the
    // process; true when accepted. Default: nothing runs, false.
    virtual bool RunNamedDialog(ConstStr255Param name);
    // The create dialog. A path (at most 254 characters) without always-ask is resolved without
    // a dialog: done 1, the file's FSSpec, *err -666 (to be created), or with create the
    // result of creating it (an existing one replaced). An empty path asks the user: done 1 and
    // *err -666 for the chosen file, whose full path the path receives; a cancel leaves done 0,
    // the path empty and *err -128. "DOCUMENT" receives the path chosen. Answers the chosen type's
    // index. Default: nothing chosen (*err -128).
    virtual int16_t PutFileDialog(Str255 path, ConstStr255Param prompt, bool alwaysAsk, OSType type,
                                  DocumentResultRecord* result, bool defaultName, bool create,
                                  OSErr* err);
    // The open dialog. A path is resolved without a dialog (done 1, the FSSpec made in
    // its folder; *err the result, -43 for a missing file); an empty path asks the user for a
    // file of the selector's types, the path receiving the chosen file's full path. "DOCUMENT"
    // receives the path chosen. Answers the chosen type's index (0 for a path). Default: nothing
    // chosen (*err -128).
    virtual int16_t GetFileDialog(Str255 path, OSType selector, DocumentResultRecord* result,
                                  ConstStr255Param prompt, bool chooseFolder, bool sheet,
                                  OSErr* err);
    // The open dialog over a list of types and extensions, starting in the folder (null: none)
    // or else in the folder of the default path; the chosen files go to *files (several with
    // the option bit that allows it). Whether a file was chosen. Default: none.
    virtual bool ChooseFileFromTypeList(ConstStr255Param defaultPath, const FSSpec* defaultFolder,
                                        ConstStr255Param typeList, ConstStr255Param prompt,
                                        int32_t options, std::vector<FSSpec>* files);
    // Shows the message dialog until it is accepted or cancelled, or the running process is
    // aborted (which cancels); whether it was accepted. With a default text, *entered (256
    // bytes) receives what "Ent0" holds at the end. Default: no dialog shows, cancelled.
    virtual bool RunMessageDialog(const MessageDialogRequest& request, unsigned char* entered);

protected:
    ~ICommandDialogs() = default;
};

// Null puts the defaults back; answers what was installed before (null: the defaults). What is
// installed stays its installer's and must outlive its installation.
ICommandDialogs* SetCommandDialogs(ICommandDialogs* dialogs);
ICommandDialogs& CommandDialogs();
bool AreCommandDialogsInstalled();
