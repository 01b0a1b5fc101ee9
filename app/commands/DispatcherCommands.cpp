/*
 * Runs a collection of small commands behind one entry point, which finds the handler for the
 * call's number in a table and hands it the call. A handler reads its parameters, mostly with a
 * default for a missing one, acts on the process, form, list, window or setting concerned, and
 * stores an answer if the call has a result cell. Handlers that depend on the current process, the
 * running form or the tool bar do nothing when there is none. Some leave their effect in shared
 * state, such as the language's runtime error or the OK value.
 */
#include "commands/DispatcherCommands.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDRandom.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "access/VSecurityManager.h"
#include "commands/BlobParameters.h"
#include "commands/FormRequests.h"
#include "commands/ListServices.h"
#include "commands/RecordSetFormCommands.h"
#include "commands/TextCells.h"
#include "dbfiles/PreferenceResources.h"
#include "language/CompiledMode.h"
#include "language/MethodContext.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/globals/AppState.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/ProcessYields.h"
#include "shell/windows/ToolBarKz.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/system/VClipScrap.h"

namespace {

using K = ValueKind;

constexpr int16_t kDefaultBeepDuration = 30;
constexpr int32_t kTicksPerSecond = 60;
constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;
constexpr int32_t kRandomMask = 0x7FFF;
constexpr int32_t kPlatformCode = 7;
constexpr int16_t kNewListTextMax = 255;
constexpr int32_t kPivotYears = 100;
// The characters of a text that the text conversions read.
constexpr uint8_t kConvertedChars = 80;

// Sets the type along with the value, so the result cell need not be a boolean beforehand.
void SetBooleanResult(CommandCall* call, bool value) {
    if (!call->result) return;
    call->result->fType = K::kBoolean;
    call->result->uValue.fBoolean = value ? 1 : 0;
}

// The number's final form depends on the result cell: a long takes it as it is, any other becomes
// a real.
void SetNumber(CommandCall* call, int32_t value) {
    if (call->result) StoreLongResult(*call->result, value);
}

// A text parameter as a length-byte string of at most 80 characters: an inline string copied
// as it is (up to 80), any other kind through ValueToString80.
void TextParameter80(const CommandCall* call, uint8_t out[256]) {
    // Set first so that a missing parameter reads as an empty text.
    out[0] = 0;
    const ValueCell* p = ValueParameter(call, 1);
    if (!p) return;
    if (p->fType != K::kString) {
        ValueToString80(*p, out);
        return;
    }
    const uint8_t* s = p->uValue.fString.fString;
    // The length byte is cut before the copy and then drives it: a string of 200 characters gives
    // 80.
    out[0] = std::min(s[0], kConvertedChars);
    std::memcpy(out + 1, s + 1, out[0]);
}

// The system clock split by the system; its result code is kept as the last system error.
DateTimeRec ReadClock() {
    // Starts at 0 so that a failed read which stores nothing still splits a defined value.
    uint32_t seconds = 0;
    AppState().lastSystemError = ReadDateTime(&seconds);
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return d;
}

void Today(CommandCall* call) {
    // Read before the result is checked, so the last system error is updated even when nobody
    // takes the date.
    const DateTimeRec d = ReadClock();
    if (!call->result) return;
    call->result->fType = K::kDate;
    call->result->uValue.fDate = CellDate{d.day, d.month, d.year};
}

void TimeOfDay(CommandCall* call) {
    const DateTimeRec d = ReadClock();
    if (!call->result) return;
    call->result->fType = K::kTime;
    // Seconds since midnight: 14:30:05 is 50400 + 1800 + 5 = 52205.
    call->result->uValue.fTime = d.hour * kSecondsPerHour + d.minute * kSecondsPerMinute + d.second;
}

void Negation(CommandCall* call) {
    const ValueCell* p = ValueParameter(call, 1);
    // Only a true boolean gives false; a missing parameter or a value of another type counts as
    // false and so gives true.
    SetBooleanResult(call, !(p && p->fType == K::kBoolean && p->uValue.fBoolean != 0));
}

void IsUndefined(CommandCall* call) {
    const ValueCell* p = ValueParameter(call, 1);
    SetBooleanResult(call, p && p->fType == K::kUndefined);
}

void RandomNumber(CommandCall* call) {
    // Random gives a signed 16-bit number; dropping the sign bit brings it into 0 to 32767, so
    // that -1 becomes 32767.
    SetNumber(call, Random() & kRandomMask);
}

void TextToDateCommand(CommandCall* call) {
    DateRecord date{};
    const ValueCell* p = ValueParameter(call, 1);
    if (p && p->fType == K::kString) {
        // A fixed string is read in place at its full length; only other kinds go through the
        // 80-character form. TextToTimeCommand cuts both.
        TextToDate(p->uValue.fString.fString, &date);
    } else {
        uint8_t text[256];
        TextParameter80(call, text);
        TextToDate(text, &date);
    }
    if (!call->result) return;
    call->result->fType = K::kDate;
    call->result->uValue.fDate = CellDate{date.day, date.month, date.year};
}

void TextToTimeCommand(CommandCall* call) {
    uint8_t text[256];
    TextParameter80(call, text);
    int32_t seconds = 0;
    TextToTime(text, &seconds);
    if (!call->result) return;
    call->result->fType = K::kTime;
    call->result->uValue.fTime = seconds;
}

void Beep(CommandCall* call) {
    const ValueCell* p = ValueParameter(call, 1);
    const int16_t duration = p ? ParameterShort(*p) : kDefaultBeepDuration;
    // A duration of 0 or less is silent; it does not fall back to the default, which is for a call
    // without a parameter.
    if (duration > 0) SysBeep(duration);
}

void QuietStop(CommandCall*) {
    // The command only records the error; whatever runs the method has to see it and stop.
    gLanguageRuntimeError = kErrorTreatedAsAbort;
}

void NoEffect(CommandCall*) {}

void SuppressProgress(CommandCall*) {
    // The flag belongs to the process record, so it affects the process that runs the command and
    // lasts until AllowProgress or other code clears it.
    if (gCurrentProcessRecord) gCurrentProcessRecord->hideMessages = 1;
}

void AllowProgress(CommandCall*) {
    if (gCurrentProcessRecord) gCurrentProcessRecord->hideMessages = 0;
}

void CurrentUserName(CommandCall* call) {
    // Room for a length byte and 80 characters; GetCurrentUserName must not write a longer name.
    uint8_t name[kConvertedChars + 1] = {0};
    GetCurrentUserName(name);
    if (call->result) ValueParamToText(name, *call->result);
}

void True(CommandCall* call) {
    SetBooleanResult(call, true);
}

void False(CommandCall* call) {
    SetBooleanResult(call, false);
}

// The form the running line's method runs in, or null.
void* RunningForm() {
    const MethodContext* context = CurrentMethodContext();
    void* form = context ? context->formContext : nullptr;
    // The context's pointer is used only if the form services recognise it as a form; otherwise
    // callers get null and skip their request.
    return form && FormRequests().IsForm(form) ? form : nullptr;
}

void GoToFirstPage(CommandCall*) {
    if (void* form = RunningForm()) FormRequests().RequestPage(form, 1);
}

void GoToLastPage(CommandCall*) {
    // Pages count from 1, so the page count is also the number of the last page.
    if (void* form = RunningForm())
        FormRequests().RequestPage(form, FormRequests().PageCount(form));
}

void CancelForm(CommandCall*) {
    // Cancelling and accepting are the same request and differ only in this flag, true for
    // accepting.
    if (void* form = RunningForm()) FormRequests().RequestEnd(form, false);
}

void AcceptForm(CommandCall*) {
    if (void* form = RunningForm()) FormRequests().RequestEnd(form, true);
}

void SetKeystroke(CommandCall* call) {
    void* form = RunningForm();
    if (!form) return;
    uint8_t text[256] = {0};
    if (const ValueCell* p = ValueParameter(call, 1)) ValueToString80(*p, text);
    // Only the first character counts. An empty text or a missing parameter sets the keystroke to
    // 0.
    FormRequests().SetKeystroke(form, text[0] > 0 ? text[1] : 0);
}

// Without a form the text is empty.
void CurrentKeystroke(CommandCall* call) {
    uint8_t text[2] = {0, 0};
    if (void* form = RunningForm()) {
        // With a form the text always has one character, even if the keystroke's code is 0; only
        // the lack of a form gives an empty text.
        text[0] = 1;
        text[1] = static_cast<uint8_t>(FormRequests().Keystroke(form) & 0xFF);
    }
    if (call->result) ValueParamToText(text, *call->result);
}

void TableCount(CommandCall* call) {
    const DataFileContext* db = GetOpenDataFile();
    SetNumber(call, db ? TableListCount(db->fTableList) : 0);
}

// The structure's user setting: the long its "dusr" -1 setting holds, 0 without one (or without
// a structure). Nothing in the system writes it, so reading it now gives what the open read.
void StructureUserSetting(CommandCall* call) {
    constexpr ResType kUserSetting = 0x64757372; // 'dusr'
    SetNumber(call, GetPrefLong(kUserSetting, -1, 0));
}

void SetTickSetting(CommandCall* call) {
    const ValueCell* p = ValueParameter(call, 1);
    const int32_t seconds = p ? ParameterLong(*p) : 0;
    if (gCurrentProcessRecord) gCurrentProcessRecord->tickSetting = TickSettingOfSeconds(seconds);
}

// The handle a value carries: a text's, a picture's or a BLOB's, a pointer's record.
Handle HandleOfValue(const ValueCell& cell) {
    switch (cell.fType) {
    case K::kText:
        return cell.uValue.fText.fHandle;
    case K::kPicture:
    case K::kBlob:
        // BLOBs are read through the picture's field, which relies on both kinds keeping their
        // handle at the same place in the cell.
        return cell.uValue.fPicture.fHandle;
    case K::kPointer:
        return cell.uValue.fPointer;
    default:
        return nullptr;
    }
}

// A block of no bytes has no first byte to read: false.
void BooleanOfHandle(CommandCall* call) {
    const ValueCell* p = ValueParameter(call, 1);
    const Handle h = p ? HandleOfValue(*p) : nullptr;
    // The tests build on each other: a handle, a block behind it, at least one byte, then the byte
    // itself. Only the first byte decides, so a BLOB of 00 01 gives false.
    const bool value = h && *h && GetHandleSize(h) > 0 && **h != 0;
    SetBooleanResult(call, value);
}

void NewHierarchicalList(CommandCall* call) {
    const int32_t list = ListCommandServices().NewList(kNewListTextMax);
    if (call->result) LongToValue(*call->result, list);
}

void CurrentFormEvent(CommandCall* call) {
    const MethodContext* context = CurrentMethodContext();
    if (call->result) LongToValue(*call->result, context ? context->eventCode : 0);
}

void SetDefaultCenturyCommand(CommandCall* call) {
    const ValueCell* first = ValueParameter(call, 1);
    int16_t century = 0;
    int16_t pivot = 0;
    // The current pair is read first so that a call without a second parameter stores the pivot
    // year back unchanged. The century has no such fallback: without a first parameter it becomes
    // 0.
    GetDefaultCentury(&century, &pivot);
    const int32_t given = first ? ValueToLong(*first) : 0;
    century = static_cast<int16_t>(given < 1 ? 0 : std::min<int32_t>(given, INT16_MAX));
    if (const ValueCell* second = ValueParameter(call, 2)) {
        // Reduced to 0 to 99: 130 gives 30. A negative number leaves a negative remainder or 0,
        // and either ends as 0.
        const int32_t remainder = ValueToLong(*second) % kPivotYears;
        pivot = static_cast<int16_t>(remainder < 0 ? 0 : remainder);
    }
    SetDefaultCentury(century, pivot);
}

void EmptyClipboard(CommandCall*) {
    ClearClipboard();
}

void ShowToolBar(CommandCall*) {
    if (!gToolBar) return;
    gToolBar->SetShown(true);
    gToolBar->ShowWindow();
}

void HideToolBar(CommandCall*) {
    if (!gToolBar) return;
    gToolBar->SetShown(false);
    gToolBar->CloseWindow();
}

void MenuBarHeight(CommandCall* call) {
    SetNumber(call, GetMBarHeight());
}

void DragWindowUnderMouse(CommandCall*) {
    // A process without a user interface must not start a drag, which would wait on the mouse.
    if (gCurrentProcessRecord && gCurrentProcessRecord->noUserInterface) return;
    Point where{};
    // Global coordinates, because both FindWindow and DragWindow expect them.
    GetGlobalMouse(&where);
    WindowRef window = nullptr;
    // The part code is ignored, so the window can be dragged by any spot in it, not just its title
    // bar.
    FindWindow(where, &window);
    if (window) DragWindow(window, where, nullptr);
}

void TickCountCommand(CommandCall* call) {
    // The tick count is unsigned; as a signed long it turns negative after about 414 days, so
    // callers should compare differences rather than sizes.
    SetNumber(call, static_cast<int32_t>(TickCount()));
}

void RunsCompiled(CommandCall* call) {
    SetBooleanResult(call, IsCompiledMode());
}

void PlatformCode(CommandCall* call) {
    SetNumber(call, kPlatformCode);
}

void SquareRoot(CommandCall* call) {
    const double x = RealParameter(call, 1);
    const double half = 0.5;
    if (!call->result) return;
    call->result->fType = K::kReal;
    // The root is taken as x to the power 0.5, so the outcome for a negative number is whatever
    // RaiseToPower gives.
    call->result->uValue.fReal = RaiseToPower(&x, &half);
}

// While the external password module answers for the users, no user counts as unknown.
void IsUnknownUser(CommandCall* call) {
    const ValueCell* p = ValueParameter(call, 1);
    const int32_t id = p ? ValueToLong(*p) : 0;
    bool unknown = false;
    if (!ActivePasswordModule()) {
        // An id beyond 16 bits is unknown by itself. Without this test the cast would wrap it onto
        // another user: 65537 would be looked up as 1.
        const bool idFits = id >= INT16_MIN && id <= INT16_MAX;
        unknown =
            !(gSecurityManager && idFits && gSecurityManager->UserExists(static_cast<int16_t>(id)));
    }
    SetBooleanResult(call, unknown);
}

void IsValidList(CommandCall* call) {
    const ValueCell* p = ValueParameter(call, 1);
    SetBooleanResult(call, p && ListCommandServices().IsLive(ValueToLong(*p)));
}

void SecondaryClick(CommandCall* call) {
    // Reports what the application state has recorded, not the state of the mouse at this moment.
    SetBooleanResult(call, AppState().secondaryClick != 0);
}

void ContextualClick(CommandCall* call) {
    SetBooleanResult(call, AppState().contextualClick != 0);
}

void ClearOK(CommandCall*) {
    // StoreCommandOK takes no value, so the 0 has to be set before it is called.
    SetCommandOK(0);
    StoreCommandOK();
}

// A table's form run as a dialog, unless the process is asked to stop: it then gives way at
// once, and the stop is carried out at the next line.
void FormAsDialog(CommandCall* call) {
    if (gCurrentProcessRecord && gCurrentProcessRecord->abort != 0) return YieldNow();
    RunFormAsDialogCommand(call);
}

struct NumberedCommand {
    int16_t number;
    CommandProc run;
};

// Searched from the top and the first match wins, so a number entered twice would run only its
// first handler. The ascending order helps readers; the search does not need it.
constexpr NumberedCommand kCommands[] = {
    {33, Today},
    {34, Negation},
    {40, FormAsDialog},
    {82, IsUndefined},
    {100, RandomNumber},
    {102, TextToDateCommand},
    {151, Beep},
    {156, QuietStop},
    {157, NoEffect},
    {158, NoEffect},
    {175, SuppressProgress},
    {178, TimeOfDay},
    {179, TextToTimeCommand},
    {181, AllowProgress},
    {182, CurrentUserName},
    {214, True},
    {215, False},
    {250, GoToFirstPage},
    {251, GoToLastPage},
    {254, TableCount},
    {268, SetTickSetting},
    {269, CancelForm},
    {270, AcceptForm},
    {294, BooleanOfHandle},
    {375, NewHierarchicalList},
    {388, CurrentFormEvent},
    {389, SetKeystroke},
    {390, CurrentKeystroke},
    {392, SetDefaultCenturyCommand},
    {402, EmptyClipboard},
    {433, ShowToolBar},
    {434, HideToolBar},
    {440, MenuBarHeight},
    {452, DragWindowUnderMouse},
    {458, TickCountCommand},
    {492, RunsCompiled},
    {494, PlatformCode},
    {539, SquareRoot},
    {616, IsUnknownUser},
    {621, IsValidList},
    {712, SecondaryClick},
    {713, ContextualClick},
    {826, StructureUserSetting},
    {910, ClearOK},
};

} // namespace

int32_t TickSettingOfSeconds(int32_t seconds) {
    // Worked out in 64 bits because the product can pass the 32-bit limit: 10 seconds give 600
    // ticks, while 35791395 seconds would give 2147483700 and are held at 2147483647. Negative
    // seconds count as 0.
    const int64_t ticks = int64_t{std::max(seconds, 0)} * kTicksPerSecond;
    return static_cast<int32_t>(std::min<int64_t>(ticks, std::numeric_limits<int32_t>::max()));
}

void DispatcherCommand(CommandCall* call) {
    const auto found =
        std::find_if(std::begin(kCommands), std::end(kCommands),
                     [call](const NumberedCommand& c) { return c.number == call->commandNumber; });
    // A number that is not in the table does nothing and leaves the result cell untouched.
    if (found != std::end(kCommands)) found->run(call);
}
