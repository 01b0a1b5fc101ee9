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
