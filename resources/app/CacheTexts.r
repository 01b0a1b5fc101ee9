# The texts of the cache flush (the processes' names are in Startup.r).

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
