// Fields and variables: the objects of a form that carry a value. EditableObject holds what they
// share (font, focus and drag flags, scroll bars, help tips, object method, display format,
// the extras block of data-entry controls); FieldObject shows a field of a table, VarObject a
// variable in one of the display kinds 0..30.
//
// Chunks 'FILD' and 'VAR ' (preceded by 'DRAW' for the colours, 'FONT' and 'SATT' when needed;
// a variable's value list follows as 'DfSt'). Their common part: bounds, entry byte and entry
// option (one word, exchanged back in a byte-reversed stream), editable word, help tip A,
// method id (words), format text (even-padded string, at most 255). Then, for 'FILD': field and
// table numbers (bytes, decoded by the stream's order), legacy focus byte, field byte, look and
// variant (bytes, decoded), name, mask word 1 (long), entry flags, option byte, vertical scroll
// bar, help tips B and C (long), transparent, editable long, horizontal scroll bar, layer,
// mask length 8 and the two mask words, row display mode, hidden, spare, option C, option D,
// tail byte. For 'VAR ': N, the name field of N bytes, the 18-byte variable block, look
// (long), variant, name, mask word 1, entry flags, option byte, vertical scroll bar, help tips,
// transparent, editable long, byte E, format marker 1, horizontal scroll bar, layer, mask
// length and mask, row display mode, byte D, hidden, spare, option C, option D, byte F, tail.
//
// Extras block (offsets): 0 attached list (int16, big-endian), 2 its set flag, 3 a flag,
// 4 required list, 6 a flag, 7 vertical scroll bar, 8 excluded list, 10 minimum kind, 11 pad,
// 12 minimum (10 bytes: a double in 8 for kinds 1 and 11, three int16 for kind 4), 22 maximum
// kind, 23 pad, 24 maximum, 34 enterable, 35 a flag, 36 default value (Str31), 68 horizontal
// scroll bar, 69 a flag, 70 the entry filter (Str255; the block grows to 71 + n).
#pragma once

#include "forms/definitions/LayoutObject.h"
#include "forms/definitions/TextStyledObject.h"
#include "shell/windows/LayoutExtras.h"

constexpr int32_t kExtrasAttachedList = int32_t(offsetof(LayoutObjectExtras, attachedList));
constexpr int32_t kExtrasAttachedSet = int32_t(offsetof(LayoutObjectExtras, attachedSet));
constexpr int32_t kExtrasRequiredList = int32_t(offsetof(LayoutObjectExtras, requiredList));
constexpr int32_t kExtrasExcludedList = int32_t(offsetof(LayoutObjectExtras, excludedList));
constexpr int32_t kExtrasMinimumKind = int32_t(offsetof(LayoutObjectExtras, minimumKind));
constexpr int32_t kExtrasMinimum = int32_t(offsetof(LayoutObjectExtras, minimum));
constexpr int32_t kExtrasMaximumKind = int32_t(offsetof(LayoutObjectExtras, maximumKind));
constexpr int32_t kExtrasMaximum = int32_t(offsetof(LayoutObjectExtras, maximum));
constexpr int32_t kExtrasEnterable = int32_t(offsetof(LayoutObjectExtras, enterable));
constexpr int32_t kExtrasDefaultValue = int32_t(offsetof(LayoutObjectExtras, defaultValue));
constexpr int32_t kExtrasByte69 = int32_t(offsetof(LayoutObjectExtras, flag69));
constexpr int32_t kExtrasEntryFilter = int32_t(offsetof(LayoutObjectExtras, entryFilter));
constexpr uint8_t kLimitNumber = 1;
constexpr uint8_t kLimitNumberAlt = 11;
constexpr uint8_t kLimitDate = 4;
constexpr uint8_t kLimitNone = 5;
// The default variable name: a base text and a running number.
constexpr int16_t kVariableNameList = 803;
constexpr int16_t kVariableNameItem = 67;
// Display kind that the stream stores for a plain entry area of older forms.
constexpr int32_t kObsoleteDisplayKind = 15;

class EditableObject : public TextStyledObject {
public:
    explicit EditableObject(LayoutObjectOwner* owner);
    EditableObject(const EditableObject& source);
    ~EditableObject() override;

    void GetRect(Rect* out) const override;
    int32_t WriteChunks(FormWriter* writer) override;
    bool IsEditable() const override { return true; }
    bool GetFillPattern(uint8_t* pattern, int8_t* flag) const override;
    void SetFillPattern(const uint8_t* pattern, int8_t flag) override;

    virtual void SetEntryFilter(const uint8_t* value);
    virtual void SetAttachedList(int16_t id);
    virtual void SetRequiredList(int16_t id);
    virtual void SetExcludedList(int16_t id);
    virtual int32_t GetValueType() = 0;
    virtual int32_t GetDateFormatCode() const = 0;
    virtual int32_t GetOtherFormatCode() const = 0;
    virtual int32_t GetTimeFormatCode() const = 0;
    virtual bool GetFormatText(uint8_t* out) = 0;
    virtual bool GetEntryFilter(uint8_t* out) const;
    virtual int16_t GetAttachedList() const;
    virtual int16_t GetRequiredList() const;
    virtual int16_t GetExcludedList() const;
    virtual void GetStyleSheet(int16_t* out) const { *out = styleSheet; }
    virtual void SetEventMask(uint32_t word0, uint32_t word1);
    virtual void GetEventMask(uint32_t* word0, uint32_t* word1) const;
    virtual void GetHelpTips(int16_t* a, int16_t* b, int16_t* c) const;
    virtual void SetHelpTips(int16_t a, int16_t b, int16_t c);
    virtual void AdoptExtendedProperties(Handle block) = 0;
    virtual bool IsDataObject() const { return true; }
    virtual void GetDataSourceName(uint8_t* out) = 0;
    virtual void SetExtendedProperties(Handle block, bool flag);

    uint8_t entryByte = 0;
    uint8_t focusable = 1;
    uint8_t keyboardFocusable = 1;
    uint8_t draggable = 0;
    uint8_t droppable = 0;
    uint8_t verticalScrollBar = 0;
    uint8_t entryOption = 1;
    uint8_t horizontalScrollBar = 0;
    uint8_t optionC = 0;
    uint8_t optionD = 0;
    int16_t methodId = 0;
    int16_t editableWord = 0;
    int16_t helpTipA = 0;
    int16_t helpTipB = 0;
    int16_t helpTipC = 0;
    Handle extendedProperties = nullptr;
    FormEventMask eventMask = {{0, 0}};
    Str255 formatText = {0};
    int32_t editableLong = 0;
    uint8_t transparent = 0;

protected:
    // Before the common part: the pending extras, the font and the colours of the state.
    void TakeReadState(FormReadState* state);
    int32_t ReadCommonPart(FormReadState* state, IffContext* reader);
    int32_t WriteCommonPart(IffContext* c) const;
    // 'DRAW' for the colours, 'FONT', 'SATT'.
    int32_t WriteStateChunks(FormWriter* writer) const;
    // The mask pair read from a length-prefixed field (at most 8 bytes; the rest skipped).
    int32_t ReadMaskField(IffContext* reader);
    // The event mask's first word (the second cleared); *maskRead: it was read.
    int32_t ReadEventMaskWord(IffContext* reader, bool* maskRead);
    // The parts that fields and variables share in their chunks' tails, each read while err is
    // kIffOk and the chunk has bytes left: the vertical scroll bar and the help tips, the
    // transparency, the editable long. The error as it stands after them.
    int32_t ReadScrollBarToEditableLong(IffContext* reader, int32_t err);
    // Help tips B and C as the chunks store them.
    int32_t StoredHelpTips() const;
    void ApplyStoredHelpTips(int32_t value);
    // Keeps the box at whole lines of the style sheet's height T over the state's S.
    void RescaleForStyleSheet(const FormReadState* state, bool limitToTwoLines);
    uint8_t EntryFlags() const;
    void ApplyEntryFlags(uint8_t flags);
    // The post-reading rules that fields and variables share: mask default, scroll bars.
    void FinishReading(bool maskRead, bool legacyFocusDefault);
};

class FieldObject : public EditableObject {
public:
    explicit FieldObject(LayoutObjectOwner* owner);
    FieldObject(const FieldObject& source);

    int32_t GetDesignKind() const override { return 12; }
    int32_t GetRuntimeType() const override { return 1; }
    bool IsField() const override { return true; }
    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available) override;
    int32_t WriteChunk(FormWriter* writer) override;
    Handle MakeRuntimeRecord() override;
    void UpgradeFromVersion(int16_t version) override;
    LayoutObject* Clone() const override;
    // The type byte of the field's descriptor; 0 without owner, table or descriptor.
    int32_t GetValueType() override;
    int32_t GetDateFormatCode() const override;
    int32_t GetOtherFormatCode() const override;
    int32_t GetTimeFormatCode() const override;
    bool GetFormatText(uint8_t* out) override;
    void AdoptExtendedProperties(Handle block) override;
    void GetDataSourceName(uint8_t* out) override;

    int16_t fieldNumber = 0;
    int16_t tableNumber = 0;
    uint8_t fieldByte = 0;
    uint8_t fieldTailByte = 0;

private:
    // The descriptor of the field's table (the owner's form table for 0), null for none.
    Handle TableDescriptor();
};

class VarObject : public EditableObject {
public:
    explicit VarObject(LayoutObjectOwner* owner);
    VarObject(const VarObject& source);
    ~VarObject() override;

    int32_t GetDesignKind() const override;
    int32_t GetRuntimeType() const override { return 9; }
    bool IsVariable() const override { return true; }
    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available) override;
    int32_t WriteChunk(FormWriter* writer) override;
    Handle MakeRuntimeRecord() override;
    void UpgradeFromVersion(int16_t version) override;
    LayoutObject* Clone() const override;
    int32_t GetValueType() override { return 5; }
    int32_t GetDateFormatCode() const override;
    int32_t GetOtherFormatCode() const override;
    int32_t GetTimeFormatCode() const override;
    bool GetFormatText(uint8_t* out) override;
    void AdoptExtendedProperties(Handle block) override;
    void GetDataSourceName(uint8_t* out) override;
    virtual void GetVariableName(uint8_t* out) const;
    virtual void SetVariableName(const uint8_t* name);

private:
    // The chunk's parts after the common part, in their order; then the bounds fitted.
    int32_t ReadVariableNameField(IffContext* reader);
    int32_t ReadVariableBlock(IffContext* reader);
    int32_t ReadVariableTail(IffContext* reader, bool* maskRead, bool* withoutMarker);
    int32_t ReadMarkedTail(IffContext* reader, bool* maskRead);
    void FitBoundsToStyleSheet(int16_t formLineHeight);

public:
    Str31 variableName = {0};
    uint8_t interprocess = 0;
    int32_t displayKind = 0;
    int32_t displayOption = 0;
    int16_t varWordA = 0;
    int16_t varWordB = 0;
    uint8_t varByteA = 0, varByteB = 0, varByteC = 0, varByteD = 0, varByteE = 0, varByteF = 0;
    uint8_t varTailByte = 0;
    Handle valueList = nullptr;
    // The variable block's legacy focus byte, as read (it is written 0).
    uint8_t legacyFocusByte = 0;
};

int32_t CountFormatItems(const EditableObject* object);
// Item n (from 1) between ";" separators; empty when there is none.
void GetFormatItem(const EditableObject* object, uint8_t* out, int32_t n);
// The base text and the process's next running number, cut to 31 characters.
void MakeDefaultVariableName(VarObject* variable);
