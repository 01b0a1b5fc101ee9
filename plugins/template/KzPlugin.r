# The template's description: plug-in id 15100, command resource id 15100, signature 'KzPl',
# no alternate refusal, no routines.
resource 'Kzpx' 0 "Kz Plugin" {
    hex "3A FC 3A FC 4B 7A 50 6C 00 00 00 00"
}
