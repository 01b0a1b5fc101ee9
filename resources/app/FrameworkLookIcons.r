# The colour icons the classic Mac and Windows framework looks find by name: the scroll and
# drop-down arrows of each look (classic Mac 14 x 14 outlined, Windows 7 x 4 or 4 x 7 solid), and
# the Windows check boxes (13 x 13) and radio buttons (12 x 12) in each widget state. 8 bits a
# pixel. Each resource: the pixel map record, the mask and one-bit bitmap
# records, the icon-data slot, the mask rows, the one-bit rows, the colour table, then the pixel
# rows (each commented with its picture: . clear, w white, k black, g shadow grey, f face grey,
# d dark grey, l light grey). Clear pixels are white in the pixel rows and left out of the mask.
resource 'cicn' 11700 "ArrowLeftMac" purgeable {
    long 0 word 0x800E word 0 word 0 word 14 word 14 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 14 word 14
    long 0 word 2 word 0 word 0 word 14 word 14
    long 0
    # mask
    hex "00 00"
    hex "00 40"
    hex "00 C0"
    hex "01 C0"
    hex "03 C0"
    hex "07 C0"
    hex "0F C0"
    hex "07 C0"
    hex "03 C0"
    hex "01 C0"
    hex "00 C0"
    hex "00 40"
    hex "00 00"
    hex "00 00"
    # one-bit image
    hex "00 00"
    hex "00 40"
    hex "00 C0"
    hex "01 40"
    hex "02 40"
    hex "04 40"
    hex "08 40"
    hex "04 40"
    hex "02 40"
    hex "01 40"
    hex "00 C0"
    hex "00 40"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 1
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    # pixels
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 01 00 00 00 00"  # .........k....
    hex "00 00 00 00 00 00 00 00 01 01 00 00 00 00"  # ........kk....
    hex "00 00 00 00 00 00 00 01 00 01 00 00 00 00"  # .......kwk....
    hex "00 00 00 00 00 00 01 00 00 01 00 00 00 00"  # ......kwwk....
    hex "00 00 00 00 00 01 00 00 00 01 00 00 00 00"  # .....kwwwk....
    hex "00 00 00 00 01 00 00 00 00 01 00 00 00 00"  # ....kwwwwk....
    hex "00 00 00 00 00 01 00 00 00 01 00 00 00 00"  # .....kwwwk....
    hex "00 00 00 00 00 00 01 00 00 01 00 00 00 00"  # ......kwwk....
    hex "00 00 00 00 00 00 00 01 00 01 00 00 00 00"  # .......kwk....
    hex "00 00 00 00 00 00 00 00 01 01 00 00 00 00"  # ........kk....
    hex "00 00 00 00 00 00 00 00 00 01 00 00 00 00"  # .........k....
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
}
resource 'cicn' 11701 "ArrowRightMac" purgeable {
    long 0 word 0x800E word 0 word 0 word 14 word 14 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 14 word 14
    long 0 word 2 word 0 word 0 word 14 word 14
    long 0
    # mask
    hex "00 00"
    hex "08 00"
    hex "0C 00"
    hex "0E 00"
    hex "0F 00"
    hex "0F 80"
    hex "0F C0"
    hex "0F 80"
    hex "0F 00"
    hex "0E 00"
    hex "0C 00"
    hex "08 00"
    hex "00 00"
    hex "00 00"
    # one-bit image
    hex "00 00"
    hex "08 00"
    hex "0C 00"
    hex "0A 00"
    hex "09 00"
    hex "08 80"
    hex "08 40"
    hex "08 80"
    hex "09 00"
    hex "0A 00"
    hex "0C 00"
    hex "08 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 1
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    # pixels
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 01 00 00 00 00 00 00 00 00 00"  # ....k.........
    hex "00 00 00 00 01 01 00 00 00 00 00 00 00 00"  # ....kk........
    hex "00 00 00 00 01 00 01 00 00 00 00 00 00 00"  # ....kwk.......
    hex "00 00 00 00 01 00 00 01 00 00 00 00 00 00"  # ....kwwk......
    hex "00 00 00 00 01 00 00 00 01 00 00 00 00 00"  # ....kwwwk.....
    hex "00 00 00 00 01 00 00 00 00 01 00 00 00 00"  # ....kwwwwk....
    hex "00 00 00 00 01 00 00 00 01 00 00 00 00 00"  # ....kwwwk.....
    hex "00 00 00 00 01 00 00 01 00 00 00 00 00 00"  # ....kwwk......
    hex "00 00 00 00 01 00 01 00 00 00 00 00 00 00"  # ....kwk.......
    hex "00 00 00 00 01 01 00 00 00 00 00 00 00 00"  # ....kk........
    hex "00 00 00 00 01 00 00 00 00 00 00 00 00 00"  # ....k.........
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
}
resource 'cicn' 11702 "ArrowTopMac" purgeable {
    long 0 word 0x800E word 0 word 0 word 14 word 14 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 14 word 14
    long 0 word 2 word 0 word 0 word 14 word 14
    long 0
    # mask
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "02 00"
    hex "07 00"
    hex "0F 80"
    hex "1F C0"
    hex "3F E0"
    hex "7F F0"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    # one-bit image
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "02 00"
    hex "05 00"
    hex "08 80"
    hex "10 40"
    hex "20 20"
    hex "7F F0"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 1
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    # pixels
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 01 00 00 00 00 00 00 00"  # ......k.......
    hex "00 00 00 00 00 01 00 01 00 00 00 00 00 00"  # .....kwk......
    hex "00 00 00 00 01 00 00 00 01 00 00 00 00 00"  # ....kwwwk.....
    hex "00 00 00 01 00 00 00 00 00 01 00 00 00 00"  # ...kwwwwwk....
    hex "00 00 01 00 00 00 00 00 00 00 01 00 00 00"  # ..kwwwwwwwk...
    hex "00 01 01 01 01 01 01 01 01 01 01 01 00 00"  # .kkkkkkkkkkk..
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
}
resource 'cicn' 11703 "ArrowBottomMac" purgeable {
    long 0 word 0x800E word 0 word 0 word 14 word 14 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 14 word 14
    long 0 word 2 word 0 word 0 word 14 word 14
    long 0
    # mask
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "7F F0"
    hex "3F E0"
    hex "1F C0"
    hex "0F 80"
    hex "07 00"
    hex "02 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    # one-bit image
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "7F F0"
    hex "20 20"
    hex "10 40"
    hex "08 80"
    hex "05 00"
    hex "02 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 1
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    # pixels
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 01 01 01 01 01 01 01 01 01 01 01 00 00"  # .kkkkkkkkkkk..
    hex "00 00 01 00 00 00 00 00 00 00 01 00 00 00"  # ..kwwwwwwwk...
    hex "00 00 00 01 00 00 00 00 00 01 00 00 00 00"  # ...kwwwwwk....
    hex "00 00 00 00 01 00 00 00 01 00 00 00 00 00"  # ....kwwwk.....
    hex "00 00 00 00 00 01 00 01 00 00 00 00 00 00"  # .....kwk......
    hex "00 00 00 00 00 00 01 00 00 00 00 00 00 00"  # ......k.......
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # ..............
}
resource 'cicn' 11704 "ArrowLeft" purgeable {
    long 0 word 0x8004 word 0 word 0 word 7 word 4 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 7 word 4
    long 0 word 2 word 0 word 0 word 7 word 4
    long 0
    # mask
    hex "10 00"
    hex "30 00"
    hex "70 00"
    hex "F0 00"
    hex "70 00"
    hex "30 00"
    hex "10 00"
    # one-bit image
    hex "10 00"
    hex "30 00"
    hex "70 00"
    hex "F0 00"
    hex "70 00"
    hex "30 00"
    hex "10 00"
    # colour table
    long 0 word 0 word 1
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    # pixels
    hex "00 00 00 01"  # ...k
    hex "00 00 01 01"  # ..kk
    hex "00 01 01 01"  # .kkk
    hex "01 01 01 01"  # kkkk
    hex "00 01 01 01"  # .kkk
    hex "00 00 01 01"  # ..kk
    hex "00 00 00 01"  # ...k
}
resource 'cicn' 11705 "ArrowRight" purgeable {
    long 0 word 0x8004 word 0 word 0 word 7 word 4 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 7 word 4
    long 0 word 2 word 0 word 0 word 7 word 4
    long 0
    # mask
    hex "80 00"
    hex "C0 00"
    hex "E0 00"
    hex "F0 00"
    hex "E0 00"
    hex "C0 00"
    hex "80 00"
    # one-bit image
    hex "80 00"
    hex "C0 00"
    hex "E0 00"
    hex "F0 00"
    hex "E0 00"
    hex "C0 00"
    hex "80 00"
    # colour table
    long 0 word 0 word 1
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    # pixels
    hex "01 00 00 00"  # k...
    hex "01 01 00 00"  # kk..
    hex "01 01 01 00"  # kkk.
    hex "01 01 01 01"  # kkkk
    hex "01 01 01 00"  # kkk.
    hex "01 01 00 00"  # kk..
    hex "01 00 00 00"  # k...
}
resource 'cicn' 11706 "ArrowTop" purgeable {
    long 0 word 0x8008 word 0 word 0 word 4 word 7 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 4 word 7
    long 0 word 2 word 0 word 0 word 4 word 7
    long 0
    # mask
    hex "10 00"
    hex "38 00"
    hex "7C 00"
    hex "FE 00"
    # one-bit image
    hex "10 00"
    hex "38 00"
    hex "7C 00"
    hex "FE 00"
    # colour table
    long 0 word 0 word 1
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    # pixels
    hex "00 00 00 01 00 00 00 00"  # ...k...
    hex "00 00 01 01 01 00 00 00"  # ..kkk..
    hex "00 01 01 01 01 01 00 00"  # .kkkkk.
    hex "01 01 01 01 01 01 01 00"  # kkkkkkk
}
resource 'cicn' 11707 "ArrowBottom" purgeable {
    long 0 word 0x8008 word 0 word 0 word 4 word 7 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 4 word 7
    long 0 word 2 word 0 word 0 word 4 word 7
    long 0
    # mask
    hex "FE 00"
    hex "7C 00"
    hex "38 00"
    hex "10 00"
    # one-bit image
    hex "FE 00"
    hex "7C 00"
    hex "38 00"
    hex "10 00"
    # colour table
    long 0 word 0 word 1
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    # pixels
    hex "01 01 01 01 01 01 01 00"  # kkkkkkk
    hex "00 01 01 01 01 01 00 00"  # .kkkkk.
    hex "00 00 01 01 01 00 00 00"  # ..kkk..
    hex "00 00 00 01 00 00 00 00"  # ...k...
}
resource 'cicn' 11708 "WinCheckNormal" purgeable {
    long 0 word 0x800E word 0 word 0 word 13 word 13 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0
    # mask
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    # one-bit image
    hex "FF F0"
    hex "FF E0"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "80 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 3
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    # pixels
    hex "02 02 02 02 02 02 02 02 02 02 02 02 00 00"  # ggggggggggggw
    hex "02 01 01 01 01 01 01 01 01 01 01 03 00 00"  # gkkkkkkkkkkfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 03 03 03 03 03 03 03 03 03 03 03 00 00"  # gfffffffffffw
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # wwwwwwwwwwwww
}
resource 'cicn' 11709 "WinCheckChecked" purgeable {
    long 0 word 0x800E word 0 word 0 word 13 word 13 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0
    # mask
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    # one-bit image
    hex "FF F0"
    hex "FF E0"
    hex "C0 00"
    hex "C0 40"
    hex "C0 C0"
    hex "D1 C0"
    hex "DB 80"
    hex "DF 00"
    hex "CE 00"
    hex "C4 00"
    hex "C0 00"
    hex "80 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 3
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    # pixels
    hex "02 02 02 02 02 02 02 02 02 02 02 02 00 00"  # ggggggggggggw
    hex "02 01 01 01 01 01 01 01 01 01 01 03 00 00"  # gkkkkkkkkkkfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 01 00 03 00 00"  # gkwwwwwwwkwfw
    hex "02 01 00 00 00 00 00 00 01 01 00 03 00 00"  # gkwwwwwwkkwfw
    hex "02 01 00 01 00 00 00 01 01 01 00 03 00 00"  # gkwkwwwkkkwfw
    hex "02 01 00 01 01 00 01 01 01 00 00 03 00 00"  # gkwkkwkkkwwfw
    hex "02 01 00 01 01 01 01 01 00 00 00 03 00 00"  # gkwkkkkkwwwfw
    hex "02 01 00 00 01 01 01 00 00 00 00 03 00 00"  # gkwwkkkwwwwfw
    hex "02 01 00 00 00 01 00 00 00 00 00 03 00 00"  # gkwwwkwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 03 03 03 03 03 03 03 03 03 03 03 00 00"  # gfffffffffffw
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # wwwwwwwwwwwww
}
resource 'cicn' 11710 "WinCheckMixed" purgeable {
    long 0 word 0x800E word 0 word 0 word 13 word 13 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0
    # mask
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    # one-bit image
    hex "FF F0"
    hex "FF E0"
    hex "C0 00"
    hex "D5 40"
    hex "CA 80"
    hex "D5 40"
    hex "CA 80"
    hex "D5 40"
    hex "CA 80"
    hex "D5 40"
    hex "C0 00"
    hex "80 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0x4040 word 0x4040 word 0x4040
    # pixels
    hex "02 02 02 02 02 02 02 02 02 02 02 02 00 00"  # ggggggggggggw
    hex "02 01 01 01 01 01 01 01 01 01 01 03 00 00"  # gkkkkkkkkkkfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 01 00 04 00 04 00 04 00 04 00 03 00 00"  # gkwdwdwdwdwfw
    hex "02 01 00 00 04 00 04 00 04 00 00 03 00 00"  # gkwwdwdwdwwfw
    hex "02 01 00 04 00 04 00 04 00 04 00 03 00 00"  # gkwdwdwdwdwfw
    hex "02 01 00 00 04 00 04 00 04 00 00 03 00 00"  # gkwwdwdwdwwfw
    hex "02 01 00 04 00 04 00 04 00 04 00 03 00 00"  # gkwdwdwdwdwfw
    hex "02 01 00 00 04 00 04 00 04 00 00 03 00 00"  # gkwwdwdwdwwfw
    hex "02 01 00 04 00 04 00 04 00 04 00 03 00 00"  # gkwdwdwdwdwfw
    hex "02 01 00 00 00 00 00 00 00 00 00 03 00 00"  # gkwwwwwwwwwfw
    hex "02 03 03 03 03 03 03 03 03 03 03 03 00 00"  # gfffffffffffw
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # wwwwwwwwwwwww
}
resource 'cicn' 11711 "WinCheckPushedNormal" purgeable {
    long 0 word 0x800E word 0 word 0 word 13 word 13 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0
    # mask
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    # one-bit image
    hex "FF F0"
    hex "FF E0"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "80 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "02 02 02 02 02 02 02 02 02 02 02 02 00 00"  # ggggggggggggw
    hex "02 01 01 01 01 01 01 01 01 01 01 03 00 00"  # gkkkkkkkkkkfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 03 03 03 03 03 03 03 03 03 03 03 00 00"  # gfffffffffffw
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # wwwwwwwwwwwww
}
resource 'cicn' 11712 "WinCheckPushedChecked" purgeable {
    long 0 word 0x800E word 0 word 0 word 13 word 13 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0
    # mask
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    # one-bit image
    hex "FF F0"
    hex "FF E0"
    hex "C0 00"
    hex "C0 40"
    hex "C0 C0"
    hex "D1 C0"
    hex "DB 80"
    hex "DF 00"
    hex "CE 00"
    hex "C4 00"
    hex "C0 00"
    hex "80 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "02 02 02 02 02 02 02 02 02 02 02 02 00 00"  # ggggggggggggw
    hex "02 01 01 01 01 01 01 01 01 01 01 03 00 00"  # gkkkkkkkkkkfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 01 04 03 00 00"  # gklllllllklfw
    hex "02 01 04 04 04 04 04 04 01 01 04 03 00 00"  # gkllllllkklfw
    hex "02 01 04 01 04 04 04 01 01 01 04 03 00 00"  # gklklllkkklfw
    hex "02 01 04 01 01 04 01 01 01 04 04 03 00 00"  # gklkklkkkllfw
    hex "02 01 04 01 01 01 01 01 04 04 04 03 00 00"  # gklkkkkklllfw
    hex "02 01 04 04 01 01 01 04 04 04 04 03 00 00"  # gkllkkkllllfw
    hex "02 01 04 04 04 01 04 04 04 04 04 03 00 00"  # gklllklllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 03 03 03 03 03 03 03 03 03 03 03 00 00"  # gfffffffffffw
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # wwwwwwwwwwwww
}
resource 'cicn' 11713 "WinCheckPushedMixed" purgeable {
    long 0 word 0x800E word 0 word 0 word 13 word 13 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0
    # mask
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    # one-bit image
    hex "FF F0"
    hex "FF E0"
    hex "C0 00"
    hex "D5 40"
    hex "CA 80"
    hex "D5 40"
    hex "CA 80"
    hex "D5 40"
    hex "CA 80"
    hex "D5 40"
    hex "C0 00"
    hex "80 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 5
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0x4040 word 0x4040 word 0x4040
    word 5 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "02 02 02 02 02 02 02 02 02 02 02 02 00 00"  # ggggggggggggw
    hex "02 01 01 01 01 01 01 01 01 01 01 03 00 00"  # gkkkkkkkkkkfw
    hex "02 01 05 05 05 05 05 05 05 05 05 03 00 00"  # gklllllllllfw
    hex "02 01 05 04 05 04 05 04 05 04 05 03 00 00"  # gkldldldldlfw
    hex "02 01 05 05 04 05 04 05 04 05 05 03 00 00"  # gklldldldllfw
    hex "02 01 05 04 05 04 05 04 05 04 05 03 00 00"  # gkldldldldlfw
    hex "02 01 05 05 04 05 04 05 04 05 05 03 00 00"  # gklldldldllfw
    hex "02 01 05 04 05 04 05 04 05 04 05 03 00 00"  # gkldldldldlfw
    hex "02 01 05 05 04 05 04 05 04 05 05 03 00 00"  # gklldldldllfw
    hex "02 01 05 04 05 04 05 04 05 04 05 03 00 00"  # gkldldldldlfw
    hex "02 01 05 05 05 05 05 05 05 05 05 03 00 00"  # gklllllllllfw
    hex "02 03 03 03 03 03 03 03 03 03 03 03 00 00"  # gfffffffffffw
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # wwwwwwwwwwwww
}
resource 'cicn' 11714 "WinCheckDisabledNormal" purgeable {
    long 0 word 0x800E word 0 word 0 word 13 word 13 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0
    # mask
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    # one-bit image
    hex "FF F0"
    hex "FF E0"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "80 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "02 02 02 02 02 02 02 02 02 02 02 02 00 00"  # ggggggggggggw
    hex "02 01 01 01 01 01 01 01 01 01 01 03 00 00"  # gkkkkkkkkkkfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 03 03 03 03 03 03 03 03 03 03 03 00 00"  # gfffffffffffw
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # wwwwwwwwwwwww
}
resource 'cicn' 11715 "WinCheckDisabledChecked" purgeable {
    long 0 word 0x800E word 0 word 0 word 13 word 13 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0
    # mask
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    # one-bit image
    hex "FF F0"
    hex "FF E0"
    hex "C0 00"
    hex "C0 40"
    hex "C0 C0"
    hex "D1 C0"
    hex "DB 80"
    hex "DF 00"
    hex "CE 00"
    hex "C4 00"
    hex "C0 00"
    hex "80 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "02 02 02 02 02 02 02 02 02 02 02 02 00 00"  # ggggggggggggw
    hex "02 01 01 01 01 01 01 01 01 01 01 03 00 00"  # gkkkkkkkkkkfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 04 04 04 04 04 04 02 04 03 00 00"  # gklllllllglfw
    hex "02 01 04 04 04 04 04 04 02 02 04 03 00 00"  # gkllllllgglfw
    hex "02 01 04 02 04 04 04 02 02 02 04 03 00 00"  # gklglllggglfw
    hex "02 01 04 02 02 04 02 02 02 04 04 03 00 00"  # gklgglgggllfw
    hex "02 01 04 02 02 02 02 02 04 04 04 03 00 00"  # gklggggglllfw
    hex "02 01 04 04 02 02 02 04 04 04 04 03 00 00"  # gkllgggllllfw
    hex "02 01 04 04 04 02 04 04 04 04 04 03 00 00"  # gklllglllllfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 03 03 03 03 03 03 03 03 03 03 03 00 00"  # gfffffffffffw
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # wwwwwwwwwwwww
}
resource 'cicn' 11716 "WinCheckDisabledMixed" purgeable {
    long 0 word 0x800E word 0 word 0 word 13 word 13 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0 word 2 word 0 word 0 word 13 word 13
    long 0
    # mask
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    hex "FF F8"
    # one-bit image
    hex "FF F0"
    hex "FF E0"
    hex "C0 00"
    hex "D5 40"
    hex "CA 80"
    hex "D5 40"
    hex "CA 80"
    hex "D5 40"
    hex "CA 80"
    hex "D5 40"
    hex "C0 00"
    hex "80 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "02 02 02 02 02 02 02 02 02 02 02 02 00 00"  # ggggggggggggw
    hex "02 01 01 01 01 01 01 01 01 01 01 03 00 00"  # gkkkkkkkkkkfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 01 04 02 04 02 04 02 04 02 04 03 00 00"  # gklglglglglfw
    hex "02 01 04 04 02 04 02 04 02 04 04 03 00 00"  # gkllglglgllfw
    hex "02 01 04 02 04 02 04 02 04 02 04 03 00 00"  # gklglglglglfw
    hex "02 01 04 04 02 04 02 04 02 04 04 03 00 00"  # gkllglglgllfw
    hex "02 01 04 02 04 02 04 02 04 02 04 03 00 00"  # gklglglglglfw
    hex "02 01 04 04 02 04 02 04 02 04 04 03 00 00"  # gkllglglgllfw
    hex "02 01 04 02 04 02 04 02 04 02 04 03 00 00"  # gklglglglglfw
    hex "02 01 04 04 04 04 04 04 04 04 04 03 00 00"  # gklllllllllfw
    hex "02 03 03 03 03 03 03 03 03 03 03 03 00 00"  # gfffffffffffw
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # wwwwwwwwwwwww
}
resource 'cicn' 11717 "WinRadioNormal" purgeable {
    long 0 word 0x800C word 0 word 0 word 12 word 12 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0
    # mask
    hex "0F 00"
    hex "3F C0"
    hex "7F E0"
    hex "7F E0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "7F E0"
    hex "7F E0"
    hex "3F C0"
    hex "0F 00"
    # one-bit image
    hex "0F 00"
    hex "3F C0"
    hex "70 80"
    hex "60 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "60 00"
    hex "40 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 3
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    # pixels
    hex "00 00 00 00 02 02 02 02 00 00 00 00"  # ....gggg....
    hex "00 00 02 02 01 01 01 01 02 02 00 00"  # ..ggkkkkgg..
    hex "00 02 01 01 00 00 00 00 01 03 00 00"  # .gkkwwwwkfw.
    hex "00 02 01 00 00 00 00 00 00 03 00 00"  # .gkwwwwwwfw.
    hex "02 01 00 00 00 00 00 00 00 00 03 00"  # gkwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 03 00"  # gkwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 03 00"  # gkwwwwwwwwfw
    hex "02 01 00 00 00 00 00 00 00 00 03 00"  # gkwwwwwwwwfw
    hex "00 02 01 00 00 00 00 00 00 03 00 00"  # .gkwwwwwwfw.
    hex "00 02 03 03 00 00 00 00 03 03 00 00"  # .gffwwwwffw.
    hex "00 00 00 00 03 03 03 03 00 00 00 00"  # ..wwffffww..
    hex "00 00 00 00 00 00 00 00 00 00 00 00"  # ....wwww....
}
resource 'cicn' 11718 "WinRadioChecked" purgeable {
    long 0 word 0x800C word 0 word 0 word 12 word 12 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0
    # mask
    hex "0F 00"
    hex "3F C0"
    hex "7F E0"
    hex "7F E0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "7F E0"
    hex "7F E0"
    hex "3F C0"
    hex "0F 00"
    # one-bit image
    hex "0F 00"
    hex "3F C0"
    hex "70 80"
    hex "60 00"
    hex "C6 00"
    hex "CF 00"
    hex "CF 00"
    hex "C6 00"
    hex "60 00"
    hex "40 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 3
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    # pixels
    hex "00 00 00 00 02 02 02 02 00 00 00 00"  # ....gggg....
    hex "00 00 02 02 01 01 01 01 02 02 00 00"  # ..ggkkkkgg..
    hex "00 02 01 01 00 00 00 00 01 03 00 00"  # .gkkwwwwkfw.
    hex "00 02 01 00 00 00 00 00 00 03 00 00"  # .gkwwwwwwfw.
    hex "02 01 00 00 00 01 01 00 00 00 03 00"  # gkwwwkkwwwfw
    hex "02 01 00 00 01 01 01 01 00 00 03 00"  # gkwwkkkkwwfw
    hex "02 01 00 00 01 01 01 01 00 00 03 00"  # gkwwkkkkwwfw
    hex "02 01 00 00 00 01 01 00 00 00 03 00"  # gkwwwkkwwwfw
    hex "00 02 01 00 00 00 00 00 00 03 00 00"  # .gkwwwwwwfw.
    hex "00 02 03 03 00 00 00 00 03 03 00 00"  # .gffwwwwffw.
    hex "00 00 00 00 03 03 03 03 00 00 00 00"  # ..wwffffww..
    hex "00 00 00 00 00 00 00 00 00 00 00 00"  # ....wwww....
}
resource 'cicn' 11719 "WinRadioMixed" purgeable {
    long 0 word 0x800C word 0 word 0 word 12 word 12 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0
    # mask
    hex "0F 00"
    hex "3F C0"
    hex "7F E0"
    hex "7F E0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "7F E0"
    hex "7F E0"
    hex "3F C0"
    hex "0F 00"
    # one-bit image
    hex "0F 00"
    hex "3F C0"
    hex "70 80"
    hex "60 00"
    hex "C0 00"
    hex "DF 80"
    hex "DF 80"
    hex "C0 00"
    hex "60 00"
    hex "40 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0x4040 word 0x4040 word 0x4040
    # pixels
    hex "00 00 00 00 02 02 02 02 00 00 00 00"  # ....gggg....
    hex "00 00 02 02 01 01 01 01 02 02 00 00"  # ..ggkkkkgg..
    hex "00 02 01 01 00 00 00 00 01 03 00 00"  # .gkkwwwwkfw.
    hex "00 02 01 00 00 00 00 00 00 03 00 00"  # .gkwwwwwwfw.
    hex "02 01 00 00 00 00 00 00 00 00 03 00"  # gkwwwwwwwwfw
    hex "02 01 00 04 04 04 04 04 04 00 03 00"  # gkwddddddwfw
    hex "02 01 00 04 04 04 04 04 04 00 03 00"  # gkwddddddwfw
    hex "02 01 00 00 00 00 00 00 00 00 03 00"  # gkwwwwwwwwfw
    hex "00 02 01 00 00 00 00 00 00 03 00 00"  # .gkwwwwwwfw.
    hex "00 02 03 03 00 00 00 00 03 03 00 00"  # .gffwwwwffw.
    hex "00 00 00 00 03 03 03 03 00 00 00 00"  # ..wwffffww..
    hex "00 00 00 00 00 00 00 00 00 00 00 00"  # ....wwww....
}
resource 'cicn' 11720 "WinRadioPushedNormal" purgeable {
    long 0 word 0x800C word 0 word 0 word 12 word 12 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0
    # mask
    hex "0F 00"
    hex "3F C0"
    hex "7F E0"
    hex "7F E0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "7F E0"
    hex "7F E0"
    hex "3F C0"
    hex "0F 00"
    # one-bit image
    hex "0F 00"
    hex "3F C0"
    hex "70 80"
    hex "60 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "60 00"
    hex "40 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "00 00 00 00 02 02 02 02 00 00 00 00"  # ....gggg....
    hex "00 00 02 02 01 01 01 01 02 02 00 00"  # ..ggkkkkgg..
    hex "00 02 01 01 04 04 04 04 01 03 00 00"  # .gkkllllkfw.
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "00 02 03 03 04 04 04 04 03 03 00 00"  # .gffllllffw.
    hex "00 00 00 00 03 03 03 03 00 00 00 00"  # ..wwffffww..
    hex "00 00 00 00 00 00 00 00 00 00 00 00"  # ....wwww....
}
resource 'cicn' 11721 "WinRadioPushedChecked" purgeable {
    long 0 word 0x800C word 0 word 0 word 12 word 12 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0
    # mask
    hex "0F 00"
    hex "3F C0"
    hex "7F E0"
    hex "7F E0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "7F E0"
    hex "7F E0"
    hex "3F C0"
    hex "0F 00"
    # one-bit image
    hex "0F 00"
    hex "3F C0"
    hex "70 80"
    hex "60 00"
    hex "C6 00"
    hex "CF 00"
    hex "CF 00"
    hex "C6 00"
    hex "60 00"
    hex "40 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "00 00 00 00 02 02 02 02 00 00 00 00"  # ....gggg....
    hex "00 00 02 02 01 01 01 01 02 02 00 00"  # ..ggkkkkgg..
    hex "00 02 01 01 04 04 04 04 01 03 00 00"  # .gkkllllkfw.
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "02 01 04 04 04 01 01 04 04 04 03 00"  # gklllkklllfw
    hex "02 01 04 04 01 01 01 01 04 04 03 00"  # gkllkkkkllfw
    hex "02 01 04 04 01 01 01 01 04 04 03 00"  # gkllkkkkllfw
    hex "02 01 04 04 04 01 01 04 04 04 03 00"  # gklllkklllfw
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "00 02 03 03 04 04 04 04 03 03 00 00"  # .gffllllffw.
    hex "00 00 00 00 03 03 03 03 00 00 00 00"  # ..wwffffww..
    hex "00 00 00 00 00 00 00 00 00 00 00 00"  # ....wwww....
}
resource 'cicn' 11722 "WinRadioPushedMixed" purgeable {
    long 0 word 0x800C word 0 word 0 word 12 word 12 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0
    # mask
    hex "0F 00"
    hex "3F C0"
    hex "7F E0"
    hex "7F E0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "7F E0"
    hex "7F E0"
    hex "3F C0"
    hex "0F 00"
    # one-bit image
    hex "0F 00"
    hex "3F C0"
    hex "70 80"
    hex "60 00"
    hex "C0 00"
    hex "DF 80"
    hex "DF 80"
    hex "C0 00"
    hex "60 00"
    hex "40 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 5
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0x4040 word 0x4040 word 0x4040
    word 5 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "00 00 00 00 02 02 02 02 00 00 00 00"  # ....gggg....
    hex "00 00 02 02 01 01 01 01 02 02 00 00"  # ..ggkkkkgg..
    hex "00 02 01 01 05 05 05 05 01 03 00 00"  # .gkkllllkfw.
    hex "00 02 01 05 05 05 05 05 05 03 00 00"  # .gkllllllfw.
    hex "02 01 05 05 05 05 05 05 05 05 03 00"  # gkllllllllfw
    hex "02 01 05 04 04 04 04 04 04 05 03 00"  # gklddddddlfw
    hex "02 01 05 04 04 04 04 04 04 05 03 00"  # gklddddddlfw
    hex "02 01 05 05 05 05 05 05 05 05 03 00"  # gkllllllllfw
    hex "00 02 01 05 05 05 05 05 05 03 00 00"  # .gkllllllfw.
    hex "00 02 03 03 05 05 05 05 03 03 00 00"  # .gffllllffw.
    hex "00 00 00 00 03 03 03 03 00 00 00 00"  # ..wwffffww..
    hex "00 00 00 00 00 00 00 00 00 00 00 00"  # ....wwww....
}
resource 'cicn' 11723 "WinRadioDisabledNormal" purgeable {
    long 0 word 0x800C word 0 word 0 word 12 word 12 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0
    # mask
    hex "0F 00"
    hex "3F C0"
    hex "7F E0"
    hex "7F E0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "7F E0"
    hex "7F E0"
    hex "3F C0"
    hex "0F 00"
    # one-bit image
    hex "0F 00"
    hex "3F C0"
    hex "70 80"
    hex "60 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "C0 00"
    hex "60 00"
    hex "40 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "00 00 00 00 02 02 02 02 00 00 00 00"  # ....gggg....
    hex "00 00 02 02 01 01 01 01 02 02 00 00"  # ..ggkkkkgg..
    hex "00 02 01 01 04 04 04 04 01 03 00 00"  # .gkkllllkfw.
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "00 02 03 03 04 04 04 04 03 03 00 00"  # .gffllllffw.
    hex "00 00 00 00 03 03 03 03 00 00 00 00"  # ..wwffffww..
    hex "00 00 00 00 00 00 00 00 00 00 00 00"  # ....wwww....
}
resource 'cicn' 11724 "WinRadioDisabledChecked" purgeable {
    long 0 word 0x800C word 0 word 0 word 12 word 12 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0
    # mask
    hex "0F 00"
    hex "3F C0"
    hex "7F E0"
    hex "7F E0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "7F E0"
    hex "7F E0"
    hex "3F C0"
    hex "0F 00"
    # one-bit image
    hex "0F 00"
    hex "3F C0"
    hex "70 80"
    hex "60 00"
    hex "C6 00"
    hex "CF 00"
    hex "CF 00"
    hex "C6 00"
    hex "60 00"
    hex "40 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "00 00 00 00 02 02 02 02 00 00 00 00"  # ....gggg....
    hex "00 00 02 02 01 01 01 01 02 02 00 00"  # ..ggkkkkgg..
    hex "00 02 01 01 04 04 04 04 01 03 00 00"  # .gkkllllkfw.
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "02 01 04 04 04 02 02 04 04 04 03 00"  # gklllgglllfw
    hex "02 01 04 04 02 02 02 02 04 04 03 00"  # gkllggggllfw
    hex "02 01 04 04 02 02 02 02 04 04 03 00"  # gkllggggllfw
    hex "02 01 04 04 04 02 02 04 04 04 03 00"  # gklllgglllfw
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "00 02 03 03 04 04 04 04 03 03 00 00"  # .gffllllffw.
    hex "00 00 00 00 03 03 03 03 00 00 00 00"  # ..wwffffww..
    hex "00 00 00 00 00 00 00 00 00 00 00 00"  # ....wwww....
}
resource 'cicn' 11725 "WinRadioDisabledMixed" purgeable {
    long 0 word 0x800C word 0 word 0 word 12 word 12 word 0 word 0 long 0
    long 0x00480000 long 0x00480000 word 0 word 8 word 1 word 8 long 0 long 0 long 0
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0 word 2 word 0 word 0 word 12 word 12
    long 0
    # mask
    hex "0F 00"
    hex "3F C0"
    hex "7F E0"
    hex "7F E0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "FF F0"
    hex "7F E0"
    hex "7F E0"
    hex "3F C0"
    hex "0F 00"
    # one-bit image
    hex "0F 00"
    hex "3F C0"
    hex "70 80"
    hex "60 00"
    hex "C0 00"
    hex "DF 80"
    hex "DF 80"
    hex "C0 00"
    hex "60 00"
    hex "40 00"
    hex "00 00"
    hex "00 00"
    # colour table
    long 0 word 0 word 4
    word 0 word 0xFFFF word 0xFFFF word 0xFFFF
    word 1 word 0x0000 word 0x0000 word 0x0000
    word 2 word 0x8080 word 0x8080 word 0x8080
    word 3 word 0xC0C0 word 0xC0C0 word 0xC0C0
    word 4 word 0xE0E0 word 0xE0E0 word 0xE0E0
    # pixels
    hex "00 00 00 00 02 02 02 02 00 00 00 00"  # ....gggg....
    hex "00 00 02 02 01 01 01 01 02 02 00 00"  # ..ggkkkkgg..
    hex "00 02 01 01 04 04 04 04 01 03 00 00"  # .gkkllllkfw.
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "02 01 04 02 02 02 02 02 02 04 03 00"  # gklgggggglfw
    hex "02 01 04 02 02 02 02 02 02 04 03 00"  # gklgggggglfw
    hex "02 01 04 04 04 04 04 04 04 04 03 00"  # gkllllllllfw
    hex "00 02 01 04 04 04 04 04 04 03 00 00"  # .gkllllllfw.
    hex "00 02 03 03 04 04 04 04 03 03 00 00"  # .gffllllffw.
    hex "00 00 00 00 03 03 03 03 00 00 00 00"  # ..wwffffww..
    hex "00 00 00 00 00 00 00 00 00 00 00 00"  # ....wwww....
}
