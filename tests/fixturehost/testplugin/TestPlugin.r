# The test plug-in's description: plug-in id 15001, command resource id 15001, signature 'KzTP',
# no alternate refusal, two routines: 1 with a long and a text giving a long, 2 with nothing.
resource 'Kzpx' 0 "Test plug-in" {
    hex "3A 99 3A 99 4B 7A 54 50 00 00 00 02"
    hex "02 09 09 02"
    hex "00 00"
}
resource 'STR#' 15001 "Routines" {
    strings {
        "TP_Echo(L;T):L"
        "TP_Nothing"
    }
}
