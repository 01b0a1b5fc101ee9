# The texts of the runtime error dialog: the messages of the errors the language raises (by
# code, list 29; codes of 0 and below by their magnitude, list 35, where "^" stands for a table's
# name), the expected-item message (list 142 items 3 to 5, the expected items from list 143: item n
# names the parameter kind n of the built-in commands' syntax) and the place of the error in a
# compiled method (list 164 items 3 and 4).
resource 'STR#' 29 "Runtime errors" purgeable {
    strings {
        "This command needs its parameters in parentheses."  # 1
        "" "" "" "" ""
        "This index or number is not a number."  # 7
        "A text was expected here."  # 8
        "" ""
        "This operator cannot be used on booleans."  # 11
        "This operator cannot be used on these numbers."  # 12
        "This operator cannot be used on texts."  # 13
        "This operator cannot be used on dates."  # 14
        "These two values cannot be combined."  # 15
        "" ""
        "This value cannot be stored in a field of this type."  # 18
        "" ""
        "This plug-in routine does not exist."  # 21
        "" ""
        "A \";\" or \")\" was expected after this parameter."  # 24
        "" "" "" "" ""
        "This parameter must be a variable."  # 30
        "" "" "" "" "" ""
        "This line gives a value but does not say where it goes."  # 37
        "This plug-in routine gives a value and cannot stand alone as a line."  # 38
        ""
        "This plug-in routine gives no value and cannot be used in an expression."  # 40
        "" "" ""
        "This method does not exist."  # 44
        "This For line is malformed: the loop needs a variable, a start and an end."  # 45
        "The element index is not a number or a text."  # 46
        ""
        "This line cannot be run."  # 48
        "An assignment cannot stand inside an expression."  # 49
        "An operator needs a value on each side."  # 50
        ""
        "This variable is not an array."  # 52
        "The element index is out of range."  # 53
        "The element is not of the array's type."  # 54
        "This condition does not give a boolean."  # 55
        "This cannot be pointed to."  # 56
        ""
        "The parameter list should end here."  # 58
        "This parameter is not of a kind the command takes."  # 59
        "Method parameters cannot be used while compiled code runs."  # 60
        "This variable is not an array of the expected type."  # 61
        "" ""
        "This variable cannot take the picture or BLOB."  # 64
        "" "" "" "" ""
        "This operator cannot be used on pictures."  # 70
        "" ""
        "The order array must be an array of numbers."  # 73
        "These arrays do not have the same number of elements."  # 74
        "This pointer names a variable that does not exist."  # 75
        "This parameter or pointer does not name an array."  # 76
        "The element index in this name is not a number in braces."  # 77
        "Only \">\" or \"<\" (or 1 and -1) can give the order, and at least one must be given."  # 78
        "A dialog cannot be shown now, for instance while a list form draws its records."  # 79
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
        "a number"  # 1
        "a real number"  # 2
        "a text"  # 3
        "a text"  # 4
        "a date"  # 5
        "a boolean"  # 6
        "a time"  # 7
        "a pointer"  # 8
        "a value"  # 9
        "a defined value"  # 10
        "a variable"  # 11
        "a field"  # 12
        "a variable or a field"  # 13
        "a field of a named table"  # 14
        "a table"  # 15
        "a method parameter"  # 16
        "a field or a table"  # 17
        "a variable, a field or a method parameter"  # 18
        "a variable or a method parameter"  # 19
        "\"*\""  # 20
        "\">\""  # 21
        "\"<\""  # 22
        "\">=\""  # 23
        "\"<=\""  # 24
        "\"#\""  # 25
        "\"&\""  # 26
        "\"|\""  # 27
        "\"=\""  # 28
        "\"\xB1\""  # 29
        "\"<\" or \">\""  # 30
        "the rest of the line"  # 31
    }
}

resource 'STR#' 164 "Compiled error place" purgeable {
    strings {
        "" ""
        "Method: "  # 3
        "Line: "  # 4
    }
}
