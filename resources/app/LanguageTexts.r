# The texts and characters that the language's value conversions and number formats read.

# The display format characters: drop, pad and fill placeholders, keep placeholder, decimal
# point (replaced at start by the system's separator), section separator, pad character, the
# mark of the special formats, an unused byte, and the minus of two-byte scripts.
resource 'COM#' 8 "Format characters" {
    hex "23 5E 2A 30 2E 3B 20 26 00 2D"  # # ^ * 0 . ; space & (none) -
}

# The language's words: items 1 to 213 are the command names; 214 and 215 the boolean words.
resource 'STR#' 8 "Language words" {
    strings {
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" ""
        "True" "False"
    }
}

# The language's special characters: item 3 starts with the wildcard of two-byte scripts.
resource 'STR#' 106 "Language characters" {
    strings { "" "" "@" }
}

# Time words: after an hour, a minute and a second count below 2, then of 2 and more; the time
# separator; the morning and afternoon words; the afternoon word looked for in a time text.
resource 'STR#' 149 "Time words" {
    strings {
        " hour " " minute " " second" " hours " " minutes " " seconds" ":" " AM" " PM" "PM"
    }
}

# Dates of formats 5 and above: the day and month names in 16 bytes each, then the day's name
# left out, the day before the month, no leading zero, names cut to 3 characters, and the
# separators before everything, after the day's name, after the day, after the month and after
# the year. "7 April 2004".
resource 'itl1' 2000 "Application dates" {
    pstring "Sunday"  hex "00 00 00 00 00 00 00 00 00"
    pstring "Monday"  hex "00 00 00 00 00 00 00 00 00"
    pstring "Tuesday"  hex "00 00 00 00 00 00 00 00"
    pstring "Wednesday"  hex "00 00 00 00 00 00"
    pstring "Thursday"  hex "00 00 00 00 00 00 00"
    pstring "Friday"  hex "00 00 00 00 00 00 00 00 00"
    pstring "Saturday"  hex "00 00 00 00 00 00 00"
    pstring "January"  hex "00 00 00 00 00 00 00 00"
    pstring "February"  hex "00 00 00 00 00 00 00"
    pstring "March"  hex "00 00 00 00 00 00 00 00 00 00"
    pstring "April"  hex "00 00 00 00 00 00 00 00 00 00"
    pstring "May"  hex "00 00 00 00 00 00 00 00 00 00 00 00"
    pstring "June"  hex "00 00 00 00 00 00 00 00 00 00 00"
    pstring "July"  hex "00 00 00 00 00 00 00 00 00 00 00"
    pstring "August"  hex "00 00 00 00 00 00 00 00 00"
    pstring "September"  hex "00 00 00 00 00 00"
    pstring "October"  hex "00 00 00 00 00 00 00 00"
    pstring "November"  hex "00 00 00 00 00 00 00"
    pstring "December"  hex "00 00 00 00 00 00 00"
    byte 255  byte 0  byte 0  byte 3  # no day name, the day before the month
    hex "00 00 00 00"
    hex "20 00 00 00"
    hex "20 00 00 00"
    hex "20 00 00 00"
    hex "00 00 00 00"
    word 0  word 0
}
