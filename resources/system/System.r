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
