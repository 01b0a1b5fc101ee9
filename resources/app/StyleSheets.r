# The default style sheet: one 376-byte table entry, no header. A length-byte name in 32 bytes,
# the id, the variant count 5, then five 68-byte font choices (slots 0 to 4: a length-byte font
# name in 64 bytes, the font number filled at load, the size, the face). Slot 0 serves the
# classic system, slot 3 Mac OS X.
resource 'Styl' 803 "Default style sheet" purgeable {
    pstring "Plain"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00"
    word 0  word 5
    # slot 0
    pstring "Geneva"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00"
    word 0  byte 9  byte 0
    # slot 1
    pstring "Geneva"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00"
    word 0  byte 9  byte 0
    # slot 2
    pstring "Geneva"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00"
    word 0  byte 9  byte 0
    # slot 3
    pstring "Geneva"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00"
    word 0  byte 12  byte 0
    # slot 4
    pstring "Geneva"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00"
    word 0  byte 12  byte 0
}
