# File-type map: document type, Mac file type, extension, flags (0x80 stationery), unused.
resource 'FMAP' 128 "File types" {
    word 4
    long 'TEXT'  long 'TEXT'  long 'TXT '  byte 0     byte 0
    long 'HTML'  long 'TEXT'  long 'HTM '  byte 0     byte 0
    long 'XML '  long 'TEXT'  long 'XML '  byte 0     byte 0
    long 'PICT'  long 'PICT'  long 'PCT '  byte 0     byte 0
}

# Number, date and time settings of the U.S.: decimal point, thousands separator, list
# separator, currency symbol, currency format, date order (month-day-year), short date
# format, date separator, time cycle (12 hours), time format, morning and evening strings,
# time separator, time suffixes, metric flag, version.
resource 'itl0' 0 "U.S." {
    hex "2E 2C 3B"      # . , ;
    hex "24 00 00"      # $
    hex "60 00 00"      # currency format, date order 0, short date format
    hex "2F FF C0"      # / , time cycle, time format (leading zeros in minutes and seconds)
    hex "20 41 4D 00"   # " AM"
    hex "20 50 4D 00"   # " PM"
    hex "3A"            # :
    hex "00 00 00 00 00 00 00 00"
    hex "00"
    word 0
}

# The words of the false and true boolean values.
resource 'STR#' 9003 "Boolean words" {
    strings { "False" "True" }
}
