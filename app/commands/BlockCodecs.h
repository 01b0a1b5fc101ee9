// What the two block compression methods share: every entry point works from one block of
// plain memory to another and takes the destination's capacity, which it never writes past.
//
// A compressor answers the bytes written, or a negative code: a memory error when its state
// cannot be had, kCodecFailed when its output would not fit the destination. An expander
// answers the bytes produced, or a negative code: a memory error, or kCodecFailed when the
// input is not well formed or would produce more than the destination holds. A failing call
// may have written into the destination; it reads nothing outside the source it was given.
#pragma once

#include <cstdint>

constexpr int32_t kCodecFailed = -4;
