#The families test plug - in's description: plug-in id 15030, command resource id 15030, signature
#'KzFR', no alternate refusal, two routines without parameters or result : the row routine(its
#first parameter is the row to run, ApiFamiliesPlugin.h) and the area routine.
resource 'Kzpx' 0 "Families test plug-in" {hex "3A B6 3A B6 4B 7A 46 52 00 00 00 02" hex "00 00" hex
                                               "00 00"} resource 'STR#' 15030 "Routines" {
    strings {
        "FR_Row"
        "FR_Area"
    }
}
