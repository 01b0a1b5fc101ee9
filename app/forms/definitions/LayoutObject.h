// Layout objects: the design-time form of each form object, with what the form definition
// stream stores about it. The form holder keeps a form as pages of them; the runtime reader
// makes one per object chunk, converts it into its runtime record and deletes it.
//
// Tree: VObject <- VObjectCleared <- LayoutObject <- DrawingObject <- (RectObject <-
// RoundRectObject), LineObject, OvalObject, MatrixObject; LayoutObject <- TextObject <-
// GroupBoxObj; <- GroupObject; <- ImageObject <- LibraryImageObject; <- SubFormObject;
// <- EditableObject <- FieldObject, VarObject. LayoutObject, DrawingObject and EditableObject
// are abstract.
//
// Objects are allocated cleared (NewZeroedLayoutObject), so every field a constructor does not
// name starts at 0. An object owns its handles, its themes and, for a group, its members; it
// never owns its owner. A chain (page or group) is linked through next/previous; parentGroup
// names the group an object lies in.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "drawing/quickdraw/PortSavers.h"
#include "forms/definitions/FormChunks.h"
#include "toolbox/core/VObject.h"

class LayoutObject;
class VI_Handler;
struct FormReadState;

// What a layout object asks of the form holder that made it (none for objects of the runtime
// reader). The form holder implements it.
class LayoutObjectOwner {
public:
    // The layer new objects go to, 0..9.
    virtual uint8_t GetCurrentLayer() const = 0;
    // Gives the object a name that no other object of the owner's pages bears (31 characters
    // at most).
    virtual void MakeUniqueObjectName(LayoutObject* object) = 0;
    // The table of the owner's form, 0 for none.
    virtual int16_t GetFormTableNumber() const = 0;
    // The number of tables of the database.
    virtual int32_t GetDatabaseTableCount() const = 0;
    // The 'FIKz' descriptor of a table 1..count, null for none. The owner keeps it.
    virtual Handle GetTableDescriptor(int16_t table) const = 0;
    // The object method resource of that id from the owner's structure file, null (with the
    // resource layer's error in *error) when it cannot be got. The resource stays the file's.
    virtual Handle GetMethodResource(int16_t id, int32_t* error) = 0;

protected:
    ~LayoutObjectOwner() = default;
};

// The font numbers of a form's font name table, mapped to the fonts installed here.
class FontNumberMap {
public:
    virtual int16_t MapFontNumber(int16_t font) const = 0;

protected:
    ~FontNumberMap() = default;
};

// The base whose allocation is cleared: every byte is 0 before a constructor runs.
class VObjectCleared : public VObject {
public:
    static void* operator new(std::size_t size) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept { VObject::operator delete(block); }
};

// Cleared memory for a layout object through the class allocation; null without memory.
void* NewZeroedLayoutObject(std::size_t size);

// The theme values of an object: a growable array of 32-bit values.
class CThemesEditable : public VObject {
public:
    CThemesEditable() = default;
    ~CThemesEditable() override;
    CThemesEditable(const CThemesEditable&) = delete;
    CThemesEditable& operator=(const CThemesEditable&) = delete;

    int32_t Count() const;
    int32_t Get(int32_t index) const;
    // Each answers the memory manager's error and changes nothing when it fails.
    OSErr Append(int32_t value);
    OSErr Prepend(int32_t value);
    OSErr CopyFrom(const CThemesEditable& source);
    // Room for count values more, so that the appends that follow cannot fail.
    OSErr Reserve(int32_t count);
    void Clear();

private:
    Handle fValues = nullptr; // int32 values, host order
    int32_t fCount = 0;
};

constexpr int16_t kNoBaseline = 32000;
constexpr int32_t kLookFirst = -3;
constexpr int32_t kLookLast = 7;
constexpr int32_t kLayerCount = 10;

class LayoutObject : public VObjectCleared {
public:
    explicit LayoutObject(LayoutObjectOwner* owner);
    // The copy every Clone makes: see the .cpp for what is copied.
    LayoutObject(const LayoutObject& source);
    LayoutObject& operator=(const LayoutObject&) = delete;
    ~LayoutObject() override;

    virtual int32_t GetDesignKind() const = 0;
    virtual int32_t ReadChunk(FormReadState* state, IffContext* reader) = 0;
    // An old object record of the legacy layout (bytes: after its type unit): the bytes the
    // record takes, -1 when a length it carries reaches past the bytes available or memory
    // runs out. With fewer bytes than its fixed part nothing is read and the fixed size (or,
    // for fields and active objects, the bytes available) is answered. Kinds without a legacy
    // record answer -1.
    virtual int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available);
    // The runtime record of GetRuntimeType's type, a handle the caller owns; none when it
    // cannot be built.
    virtual Handle MakeRuntimeRecord();
    virtual void GetColors(FormColor* fore, FormColor* back) const;
    virtual void GetColorsEx(FormColor* fore, FormColor* back, int32_t* third) const;
    virtual LayoutObject* GetNext() const;
    virtual LayoutObject* GetPrevious() const;
    virtual int16_t GetFirstBaseline();
    virtual void GetRect(Rect* out) const;
    virtual void GetName(uint8_t* out) const; // 32 bytes
    virtual void SetName(const uint8_t* name);
    virtual void UpgradeFromVersion(int16_t version);
    virtual int32_t WriteChunk(FormWriter* writer) = 0;
    virtual int32_t WriteChunks(FormWriter* writer);
    virtual int32_t GetRuntimeType() const = 0;
    virtual bool IsGroup() const;
    virtual bool IsMatrix() const;
    virtual bool IsEditable() const;
    virtual bool IsField() const;
    virtual bool IsVariable() const;
    virtual bool IsSubForm() const;
    virtual bool IsReservedKind() const;
    virtual bool IsFrameObject() const;
    virtual void GetLineMetrics(int16_t* lineHeight, int16_t* baseline);
    virtual void ResolveFontNumber(const FontNumberMap& fonts);
    virtual void SetColors(FormColor fore, FormColor back);
    virtual void SetColorsEx(FormColor fore, FormColor back);
    virtual bool GetFillPattern(uint8_t* pattern, int8_t* flag) const;
    virtual void SetFillPattern(const uint8_t* pattern, int8_t flag);
    virtual void SetFramePattern(const uint8_t* pattern, int8_t flag);
    virtual void SetPenSize(int16_t width, int16_t height);
    virtual void SetSubformOption(uint8_t value);
    virtual void SetFace(int16_t bits, int16_t mask);
    virtual void SetFontNumber(int16_t font);
    virtual void SetFontSize(int16_t size);
    virtual void SetJustification(int16_t value);
    virtual void SetStyleSheet(int16_t id);
    virtual LayoutObject* Clone() const = 0;
    virtual void ScaleByPercent(int16_t percent, bool scaleSize);
    virtual bool HasSubObjects() const;
    virtual bool IsListBoxPart() const;
    virtual int32_t GetListBoxPartKind() const;
    virtual void ResetView();
    virtual void DetachView();
    virtual void ClearOut(int32_t* out);

    LayoutObject* next = nullptr;
    LayoutObject* previous = nullptr;
    LayoutObject* parentGroup = nullptr;
    Rect bounds = {0, 0, 0, 0};
    FormColor foreColor = kFormBlack;
    FormColor backColor = kFormWhite;
    const VI_Handler* lookHandler = nullptr;
    int16_t themeLook = 0;
    int16_t themeVariant = 0;
    uint8_t optionByte = 0;
    Str31 name = {0};
    LayoutObjectOwner* owner = nullptr;
    uint8_t layer = 0;
    uint8_t selected = 0;
    uint8_t rowDisplayMode = 0;
    uint8_t hidden = 0;
    uint8_t spareByte = 0;
    CThemesEditable themes;
    LayoutObject* firstMember = nullptr;
    LayoutObject* lastMember = nullptr;
    FontSaver fontSaver{false};

    // Reads a look as chunks store it (a long) into themeLook and the handler.
    int32_t ReadLook(IffContext* reader);
    // The common tail of 'RECT', 'GRUP' and the like after bounds: name, look, variant.
    int32_t WriteNameLookVariant(IffContext* c) const;
};

// The look manager's handler of a look number (none without a manager).
const VI_Handler* LookHandlerFor(int16_t look);

// Nothing when look is the object's; otherwise a negative variant becomes 0 and the object
// takes the look and its handler.
void SetLook(LayoutObject* object, int16_t look);

// 'Thm#': nothing for no values; else the count and the values from the last to the first.
int32_t WriteThemesChunk(const CThemesEditable& themes, FormWriter* writer);
// Reads 'Thm#' into the list, each value put in front, so that the list comes back in the
// order it was written from. A count the chunk cannot hold gives -8 before anything is kept.
int32_t ReadThemesChunk(CThemesEditable* themes, FormReadState* state, IffContext* reader);
