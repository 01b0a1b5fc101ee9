# The texts of the runtime error dialog: the messages of the errors the language raises (by
# code, list 29; codes of 0 and below by their magnitude, list 35, where "^" stands for a table's
# name), the expected-item message (list 142 items 3 to 5, the expected items from list 143) and
# the place of the error in a compiled method (list 164 items 3 and 4).
resource 'STR#' 29 "Runtime errors" purgeable {
    strings {
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" ""
        "This parameter must be a variable."  # 30
        "" "" "" "" "" "" "" "" "" "" "" "" ""
        "This method does not exist."  # 44
        "This For line is malformed: the loop needs a variable, a start and an end."  # 45
        "" ""
        "This line cannot be run."  # 48
        "" "" ""
        "This variable is not an array."  # 52
        "The element index is out of range."  # 53
        "The element is not of the array's type."  # 54
        "This condition does not give a boolean."  # 55
        "" "" "" "" ""
        "This variable is not an array of the expected type."  # 61
        "" ""
        "This variable cannot take the picture or BLOB."  # 64
    }
}

resource 'STR#' 35 "System errors in methods" purgeable {
    strings {
        "The table ^ cannot be used."  # 1
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        ""
        "The file was not found."  # 43
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" ""
        "There is not enough memory to go on."  # 108
    }
}

resource 'STR#' 142 "Expected items" purgeable {
    strings {
        "" ""
        "Expected here: "  # 3
        "."  # 4
        " or "  # 5
    }
}

resource 'STR#' 143 "Expected item names" purgeable {
    strings {
        "a field"  # 1
        "a variable"  # 2
        "a number"  # 3
        "a text"  # 4
        "a date"  # 5
        "a boolean"  # 6
        "a table"  # 7
        "an operator"  # 8
        "\")\""  # 9
        "\";\""  # 10
    }
}

resource 'STR#' 164 "Compiled error place" purgeable {
    strings {
        "" ""
        "Method: "  # 3
        "Line: "  # 4
    }
}
