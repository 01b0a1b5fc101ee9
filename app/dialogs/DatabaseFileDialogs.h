// The dialogs of the database files (dbfiles/DbFilesDialogs.h), least form: the attention
// alert and the confirmation of the shell, the error alerts naming a file, the shell's open
// dialog, the link dialog on the form "DataWEDD" and the built-in dialogs run pass by pass
// (the segments dialog "selectsegs"), all over the dialogs of dialogs/DialKzDialogs.h. Without
// a screen there is no save dialog (it is cancelled), the open dialog offers no option to leave
// a file out, and an object has no width to fit a text to (nothing is shortened). The form
// engine replaces this with the real dialogs.
#pragma once

#include <kzmac/MacTypes.h>

struct DialKzDialog;

// The link dialog: "vWEDDStruct" shows the structure's stamp, "vWEDDData" the data stamp, each
// at most 255 characters, filled before the dialog is shown.
class VDialWEDD {
public:
    VDialWEDD(ConstStr255Param structureStamp, ConstStr255Param dataStamp);
    virtual ~VDialWEDD();
    VDialWEDD(const VDialWEDD&) = delete;
    VDialWEDD& operator=(const VDialWEDD&) = delete;

    // Runs the dialog until it is validated or cancelled; true when validated, typed then
    // holds the text of "vWEDDData".
    bool Run(Str255 typed);

protected:
    // Fills the dialog's variables before it is shown.
    virtual void InitVariables();

private:
    DialKzDialog* fDialog = nullptr;
    Str255 fStructureStamp;
    Str255 fDataStamp;
};

// The form and its variables.
constexpr char kDataLinkForm[] = "DataWEDD";
constexpr char kStructureStampVariable[] = "vWEDDStruct";
constexpr char kDataStampVariable[] = "vWEDDData";

void InstallDatabaseFileDialogs();
void RemoveDatabaseFileDialogs();
