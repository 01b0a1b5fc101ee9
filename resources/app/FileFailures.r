# The one line a run ends with when it could not use a file: what could not be done to which
# file (1 to 16), the causes in words (21 to 36, 61 to 63; ^0 stands for a path or a part of the
# file) and the parts of a file where damage was found (41 to 47).
resource 'STR#' 93 "File failures" purgeable {
    strings {
        "Cannot open the structure file"                                   # 1
        "Cannot open the data file"                                        # 2
        "Cannot open the segment"                                          # 3
        "Cannot make the new data file"                                    # 4
        "Cannot write the new data file"                                   # 5
        "Cannot find the structure file"                                   # 6
        "Cannot find the data file"                                        # 7
        "Cannot make the folder"                                           # 8
        "Cannot write the structure file"                                  # 9
        "Cannot write the data file"                                       # 10
        "Cannot make the segment"                                          # 11
        "Cannot read the data file"                                        # 12
        "Cannot compact the data file"                                     # 13
        "Cannot open the structure's companion file"                       # 14
        "Cannot write the new data file's companion"                       # 15
        "Cannot open the data file's companion"                            # 16
        "" "" "" ""                                                        # 17 to 20
        "it does not exist"                                                # 21
        "the folder ^0 does not exist"                                     # 22
        "^0 is not a folder"                                               # 23
        "permission denied"                                                # 24
        "the volume is read-only"                                          # 25
        "the disk is full"                                                 # 26
        "the file is locked"                                               # 27
        "the file is in use"                                               # 28
        "an input/output error"                                            # 29
        "there is not enough memory"                                       # 30
        "the name is not valid"                                            # 31
        "the file is damaged"                                              # 32
        "the file is damaged: it ends inside ^0"                           # 33
        "the file is damaged: ^0 is not valid"                             # 34
        "it is not a regular file"                                         # 35
        "it cannot be used"                                                # 36
        "" "" "" ""                                                        # 37 to 40
        "its header"                                                       # 41
        "its segment table"                                                # 42
        "its table directory"                                              # 43
        "its index table"                                                  # 44
        "its segment number"                                               # 45
        "its resource map"                                                 # 46
        "its settings record"                                              # 47
        "" "" "" "" "" "" "" "" "" "" "" "" ""                             # 48 to 60
        "it belongs to another structure"                                  # 61
        "it is not a data file"                                            # 62
        "it is of another version"                                         # 63
    }
}
