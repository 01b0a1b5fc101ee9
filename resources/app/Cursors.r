# The application's cursors: the record's picture, its mask and its hot spot.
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
