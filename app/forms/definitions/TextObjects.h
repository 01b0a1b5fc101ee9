// Static texts and group boxes: a rectangle with a text (a group box's title), a font kept
// directly or through a style sheet, and a background. Chunks 'TEXT' and 'GRPB':
//   bounds (words), background pattern (8), opaque (1), text length L (long), L characters,
//   then optional in groups: name; option byte; fore and back colours (longs); look (long)
//   and variant (word); layer; row display mode; hidden; spare byte.
// The font is the reader's current 'FONT' state.
#pragma once

#include "forms/definitions/TextStyledObject.h"

class TextObject : public TextStyledObject {
public:
    explicit TextObject(LayoutObjectOwner* owner);
    TextObject(const TextObject& source);
    ~TextObject() override;

    int32_t GetDesignKind() const override { return 7; }
    int32_t GetRuntimeType() const override { return 5; }
    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available) override;
    int32_t WriteChunk(FormWriter* writer) override;
    Handle MakeRuntimeRecord() override;
    int16_t GetFirstBaseline() override;
    bool GetFillPattern(uint8_t* pattern, int8_t* flag) const override;
    void SetFillPattern(const uint8_t* pattern, int8_t flag) override;
    // The style sheet's font, and the box kept at whole lines of its line height.
    void SetStyleSheet(int16_t id) override;
    LayoutObject* Clone() const override;
    // The text becomes length bytes of the data's block; the memory manager's error.
    virtual OSErr SetTextFromHandle(Handle data, int32_t length);
    virtual OSErr SetTextFromString(const uint8_t* string);

    uint8_t backgroundPattern[8] = {};
    Handle text = nullptr;
    uint8_t opaque = 0;

protected:
    virtual int32_t ChunkTag() const { return kChunkText; }
    // A static text keeps its whole lines when its style sheet's line height changes.
    virtual bool KeepsLinesOnStyleSheet() const { return true; }
};

class GroupBoxObj : public TextObject {
public:
    using TextObject::TextObject;
    int32_t GetDesignKind() const override { return 8; }
    int32_t GetRuntimeType() const override { return 20; }
    LayoutObject* Clone() const override;

protected:
    int32_t ChunkTag() const override { return kChunkGroupBox; }
    bool KeepsLinesOnStyleSheet() const override { return false; }
};

// True for ":" list "," item; the list id and the item as int16. Outputs untouched otherwise.
bool ParseStringListReference(const uint8_t* text, int16_t* listId, int16_t* item);
