// The dialogs the database files show: alerts, a yes/no question, the error alerts with a
// file's name, the open and save dialogs, the link dialog ("DataWEDD") and the built-in
// dialogs on forms run step by step (the segments dialog "selectsegs"). The built-in dialogs
// install them at start-up (null puts the defaults back); what is installed must outlive every
// call made while it is installed.
//
// The defaults are those of an application without a screen: an alert or an error alert
// writes its text as a line of the engine's log, a question is answered no, a file dialog and
// the link dialog are cancelled, and no built-in dialog opens (its callers take it as
// cancelled).
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <vector>

// String lists of the database files' texts and their items.
constexpr int16_t kLinkTextsList = 169;
constexpr int16_t kLinkRefusedItem = 1;
constexpr int16_t kLinkQuestionItem = 4;
constexpr int16_t kLoginTextsList = 1012;
constexpr int16_t kNoUserTokenItem = 22;
constexpr int16_t kNotDesignerItem = 23;
constexpr int16_t kFileDialogTextsList = 128;
constexpr int16_t kNewDataFilePromptItem = 3;
constexpr int16_t kSegmentsOptionItem = 5;
constexpr int16_t kMissingSegmentList = 179;
constexpr int16_t kMissingSegmentItem = 1;
constexpr int16_t kLeaveOutSegmentItem = 2;
constexpr int16_t kSegmentTextsList = 180;
constexpr int16_t kSizeLimitBeforeItem = 1;
constexpr int16_t kSizeLimitAfterItem = 2;
constexpr int16_t kSegmentTableFullItem = 3;
// The error alerts' message items.
constexpr int16_t kAlertCannotOpenItem = 1;
constexpr int16_t kAlertCannotCreateDataFileItem = 8;
constexpr int16_t kAlertCannotCreateSegmentItem = 57;

// What a file dialog answers: nothing chosen, a file, or its option (the save dialog's
// segments option; in the open dialog the first filter entry, which leaves a segment out).
enum class FileDialogAnswer : uint8_t { kCancelled, kChosen, kOption };

// One open built-in dialog, its variables by name. Arrays are read and written as their
// selected element (1-based, 0: none).
class IDbFilesDialogSession {
public:
    virtual ~IDbFilesDialogSession() = default;
    // One pass of the modal loop: true when the dialog ended (cancelled tells how); false when
    // an object was hit, named by hit.
    virtual bool ModalDialog(Str255 hit, bool* cancelled) = 0;
    virtual void SetString(const char* variable, ConstStr255Param text) = 0;
    virtual void GetString(const char* variable, Str255 out) = 0;
    virtual void SetLong(const char* variable, int32_t value) = 0;
    virtual int32_t GetLong(const char* variable) = 0;
    virtual void SetTextArray(const char* variable, const std::vector<std::string>& items) = 0;
    virtual void SetLongArray(const char* variable, const std::vector<int32_t>& items) = 0;
    virtual void SetEnable(const char* variable, bool on) = 0;
    virtual void SetEnterable(const char* variable, bool on) = 0;
    // The width of the variable's object, and of a text in its font, size and style (pixels).
    virtual int32_t ObjectWidth(const char* variable) = 0;
    virtual int32_t TextWidth(const char* variable, const std::string& text) = 0;
};

class IDbFilesDialogs {
public:
    // The attention alert with the text.
    virtual void Alert(ConstStr255Param text);
    // A yes/no question; true for yes. Default: no.
    virtual bool AskYesNo(ConstStr255Param text);
    // The error alert with message item of list 91 and a detail naming a file
    // (ErrorAlertStructure), or with the name inserted into the detail (ErrorAlertNamed). Both
    // leave err as the engine's last error.
    virtual void ErrorAlertStructure(int16_t item, OSErr err, ConstStr255Param name);
    // The error alert with message item of list 91 and the error code; err is left as the
    // engine's last error.
    virtual void ErrorAlertMessage(int16_t item, OSErr err);
    virtual void ErrorAlertNamed(int16_t item, OSErr err, ConstStr255Param name);
    // The open dialog for files of a kind ('$$$$': any), with an option to leave the file out
    // when leaveOutLabel is given; the save dialog for a kind with a proposed name and, when
    // optionLabel is given, the segments option. out names the file chosen.
    virtual FileDialogAnswer GetFileDialog(OSType kind, ConstStr255Param prompt,
                                           ConstStr255Param leaveOutLabel, FSSpec* out);
    virtual FileDialogAnswer PutFileDialog(OSType kind, ConstStr255Param prompt,
                                           ConstStr255Param proposed, ConstStr255Param optionLabel,
                                           FSSpec* out);
    // The link dialog "DataWEDD" with the structure's stamp and the data stamp; true when it was
    // validated, typed then holds the text of "vWEDDData". Default: cancelled.
    virtual bool RunDataLinkDialog(ConstStr255Param structureStamp, ConstStr255Param dataStamp,
                                   Str255 typed);
    // Opens the built-in dialog of the form (a length-byte name) in the layer kind; the caller
    // deletes the session, which closes it. Default: null.
    virtual IDbFilesDialogSession* OpenDialog(ConstStr255Param form, int16_t layerKind);

protected:
    ~IDbFilesDialogs() = default;
};

void SetDbFilesDialogs(IDbFilesDialogs* dialogs);
IDbFilesDialogs& DbFilesDialogs();

// Item n of the application's string list as a length-byte string (empty when missing).
void GetDbFilesText(int16_t list, int16_t item, Str255 out);
// The alert of item n of the list, its text followed by suffix (may be null).
void AlertItem(int16_t list, int16_t item, ConstStr255Param suffix = nullptr);
