// The runtime records of a form, as the shell disposes of them: a form header whose pages each
// hold a chain of object records, or a plain chain of object records. Each record's kind says
// what it owns; a group owns a list of its own. Records and page arrays are fixed blocks.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>

#include <cstdint>

// Object kinds that own something.
constexpr int16_t kFormHeaderKind = -1;
constexpr int16_t kFieldObjectKind = 1;
constexpr int16_t kOneHandleObjectKind = 5;
constexpr int16_t kListObjectKind = 9;
constexpr int16_t kPictureObjectKind = 10;
constexpr int16_t kGroupObjectKind = 18;
constexpr int16_t kOtherHandleObjectKind = 20;

struct FormObjectRecord {
    int16_t kind;
    FormObjectRecord* next;
    Handle handles[3];       // a field's text (0); the kinds' handles (0, 1, 2)
    PicHandle picture;       // kind 10
    FormObjectRecord* group; // kind 18: the group's own list
    void* frameworkObject;   // released through the forms' services
    // A form header: its page lists, pages 0 to lastPage.
    FormObjectRecord** pages;
    int16_t lastPage;
    // An active object (kind 9): its display kind, whether its variable is an array, and its
    // variable field (a length-byte name, or the reference it was resolved to).
    uint8_t displayKind;
    bool arrayVariable;
    uint8_t variableName[32];
};

// A zeroed record of the kind (null without memory).
FormObjectRecord* NewFormObjectRecord(int16_t kind);
// Disposes the records of *list and clears it: with a form header, full resets the form's
// current page first, then every page's list from the last page to page 0 goes, and the header.
void DisposeFormRecords(FormObjectRecord** list, bool full);
// DisposeFormRecords with full set.
void DisposeFormRecordList(FormObjectRecord** list);

// The records as the database files resolve their variable names (dbfiles/FormVariableNames.h).
void InstallFormVariableRecords();
void RemoveFormVariableRecords();
