// The host's resource services and the block helpers that both generations of the resource
// functions share.
#pragma once

#include "LibraryState.h"

namespace kzpa::resources {

enum ResourceService : int32_t {
    kCreateResource = 310,
    kRemoveResource = 311,
    kGetResource = 312,
    kGetIndexedResource = 313,
    kReleaseResource = 314,
    kDetachResource = 315,
    kWriteResource = 316,
    kCountResources = 317,
    kResourceName = 318,
    kSetResourceName = 319,
    kCountResourceKinds = 320,
    kIndexedResourceKind = 321,
    kLockResource = 322,
    kResourceIdList = 324,
    kResourceNameList = 325,
    kResourceKindList = 326,
    kOpenResFile = 342,
    kCloseResFile = 343,
    kCreateResFile = 346,
    kStructureResFile = 347,
    kUpdateResFile = 348,
    kUseResFile = 384,
    kUniqueResourceId = 392,
    kResourceTimeStamp = 417,
    kUnlockResource = 439,
};

// What 'PRez' tells the host of the file to open: a resource file of the environment's kind.
constexpr intptr_t kEnvironmentResFileTag = 0x5052657A; // 'PRez'

template <class Block> Block FileBlock(int16_t resfile) {
    Block block = kzpa::NewBlockOf<Block>();
    kzpa::Older(block).fTable = resfile;
    return block;
}

template <class Block> Block ResourceBlock(int16_t resfile, uint32_t kind, int16_t id) {
    Block block = FileBlock<Block>(resfile);
    kzpa::Older(block).fParam1 = static_cast<int32_t>(kind);
    kzpa::Older(block).fParam2 = id;
    return block;
}

// Opening and creating a file: the host reads the path in place, by its address; answers the
// file's reference number.
template <class Block> int16_t OpenOrCreate(ResourceService service, void* path) {
    Block block = kzpa::NewBlockOf<Block>();
    EngineBlock& older = kzpa::Older(block);
    older.fTable = -1;
    older.fHandle = reinterpret_cast<PA_Handle>(path);
    if (service == kOpenResFile) {
        older.fManyToOne = 0;
        older.fParam1 = kEnvironmentResFileTag;
    }
    kzpa::SendKeepError(service, block);
    return kzpa::Older(block).fTable;
}

// Creates the resource of the block, its name already set: id -1 asks the host for a unique id.
// Answers the id the resource has.
template <class Block> int16_t Create(Block& block, int16_t id) {
    EngineBlock& older = kzpa::Older(block);
    if (id == -1) {
        older.fParam2 = 0;
        older.fManyToOne = 1;
    } else {
        older.fParam2 = id;
        older.fManyToOne = 0;
    }
    kzpa::SendKeepError(kCreateResource, block);
    return static_cast<int16_t>(kzpa::Older(block).fParam2);
}

} // namespace kzpa::resources
