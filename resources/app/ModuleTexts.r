# Why a structure is refused for its modules: item 3 when they are damaged or were installed
# incompletely, 4 when a module is older than this application reads, 5 when it is newer.
resource 'STR#' 444 "Module messages" {
    strings {
        ""
        ""
        "The modules of this database are damaged or were not installed completely. The database cannot be opened."
        "This database holds a module made for an older version. The database cannot be opened."
        "This database holds a module made for a newer version. The database cannot be opened."
    }
}
