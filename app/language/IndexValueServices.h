// The language's comparisons for the keys of indexes (storage/Indexes.h): reals equal
// within the comparison tolerance, dates, and 64-bit integers.
#pragma once

void InstallIndexValueServices();
void RemoveIndexValueServices();
