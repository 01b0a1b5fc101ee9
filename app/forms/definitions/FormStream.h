// The form definition stream: the data of a 'FOKz' resource, one FORM 'LAYO' chunk group.
//
// Order as written (big-endian; sizes opened unknown are patched when a chunk closes):
//   FORM 'LAYO'
//     'Vers' 6   int16 version 3, int32 form stamp
//     'KhPr' 12  editor values A, B, C1..C4 (int16)
//     'Layr'     int16 count 10, u8 current layer, then 10 x (u8 flag 1, u8 flag 2, length
//                byte + at most 31 characters); nothing padded between layers
//     'Nam#' 84  21 int32 object-name counters, by runtime type 0..20
//     'DRAW' 32  the default drawing state, all zero; 'FONT' 12: font 3, size 9, just. 0,
//                face 0, style sheet -1, line height 0. Both become the writer's current state.
//     'FLAG'     u8 custom order; u32 mask word 1; 6 x int16 sizes; u8 size mode; u8 fixed
//                width; u8 fixed height; pstring size reference; pstring form object name;
//                int32 look; int16 inherited table; pstring inherited form; int32 8; 2 x u32
//                event mask; u8 option byte
//     'PAG#' 2   N, the highest page index
//     for p = 0..N: each object's chunks ('DRAW'/'FONT' when its state differs, 'SATT', its
//                own chunk, 'DfSt' for a variable's list; a group: 'GRUP' then FORM 'OBJG' with
//                its members), its 'Thm#' when it has themes; then 'PAGE' 2 with p
//
// Reading rules every reader shares:
//   R1 unknown chunks are skipped; a negative result of a chunk or object ends the group.
//   R2 the version is 0 until 'Vers'; below 2 the mask read from 'FLAG' is ANDed with
//      kDefaultFormEventMask; every object gets UpgradeFromVersion after its chunk.
//   R3 short chunks keep defaults: 'Vers' after the version, 'FONT' after the face (style
//      sheet -1), 'FLAG' after field 2 (the reader's size defaults), 7, 8, 9, 11 or 13.
//   R4 strings are cut to their field; an event-mask length above 8 reads 8 bytes.
//   R5 objects before 'PAG#' make the stream damaged (-9); a runtime reader, which has no
//      header to link them to, answers -36.
//   R6 'DfSt' with the tag byte-reversed gets 'STR#' back and its count swapped.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/definitions/FormChunks.h"
#include "forms/definitions/FormStreamState.h"

class LayoutObject;
class GroupObject;

// Pages as the form holder keeps them: page count N, then pages 0..N, each the first and the
// last object of its chain.
struct DesignPage {
    LayoutObject* first = nullptr;
    LayoutObject* last = nullptr;
};
struct DesignPages {
    int32_t count = 0; // N
    DesignPage* pages = nullptr;
};

// Writes the whole stream into out (emptied first; exactly the stream's size afterwards).
// counters: 84 bytes of name counters, or null for the process's. False on any failure; the
// handle then holds no valid stream.
bool WriteFormDefinition(Handle out, const DesignPages& pages, const FormProperties& properties,
                         const int32_t* counters);

// The stamp of form `id` of the resource file: 0 without resource or without stamp. The chunk
// layer's result goes to gLastError.
int32_t ReadFormStamp(int16_t resourceFile, int16_t id);
constexpr ResType kFormResourceType = 0x464F4B7A; // 'FOKz'

// --- reading ---

// What a reader does with what the shared reading finds. Each answers 0 or a negative code.
class FormReadSink {
public:
    // 'PAG#': pages 0..N follow.
    virtual int32_t BeginPages(int16_t lastPage) = 0;
    // 'PAGE': the current page ends.
    virtual int32_t EndPage() = 0;
    // A new object that read its chunk. The sink takes it whatever it answers; group is the
    // group whose FORM 'OBJG' holds it (none at page level).
    virtual int32_t AddObject(LayoutObject* object, GroupObject* group) = 0;
    // A 'DfSt' handle (repaired) for the object added last; the sink takes it.
    virtual int32_t AddValueList(Handle list) = 0;
    // Whether objects added stay alive (so that 'Thm#' can reach the last one).
    virtual bool KeepsObjects() const = 0;
    // Whether a nested FORM 'OBJS' is read into the current page.
    virtual bool ReadsObjectSets() const = 0;
    // A FORM 'OBJG' begins, and it ended with result (0 or a negative code): the sink's answer
    // to the end becomes the group's result.
    virtual int32_t BeginObjectGroup() { return 0; }
    virtual int32_t EndObjectGroup(int32_t result) { return result; }
    // An embedded object method ('CCKz', the reader on its data), for the object added last;
    // a sink that keeps no methods passes it over.
    virtual int32_t ReadMethodChunk(FormReadState*, IffContext*) { return 0; }

protected:
    ~FormReadSink() = default;
};

// FORM groups nested deeper than this make a stream malformed (-9), so that a crafted stream
// cannot exhaust the stack.
constexpr int32_t kStreamGroupNestingLimit = 64;

// Reads the stream in data through the four handlers into the state and its sink; answers the
// chunk layer's code (0, or -2 when a handler stopped) or -36 for an object that could not be
// made.
int32_t ReadFormDefinition(Handle data, FormReadState* state);
// The FORM handler of ReadFormDefinition: 'LAYO', 'OBJG' and, when the sink wants them, 'OBJS';
// other subtypes are skipped.
int32_t ReadFormGroup(IffContext* context);

// The layout object of an object chunk, zeroed and with the reader's settings (a variable
// also gets its default name); null for a chunk that is no object or without memory.
LayoutObject* NewLayoutObjectForChunk(int32_t chunkId, LayoutObjectOwner* owner);
// Whether the chunk id is one of the object chunks NewLayoutObjectForChunk makes.
bool IsObjectChunk(int32_t chunkId);

// Form-level chunks.
int32_t ReadDrawChunk(FormReadState* state, IffContext* reader);
int32_t ReadExtrasChunk(FormReadState* state, IffContext* reader);
int32_t ReadFormLayers(FormProperties* properties, IffContext* reader);
int32_t ReadFontChunk(FormReadState* state, IffContext* reader);
int32_t ReadFlagsChunk(FormReadState* state, IffContext* reader);
