# The texts of the error alerts: their messages by item (the items the storage engine names),
# the detail templates and the index and record texts.
resource 'STR#' 91 "Error messages" purgeable {
    strings {
        "The file could not be opened."                                   # 1
        "" "" "" "" ""
        "The password table cannot be read."                              # 7
        "The data file could not be created."                             # 8
        "" ""
        "There is no room left in the data file for the index."            # 11
        "" ""
        "The form is damaged: an object record runs past its end."       # 14
        "" "" "" "" ""
        "The address of a record could not be read."                      # 20
        "The address of a record could not be written."                   # 21
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" ""                                                           # 22 to 52
        "There is not enough memory to make the variable."                # 53
        "There is not enough memory for the variable's value."            # 54
        "" ""
        "The segment file could not be created."                          # 57
        ""
        "Space in the data file could not be allocated or freed."         # 59
        "" ""
        "There is not enough memory to resize the array."                 # 62
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        ""  ""                                                             # 63 to 121
        ""                                                                 # 122
        "The database cache could not be reserved: there is not enough memory." # 123
    }
}

resource 'STR#' 92 "Error details" purgeable {
    strings {
        "Name: "                                                           # 1
        "" "" "" "" ""
        "Table: "                                                          # 7
        ", record "                                                        # 8
        ", field "                                                         # 9
    }
}

resource 'STR#' 144 "Index and record texts" purgeable {
    strings {
        "Checking the index"                                               # 1
        ""
        "Index: "                                                          # 3
        "The index will be marked damaged."                                # 4
        "The record will be removed from the index."                       # 5
        "The record will be registered as damaged."                        # 6
    }
}
