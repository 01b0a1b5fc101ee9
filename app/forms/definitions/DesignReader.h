// Reading a stored form into design objects: a form definition stream through the shared
// reading (pages of layout objects kept by the form holder), the object lists of the legacy
// byte-coded layout through each object's ReadLegacyRecord, and the objects' names.
//
// Legacy object list: 2-byte units whose first byte is the record type, each followed by its
// record; type 0 (or a type without a record) ends the list; a group's record is followed by
// its members' list. Groups nested deeper than kMaxLegacyGroupDepth make the data malformed.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/definitions/FormStream.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/LayoutObject.h"

// What the reading asks of the form holder it reads for, beside what every owner of layout
// objects answers: its pages and current chain (for the names taken), a place for the methods
// read, and a note of the fields dropped.
class DesignHolder : public LayoutObjectOwner {
public:
    // The pages as they stand.
    virtual DesignPages Pages() = 0;
    // The first object of the current page's chain.
    virtual LayoutObject* CurrentFirst() const = 0;
    // A legacy field outside the database was dropped.
    virtual void NoteDroppedField() = 0;
    // Adds a copy of the method to the holder's file; its id, or 0 when it could not be added.
    virtual int16_t AddMethodResource(Handle method) = 0;

protected:
    ~DesignHolder() = default;
};

// The nesting the layout-object iterators can walk.
constexpr int32_t kMaxLegacyGroupDepth = kIteratorDepth;
constexpr int32_t kMaxObjectNameLength = 31;
// The base names of the default object names.
constexpr int16_t kObjectNameList = 803;

// The object chunk whose object reads a legacy record of the type; 0 for a type without one.
int32_t LegacyRecordChunk(int32_t type);

// Zeroes the 21 process-wide object-name counters.
void ClearObjectNameCounters();

// Names an unnamed object: the counter of its kind (0..20) goes up by one and the object is
// named with the kind's base name followed by that number (cut to 31 characters). A named
// object, and a kind without a counter (a list box's 22), are left as they are.
void AssignDefaultObjectName(int32_t nameCounter, LayoutObject* object, int32_t* counters);

// Gives object the name (control characters dropped, 31 characters at most), or, when another
// object of the holder's pages already bears it, the name with its trailing digits replaced by
// the first free number from 1.
void MakeUniqueObjectName(const uint8_t* name, LayoutObject* object, DesignHolder* holder);

// Reads one legacy object list at *cursor, of which *remaining bytes are left: both advance.
// A record that does not fit, memory that runs out or groups nested too deep set *remaining
// to -1 (the caller then discards the whole form). Fields whose table or field number lies
// outside the database are dropped. Answers the first object and, when last is given, the
// last one; the caller owns the chain.
LayoutObject* ReadLegacyDesignObjects(const uint8_t** cursor, int32_t* remaining,
                                      DesignHolder* holder, LayoutObject** last);

// Reads a form definition stream into pages for the holder: objects are named by their kind's
// counter as they are read. On 0 *pages holds what was read (the caller owns it); the state's
// properties and counters are what the stream gave.
int32_t ReadFormDefinitionForDesign(Handle data, FormReadState* state, DesignHolder* holder,
                                    DesignPages* pages);

// The design FORM handler: 'LAYO', 'OBJG' and 'OBJS' groups into the design pages, the rest
// skipped. Its context's client is the reading's FormReadState, whose sink
// ReadFormDefinitionForDesign made.
int32_t ReadFormChunkForDesign(IffContext* context);

// Deletes every object of every page, from the last page down, and the table.
void DisposeDesignPages(DesignPages* pages);
