# The system file at the bottom of every resource chain.

# System version 10.4.9, final release, region 0.
resource 'vers' 1 {
    byte 0x10  byte 0x49  byte 0x80  byte 0
    word 0
    pstring "10.4.9"
    pstring "10.4.9"
}

# The system's cursors: the record's picture, its mask and its hot spot.
# Text insertion.
resource 'CURS' 1 "I-beam" purgeable {
    hex "00 00 06 C0 01 00 01 00 01 00 01 00 01 00 03 80 01 00 01 00 01 00 01 00 01 00 01 00 06 C0 00 00"
    hex "0F E0 0F E0 0F E0 03 80 03 80 03 80 07 C0 07 C0 07 C0 03 80 03 80 03 80 03 80 0F E0 0F E0 0F E0"
    word 7  word 7  # hot spot v, h
}
# Cross hairs.
resource 'CURS' 2 "Cross" purgeable {
    hex "01 00 01 00 01 00 01 00 01 00 01 00 01 00 FF FE 01 00 01 00 01 00 01 00 01 00 01 00 01 00 00 00"
    hex "03 80 03 80 03 80 03 80 03 80 03 80 FF FF FF FF FF FF 03 80 03 80 03 80 03 80 03 80 03 80 03 80"
    word 7  word 7  # hot spot v, h
}
# Thick plus.
resource 'CURS' 3 "Plus" purgeable {
    hex "00 00 00 00 00 00 00 00 01 00 01 00 01 00 0F E0 01 00 01 00 01 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 03 80 03 80 03 80 1F F0 1F F0 1F F0 03 80 03 80 03 80 00 00 00 00 00 00 00 00"
    word 7  word 7  # hot spot v, h
}
# Busy.
resource 'CURS' 4 "Watch" purgeable {
    hex "0F C0 0F C0 1F E0 31 10 41 08 41 08 81 06 81 E6 80 04 40 08 40 08 30 10 1F E0 0F C0 0F C0 00 00"
    hex "1F E0 3F F0 7F F8 FF FC FB BC E3 9F E3 FF C3 FF E3 FF E0 1E F8 3C FF FC 7F F8 3F F0 1F E0 1F E0"
    word 7  word 7  # hot spot v, h
}

# Number, date and time settings of the U.S.: decimal point, thousands separator, list
# separator, currency symbol, currency format, date order (month-day-year), short date form
# (no leading zeros, two-digit year), date separator, time cycle (12 hours), time form,
# morning and evening strings ("4:06:00 PM"), time separator, time suffixes, metric flag,
# version.
resource 'itl0' 0 "U.S." {
    hex "2E 2C 3B"      # . , ;
    hex "24 00 00"      # $
    hex "60 00 00"      # currency format, date order 0, short date form
    hex "2F FF C0"      # / , time cycle, time form (leading zeros in minutes and seconds)
    hex "20 41 4D 00"   # " AM"
    hex "20 50 4D 00"   # " PM"
    hex "3A"            # :
    hex "00 00 00 00 00 00 00 00"
    hex "00"
    word 0
}

# Long dates of the U.S.: the day and month names in 16 bytes each, the day's name shown, the
# month before the day, no leading zero, names cut to 3 characters for abbreviated dates, then
# the separators before everything, after the day's name, after the month, after the day and
# after the year; version, no local routine. "Wednesday, April 7, 2004".
resource 'itl1' 0 "U.S." {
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
    byte 0  byte 255  byte 0  byte 3
    hex "00 00 00 00"
    hex "2C 20 00 00"
    hex "20 00 00 00"
    hex "2C 20 00 00"
    hex "00 00 00 00"
    word 0  word 0
}
