# File-type map: document type, Mac file type, extension, flags (0x80 stationery), unused.
resource 'FMAP' 128 "File types" {
    word 4
    long 'TEXT'  long 'TEXT'  long 'TXT '  byte 0     byte 0
    long 'HTML'  long 'TEXT'  long 'HTM '  byte 0     byte 0
    long 'XML '  long 'TEXT'  long 'XML '  byte 0     byte 0
    long 'PICT'  long 'PICT'  long 'PCT '  byte 0     byte 0
}

# The words of the false and true boolean values.
resource 'STR#' 9003 "Boolean words" {
    strings { "False" "True" }
}
