# The cell view's resize cursors: the record's picture, its mask and its hot spot.
# Over a boundary between two columns of a column header.
resource 'CURS' 9008 "Resize column" purgeable {
    hex "00 00 01 80 01 80 01 80 11 88 31 8C 7D BE 7D BE 31 8C 11 88 01 80 01 80 01 80 01 80 01 80 00 00"
    hex "03 C0 03 C0 03 C0 3B DC 7B DE FF FF FF FF FF FF FF FF 7B DE 3B DC 03 C0 03 C0 03 C0 03 C0 03 C0"
    word 7  word 7  # hot spot v, h
}
# Over a boundary between two rows of a row header.
resource 'CURS' 9009 "Resize row" purgeable {
    hex "00 00 03 00 07 80 0F C0 03 00 03 00 00 00 7F FE 7F FE 00 00 03 00 03 00 0F C0 07 80 03 00 00 00"
    hex "07 80 0F C0 1F E0 1F E0 1F E0 07 80 FF FF FF FF FF FF FF FF 07 80 1F E0 1F E0 1F E0 0F C0 07 80"
    word 7  word 7  # hot spot v, h
}
