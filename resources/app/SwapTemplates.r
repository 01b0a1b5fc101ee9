# Keyword texts of the swap template file "ByteSwap.txt": item k + 1 is keyword k. Keyword 0
# (a template's header line) has no text; keywords 9 and 10 are used only inside the engine.
resource 'STR#' 10132 "Swap template keywords" purgeable {
    strings {
        ""              # 0: template header
        "SkipBytes"     # 1
        "Swap16"        # 2
        "Swap32"        # 3
        "SkipString"    # 4
        "SkipFixed"     # 5
        "RepeatByField" # 6
        "RepeatCount"   # 7
        "EndTemplate"   # 8
        ""              # 9
        ""              # 10
        "SkipReal10"    # 11
        "Switch"        # 12
        "Case"          # 13
        "EndSwitch"     # 14
        "EndCase"       # 15
        "Align2"        # 16
        "Align4"        # 17
    }
}
