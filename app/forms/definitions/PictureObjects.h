// Pictures ('PICT', stored with the form), library pictures ('SPIC', referenced by id and name)
// and included subforms ('MULT').
//
// 'PICT': bounds, picture size P (long), P bytes (the first 10, size word and frame, swapped as
// words in a byte-reversed stream), then optional: name, transparent, option byte, display
// mode, look (long) with variant (word), layer, row display mode, hidden, spare byte, picture
// option. The tail is read the same way whether there is a picture or not.
// 'SPIC': bounds, library id (word), library name, name, transparent, then optional as 'PICT'.
// 'MULT': bounds, name, look, variant, flags (word), table (word), list form name, detail form
// name; then option byte, subform option, layer, row display mode (each optional); an older
// stream ends there and its flags are converted; else modes A and B, mode C, hidden, spare.
#pragma once

#include "forms/definitions/LayoutObject.h"

class ImageObject : public LayoutObject {
public:
    using LayoutObject::LayoutObject;
    ImageObject(const ImageObject& source);
    ~ImageObject() override;

    int32_t GetDesignKind() const override { return 5; }
    int32_t GetRuntimeType() const override { return 10; }
    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available) override;
    int32_t WriteChunk(FormWriter* writer) override;
    Handle MakeRuntimeRecord() override;
    bool GetFillPattern(uint8_t* pattern, int8_t* flag) const override;
    void SetFillPattern(const uint8_t* pattern, int8_t flag) override;
    LayoutObject* Clone() const override;
    void ScaleByPercent(int16_t percent, bool scaleSize) override;
    // The object owns the handle from then on.
    virtual void SetPicture(Handle picture);
    virtual bool GetLibraryReference(int16_t* id, uint8_t* name) const;
    virtual void AcquirePicture();
    virtual void ReleasePicture();
    virtual void SetLibraryPictureName(const uint8_t* name);
    virtual void SetLibraryPictureId(int16_t id);

    Handle picture = nullptr;
    uint8_t transparent = 0;
    uint8_t displayMode = 0;
    uint8_t pictureOption = 0;

protected:
    // The tail shared by both kinds from `name` on (optional field by field).
    int32_t ReadPictureTail(IffContext* reader, bool withName);
    int32_t WritePictureTail(IffContext* c) const;
};

class LibraryImageObject : public ImageObject {
public:
    using ImageObject::ImageObject;
    LibraryImageObject(const LibraryImageObject& source);
    ~LibraryImageObject() override;

    int32_t GetDesignKind() const override { return 6; }
    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    int32_t WriteChunk(FormWriter* writer) override;
    LayoutObject* Clone() const override;
    bool GetLibraryReference(int16_t* id, uint8_t* name) const override;
    void AcquirePicture() override;
    void ReleasePicture() override;
    void SetLibraryPictureName(const uint8_t* name) override;
    void SetLibraryPictureId(int16_t id) override;

    Str31 libraryPictureName = {0};
    int16_t libraryPictureId = 0;
    int16_t libraryLoadCount = 0;
};

class SubFormObject : public LayoutObject {
public:
    using LayoutObject::LayoutObject;
    SubFormObject(const SubFormObject& source);

    int32_t GetDesignKind() const override { return 11; }
    int32_t GetRuntimeType() const override { return 11; }
    bool IsSubForm() const override { return true; }
    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available) override;
    int32_t WriteChunk(FormWriter* writer) override;
    Handle MakeRuntimeRecord() override;
    void GetRect(Rect* out) const override;
    void SetSubformOption(uint8_t value) override { subformOption = value; }
    LayoutObject* Clone() const override;

    uint16_t subformFlags = 0;
    int16_t subformTable = 0;
    Str31 listFormName = {0};
    Str31 detailFormName = {0};
    uint8_t subformOption = 0;
    uint8_t subformModeA = 0;
    uint8_t subformModeB = 0;
    int32_t subformModeC = 0;
};

// The flags byte of an older subform (the first byte of oldFlags) into the present fields.
void ConvertOldSubformFlags(SubFormObject* object, uint16_t oldFlags);
// Bit of the flags' first byte set after every reading.
constexpr uint16_t kSubformReadFlag = 0x0200;
