# The hierarchical lists' resources: the disclosure widgets and the texts of their rows and
# dialog buttons.
#
# The disclosure widgets, 12 x 12 colour icons at 4 bits a pixel (pixel map, mask and one-bit
# bitmap records, the icon-data slot, the mask and one-bit bits, a colour table of white, black
# and a dark grey, then 12 rows of 8 bytes): 138 and 139 the box of the lines look, collapsed
# (a plus) and expanded (a minus), opaque inside, its centre column at pixel 5 where the
# connection lines run; 140 and 141 the triangle, pointing right (collapsed) and down (expanded).
resource 'cicn' 138 "Disclosure box collapsed" purgeable {
    hex "00 00 00 00 80 08 00 00 00 00 00 0C 00 0C 00 00 00 00 00 00 00 00 00 48 00 00 00 48 00 00 00 00"
    hex "00 04 00 01 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 0C 00 0C"
    hex "00 00 00 00 00 02 00 00 00 00 00 0C 00 0C 00 00 00 00 00 00 7F C0 7F C0 7F C0 7F C0 7F C0 7F C0"
    hex "7F C0 7F C0 7F C0 00 00 00 00 00 00 7F C0 40 40 44 40 44 40 5F 40 44 40 44 40 40 40 7F C0 00 00"
    hex "00 00 00 00 00 00 00 00 00 02 00 00 FF FF FF FF FF FF 00 01 00 00 00 00 00 00 00 02 44 44 44 44"
    hex "44 44 00 00 00 00 00 00 00 00 01 11 11 11 11 00 00 00 01 00 00 00 01 00 00 00 01 00 01 00 01 00"
    hex "00 00 01 00 01 00 01 00 00 00 01 01 11 11 01 00 00 00 01 00 01 00 01 00 00 00 01 00 01 00 01 00"
    hex "00 00 01 00 00 00 01 00 00 00 01 11 11 11 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00"
}
resource 'cicn' 139 "Disclosure box expanded" purgeable {
    hex "00 00 00 00 80 08 00 00 00 00 00 0C 00 0C 00 00 00 00 00 00 00 00 00 48 00 00 00 48 00 00 00 00"
    hex "00 04 00 01 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 0C 00 0C"
    hex "00 00 00 00 00 02 00 00 00 00 00 0C 00 0C 00 00 00 00 00 00 7F C0 7F C0 7F C0 7F C0 7F C0 7F C0"
    hex "7F C0 7F C0 7F C0 00 00 00 00 00 00 7F C0 40 40 40 40 40 40 5F 40 40 40 40 40 40 40 7F C0 00 00"
    hex "00 00 00 00 00 00 00 00 00 02 00 00 FF FF FF FF FF FF 00 01 00 00 00 00 00 00 00 02 44 44 44 44"
    hex "44 44 00 00 00 00 00 00 00 00 01 11 11 11 11 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00"
    hex "00 00 01 00 00 00 01 00 00 00 01 01 11 11 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00"
    hex "00 00 01 00 00 00 01 00 00 00 01 11 11 11 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00"
}
resource 'cicn' 140 "Disclosure triangle collapsed" purgeable {
    hex "00 00 00 00 80 08 00 00 00 00 00 0C 00 0C 00 00 00 00 00 00 00 00 00 48 00 00 00 48 00 00 00 00"
    hex "00 04 00 01 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 0C 00 0C"
    hex "00 00 00 00 00 02 00 00 00 00 00 0C 00 0C 00 00 00 00 00 00 20 00 30 00 38 00 3C 00 3E 00 3C 00"
    hex "38 00 30 00 20 00 00 00 00 00 00 00 20 00 30 00 38 00 3C 00 3E 00 3C 00 38 00 30 00 20 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 02 00 00 FF FF FF FF FF FF 00 01 00 00 00 00 00 00 00 02 44 44 44 44"
    hex "44 44 00 00 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00 22 00 00 00 00 00 00 00 22 20 00 00 00"
    hex "00 00 00 22 22 00 00 00 00 00 00 22 22 20 00 00 00 00 00 22 22 00 00 00 00 00 00 22 20 00 00 00"
    hex "00 00 00 22 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00"
}
resource 'cicn' 141 "Disclosure triangle expanded" purgeable {
    hex "00 00 00 00 80 08 00 00 00 00 00 0C 00 0C 00 00 00 00 00 00 00 00 00 48 00 00 00 48 00 00 00 00"
    hex "00 04 00 01 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 0C 00 0C"
    hex "00 00 00 00 00 02 00 00 00 00 00 0C 00 0C 00 00 00 00 00 00 00 00 00 00 7F C0 3F 80 1F 00 0E 00"
    hex "04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 7F C0 3F 80 1F 00 0E 00 04 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 02 00 00 FF FF FF FF FF FF 00 01 00 00 00 00 00 00 00 02 44 44 44 44"
    hex "44 44 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 22 22 22 22 00"
    hex "00 00 00 22 22 22 20 00 00 00 00 02 22 22 00 00 00 00 00 00 22 20 00 00 00 00 00 00 02 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00"
}

# Items 3 and 4: the title of a list dialog's expand button while the current item is collapsed
# and while it is expanded.
resource 'STR#' 70 "List dialog buttons" purgeable {
    strings { "OK" "Cancel" "Expand" "Collapse" }
}

# Item 27: the right-hand mark -1 of a list row.
resource 'STR#' 1083 "List marks" purgeable {
    strings { "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
              "Default" }
}
