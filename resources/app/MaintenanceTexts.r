# Texts of the maintenance log.
resource 'STR#' 8006 "Maintenance log" purgeable {
    strings {
        "Maintenance Log.txt"   # 1: the log file's name, beside the structure file
        "Maintenance of "       # 2: opens the header line, before the structure's name and the date
    }
}

# Problem and result messages of the structure check and of the maintenance log.
resource 'STR#' 8021 "Structure check messages" purgeable {
    strings {
        "" "" "" "" "" "" "" "" "" ""     # 1-10
        "" "" "" "" "" "" "" "" "" ""     # 11-20
        "" "" "" "" "" "" "" "" "" ""     # 21-30
        "" "" "" "" "" "" "" "" "" ""     # 31-40
        "" "" "" ""                       # 41-44
        "The error limit was reached: the operation stops here."   # 45
    }
}

# Texts of the table tools: the selection sort and the renumbering of records.
resource 'STR#' 8020 "Table tools" purgeable {
    strings {
        "The records cannot be renumbered: the selection does not hold every record of the table."   # 1
    }
}

# Progress titles of the renumbering's two passes.
resource 'STR#' 152 "Renumbering" purgeable {
    strings {
        ""                                  # 1
        "Reading the record addresses"      # 2
        "Writing the record addresses"      # 3
    }
}
