# The system file at the bottom of every resource chain.

# System version 10.4.9, final release, region 0.
resource 'vers' 1 {
    byte 0x10  byte 0x49  byte 0x80  byte 0
    word 0
    pstring "10.4.9"
    pstring "10.4.9"
}
