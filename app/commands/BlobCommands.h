// The BLOB commands' entry points as the command table fills its slots with them: the bytes of
// a BLOB, records of variables and lists in a BLOB, and document forks moved into BLOBs and back.
#pragma once

#include "commands/BlobBytes.h"
#include "commands/BlobRecords.h"
#include "commands/DocumentBlobs.h"
