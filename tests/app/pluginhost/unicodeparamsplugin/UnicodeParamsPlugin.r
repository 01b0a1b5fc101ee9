# The Unicode parameter plug-in's description: plug-in id 15010, command resource id 15010,
# signature 'KzTU', no alternate refusal, four routines. Each line: parameter count, result
# type, parameter types.
resource 'Kzpx' 0 "Unicode parameter plug-in" {
    hex "3A A2 3A A2 4B 7A 54 55 00 00 00 04"
    hex "02 02 05 04"
    hex "01 02 05"
    hex "00 05"
    hex "01 02 0A"
}
resource 'STR#' 15010 "Routines" {
    strings {
        "TU_Change(T;S):L"
        "TU_Forge(T):L"
        "TU_Text:T"
        "TU_Variable(V):L"
    }
}
