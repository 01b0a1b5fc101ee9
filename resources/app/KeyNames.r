# Names of the keys that show no character of their own, as menus and shortcuts list them.
# Items 1 to 4, 32 and 36 name no key.
resource 'STR#' 9000 "Key names" purgeable {
    strings {
        ""              # 1
        ""              # 2
        ""              # 3
        ""              # 4
        "F1"            # 5
        "F2"            # 6
        "F3"            # 7
        "F4"            # 8
        "F5"            # 9
        "F6"            # 10
        "F7"            # 11
        "F8"            # 12
        "F9"            # 13
        "F10"           # 14
        "F11"           # 15
        "F12"           # 16
        "F13"           # 17
        "F14"           # 18
        "F15"           # 19
        "Help"          # 20
        "Del"           # 21: forward delete
        "Home"          # 22
        "End"           # 23
        "Page Up"       # 24
        "Page Down"     # 25
        "Left Arrow"    # 26
        "Right Arrow"   # 27
        "Up Arrow"      # 28
        "Down Arrow"    # 29
        "Tab"           # 30
        "Space"         # 31
        ""              # 32
        "Delete"        # 33
        "Enter"         # 34
        "Esc"           # 35
        ""              # 36
        "Return"        # 37
    }
}
