# The framework's default texts: items 1 and 2 of list 9002.
resource 'STR#' 9002 "Framework default texts" purgeable {
    strings { "Untitled" "Text" }
}

# The text style of the method and formula editor: a 36-byte header (unused), then 68-byte
# records numbered from 1, each a length-byte font name (up to 65 characters) padded to offset
# 66, the size byte and a spare byte. Record 2 serves the classic system, record 3 Mac OS X.
resource 'Styl' 805 "Formula text" purgeable {
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    # record 1
    pstring "Geneva"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    byte 9  byte 0
    # record 2
    pstring "Monaco"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    byte 9  byte 0
    # record 3
    pstring "Monaco"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    byte 10  byte 0
}

# The maintenance menu bar (menu bar set 1) while a database is open. A 'MENU' resource: id,
# width, height, the definition id, a filler (words), the enable flags (long: bit 0 the menu,
# bit n item n), the title, then per item its text and four bytes (icon, command key, mark,
# style), ended by a zero byte.
resource 'MENU' 8000 "File" {
    word 8000  word 0  word 0  word 0  word 0
    long 0x0000000B                       # the menu, items 1 and 3
    pstring "File"
    pstring "Open Another Database..."  byte 0  byte 0x4F  byte 0  byte 0   # 1, O
    pstring "-"                         byte 0  byte 0     byte 0  byte 0   # 2
    pstring "Quit"                      byte 0  byte 0x51  byte 0  byte 0   # 3, Q
    byte 0
}

# The pages of the maintenance window.
resource 'MENU' 8001 "Maintenance" {
    word 8001  word 0  word 0  word 0  word 0
    long 0x0000001F                       # the menu, items 1 to 4
    pstring "Maintenance"
    pstring "Information"       byte 0  byte 0x31  byte 0  byte 0   # 1, 1
    pstring "Check and Repair"  byte 0  byte 0x32  byte 0  byte 0   # 2, 2
    pstring "Compaction"        byte 0  byte 0x33  byte 0  byte 0   # 3, 3
    pstring "Report"            byte 0  byte 0x34  byte 0  byte 0   # 4, 4
    byte 0
}
