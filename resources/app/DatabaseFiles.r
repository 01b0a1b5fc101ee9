# The texts of the database files: the data link, the segments, the new data file and the
# conversion of an older data file.

resource 'STR#' 128 "New data file" purgeable {
    strings {
        "" ""
        "Where should the new data file be saved?"                         # 3
        ""
        "Segments…"                                                        # 5
    }
}

resource 'STR#' 169 "Data link" purgeable {
    strings {
        "This data file does not belong to this structure."                # 1
        "" ""
        "This data file is not linked to the structure yet. Link it now?"  # 4
    }
}

resource 'STR#' 179 "Missing segment" purgeable {
    strings {
        "A segment of the data file cannot be found: "                     # 1
        "Leave it out"                                                     # 2
    }
}

resource 'STR#' 180 "Segments" purgeable {
    strings {
        " (limit "                                                         # 1
        " MB)"                                                             # 2
        "The segment table cannot grow: the data file has no room left."   # 3
    }
}

resource 'STR#' 400 "Opening the data file" purgeable {
    strings {
        "The structure's settings cannot be read: the database cannot be opened."       # 1
        "" ""
        "" "" "" 
        "The data file cannot be written: it cannot be converted."         # 7
        "" ""
        "This application's version cannot open this structure."          # 10
        "" ""
        "This structure was made by another version and must be converted first." # 13
        "" "" "" ""
        "A segment of the data file cannot be written, and this database needs every segment writable." # 18
        "The data file cannot be written, and the open must change it: " # 19
    }
}

resource 'STR#' 8007 "Open rights" purgeable {
    strings {
        "Only the designer or the administrator can open this database here."    # 1
    }
}

# STR# 8010 item 1, the damaged data file, is in MaintenanceTexts.r with the recovery's items.

resource 'STR#' 8011 "Old structure" purgeable {
    strings {
        "This structure was made by a much older version and cannot be opened."  # 1
    }
}

resource 'STR#' 409 "Data file conversion" purgeable {
    strings {
        "Converting the table "                                            # 1
        "Converting the index "                                            # 2
    }
}

resource 'STR#' 1012 "Login" purgeable {
    strings {
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "No user is logged in: the data file cannot be linked."            # 22
        "Only the designer or the administrator can do this."              # 23
        ""
        "This data file was written by an older version. Convert it now?"  # 25
    }
}
