// The library sort order: 2 x column + direction (column 0 name, 1 date, 2 size,
// 3 attributes; direction 1 ascending). Shared by the library, the folder locator and the
// browser.
#pragma once

#include <cstdint>

using TNESortOrder = uint8_t;

enum : TNESortOrder {
    soNameDescending = 0,
    soNameAscending = 1,
    soDateDescending = 2,
    soDateAscending = 3, // the default
    soSizeDescending = 4,
    soSizeAscending = 5,
    soAttributesDescending = 6,
    soAttributesAscending = 7,
};

inline constexpr TNESortOrder DefaultSortOrder = soDateAscending;
