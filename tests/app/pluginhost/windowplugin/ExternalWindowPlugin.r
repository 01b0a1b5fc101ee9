# The external-window test plug-in's description: plug-in id 15005, command resource id 15005,
# signature 'KzTW', no alternate refusal, six area routines without parameters, one per script
# of ExternalWindowPlugin.cpp, and the routine that opens a window through the library.
resource 'Kzpx' 0 "External window test plug-in" {
    hex "3A 9D 3A 9D 4B 7A 54 57 00 00 00 07"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
}
resource 'STR#' 15005 "Routines" {
    strings {
        "EW_Plain"
        "EW_NoInit"
        "EW_Refuses"
        "EW_SmallestSize"
        "EW_FixedSize"
        "EW_Offscreen"
        "EW_OpenWindow"
    }
}
