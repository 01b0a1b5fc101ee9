# The texts of the index builder.

# Item 2 begins the title of a build's progress window (the table's and the field's names
# follow).
resource 'STR#' 12 "Index building" purgeable {
    strings {
        ""
        "Indexing "
    }
}

# Item 10 shows while a record lock is awaited; a number follows it.
resource 'STR#' 171 "Record lock waits" purgeable {
    strings {
        "" "" "" "" "" "" "" "" ""
        "Waiting for a locked record: "
    }
}

# The title of the progress window while an index's storage is freed.
resource 'STR#' 177 "Index deletion" purgeable {
    strings {
        "Deleting the index"
    }
}
