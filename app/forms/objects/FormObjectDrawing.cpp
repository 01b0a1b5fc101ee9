/*
 * Answers the drawing code's questions about a form record by asking the runtime object the record
 * refers to. Each request turns the 32-bit reference in the record into an object and hands the
 * work to it; without an object, some requests fall back to the IFormObjectDrawing defaults and
 * others answer null or false or do nothing. Text drawing and execution kinds can also pass
 * through FormObjectContexts(). A single instance serves all records and takes part only between
 * InstallFormObjectDrawing and RemoveFormObjectDrawing.
 */
#include "forms/objects/FormObjectDrawing.h"

#include "forms/definitions/StaticObjectDrawing.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/ValueCells.h"
#include "looks/core/Justification.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// The disabled attribute among the flags of a variable's read.
constexpr uint8_t kDisabledVariableFlag = 0x80;

// Accepts a null or emptied handle. The methods that read runtimeObject directly do not, and need
// a valid record from their caller.
VFormObject* ObjectOfRecord(FormRecordHandle record) {
    return record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
}

class FormObjectDrawingForRecords final : public IFormObjectDrawing {
public:
    Rect GetBoundsInWindow(FormRecordHandle record) override {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        if (!object) return IFormObjectDrawing::GetBoundsInWindow(record);
        Rect bounds{0, 0, 0, 0};
        object->GetBoundsInWindow(&bounds, -1);
        return bounds;
    }
    VFrameTextEdit* GetRowView(FormRecordHandle record) override {
        VFormObject_Control* control = ControlOf(record);
        return control ? control->GetRowView() : nullptr;
    }
    TEHandle GetEntryTextRecord(FormRecordHandle record) override {
        VFormObject_Control* control = ControlOf(record);
        return control ? control->GetTextRecord() : nullptr;
    }
    // A control object draws its texts through the shared engines in its own settings; other
    // objects through the form's text drawer once form execution is installed (a stored code of
    // 0 stays the system default, any other loses 10), else the wrapped text box.
    void DrawTextInRect(FormRecordHandle record, const VString& text, const Rect& rect,
                        bool printing, int16_t justificationCode) override {
        // Both conditions must hold: without a current shared engine even a control takes the path
        // of the other objects.
        VFormObject_Control* control = ControlOf(record);
        if (control && VFormObject_Control::GetCurrentSharedEngine()) {
            // The control gets the stored code, not the reduced one. The pointer leads to this
            // method's own copy of the parameter, so a change made through it does not reach the
            // caller.
            control->DrawTextInRect(text, rect, 0, &justificationCode);
            return;
        }
        // A stored 12 becomes 2; a stored 10 becomes 0 and so ends up equal to the default.
        const int16_t justification =
            justificationCode == kStoredJustificationDefault
                ? int16_t(0)
                : static_cast<int16_t>(justificationCode - kStoredJustificationOffset);
        // The form's drawer is offered empty text too; only the fallback skips it. The fallback
        // receives the stored code again, not the reduced one.
        if (FormObjectContexts().DrawTextInRect(text, rect, justification, false)) return;
        if (text.GetLength() > 0)
            IFormObjectDrawing::DrawTextInRect(record, text, rect, printing, justificationCode);
    }

    void ApplyStoredColors(FormRecordHandle record, bool repaint) override {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        if (!object) return IFormObjectDrawing::ApplyStoredColors(record, repaint);
        object->ApplyStoredColors(repaint);
    }
    void AdjustColorsForRow(FormRecordHandle record, RGBColor* fore, RGBColor* back) override {
        // The object takes the background before the foreground, the reverse of this method's
        // parameters; passing them straight through would exchange the two colours.
        if (VFormObject* object = ObjectOfRecord(record))
            object->AdjustColorsForRow(back, fore, nullptr, nullptr);
    }
    bool HasFocus(FormRecordHandle record) override {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        return object && object->HasFocus();
    }
    bool IsDisabled(FormRecordHandle record) override {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        return object && object->IsDisabled();
    }
    void GetFormatText(FormRecordHandle record, Str255 out) override {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        if (!object) return IFormObjectDrawing::GetFormatText(record, out);
        // The length byte is cleared first, so the caller gets an empty string when the object
        // writes no format.
        out[0] = 0;
        object->GetFormatText(out);
    }
    bool FormatValueForDisplay(FormRecordHandle record, const ValueCell& value, VString* out,
                               int16_t* justification) override {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        if (!object)
            return IFormObjectDrawing::FormatValueForDisplay(record, value, out, justification);
        Str255 format;
        format[0] = 0;
        object->GetFormatText(format);
        VIntlMgr* manager = object->GetIntlMgr();
        const bool formatted =
            VFormObject::FormatValueForDisplay(value, format, out, justification, manager);
        // The manager is released only after the formatting that uses it, and on success and
        // failure alike, so a new early return between the two would leak a reference.
        if (manager) manager->Release();
        return formatted;
    }
    bool GetValueAsText(FormRecordHandle record, VString* out, int16_t* justification) override {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        if (!object) return IFormObjectDrawing::GetValueAsText(record, out, justification);
        return object->GetValueAsText(out, justification, true);
    }
    // A plug-in area draws itself, when it is shown.
    bool DrawPluginArea(FormRecordHandle record) override {
        // The result tells whether the record is a plug-in area, not whether something was drawn:
        // a hidden area, or one without an object, still answers true.
        if (!IsPluginAreaObject(record)) return false;
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        if (object && !((*record)->flags & kFormRecordHiddenFlag)) object->DrawWithFlag(nullptr);
        return true;
    }
    void DrawExecutionKind(FormRecordHandle record, uint8_t displayKind) override {
        if (!FormObjectContexts().DrawExecutionKind(record, displayKind))
            IFormObjectDrawing::DrawExecutionKind(record, displayKind);
    }
    // A copy the caller disposes of: the object's own cell stays the object's.
    bool GetValue(FormRecordHandle record, ValueCell* out, bool* disabled) override {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        if (!object) return IFormObjectDrawing::GetValue(record, out, disabled);
        *out = ValueCell{};
        // The result is made undefined before the read, so a failed read leaves the caller a
        // defined cell rather than old contents.
        out->fType = ValueKind::kUndefined;
        ValueCell shared{};
        shared.fType = ValueKind::kUndefined;
        uint8_t flag = 0;
        const bool read = object->GetValue(&shared, &flag, true);
        // The disabled state is reported even when the read fails. The flag starts at 0, so a read
        // that leaves it alone counts as enabled; 0x81 counts as disabled, 0x01 does not.
        if (disabled) *disabled = (flag & kDisabledVariableFlag) != 0;
        if (!read) return false;
        DuplicateValue(shared, *out);
        return true;
    }

private:
    static VFormObject_Control* ControlOf(FormRecordHandle record) {
        VFormObject* object =
            record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
        // The cast checks the real type, so an object that is not a control gives null, as a
        // missing one does.
        return dynamic_cast<VFormObject_Control*>(object);
    }
};

// The instance has no data of its own and lives as long as the program, so the installed pointer
// does not dangle while forms are in use.
FormObjectDrawingForRecords gFormObjectDrawing;

} // namespace

void InstallFormObjectDrawing() {
    SetFormObjectDrawing(&gFormObjectDrawing);
}

void RemoveFormObjectDrawing() {
    SetFormObjectDrawing(nullptr);
}
