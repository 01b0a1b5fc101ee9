# The texts of the error alerts: their messages by item (the items their callers name), the
# detail templates, the index and record texts and the explanations of error numbers.
resource 'STR#' 91 "Error messages" purgeable {
    strings {
        "The file could not be opened."                                     # 1
        ""                                                                  # 2
        "The table definitions cannot be read."                             # 3
        ""                                                                  # 4
        "The menus of the structure cannot be read."                        # 5
        "The methods of the structure cannot be read."                      # 6
        "The password table cannot be read."                                # 7
        "The data file could not be created."                               # 8
        "The password tables could not be saved."                           # 9
        "There is no room left in the data file for a new index."           # 10
        "There is no room left in the data file for the index."             # 11
        "" ""                                                               # 12 to 13
        "The form is damaged: an object record runs past its end."          # 14
        "" "" "" "" ""                                                      # 15 to 19
        "The address of a record could not be read."                        # 20
        "The address of a record could not be written."                     # 21
        "The record could not be loaded."                                   # 22
        "The record could not be saved."                                    # 23
        ""                                                                  # 24
        "No new record number could be given."                              # 25
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""               # 26 to 43
        "The resource could not be deleted."                                # 44
        ""                                                                  # 45
        "" "" "" "" "" "" ""                                                # 46 to 52
        "There is not enough memory to make the variable."                  # 53
        "There is not enough memory for the variable's value."              # 54
        "The set could not be made."                                        # 55
        ""                                                                  # 56
        "The segment file could not be created."                            # 57
        ""                                                                  # 58
        "Space in the data file could not be allocated or freed."           # 59
        "" ""                                                               # 60 to 61
        "There is not enough memory to resize the array."                   # 62
        "You are not allowed to run this method."                           # 63
        "You are not allowed to create records in this table."              # 64
        "The record could not be deleted."                                  # 65
        ""                                                                  # 66
        "You are not allowed to change records in this table."              # 67
        "There is not enough memory to copy or sort the arrays."           # 68
        "" "" "" "" "" ""                                                   # 69 to 74
        "The document could not be read into the BLOB."                     # 75
        "The BLOB could not be written to the document."                    # 76
        ""                                                                  # 77
        "The record the plug-in asked for could not be loaded."             # 78
        "" "" "" ""                                                         # 79 to 82
        "The named selection could not be made."                            # 83
        "The named selection could not be used."                            # 84
        "" "" "" "" "" "" "" ""                                             # 85 to 92
        "The process that runs the event method could not be started."      # 93
        "The process for compiled code could not be started."               # 94
        "" "" "" "" ""                                                      # 95 to 99
        "This plug-in may not be used."                                     # 100
        "" ""                                                               # 101 to 102
        "The folder could not be created."                                  # 103
        "The volume or folder could not be listed."                         # 104
        "The BLOB could not be changed."                                    # 105
        "" "" "" ""                                                         # 106 to 109
        "The document could not be deleted."                                # 110
        "There is not enough memory to read the picture."                   # 111
        "The resource could not be written."                                # 112
        "There is not enough memory to read the resource into the BLOB."    # 113
        "" ""                                                               # 114 to 115
        "The BLOB could not be read."                                       # 116
        "" "" "" ""                                                         # 117 to 120
        "" ""                                                               # 121 to 122
        "The database cache could not be reserved: there is not enough memory."# 123
        ""                                                                  # 124
        "You are not allowed to use this plug-in."                          # 125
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

# The explanations of errors 9750 to 9758 (items 1 to 9) and 9760 (item 12).
resource 'STR#' 196 "Data file error explanations" purgeable {
    strings {
        "The data file's structure does not match the structure file."      # 1
        "The data file was made by a newer version."                        # 2
        "The data file was made by an older version and must be converted." # 3
        "The data file is damaged: its header cannot be read."              # 4
        "The data file is damaged: its segment table cannot be read."       # 5
        "The data file is damaged: its table directory cannot be read."     # 6
        "The data file is damaged: an index descriptor cannot be read."     # 7
        "The data file is open in another application."                     # 8
        "The data file cannot be written."                                  # 9
        "" ""                                                               # 10 to 11
        "The data file's byte order cannot be read."                        # 12
    }
}

# Item 10: the explanation of error 9759.
resource 'STR#' 600 "Compiled code texts" purgeable {
    strings {
        "" "" "" "" "" "" "" "" ""                                          # 1 to 9
        "The compiled code of the structure cannot be used."                # 10
    }
}

# Item 2: the explanation of error 9850; item 3: the template of errors 9851 to 9869, whose "%i"
# becomes the error number less 9850.
resource 'STR#' 14903 "Plug-in error explanations" purgeable {
    strings {
        ""                                                                  # 1
        "The plug-in cannot be loaded."                                     # 2
        "The plug-in reported error %i."                                    # 3
    }
}
