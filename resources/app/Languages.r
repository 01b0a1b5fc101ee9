# Languages of the application: Windows language id, Mac script, keyboard layout id.
# Each entry is 22 bytes: long id, word script (-1 none), word unused, word layout, 12 unused.
# The first entry of a script names that script's language.
resource 'XDLC' 128 {
    word 25
    long 1033  word 0  word 0  word 0  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # English (United States)
    long 1036  word 0  word 0  word 1  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # French
    long 1031  word 0  word 0  word 3  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # German
    long 2057  word 0  word 0  word 2  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # English (United Kingdom)
    long 1040  word 0  word 0  word 223  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Italian
    long 1034  word 0  word 0  word 8  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Spanish
    long 1043  word 0  word 0  word 26  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Dutch
    long 1053  word 0  word 0  word 224  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Swedish
    long 1030  word 0  word 0  word 9  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Danish
    long 1044  word 0  word 0  word 12  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Norwegian
    long 1035  word 0  word 0  word 17  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Finnish
    long 2070  word 0  word 0  word 10  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Portuguese
    long 1046  word 0  word 0  word 71  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Portuguese (Brazil)
    long 1041  word 1  word 0  word 16384  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Japanese
    long 1028  word 2  word 0  word 16896  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Chinese (Traditional)
    long 1042  word 3  word 0  word 17408  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Korean
    long 1025  word 4  word 0  word -17920  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Arabic
    long 1037  word 5  word 0  word -18432  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Hebrew
    long 1032  word 6  word 0  word -18944  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Greek
    long 1049  word 7  word 0  word 19456  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Russian
    long 1054  word 21  word 0  word -26624  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Thai
    long 2052  word 25  word 0  word 28672  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Chinese (Simplified)
    long 1029  word 29  word 0  word 30776  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Czech
    long 1045  word 29  word 0  word 30762  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Polish
    long 1038  word 29  word 0  word 30763  hex "00 00 00 00 00 00 00 00 00 00 00 00"  # Hungarian
}
