# The library area plug-in's description: plug-in id 15011, command resource id 15011, signature
# 'KzLA', no alternate refusal, one area routine without parameters.
resource 'Kzpx' 0 "Library area plug-in" {
    hex "3A A3 3A A3 4B 7A 4C 41 00 00 00 01"
    hex "00 00"
}
resource 'STR#' 15011 "Routines" {
    strings {
        "LA_Area"
    }
}
