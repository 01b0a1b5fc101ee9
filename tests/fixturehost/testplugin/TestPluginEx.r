# The newer test plug-in's description: plug-in id 15002, command resource id 15002, signature
# 'KzTX', no alternate refusal, one routine with a long and a text giving a long.
resource 'Kzpx' 0 "Newer test plug-in" {
    hex "3A 9A 3A 9A 4B 7A 54 58 00 00 00 01"
    hex "02 09 09 02"
}
resource 'STR#' 15002 "Routines" {
    strings {
        "TPX_Echo(L;T):L"
    }
}
