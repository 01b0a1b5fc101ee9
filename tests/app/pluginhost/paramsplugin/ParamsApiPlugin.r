# The parameter test plug-in's description: plug-in id 15021, command resource id 15021,
# signature 'KzPA', no alternate refusal, 12 routines, one per block type, each reading its
# parameter, setting it and returning a value through the plug-in API library. Each line:
# parameter count, result type, parameter types.
resource 'Kzpx' 0 "Parameter test plug-in" {
    hex "3A AD 3A AD 4B 7A 50 41 00 00 00 0C"
    hex "01 01 01"
    hex "01 02 02"
    hex "01 03 03"
    hex "01 02 04"
    hex "01 05 05"
    hex "01 06 06"
    hex "01 11 11"
    hex "01 09 09"
    hex "01 10 10"
    hex "01 02 0F"
    hex "01 02 0B"
    hex "00 01"
}
resource 'STR#' 15021 "Routines" {
    strings {
        "PP_Short(S):S"
        "PP_Long(L):L"
        "PP_Real(R):R"
        "PP_String(S):L"
        "PP_Text(T):T"
        "PP_Date(D):D"
        "PP_Time(H):H"
        "PP_Picture(P):P"
        "PP_Blob(B):B"
        "PP_Variable(V):L"
        "PP_Pointer(P):L"
        "PP_Minus"
    }
}
