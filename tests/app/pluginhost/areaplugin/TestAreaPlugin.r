# The area test plug-in's description: plug-in id 15003, command resource id 15003, signature
# 'KzTA', no alternate refusal, two area routines without parameters.
resource 'Kzpx' 0 "Area test plug-in" {
    hex "3A 9B 3A 9B 4B 7A 54 41 00 00 00 02"
    hex "00 00"
    hex "00 00"
}
resource 'STR#' 15003 "Routines" {
    strings {
        "TA_Area"
        "TA_OtherArea"
    }
}
