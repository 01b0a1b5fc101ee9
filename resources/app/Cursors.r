# The application's cursors: the record's picture, its mask and its hot spot.
# The arrow a running form shows where no object is under the mouse.
resource 'CURS' 502 "Form arrow" purgeable {
    hex "00 00 40 00 60 00 70 00 78 00 7C 00 7E 00 7F 00 7F 80 7C 00 6C 00 46 00 06 00 03 00 03 00 00 00"
    hex "C0 00 E0 00 F0 00 F8 00 FC 00 FE 00 FF 00 FF 80 FF C0 FF E0 FE 00 EF 00 CF 00 87 80 07 80 03 80"
    word 1  word 1  # hot spot v, h
}
# A bar between panes side by side.
resource 'CURS' 9010 "Split columns" purgeable {
    hex "00 00 05 A0 05 A0 1D B8 7D BE 1D B8 05 A0 05 A0 05 A0 05 A0 05 A0 05 A0 05 A0 05 A0 05 A0 00 00"
    hex "0F F0 0F F0 3F FC FF FF FF FF FF FF 3F FC 0F F0 0F F0 0F F0 0F F0 0F F0 0F F0 0F F0 0F F0 0F F0"
    word 7  word 8  # hot spot v, h
}
# A bar between panes one above the other.
resource 'CURS' 9011 "Split rows" purgeable {
    hex "00 00 00 00 00 00 01 00 03 80 07 C0 00 00 FF FF FF FF 00 00 07 C0 03 80 01 00 00 00 00 00 00 00"
    hex "00 00 00 00 03 80 07 C0 0F E0 0F E0 FF FF FF FF FF FF FF FF 0F E0 0F E0 07 C0 03 80 00 00 00 00"
    word 8  word 7  # hot spot v, h
}

# The animated cursor: a bar turning by an eighth of a turn each frame. 'acur' 0 lists the
# frames: their count, a frame counter and per frame the cursor's id and two zero bytes.
resource 'acur' 0 "Busy" purgeable {
    word 4  word 0
    word 9020  word 0  word 9021  word 0  word 9022  word 0  word 9023  word 0
}
resource 'CURS' 9020 "Busy 1" purgeable {
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF FE 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF FF FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00"
    word 7  word 7  # hot spot v, h
}
resource 'CURS' 9021 "Busy 2" purgeable {
    hex "00 00 00 00 00 00 10 00 08 00 04 00 02 00 01 00 00 80 00 40 00 20 00 10 00 08 00 00 00 00 00 00"
    hex "00 00 00 00 38 00 3C 00 3E 00 1F 00 0F 80 07 C0 03 E0 01 F0 00 F8 00 7C 00 3C 00 1C 00 00 00 00"
    word 7  word 7  # hot spot v, h
}
resource 'CURS' 9022 "Busy 3" purgeable {
    hex "00 80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00 00"
    hex "01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0 01 C0"
    word 7  word 7  # hot spot v, h
}
resource 'CURS' 9023 "Busy 4" purgeable {
    hex "00 00 00 00 00 00 00 08 00 10 00 20 00 40 00 80 01 80 02 00 04 00 08 00 10 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 1C 00 3C 00 7C 00 F8 01 F0 03 E0 07 C0 0F C0 1F 00 3E 00 3C 00 38 00 00 00 00 00"
    word 7  word 7  # hot spot v, h
}
