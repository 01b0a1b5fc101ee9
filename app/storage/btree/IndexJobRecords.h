// The stored-layout records of the index job queue and the index builder's state: the index
// definition, the queued job and the engine-wide state of the build (held by the data file's
// context). The queue's operations are in storage/btree/IndexJobs.h, the builder in
// storage/btree/IndexBuilder.h.
#pragma once

#include <cstdint>

constexpr uint8_t kFieldIndexDefinition = 3;
constexpr int32_t kIndexDefinitionPathLength = 5;

// Job states (the high byte of the job code).
constexpr uint8_t kIndexJobCreateQueued = 1;
constexpr uint8_t kIndexJobDeleteQueued = 2;
constexpr uint8_t kIndexJobDeleteRunning = 3;
constexpr uint8_t kIndexJobCreateRunning = 4;

#pragma pack(push, 2)
struct IndexDefinition {
    uint8_t fKind;
    uint8_t fFlags;
    int16_t fFirstField;
    int16_t fTable;
    int16_t fDepth;
    int16_t fPath[kIndexDefinitionPathLength];
    uint8_t fSpare[22];
};
struct IndexJob {
    int16_t fRequester;
    int16_t fIndex;
    int16_t fFill;
    uint8_t fSortedAllowed;
    uint8_t fSpare;
    IndexDefinition fDefinition;
    int16_t fCode;
};
#pragma pack(pop)
static_assert(sizeof(IndexDefinition) == 40, "the index definition's layout");
static_assert(sizeof(IndexJob) == 50, "the index job's layout");

// A definition's kind while its index is being built, and once the build ended.
constexpr uint8_t kIndexDefinitionBuilt = 8;

// The state of the index builder of one open data file.
struct IndexBuilderState {
    // The builder's process number (0: no builder runs).
    int16_t fProcess = 0;
    // The "StopIndexing" dialog's third answer: the remaining jobs are dropped.
    bool fStopAll = false;
    // A delete job arrived for the index being built.
    bool fCancelCurrent = false;
    bool fPaused = false;
    // Set while the builder changes index marks; set after every job.
    bool fStructureChanging = false;
    bool fStructureChanged = false;
    // The definition of the index being built: kind 3 during a build, 8 after.
    IndexDefinition fBuilding = {};
};
