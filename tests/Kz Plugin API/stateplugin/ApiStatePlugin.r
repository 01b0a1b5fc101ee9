# The state test plug-in's description: plug-in id 15010, command resource id 15010, signature
# 'KzSP', no alternate refusal, two routines without parameters or result.
resource 'Kzpx' 0 "State test plug-in" {
    hex "3A A2 3A A2 4B 7A 53 50 00 00 00 02"
    hex "00 00"
    hex "00 00"
}
resource 'STR#' 15010 "Routines" {
    strings {
        "SP_Report"
        "SP_Change"
    }
}
