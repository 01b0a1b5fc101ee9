# What the start-up reads: the interface fonts, the key assignments, the date form, the
# application's constants and the texts of the start-up, the menu bar and the first processes.

# Interface fonts: the Mac OS X set (text font, large size, small size, fixed font, fixed size),
# the set of other systems, four unused words, the number-format words 1 to 3.
resource 'INTK' 0 "Interface fonts" {
    word 0  word 12  word 10  word 4  word 9     # Lucida Grande 12 and 10, Monaco 9
    word 1  word 12  word 9   word 4  word 9
    word 0  word 0   word 0   word 0
    word 48 word 0   word 0
}

# Key assignments: (key code × 256 + character, modifiers) three times: help
# (Command-Shift-/), accept (Enter) and cancel (Escape).
resource 'KEYS' 1 "Key assignments" {
    word 0x2C2F  word 0x0300
    word 0x4C03  word 0
    word 0x351B  word 0
}

# The date form of the date conversions (0: the system's short date).
resource 'SHDT' 1 "Date form" {
    word 0
}

# The application's constants, "name:type:value" (type i or l a long integer, r a real, s a
# string).
resource 'KzK#' 15000 "Maintenance constants" {
    strings {
        "Maintenance Verify Mode:L:0"
        "Maintenance Repair Mode:L:1"
        "Maintenance Compact Mode:L:2"
    }
}

# The names of the command themes.
resource 'STR#' 4 "Command themes" purgeable {
    strings { "Arrays" "Boolean" "Date and Time" "Math" "Records" "Selection" "String" "System" }
}

# The Apple menu's item.
resource 'STR#' 13 "Apple menu" purgeable {
    strings { "About KzMender\xC9" }
}

# Window titles: item 5 is the hidden main window's.
resource 'STR#' 33 "Window titles" purgeable {
    strings { "" "" "" "" "KzMender" }
}

# The memory floor's alert (item 1); items 3 to 5 refuse a typed number: an integer, a long
# integer, a real or 64-bit integer that cannot be read or lies outside its range.
resource 'STR#' 80 "Memory" purgeable {
    strings {
        "There is not enough memory to run KzMender."
        ""
        "Enter an integer between -32768 and 32767."
        "Enter a long integer between -2147483648 and 2147483647."
        "Enter a valid number."
    }
}

# The explanations of error numbers (item 1: the prefix of a number the list does not explain;
# the others by the alerts' table) and the system checks of the start-up: items 65 and 66
# (Carbon too old), 80 and 81 (system too old, on other systems and on Mac OS X).
resource 'STR#' 90 "System requirements" purgeable {
    strings {
        "Error "                                                            # 1
        "The directory is full."                                            # 2
        "The disk is full."                                                 # 3
        "An input or output error occurred."                                # 4
        "The name is not valid."                                            # 5
        "The end of the file was reached."                                  # 6
        "The position is before the start of the file."                     # 7
        "Too many files are open."                                          # 8
        "The file was not found."                                           # 9
        "The disk is locked."                                               # 10
        "The file is locked."                                               # 11
        "The file is already open."                                         # 12
        "A file of that name already exists."                               # 13
        "The table is full."                                                # 14
        "There is no room left in the data file."                           # 15
        "The index page number is out of range."                            # 16
        "The record number is out of range."                                # 17
        "The table number is out of range."                                 # 18
        "The field number is out of range."                                 # 19
        ""                                                                  # 20
        "The driver cannot answer the request."                             # 21
        "The input or output request was stopped."                          # 22
        "There is not enough memory."                                       # 23
        "The user cancelled the operation."                                 # 24
        "The connection to the printer was lost."                           # 25
        "The printer could not be found."                                   # 26
        "The printer is busy."                                              # 27
        "The printer did not answer."                                       # 28
        "The record is locked by another process."                          # 29
        "The record was deleted by another process."                        # 30
        "The record is not loaded."                                         # 31
        "The selection is empty."                                           # 32
        "The structure file cannot be used."                                # 33
        "The data file is damaged: an index page cannot be read."           # 34
        "The data file is damaged: an index page is not valid."             # 35
        "The data file is damaged: a record is not valid."                  # 36
        "The data file is damaged: a record address is not valid."          # 37
        "The data file is damaged: an index page address is not valid."     # 38
        "The transaction was cancelled."                                    # 39
        "The transaction could not be validated."                           # 40
        "The record is in use in a transaction."                            # 41
        "There are too many transactions."                                  # 42
        "The field is not indexed."                                         # 43
        "The index is in use."                                              # 44
        "The data file is not open."                                        # 45
        "The data file is open in read-only mode."                          # 46
        "There is no sound hardware."                                       # 47
        "The sound hardware is not sufficient."                             # 48
        "The volume was not found."                                         # 49
        "The file is not open."                                             # 50
        "The file reference is not valid."                                  # 51
        "Permission was denied."                                            # 52
        "The folder was not found."                                         # 53
        "The server volume was disconnected."                               # 54
        "The segment file belongs to another data file."                    # 55
        "The segment file holds another segment number."                    # 56
        "The plug-in may not be used here."                                  # 57
        "The segment's block size cannot be used."                          # 58
        "The structure file is damaged."                                    # 59
        "" "" "" "" ""                                                      # 60 to 64
        "KzMender needs a newer version of Carbon."                         # 65
        "Install the system software update that brings Carbon 1.4 or later."# 66
        "" "" "" "" "" "" "" "" "" "" "" "" ""                              # 67 to 79
        "KzMender needs Mac OS 10.2 or later."                              # 80
        "KzMender needs Mac OS X 10.2 or later."                            # 81
        ""                                                                  # 82
        "The value is a duplicate in a unique field."                       # 83
        "The mandatory field is empty."                                     # 84
        "The value is outside the field's range."                           # 85
        "The value is not in the field's choice list."                      # 86
        "The related record was not found."                                 # 87
        "The related record is in use."                                     # 88
        "The field cannot be changed."                                      # 89
        "The table cannot be changed."                                      # 90
        "The record cannot be deleted: related records exist."              # 91
        "The subrecord could not be loaded."                                # 92
        "The subtable is damaged."                                          # 93
        "The access right is missing."                                      # 94
        "The password is not valid."                                        # 95
        "The user is not known."                                            # 96
        "The group is not known."                                           # 97
        "The password tables are damaged."                                  # 98
        "" ""                                                               # 99 to 100
        "The method was not found."                                         # 101
        "The form was not found."                                           # 102
        "The table was not found."                                          # 103
        "The field was not found."                                          # 104
        "The variable was not found."                                       # 105
        "The command is not valid here."                                    # 106
        "The plug-in was not found."                                        # 107
        ""                                                                  # 108
        "The process could not be started."                                 # 109
        "There are too many processes."                                     # 110
        "The data file is damaged: an address table page cannot be read."   # 111
        "The data file is damaged: the free record chain is broken."        # 112
        "The data file is damaged: an index directory cannot be read."      # 113
        "The operation is not allowed on a sorted table."                   # 114
    }
}

# The language's 46 symbols, item k symbol k, each spelled as the single-byte tokenizer reads it
# (at most 3 characters): what the detokenizers write and the two-byte tokenizer recognises.
# Item 13 marks an unresolved name when a line is shown; it ends a name and is itself skipped,
# so that a shown line reads back to the same tokens. Item 39 is also the interprocess prefix.
resource 'STR#' 104 "Language symbols" purgeable {
    strings {
        ";"    "["    "]"    "!"    "\x22" "'"    "("    ")"    "{"    "}"     # 1 to 10
        "`"    "$"    "\xA5" "\xA4" ":="   "+"    "-"    "*"    "/"    "^"     # 11 to 20
        "<"    ">"    "="    "\xB1" "#"    "&"    "|"    "<="   ">="   "*+"    # 21 to 30
        "*/"   "->"   "\xB2" "\xB3" "\\"  "%"    "\xA0" "\xD4" "\xD7" "^|"    # 31 to 40
        "~"    ">>"   "<<"   "?+"   "?-"   "??"                                 # 41 to 46
    }
}

# The flow keywords, in the order of their token kinds' table: If, Else, End if, While,
# End while, Case of, the case branch, End case, For, End for, Repeat, Until.
resource 'STR#' 34 "Flow keywords" purgeable {
    strings {
        "If" "Else" "End if" "While" "End while" "Case of" ":" "End case" "For" "End for"
        "Repeat" "Until"
    }
}

# The other spellings of operators 18 to 24 and of the pointer dereference.
resource 'STR#' 404 "Operator texts" purgeable {
    strings { "^|" "~" ">>" "<<" "?+" "?-" "??" "->" }
}

# The character sequences that stand for the language's special characters: none.
resource 'w2mT' 128 "Character sequences" {
    hex ""
}

# The processes' names: 1 the cache process, 2 the first process, 4 the event-call process,
# 5 the compiled-code process, 6 the index builder.
resource 'STR#' 170 "Process names" purgeable {
    strings { "Cache process" "First process" "" "Event process" "Compiled process" "Index builder" }
}
