// What the damages dialog (AToolsShowDamagesDial.h) and the damage details dialog
// (ADetailsDial.h) share: their texts ('STR#' 8012 items) and the counts up to which the
// registered items of an area are "a few".
#pragma once

#include <cstdint>

// The texts ('STR#' 8012 items).
constexpr int16_t kDamageTextsList = 8012;
constexpr int16_t kDamagedItemsText = 2;
constexpr int16_t kNothingDamagedText = 3;
constexpr int16_t kCompiledOnlyText = 4;
constexpr int16_t kDamagedRecordsText = 6;
constexpr int16_t kDamagedIndexesText = 7;
constexpr int16_t kRepairHeadingText = 11;
constexpr int16_t kStructureFromDamagesText = 13;
constexpr int16_t kChosenTablesText = 14;
constexpr int16_t kChosenIndexesText = 15;
constexpr int16_t kByCompactionText = 17;
// Registered items up to these counts are "a few"; more, "many".
constexpr int32_t kFewStructureObjects = 10;
constexpr int32_t kFewRecords = 50;
constexpr int32_t kFewIndexes = 10;
