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
        "" "" "" "" "" "" "" "" ""        # 1-9
        "The operation was stopped or failed: the data file was kept as it was."   # 10
        "" "" "" "" "" "" "" "" "" ""     # 11-20
        "" "" "" "" "" "" "" "" "" ""     # 21-30
        "" "" "" "" "" "" "" "" "" ""     # 31-40
        "" "" "" ""                       # 41-44
        "The error limit was reached: the operation stops here."   # 45
    }
}

# Problem texts of the data file check, after the structure or record they concern.
resource 'STR#' 8000 "Data check problems" purgeable {
    strings {
        ": read failure or number out of range"     # 1
        ": positioning failure"                     # 2
        ": header mismatch"                         # 3
        ": length or size out of range"             # 4
        ": malformed record body"                   # 5
        ": blocks claimed twice or not allocated"   # 6
        ": key count out of range"                  # 7
        ": checksum mismatch"                       # 8
        ": broken chain of deleted records"         # 9
        ": keys out of order"                       # 10
    }
}

# Records, tables and indexes in the lines of the data file check.
resource 'STR#' 8001 "Data check records" purgeable {
    strings {
        "Record "       # 1
        " of table "    # 2
        "Index "        # 3
        " page "        # 4
        "" "" "" ""     # 5-8
        " deleted records: " # 9
    }
}

# Results of the data file check.
resource 'STR#' 8002 "Data check results" purgeable {
    strings {
        "The data file is sound."                                         # 1
        "The data file has damaged records or index pages."               # 2
        "The data file's block structure is damaged: a repair will rebuild it from its records."  # 3
        "The data file could not be read."                                # 4
        "The damaged records and index pages were repaired."              # 5
        "There is not enough memory to check the data file."              # 6
    }
}

# Structures of the data file, in the lines of the data file check.
resource 'STR#' 8003 "Data check structures" purgeable {
    strings {
        "Header, table directory or segment table"  # 1
        "Bitmap directory"                          # 2
        "Bitmap page"                               # 3
        "Record address directory"                  # 4
        "Record address page"                       # 5
        "Index page directory"                      # 6
        "Index page-address page"                   # 7
    }
}

# Progress titles and the stop line of the data file check and the recovery.
resource 'STR#' 8004 "Data check progress" purgeable {
    strings {
        "Scanning the data file for records"        # 1
        "Copying the records found"                 # 2
        "Deleted records of table "                 # 3
        "The check was stopped."                    # 4
        ""                                          # 5
        "Name of the compacted structure file:"     # 6
    }
}

# Progress titles of the compaction: item 1 comes before a table's name or the index title.
resource 'STR#' 8005 "Compaction progress" purgeable {
    strings {
        "Compacting "                   # 1
        "Copying the structure"         # 2
    }
}

# The index title of the compaction's progress, before the index number.
resource 'STR#' 8009 "Compaction index title" purgeable {
    strings {
        "index "                        # 1
    }
}

# Messages of the recovery by record scan; item 1 is the open's damaged data file.
resource 'STR#' 8010 "Recovery messages" purgeable {
    strings {
        "The data file is damaged: name its segments, and it opens empty for the maintenance tools." # 1
        "The data file is marked unusable. Recover its records anyway?"  # 2
        "The data file was recovered but is still marked unusable."      # 3
        "The data file was rebuilt from its records."                     # 4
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

# Status lines of the per-table tool (sort and renumber one table).
resource 'STR#' 8025 "Table tool status" purgeable {
    strings {
        ""  # 1
        ""  # 2
        ""  # 3
        ""  # 4
        ""  # 5
        ""  # 6
        ""  # 7
        ""  # 8
        ""  # 9
        ""  # 10
        ""  # 11
        ""  # 12
        ""  # 13
        ""  # 14
        ""  # 15
        ""  # 16
        ""  # 17
        ""  # 18
        ""  # 19
        ""  # 20
        ""  # 21
        ""  # 22
        ""  # 23
        ""  # 24
        ""  # 25
        ""  # 26
        ""  # 27
        ""  # 28
        ""  # 29
        ""  # 30
        ""  # 31
        ""  # 32
        ""  # 33
        "The table was sorted and its records renumbered."  # 34
        ""  # 35
        ""  # 36
        ""  # 37
        "Sorting and renumbering the table..."  # 38
    }
}
