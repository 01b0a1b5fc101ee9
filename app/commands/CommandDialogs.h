// What the built-in commands ask of the built-in dialogs, which sit above them: the error alerts,
// the hierarchical lists that commands store and rebuild, and files named by long names. The
// dialogs install their implementation at start-up (dialogs/CommandDialogServices.h) and remove
// it before they go; until then, and again after, the defaults below answer.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;
struct ValueStream;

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

    // The file specification of a file whose name may be longer than one holds; the
    // folder must exist (-43). Default: the name as FSMakeFSSpec takes it (-37 when longer).
    virtual OSErr MakeFSSpecFromLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                         FSSpec* spec);
    // Creates the file (replacing an existing one only when asked; without, the existing one is
    // taken and -48 answered) and gives it the type and creator; *spec names it. Default:
    // paramErr, nothing created.
    virtual OSErr CreateFileWithLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                         bool replace, OSType type, OSType creator, FSSpec* spec);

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

protected:
    ~ICommandDialogs() = default;
};

// Null puts the defaults back; answers what was installed before (null: the defaults). What is
// installed stays its installer's and must outlive its installation.
ICommandDialogs* SetCommandDialogs(ICommandDialogs* dialogs);
ICommandDialogs& CommandDialogs();
bool AreCommandDialogsInstalled();
