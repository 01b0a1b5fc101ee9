# The families test plug-in's description: plug-in id 15030, command resource id 15030, signature
# 'KzFR', no alternate refusal, one routine without parameters or result (its first parameter is
# the row to run, ApiFamiliesPlugin.h).
resource 'Kzpx' 0 "Families test plug-in" {
    hex "3A B6 3A B6 4B 7A 46 52 00 00 00 01"
    hex "00 00"
}
resource 'STR#' 15030 "Routines" {
    strings {
        "FR_Row"
    }
}
