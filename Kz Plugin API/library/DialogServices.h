// The host's dialog services and the codes they share, for both generations of the dialog
// functions.
#pragma once

#include <cstdint>

namespace kzpa::dialogs {

enum DialogService : int32_t {
    kNewDialog = 200,
    kOpenDialog = 201,
    kCloseDialog = 202,
    kModalDialog = 203,
    kSetEnable = 204,
    kGetVariable = 205,
    kSetVariable = 206,
    kGetLong = 207,
    kSetLong = 208,
    kGetReal = 209,
    kSetReal = 210,
    kGetString = 211,
    kSetString = 212,
    kSetPictureHandle = 213,
    kSaveVariables = 215,
    kRestoreVariables = 216,
    kGetArrayReal = 217,
    kGetArrayString = 218,
    kGetArrayLong = 219,
    kSetAreaHandler = 221,
    kGetVariableRect = 222,
    kSetArrayTextFromResource = 223,
    kSetArrayTextFromTableList = 224,
    kSetArrayTextFromFieldList = 225,
    kBeginUpdateVariables = 226,
    kEndUpdateVariables = 227,
    kNewArrayString = 228,
    kSetArrayString = 229,
    kSetDate = 230,
    kGetDate = 231,
    kShowHideVariable = 232,
    kGotoPage = 233,
    kGetCurrentPage = 234,
    kNewTableFieldHList = 235,
    kDisposeHList = 236,
    kGetDragInfo = 237,
    kGetTableFieldHListCurrent = 238,
    kNewArrayLong = 239,
    kSetArrayLong = 240,
    kSetArrayTextFromTTR = 241,
    kGetArraySize = 242,
    kDeleteArrayElements = 243,
    kRedrawExternalArea = 244,
    kNewArrayPicture = 245,
    kSetArrayPicture = 246,
    kSetArrayPictureFromResources = 247,
    kSetEnterable = 251,
    kSetMin = 252,
    kSetMax = 253,
    kSetUserData = 258,
    kGetUserData = 259,
    kSet3StatesCheckBox = 260,
    kDialogOfWindow = 261,
    kWindowOfDialog = 262,
    kSetTableFieldHListCurrent = 263,
    kSetText = 308,
    kGetText = 309,
    kNewArrayReal = 327,
    kSetArrayReal = 328,
    kSetEntryFilter = 329,
    kSetDisplayFormat = 330,
    kNewArrayText = 331,
    kSetArrayText = 332,
    kGetArrayText = 333,
    kDisposeEmptyDialog = 336,
    kShowHideObject = 337,
    kSetTime = 338,
    kGetTime = 339,
    kSetObjectTitle = 340,
    kUpdateObjectTitle = 341,
    kSetVariableRect = 393,
    kAllowXResize = 394,
    kAllowYResize = 395,
    kGetWindowMinMaxInfo = 396,
    kSetWindowSize = 397,
    kFindArrayLong = 398,
    kFindArrayReal = 399,
    kGetLastObject = 405,
    kGotoVariable = 416,
    kCancelValidate = 425,
    kHighlightText = 428,
};

// What tells the host of an open request that fOneToMany is meaningful.
constexpr int32_t kOpenDialogTag = 0x36353635;   // '6565'
constexpr intptr_t kStringListType = 0x53545223; // 'STR#'
// The kind of value a bound carries: a real, or a date.
constexpr intptr_t kRealBound = 1;
constexpr intptr_t kDateBound = 4;
// What the host knows an area handler by.
constexpr intptr_t kAreaHandlerTag = 6642;
} // namespace kzpa::dialogs
