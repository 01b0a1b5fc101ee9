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

# The system checks of the start-up: items 65 and 66 (Carbon too old), 80 and 81 (system too
# old, on other systems and on Mac OS X).
resource 'STR#' 90 "System requirements" purgeable {
    strings {
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" ""
        "KzMender needs a newer version of Carbon."                             # 65
        "Install the system software update that brings Carbon 1.4 or later."  # 66
        "" "" "" "" "" "" "" "" "" "" "" "" ""
        "KzMender needs Mac OS 10.2 or later."                                  # 80
        "KzMender needs Mac OS X 10.2 or later."                                # 81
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

# The processes' names: 1 the cache process, 2 the first process, 6 the index builder.
resource 'STR#' 170 "Process names" purgeable {
    strings { "Cache process" "First process" "" "" "" "Index builder" }
}
