# The environment test plug-in's description: plug-in id 15010, command resource id 15010,
# signature 'KzEA', no alternate refusal, 3 routines without parameters, each answering a long.
resource 'Kzpx' 0 "Environment test plug-in" {
    hex "3A A2 3A A2 4B 7A 45 41 00 00 00 03"
    hex "00 02"
    hex "00 02"
    hex "00 02"
}
resource 'STR#' 15010 "Routines" {
    strings {
        "EA_SetGrowZone:L"
        "EA_Quit:L"
        "EA_GrowZoneCalls:L"
    }
}
