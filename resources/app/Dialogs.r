# The dialog that the memory manager's grow-zone procedure shows once when it has spent the
# emergency reserve: one button (item 1, the default), the message, and a user item around
# the button for the default-button ring.
resource 'DLOG' 900 "Memory low" purgeable {
    word 40  word 40  word 160  word 420   # bounds: top, left, bottom, right
    word 1                                  # procID: plain dialog box
    byte 1  byte 0                          # visible
    byte 0  byte 0                          # no close box
    long 0                                  # refCon
    word 900                                # item list
    pstring ""  byte 0                      # no title; the length byte padded to even
    word 0x300A                             # alert position on the main screen
}
resource 'DITL' 900 "Memory low" purgeable {
    word 2                                  # three items
    # 1: the OK button
    long 0  word 88  word 300  word 108  word 368  byte 4
    pstring "OK"
    # 2: the message
    long 0  word 12  word 20  word 76  word 368  byte 136   # static text, disabled
    pstring "There is not enough memory left. Save your work and quit, then give the application more memory."   # 96 bytes: even
    # 3: the ring around the default button
    long 0  word 84  word 296  word 112  word 372  byte 128  byte 0   # user item, disabled
}
