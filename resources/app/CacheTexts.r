# The texts of the cache flush and of the processes' names.

# The processes' names: 1 the cache process, 2 the first process, 6 the index builder.
resource 'STR#' 170 "Process names" purgeable {
    strings { "Cache process" "First process" "" "" "" "Index builder" }
}

# The titles of the cache flush's seven steps, shown in the flush window's statistics.
resource 'STR#' 901 "Flush steps" purgeable {
    strings {
        "Freed record spaces"
        "Records"
        "Index pages"
        "Record address tables"
        "Index page tables"
        "Index descriptors"
        "Segments"
    }
}

# Size texts: item 12 follows a number of bytes, item 13 a number of kilobytes.
resource 'STR#' 852 "Sizes" purgeable {
    strings { "" "" "" "" "" "" "" "" "" "" "" " bytes" " KB" }
}
