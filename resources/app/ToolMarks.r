# The marks of the maintenance tools' lists, 12 x 12 pictures (version 1): a box, with a
# check for chosen and a bar for some chosen; the locked ones drawn with a gray pen. 550 left out
# and 805 chosen (tables to check, structure check steps), 807 and 808 the same locked (steps
# the user cannot change), 809 none, 810 all and 811 some chosen (tables and indexes to check).
resource 'PICT' 550 "Left out" purgeable {
    hex "00 16 00 00 00 00 00 0C 00 0C 11 01 30 00 00 00 00 00 0C 00 0C FF"
}
resource 'PICT' 805 "Chosen" purgeable {
    hex "00 3A 00 00 00 00 00 0C 00 0C 11 01 30 00 00 00 00 00 0C 00 0C 20 00 05 00 02 00 08 00 05 20 00"
    hex "06 00 02 00 09 00 05 20 00 08 00 05 00 02 00 0A 20 00 09 00 05 00 03 00 0A FF"
}
resource 'PICT' 807 "Left out, locked" purgeable {
    hex "00 1F 00 00 00 00 00 0C 00 0C 11 01 09 AA 55 AA 55 AA 55 AA 55 30 00 00 00 00 00 0C 00 0C FF"
}
resource 'PICT' 808 "Chosen, locked" purgeable {
    hex "00 43 00 00 00 00 00 0C 00 0C 11 01 09 AA 55 AA 55 AA 55 AA 55 30 00 00 00 00 00 0C 00 0C 20 00"
    hex "05 00 02 00 08 00 05 20 00 06 00 02 00 09 00 05 20 00 08 00 05 00 02 00 0A 20 00 09 00 05 00 03"
    hex "00 0A FF"
}
resource 'PICT' 809 "None chosen" purgeable {
    hex "00 16 00 00 00 00 00 0C 00 0C 11 01 30 00 00 00 00 00 0C 00 0C FF"
}
resource 'PICT' 810 "All chosen" purgeable {
    hex "00 3A 00 00 00 00 00 0C 00 0C 11 01 30 00 00 00 00 00 0C 00 0C 20 00 05 00 02 00 08 00 05 20 00"
    hex "06 00 02 00 09 00 05 20 00 08 00 05 00 02 00 0A 20 00 09 00 05 00 03 00 0A FF"
}
resource 'PICT' 811 "Some chosen" purgeable {
    hex "00 1F 00 00 00 00 00 0C 00 0C 11 01 30 00 00 00 00 00 0C 00 0C 31 00 05 00 03 00 07 00 09 FF"
}
