# The message alerts' own resources.

# Why the current record of a table cannot be changed.
resource 'STR#' 176 "Record in use" {
    strings {
        ""
        "This table is read only: its record cannot be changed."
        "This record is being changed by another process:"
        "This record no longer exists."
    }
}

# Deleting records from a list.
resource 'STR#' 154 "Record deletion" {
    strings {
        "Some of the records could not be deleted."
        "This record is in use and cannot be deleted."
    }
}

# Entering records from a list.
resource 'STR#' 160 "Record entry" {
    strings {
        "This table has no form to show its records."
        "You are not allowed to create records in the related table."
        ""
        ""
        "You are not allowed to add records to this table."
        "You are not allowed to add, change or delete the records of this list."
    }
}

# Confirming the deletion of records: item 10 several records, item 11 one record.
resource 'STR#' 27 "Record deletion confirmation" {
    strings {
        "" "" "" "" "" "" "" "" ""
        "Do you really want to delete the selected records?"
        "Do you really want to delete this record?"
    }
}

# Not enough stack: one button (item 1, the default) and the message.
resource 'DLOG' 999 "Stack" purgeable {
    word 40  word 40  word 150  word 420   # bounds: top, left, bottom, right
    word 1                                  # procID: plain dialog box
    byte 1  byte 0                          # visible
    byte 0  byte 0                          # no close box
    long 0                                  # refCon
    word 999                                # item list
    pstring ""  byte 0                      # no title; the length byte padded to even
    word 0x300A                             # alert position on the main screen
}
resource 'DITL' 999 "Stack" purgeable {
    word 1                                  # two items
    # 1: the OK button
    long 0  word 78  word 300  word 98  word 368  byte 4
    pstring "OK"
    # 2: the message
    long 0  word 12  word 20  word 66  word 368  byte 136   # static text, disabled
    pstring "The process has run out of stack space, so the operation was stopped."  byte 0
}

# The note alert of a message shown by the system: the message as ^0 and the default button.
resource 'ALRT' 998 "Note" purgeable {
    word 40  word 40  word 150  word 420   # bounds
    word 998                                # item list
    word 0x5555                             # stages: item 1 the default, sound 1, shown
    word 0x300A                             # alert position on the main screen
}
resource 'DITL' 998 "Note" purgeable {
    word 1                                  # two items
    # 1: the OK button
    long 0  word 78  word 300  word 98  word 368  byte 4
    pstring "OK"
    # 2: the message
    long 0  word 12  word 70  word 66  word 368  byte 136   # static text, disabled
    pstring "^0"
}

# A form the current user may not open.
resource 'STR#' 56 "Form access" {
    strings {
        "" "" "" ""
        "You are not allowed to use this form. "
        "Ask the administrator of the database for access."
    }
}

# Refusals of a typed value by the object's constraints: item 1 a list, 2 and 3 a number or time
# above its maximum or below its minimum, 4 and 5 a date after its maximum or before its minimum;
# "^" stands for the limit.
resource 'STR#' 122 "Entry limits" purgeable {
    strings {
        "This value is not allowed."
        "The value must not be greater than ^."
        "The value must not be less than ^."
        "The date must not be after ^."
        "The date must not be before ^."
    }
}

# Item 7: a typed date that is no valid date.
resource 'STR#' 14 "Date entry" purgeable {
    strings { "" "" "" "" "" "" "Enter a valid date." }
}

# Item 2: a typed time that is no valid time.
resource 'STR#' 132 "Time entry" purgeable {
    strings { "" "Enter a valid time." }
}

# Item 2: the plain text of a value that has no text of its own (a number, a date, a picture),
# whose first character such a value puts into one character of a text.
# Item 4: a value another record already holds in the unique field "^".
resource 'STR#' 24 "Unique values" purgeable {
    strings { "" "?" "" "The value of the field ^ is already used by another record." }
}

# An empty mandatory value: item 1, the field's name, item 2, the table (item 4 and the table's
# name in brackets) or the subtable (item 3 and its name), item 5.
resource 'STR#' 146 "Mandatory values" purgeable {
    strings {
        "The field "
        " "
        "of the subtable "
        "of the table "
        " is mandatory."
    }
}
