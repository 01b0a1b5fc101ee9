# The texts of the index builder.

# Item 2 begins the title of a build's progress window (the table's and the field's names
# follow); item 5 is the title of the progress window's stop button.
resource 'STR#' 12 "Index building" purgeable {
    strings {
        ""
        "Indexing "
        "" ""
        "Stop"                                                              # 5
    }
}

# Item 1 is the default title of a progress window of kind 20; item 10 shows while a record
# lock is awaited, a number following it.
resource 'STR#' 171 "Record lock waits" purgeable {
    strings {
        "Waiting for locked records"                                        # 1
        "" "" "" "" "" "" "" ""
        "Waiting for a locked record: "
    }
}

# The title of the progress window while an index's storage is freed.
resource 'STR#' 177 "Index deletion" purgeable {
    strings {
        "Deleting the index"
    }
}
