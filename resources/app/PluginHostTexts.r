# The names of the form events in the debug log: item n names event n - 1.
resource 'STR#' 483 "Form event names" purgeable {
    strings {
        "Event 0"                # 1: event 0
        "On Load"                # 2: event 1
        "Event 2"                # 3: event 2
        "Event 3"                # 4: event 3
        "On Clicked"             # 5: event 4
        "On Display List"        # 6: event 5
        "Event 6"                # 7: event 6
        "Event 7"                # 8: event 7
        "On Display Detail"      # 9: event 8
        "Event 9"                # 10: event 9
        "On Outside Call"        # 11: event 10
        "On Activate"            # 12: event 11
        "On Deactivate"          # 13: event 12
        "On Double Clicked"      # 14: event 13
        "On Losing Focus"        # 15: event 14
        "On Getting Focus"       # 16: event 15
        "On Drop"                # 17: event 16
        "On Menu Selected"       # 18: event 17
        "Event 18"               # 19: event 18
        "Event 19"               # 20: event 19
        "On Data Change"         # 21: event 20
        "Event 21"               # 22: event 21
        "On Close Box"           # 23: event 22
        "Event 23"               # 24: event 23
        "On Unload"              # 25: event 24
        "Event 25"               # 26: event 25
        "On Close Detail"        # 27: event 26
        "On Timer"               # 28: event 27
        "On After Edit"          # 29: event 28
        "On Validate"            # 30: event 29
        "Event 30"               # 31: event 30
        "On Selection Change"    # 32: event 31
        "Event 32"               # 33: event 32
        "Event 33"               # 34: event 33
        "Event 34"               # 35: event 34
        "On Mouse Enter"         # 36: event 35
        "On Mouse Leave"         # 37: event 36
        "On Mouse Move"          # 38: event 37
        "Event 38"               # 39: event 38
        "Event 39"               # 40: event 39
        "Event 40"               # 41: event 40
        "Event 41"               # 42: event 41
        "Event 42"               # 43: event 42
        "Event 43"               # 44: event 43
        "Event 44"               # 45: event 44
        "Event 45"               # 46: event 45
    }
}
