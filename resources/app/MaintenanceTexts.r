# Texts of the maintenance log.
resource 'STR#' 8006 "Maintenance log" purgeable {
    strings {
        "Maintenance Log.txt"   # 1: the log file's name, beside the structure file
        "Maintenance of "       # 2: opens the header line, before the structure's name and the date
    }
}

# Problem and result messages of the structure check and of the maintenance log. In the
# problem lines the four "^" are the indentation, the name, the type and the id.
resource 'STR#' 8021 "Structure check messages" purgeable {
    strings {
        "Check of the structure ^"   # 1
        "Repair of the structure ^"   # 2
        ""   # 3
        "This structure is in a format the check does not handle: it was not checked."   # 4
        "Done in ^ min ^ s."   # 5
        "The operation ended with error ^."   # 6
        "There is not enough memory for the operation."   # 7
        "A resource the check cannot do without is missing or damaged: the operation stops."   # 8
        "A table descriptor names a table number out of range."   # 9
        "The operation was stopped or failed: the data file was kept as it was."   # 10
        "Errors found: ^"   # 11
        "The structure is sound."   # 12
        "The structure was repaired."   # 13
        "The structure is sound; some resources are not used by anything."   # 14
        "The structure is damaged: a repair is advised."   # 15
        "The new structure file ^ could not be created."   # 16
        "The resource file of the new structure ^ could not be created."   # 17
        "^^ (^ ^) is sound."   # 18
        "^^ (^ ^) is missing or cannot be read."   # 19
        "^^ (^ ^) is named but not in the resource map."   # 20
        "^^ (^ ^) is damaged."   # 21
        "^^ (^ ^) is not used by anything."   # 22
        "^^ (^ ^): byte order conversion failed."   # 23
        "^^ (^ ^): a command is out of range."   # 24
        "^^ (^ ^): a token kind is out of range."   # 25
        "^^ (^ ^): an operator is out of range."   # 26
        "^^ (^ ^): a constant has an unknown type."   # 27
        "^^ (^ ^): a field reference is out of range."   # 28
        "^^ (^ ^): a parameter is out of range."   # 29
        ""   # 30
        "^^ (^ ^) was changed."   # 31
        "^^ (^ ^) was replaced."   # 32
        "^^ (^ ^) was kept as a project method."   # 33
        ""   # 34
        "^^ (^ ^) has a duplicate id."   # 35
        "^^ (^ ^) could not be read for copying."   # 36
        "^^ (^ ^) could not be written."   # 37
        "(damaged list)"   # 38
        "Recovered method "   # 39
        "` This method was damaged and has been replaced."   # 40
        "Damaged"   # 41
        ""   # 42
        "Damaged picture"   # 43
        "This help message was damaged and has been replaced."   # 44
        "The error limit was reached: the operation stops here."   # 45
        "The repair could not mend all the damage: the new structure is still damaged."   # 46
    }
}

# Step titles and summaries of the structure check.
resource 'STR#' 8022 "Structure check steps" purgeable {
    strings {
        "Resource map"   # 1
        "Resource blocks:"   # 2
        "Duplicate resource ids:"   # 3
        "passed"   # 4
        "failed"   # 5
        "The resource map is sound."   # 6
        "The resource map is damaged."   # 7
        "Password tables"   # 8
        ""   # 9
        "The password tables are sound."   # 10
        "The password tables are damaged."   # 11
        "Access of project method ^ cleared."   # 12
        "Access of item ^ of menu ^ cleared."   # 13
        "Access of form ^ cleared."   # 14
        "Access of table ^ cleared."   # 15
        "The passwords were reset: only the Designer remains."   # 16
        "The password tables were copied."   # 17
        "Choice lists"   # 18
        "Choice lists (repair)"   # 19
        "Choice list directory"   # 20
        "Unused choice lists: ^"   # 21
        "Choice lists: ^ checked, ^ sound, ^ damaged."   # 22
        "Choice lists: ^ checked, ^ sound, ^ replaced."   # 23
        "Menu bars"   # 24
        "Menu bars (repair)"   # 25
        "Menu bar list"   # 26
        "Menu bar"   # 27
        "Unused menus: ^"   # 28
        "Unused menu bars: ^"   # 29
        "Menu bars: ^ checked, ^ readable, ^ missing."   # 30
        "Menu bars: ^ checked, ^ readable, ^ replaced."   # 31
        "Menus: ^ checked, ^ sound, ^ damaged."   # 32
        "Menus: ^ checked, ^ sound, ^ replaced."   # 33
        "Database methods"   # 34
        "Database methods (repair)"   # 35
        "Database method list"   # 36
        "Database methods: ^ checked, ^ sound, ^ damaged."   # 37
        "Database methods: ^ checked, ^ sound, ^ replaced."   # 38
        "Project methods"   # 39
        "Project methods (repair)"   # 40
        "Project method list"   # 41
        "Project methods: ^ checked, ^ sound, ^ damaged."   # 42
        "Project methods: ^ checked, ^ sound, ^ replaced."   # 43
        "Unused methods"   # 44
        "Unused methods (kept as project methods)"   # 45
        "Unused methods: ^, ^ sound, ^ damaged."   # 46
        "Unused methods: ^, ^ kept, ^ damaged."   # 47
        "Picture library"   # 48
        "Picture library (repair)"   # 49
        "Picture library"   # 50
        "Pictures: ^ checked, ^ sound, ^ damaged."   # 51
        "Pictures: ^ checked, ^ sound, ^ replaced."   # 52
        "Unused pictures: ^"   # 53
        "Help messages"   # 54
        "Help messages (repair)"   # 55
        "Help list"   # 56
        "Help messages: ^ checked, ^ sound, ^ damaged."   # 57
        "Help messages: ^ checked, ^ sound, ^ replaced."   # 58
        "Unused help messages: ^"   # 59
        "Tables, forms and methods"   # 60
        "Tables, forms and methods (repair)"   # 61
        "Table list"   # 62
        "Table names"   # 63
        ""   # 64
        "Tables: ^ checked, ^ sound, ^ damaged."   # 65
        "Tables: ^ checked, ^ sound, ^ replaced."   # 66
        "Table methods: ^ checked, ^ sound, ^ damaged."   # 67
        "Table methods: ^ checked, ^ sound, ^ replaced."   # 68
        "Forms: ^ checked, ^ sound, ^ damaged."   # 69
        "Forms: ^ checked, ^ sound, ^ replaced."   # 70
        "Form methods: ^ checked, ^ sound, ^ damaged."   # 71
        "Form methods: ^ checked, ^ sound, ^ replaced."   # 72
        "Object methods: ^ checked, ^ sound, ^ damaged."   # 73
        "Object methods: ^ checked, ^ sound, ^ replaced."   # 74
        "Unused table descriptors: ^"   # 75
        "Unused form lists: ^"   # 76
        "Unused forms: ^"   # 77
        "Form method of ^"   # 78
        "Table method of ^"   # 79
        "Form list"   # 80
        "Table descriptor"   # 81
        "Copy of the other resources"   # 82
        "Copy of the resource file"   # 83
        "Resources copied: ^"   # 84
        "Steps of the run:"   # 85
        "Tables damaged: ^"   # 86
        "Table methods damaged: ^"   # 87
        "Forms damaged: ^"   # 88
        "Form methods damaged: ^"   # 89
        "Object methods damaged: ^"   # 90
        "Database methods damaged: ^"   # 91
        "Project methods damaged: ^"   # 92
        "Menu bars damaged: ^"   # 93
        "Menus damaged: ^"   # 94
        "Choice lists damaged: ^"   # 95
        "Pictures damaged: ^"   # 96
        "Help messages damaged: ^"   # 97
    }
}

# The structure check dialog: step states and step labels.
resource 'STR#' 8013 "Structure check dialog" purgeable {
    strings {
        ""   # 1
        "done"   # 2
        "failed"   # 3
        ""   # 4
        ""   # 5
        "Resource map"   # 6
        "Password tables"   # 7
        "Choice lists"   # 8
        "Menu bars"   # 9
        "Database methods"   # 10
        "Project method list"   # 11
        "Picture library"   # 12
        "Help messages"   # 13
        "Tables, forms and methods"   # 14
        "Unused methods"   # 15
        "Other resources"   # 16
        "Resource file"   # 17
    }
}

# The database methods, by slot (from item 2).
resource 'STR#' 405 "Database methods" purgeable {
    strings {
        ""   # 1
        "Database method 1"   # 2
        "Database method 2"   # 3
        "Database method 3"   # 4
        "Database method 4"   # 5
        "Database method 5"   # 6
        "Database method 6"   # 7
        "Database method 7"   # 8
        "Database method 8"   # 9
        "Database method 9"   # 10
        "Database method 10"   # 11
    }
}

# The user of a new password table.
resource 'STR#' 133 "Default user" purgeable {
    strings {
        "Designer"   # 1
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

# Texts of the maintenance window and its dialogs: the damages dialog's statuses, the report
# headings, the details dialog's headings, the page list and the usage statuses.
resource 'STR#' 8012 "Maintenance window" purgeable {
    strings {
        "This database needs no repair."   # 1
        "Objects of the structure are registered as damaged."   # 2
        "Nothing is registered as damaged."   # 3
        "The structure holds compiled code only: it cannot be repaired here."   # 4
        "The data file needs to be compacted."   # 5
        "Records of the data file are registered as damaged."   # 6
        "Indexes of the data file are registered as damaged."   # 7
        "The structure is registered as damaged."   # 8
        "Check "   # 9
        "Compaction "   # 10
        "Repair "   # 11
        "of the structure"   # 12
        "of the structure, started from the damages dialog"   # 13
        "of the chosen tables"   # 14
        "of the chosen indexes"   # 15
        "of all records and indexes"   # 16
        "of the data file by compaction"   # 17
        "The operation ended."   # 18
        "The operation failed."   # 19
        "The operation found damage."   # 20
        "The operation found nothing to report."   # 21
        "Last registered:"   # 22
        "Damaged structure objects"   # 23
        "Damaged records"   # 24
        "Damaged indexes"   # 25
        "Registered records"   # 26
        "Registered indexes"   # 27
        "Registered objects"   # 28
        "Information"   # 29
        "Data file"   # 30
        "Structure"   # 31
        "Maintenance"   # 32
        "Report"   # 33
        "This segment is full."   # 34
        "Compacting the data file would gain space."   # 35
        "The data file needs no compaction."   # 36
        "Compacting the structure would gain space."   # 37
        "The structure needs no compaction."   # 38
        "The operation was stopped by the user."   # 39
    }
}
