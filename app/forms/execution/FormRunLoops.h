// The modal runs of record forms and named dialogs: a form opens in its window, the process's
// events go to the form window's handler until the entry is done (accepted or cancelled), the
// actions that ended it are carried out (save, the record moves over the current selection,
// a deletion's removal from the selection), and the form closes. A form that was running in
// the same window is suspended meanwhile and resumed afterwards.
//
// The waits go through the shell's process event wait; the built-in dialogs see each event
// first and have their idle step when none comes (IFormRunDialogs). Without a user interface
// no event is read: a form that the open message (or a method run by it) did not end is ended
// as cancelled, so that a windowless run never waits for events that cannot come.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

class saisierec;
struct DataFileContext;

// What the run loops need of the built-in dialogs (installed by the dialogs library). Defaults:
// no dialog takes an event, the idle step does nothing, and no named dialog can be opened.
class IFormRunDialogs {
public:
    // Offers the event to the open built-in dialogs; true when one took it (it then goes no
    // further).
    virtual bool DispatchEvent(EventRecord* event);
    // The open built-in dialogs' idle step, run when no event came.
    virtual void Idle();
    // A named dialog: opened on the form in a window of the kind, run pass by pass until a
    // pass reports it done, and closed. OpenDialog answers the dialog (null: it did not open);
    // ModalPass answers whether it is done; DialogResult is 0 when it was accepted.
    virtual void* OpenDialog(ConstStr255Param formName, int16_t windowKind);
    virtual bool ModalPass(void* dialog);
    virtual int32_t DialogResult(void* dialog);
    virtual void CloseDialog(void* dialog);

protected:
    ~IFormRunDialogs() = default;
};
// Null puts the defaults back; what is installed must outlive its installation.
void SetFormRunDialogs(IFormRunDialogs* dialogs);
IFormRunDialogs& FormRunDialogs();

// The pending action codes that end an entry and that the run carries out.
constexpr uint8_t kRunActionAccept = 2;
constexpr uint8_t kRunActionNext = 3;
constexpr uint8_t kRunActionPrevious = 4;
constexpr uint8_t kRunActionFirst = 5;
constexpr uint8_t kRunActionLast = 6;
constexpr uint8_t kRunActionDelete = 7;

// The window kinds a named dialog opens in: a movable modal one while the first document
// window's type is below kDialogPlainKindFromType, else a plain one.
constexpr int16_t kDialogMovableWindowKind = 5;
constexpr int16_t kDialogPlainWindowKind = 1;
constexpr int32_t kDialogPlainKindFromType = 4;

// The state of one run (local to it).
struct FormRunState {
    saisierec* context = nullptr;
    // The last save succeeded.
    bool saved = false;
    // A transaction of the process was running when the form opened.
    bool transactionAtOpen = false;
    // The record shown and its table.
    int32_t recordNumber = -1;
    int16_t tableNumber = 0;
};

// The running process's current input form of a table (1 to 255): its position in the table's
// forms list, 0 for none (also without a process or for another table number).
void SetCurrentInputForm(int16_t table, int16_t formNumber);
int16_t CurrentInputForm(int16_t table);

// Runs the table's current input form (CurrentInputForm) for the table (descriptor) of the
// database on the record: true when it was accepted, false when cancelled. enterable, subrecord
// (nothing is carried out at the end of the entry) and withScrollBars set the context's flags.
bool RunRecordForm(DataFileContext& db, Handle table, int32_t recordNumber, int16_t tableNumber,
                   bool enterable, bool subrecord, bool withScrollBars);
// Runs the form of that name of the database's table on its current record (the one loaded, or
// the table's current record number); false, with nothing opened, when the table has no form
// of the name.
bool RunTableFormByName(DataFileContext& db, int16_t tableNumber, ConstStr255Param formName);
// Opens the named form as a built-in dialog, runs its passes until it is done or the process
// is stopping, closes it; true when its result is 0 (accepted).
bool RunNamedDialog(ConstStr255Param formName);

// Loads the run's record into the form: the table's current record is unloaded; a record that
// exists becomes the current record (saved set, its change marks cleared; an enterable form
// given a record that another process holds leaves saved clear); then, without a user
// interface, the entry starts over (done and cancelled cleared) and the sub-record forms get
// the load event, otherwise the form hears the unload and load messages. A record that does
// not exist is not loaded: the form keeps showing what it had.
void LoadFormRecord(FormRunState& run);
// Validates and saves the form's record: the validate message (with a user interface), the
// accept step, then for an enterable form the save of the table's current record (a new one
// then becomes the selection's only record); a failed save leaves saved clear and the entry
// not done.
void SaveFormRecord(FormRunState& run);

// Takes the form off its window so that another form can run in it: the current page's objects
// detach from their views, the scroller goes, the focused object is kept and the window's
// handlers are those it had before the form opened. Nothing when already suspended.
void SuspendFormWindow(saisierec* context);
// Gives the window back: a new scroller, the pending marks cleared, the objects attached again,
// the form refreshed, the form's handlers on the window again, the content size recomputed and
// the kept control object focused again. Nothing when not suspended.
void ResumeFormWindow(saisierec* context);

// Removes the position from the table's current selection of the database (a bitmap selection
// clears the record's bit, the others move every later entry one place down); a position outside
// the selection removes nothing. Answers whether one was removed.
bool RemoveSelectionPosition(const DataFileContext& db, int16_t table, int32_t position);
