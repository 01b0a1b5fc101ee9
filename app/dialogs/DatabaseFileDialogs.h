// The dialogs of the database files (dbfiles/DbFilesDialogs.h): the attention alert and the
// confirmation of the shell, the error alerts naming a file, the shell's open dialog, the link
// dialog on the form "DataWEDD" and the other built-in dialogs on their forms (the segments
// dialog "selectsegs", "RIndex", "ConvertConfirm", "ConvertDatafile", "ToolsSortTable"), run
// modally through the dialog engine (dialogs/FormDialogs.h). An object's width is its
// rectangle's, a text's width is measured in the object's font, size and style. Without a
// screen there is no save dialog (it is cancelled) and the open dialog offers no option to leave
// a file out.
#pragma once

#include <kzmac/MacTypes.h>

struct DialKzRecord;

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
    // Fills the dialog's variables before its form is opened.
    virtual void InitVariables();

private:
    DialKzRecord* fDialog = nullptr;
    Str255 fStructureStamp;
    Str255 fDataStamp;
};

// The form and its variables.
constexpr char kDataLinkForm[] = "DataWEDD";
constexpr char kStructureStampVariable[] = "vWEDDStruct";
constexpr char kDataStampVariable[] = "vWEDDData";

void InstallDatabaseFileDialogs();
void RemoveDatabaseFileDialogs();
