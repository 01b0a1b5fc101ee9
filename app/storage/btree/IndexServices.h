// What the index code asks of the layers above the storage engine, each through an interface
// with safe defaults that the owner installs at start-up:
// - the application shell: the comparison of alpha keys (the database's text comparison in
//   its sort mode for entries, and the comparison of names for searches);
// - the language runtime: reals equal within the comparison tolerance, dates, 64-bit integers;
// - the database access layer: whether a table's state allows the read-ahead of index pages.
//
// Comparison codes: 0 equal, 1 the first value is greater, 2 the first value is smaller.
//
// Defaults, until the owners install theirs (and after they remove them): alpha keys compare
// byte for byte (unsigned bytes, a shorter text first), names likewise, the wildcard "@", reals
// equal only when equal, dates by year, month and day, 64-bit integers as signed values, and every
// table allows read-ahead. The byte comparison keeps an index consistent, but an index built with
// it is in the wrong order for the database's text comparison: the application must install the
// shell's comparison before any data file is opened, and tests that build alpha indexes
// install it too.
#pragma once

#include <cstdint>

#include "toolbox/core/DateRecord.h"

class IIndexTextServices {
public:
    // Two length-byte strings in the database's text comparison, mode 0 (the sort mode) or 1
    // (the language mode).
    virtual uint8_t CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t mode);
    // Two length-byte names (the second may hold the wildcard).
    virtual uint8_t CompareNameStrings(const uint8_t* a, const uint8_t* b);
    // The wildcard character of name comparisons.
    virtual uint8_t Wildcard();

protected:
    ~IIndexTextServices() = default;
};

class IIndexValueServices {
public:
    virtual bool RealsAreEqual(double a, double b);
    virtual bool DatesEqual(const DateRecord& a, const DateRecord& b);
    // a on or after b.
    virtual bool DateOnOrAfter(const DateRecord& a, const DateRecord& b);
    // A comparison code.
    virtual uint8_t CompareInteger64(int64_t a, int64_t b);

protected:
    ~IIndexValueServices() = default;
};

class IIndexTableServices {
public:
    // The running process's state of table t allows read-ahead.
    virtual bool TableAllowsReadAhead(int16_t table);

protected:
    ~IIndexTableServices() = default;
};

// Null puts the defaults back. The services must outlive every call made while installed.
void SetIndexTextServices(IIndexTextServices* services);
void SetIndexValueServices(IIndexValueServices* services);
void SetIndexTableServices(IIndexTableServices* services);
// The installed services, or the defaults; never null.
IIndexTextServices& IndexTextServices();
IIndexValueServices& IndexValueServices();
IIndexTableServices& IndexTableServices();
// Whether the shell's text comparison (anything but the defaults) is installed.
bool HasIndexTextServices();
