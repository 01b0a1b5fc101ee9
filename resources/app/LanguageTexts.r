# The texts and characters that the language's value conversions and number formats read.

# The display format characters: drop, pad and fill placeholders, keep placeholder, decimal
# point (replaced at start by the system's separator), section separator, pad character, the
# mark of the special formats, an unused byte, and the minus of two-byte scripts.
resource 'COM#' 8 "Format characters" {
    hex "23 5E 2A 30 2E 3B 20 26 00 2D"  # # ^ * 0 . ; space & (none) -
}

# The language's words: item n is the name of built-in command n (an empty item: no command of
# that number); 214 and 215, the commands that answer true and false, are also the boolean words.
resource 'STR#' 8 "Language words" {
    strings {
        "Field Sum" "Field Average" "Field Maximum" "Field Minimum" "" "" "" "Integer Part" "Decimal Part" "Value To Text"  # 1 to 10
        "Text To Number" "Text Part" "To Upper Case" "To Lower Case" "Find In Text" "Text Length" "Sine" "Cosine" "Tangent" "Arc Tangent"  # 11 to 20
        "Exponential" "Natural Log" "Day Of Date" "Month Of Date" "Year Of Date" "Field Standard Deviation" "Field Variance" "Field Sum Of Squares" "In Entry Phase" "In Exit Phase"  # 21 to 30
        "In Validation Phase" "Field Changed" "Today" "Negation" "" "" "" "Refuse Entry" "" "Run Form As Dialog"  # 31 to 40
        "Show Alert" "" "" "" "" "" "" "" "" ""  # 41 to 50
        "" "" "" "" "" "" "" "" "" ""  # 51 to 60
        "" "" "" "" "" "" "" "" "" ""  # 61 to 70
        "" "" "" "" "" "" "" "" "" ""  # 71 to 80
        "" "Is Undefined" "Records In Table" "" "" "" "" "Show Message" "Clear Variable" "Character Of Code"  # 81 to 90
        "Code Of Character" "" "Toggle Object State" "Round To Places" "Truncate To Places" "" "" "Whole Remainder" "Absolute Value" "Random Number"  # 91 to 100
        "" "Text To Date" "" "" "" "" "" "" "" ""  # 101 to 110
        "" "In Header Phase" "In Detail Phase" "Weekday Of Date" "" "" "" "" "" ""  # 111 to 120
        "" "" "" "" "" "" "" "" "" ""  # 121 to 130
        "" "" "" "" "" "" "" "" "" ""  # 131 to 140
        "" "" "" "" "" "" "" "" "" ""  # 141 to 150
        "Beep" "Application Kind" "Open Process Window" "Close Process Window" "Install Error Method" "Quiet Stop" "No Operation" "Empty Step" "Delete Document" "Erase Window"  # 151 to 160
        "Place Message Cursor" "Ask Confirmation" "Ask For Text" "Set Object Font" "Set Object Font Size" "Set Object Style" "" "" "" ""  # 161 to 170
        "Start Compiled Process" "" "" "Redraw Objects" "Suppress Progress" "" "" "Time Of Day" "Text To Time" "Time To Text"  # 171 to 180
        "Allow Progress" "Current User Name" "" "" "" "Change Password" "Screen Usable Width" "Screen Usable Height" "" "Install Event Method"  # 181 to 190
        "In Break Phase" "Enable Object" "Disable Object" "Set Object Title" "" "" "" "" "" ""  # 191 to 200
        "Last Subrecord" "" "" "" "" "Focus Next Object" "" "" "Read Selection" "Set Selection"  # 201 to 210
        "" "" "Set Window Title" "True" "False" "" "" "Fixed String Array" "Real Array" "Integer Array"  # 211 to 220
        "Long Array" "Text Array" "Boolean Array" "Date Array" "" "Copy Array" "Insert Elements" "Delete Elements" "Sort Array" "Find Element"  # 221 to 230
        "Insert In Text" "Remove From Text" "Replace In Text" "Overwrite In Text" "Set Entry Filter" "Set Display Format" "Set Choice List" "Set Object Enterable" "" ""  # 231 to 240
        "" "" "" "" "" "" "Go To Page" "Next Page" "Previous Page" "Go To First Page"  # 241 to 250
        "Go To Last Page" "Table Pointer" "Field Pointer" "Table Count" "Field Count" "Name Of Table" "Name Of Field" "Field Properties" "Parameter Count" ""  # 251 to 260
        "" "" "" "Open Document" "Append To Document" "Create Document" "Close Document" "Set Tick Setting" "Cancel Form" "Accept Form"  # 261 to 270
        "Set Object Colour" "" "Record In Set" "Element Count" "" "Current Form Page" "" "Object Data Source" "Picture Array" "Pointer Array"  # 271 to 280
        "" "Declare Long" "Declare Integer" "Declare Text" "Declare Real" "Declare Picture" "List From Arrays" "Arrays From List" "" "Play Sound"  # 281 to 290
        "" "" "Declare Fixed String" "Boolean Of Handle" "Type Of" "" "" "Area Setup" "" ""  # 291 to 300
        "Declare Pointer" "" "" "Pointer From Name" "Declare Boolean" "Declare Time" "Declare Date" "Running Object Pointer" "" ""  # 301 to 310
        "" "" "" "" "Is Nil Pointer" "" "" "" "" ""  # 311 to 320
        "" "" "" "" "" "" "" "In Outside Call" "Request Outside Call" ""  # 321 to 330
        "" "" "" "" "" "" "" "" "" ""  # 331 to 340
        "" "" "" "" "" "In Activation" "In Deactivation" "" "" ""  # 341 to 350
        "" "Declare Whole" "" "Declare Long Long" "Compress Picture" "Picture Size" "Read Picture Document" "Write Picture Document" "Compress Picture Document" "Transliterate Text"  # 351 to 360
        "" "" "" "" "System Information" "Check Resource Code" "Set Object Look" "" "" ""  # 361 to 370
        "" "" "" "" "New Hierarchical List" "Append List Item" "Free List" "Read List Item" "Selected List Item" "List Row Count"  # 371 to 380
        "Select List Position" "Redraw List" "Load List" "Save List" "Change List Item" "Set List Item Properties" "Set List Properties" "Current Form Event" "Set Keystroke" "Current Keystroke"  # 381 to 390
        "Sort List" "Set Default Century" "Shift Date" "Resolve Pointer" "" "" "" "" "" "Clipboard Data Size"  # 391 to 400
        "Read Clipboard Data" "Empty Clipboard" "Put Clipboard Data" "" "" "" "" "" "" ""  # 401 to 410
        "" "" "" "" "" "" "" "" "" ""  # 411 to 420
        "" "" "" "" "" "" "" "" "" ""  # 421 to 430
        "" "" "Show Tool Bar" "Hide Tool Bar" "Show Window" "Hide Window" "Screen Count" "Screen Rectangle" "Screen Depth" "Menu Bar Height"  # 431 to 440
        "Main Screen" "Window List" "Read Window Rectangle" "Set Window Rectangle" "Window Kind" "Window Process" "Front Window" "Next Window" "Window At Point" "Window Title"  # 441 to 450
        "" "Drag Window Under Mouse" "Zoom Window Out" "Zoom Window In" "" "Redraw Window" "Picture Properties" "Tick Count" "Milliseconds" "Font List"  # 451 to 460
        "Font Number" "Font Name" "Mac To Windows Text" "Windows To Mac Text" "Post Key" "Post Click" "Post Event" "Mouse State" "Set Cursor" "Look Setting"  # 461 to 470
        "Volume Names" "Volume Space" "Folder Names" "Document Names" "Create Folder" "Path Kind" "Read Document Properties" "Set Document Properties" "Document Size" "Set Document Size"  # 471 to 480
        "Document Position" "Set Document Position" "Computer Name" "Login Name" "Host Folder Path" "Temporary Folder Path" "Special Folder Path" "System Query" "Structure Path" "Segment Path"  # 481 to 490
        "Application Path" "Runs Compiled" "Version Stamp" "Platform Code" "" "Create Resource File" "Open Resource File" "Close Resource File" "Resource Types" "Resource List"  # 491 to 500
        "Delete Resource" "Read Picture Resource" "Write Picture Resource" "Read Text Resource" "Write Text Resource" "Read String Resource" "Write String Resource" "Read Resource Data" "Write Resource Data" "String List Item"  # 501 to 510
        "Read String List" "Write String List" "Resource Name" "Rename Resource" "Resource Attributes" "Set Resource Attributes" "Picture From Icon" "" "" ""  # 511 to 520
        "Put Clipboard Picture" "Read Clipboard Picture" "Put Clipboard Text" "Clipboard Text" "Document To BLOB" "BLOB To Document" "Segment Paths" "Document Type" "Document Creator" "Set Document Type"  # 521 to 530
        "Set Document Creator" "Variable To BLOB" "BLOB To Variable" "Compress BLOB" "Expand BLOB" "BLOB Compression Info" "Set Screen Depth" "Language Word" "Square Root" "Move Document"  # 531 to 540
        "Copy Document" "Pop Up Menu" "Shift Down" "Control Down" "Option Down" "Command Down" "Caps Lock Down" "Integer To BLOB" "BLOB To Integer" "Long To BLOB"  # 541 to 550
        "BLOB To Long" "Real To BLOB" "BLOB To Real" "Text To BLOB" "BLOB To Text" "List To BLOB" "BLOB To List" "Copy BLOB Bytes" "Insert BLOB Bytes" "Delete BLOB Bytes"  # 551 to 560
        "Remove From Set" "Command Key Down" "Option Key Down" "Picture Library List" "Library Picture" "" "" "" "" ""  # 561 to 570
        "" "" "" "" "" "" "" "" "" ""  # 571 to 580
        "" "" "" "" "" "" "" "" "" ""  # 581 to 590
        "" "" "" "" "" "" "" "" "" ""  # 591 to 600
        "" "" "Set Object Visible" "Declare BLOB" "BLOB Size" "Set BLOB Size" "Drag Source" "Drop Position" "User List" "Group List"  # 601 to 610
        "Read User" "Write User" "Read Group" "Write Group" "Delete User" "Is Unknown User" "" "" "" ""  # 611 to 620
        "Is Valid List" "" "Set Real Tolerance" "Delete List Item" "Insert List Item" "Copy List" "Running Table Pointer" "Set Object RGB Colours" "List Item Position" "Select List Reference"  # 621 to 630
        "Read List Item Properties" "Read List Properties" "List Item Parent" "" "Set Process Variables" "" "" "Check Password" "" ""  # 631 to 640
        "" "" "" "" "Set Form Timer" "" "" "" "" ""  # 641 to 650
        "" "" "" "" "Text Being Typed" "" "" "" "" ""  # 651 to 660
        "" "" "Objects Rectangle" "Move Object" "" "" "" "" "" ""  # 661 to 670
        "" "" "" "" "" "" "" "" "" ""  # 671 to 680
        "" "" "" "" "" "" "" "" "" ""  # 681 to 690
        "" "" "" "" "" "" "" "" "" ""  # 691 to 700
        "" "" "" "Error Method Name" "Event Method Name" "Set Object Justification" "Object Justification" "Printing Area Value" "" ""  # 701 to 710
        "" "Secondary Click" "Contextual Click" "Always False" "" "Data File Locked" "Object Best Size" "Sort Arrays Together" "" ""  # 711 to 720
        "" "" "" "" "" "" "" "" "" ""  # 721 to 730
        "" "" "" "" "" "" "" "" "" ""  # 731 to 740
        "" "" "" "" "" "" "" "" "" ""  # 741 to 750
        "" "" "" "" "" "" "" "" "" ""  # 751 to 760
        "" "" "" "" "" "" "" "" "" ""  # 761 to 770
        "" "" "" "" "" "" "" "" "" ""  # 771 to 780
        "" "" "" "" "Printer Page Sizes" "" "Choose Printer" "Current Printer" "Printer List" ""  # 781 to 790
        "" "" "" "" "" "" "" "" "" ""  # 791 to 800
        "" "" "Visible Tables" "Visible Fields" "" "" "Check Form Texts" "Check Form Text" "Check Form" "Check Form Label"  # 801 to 810
        "" "Add Text Pair" "" "" "" "" "" "" "" ""  # 811 to 820
        "" "" "" "" "" "Structure User Setting" "Current Form Window" "" "List Box Insert Column" "List Box Delete Columns"  # 821 to 830
        "List Box Row Count" "List Box Arrays" "List Box Set Column Width" "List Box Column Width" "List Box Set Row Height" "List Box Row Height" "List Box Second Cells" "" "" ""  # 831 to 840
        "List Box Grid Lines" "List Box Grid Colour" "Object Scroll Bars" "List Box First Cells" "Set Plug-in Group" "Plug-in Group" "Plug-in List" "" "" ""  # 841 to 850
        "" "" "" "" "" "" "" "" "" ""  # 851 to 860
        "" "" "" "" "" "" "" "" "" "Move Focus To"  # 861 to 870
        "" "" "" "" "" "" "" "" "" "Inert Text Call"  # 871 to 880
        "Inert Data Call" "" "" "" "" "" "" "" "" "Resize Form Window"  # 881 to 890
        "Set Form Size" "Set Form Width Resizing" "Set Form Height Resizing" "Object Display Format" "" "" "Current List Row" "Form Objects List" "Read Relation Switches" "Check Spelling"  # 891 to 900
        "" "Store Selection As Set" "" "Spelling Language" "Choose Documents" "Scroll Object To" "Count Equal Elements" "" "Serial Port List" "Clear OK"  # 901 to 910
        "Append Element" "List Box Select Row" "List Box Insert Row" "List Box Delete Row" "List Box Selection Size" "List Box Sort" "List Box Property" "" "Set Relation Overrides" "Read Relation Overrides"  # 911 to 920
        "" "Show In Finder" "" "" "" "" "" "Empty Answer" "" ""  # 921 to 930
        "" "" "" "" "" "" "" "" "" ""  # 931 to 940
        "" "" "" "" "" "" "" "" "" ""  # 941 to 950
        "" "" "" "" "" "" "" "" "" ""  # 951 to 960
        "" "" "" "" "" "" "" "" "" ""  # 961 to 970
        "List Box Current Cell"  # 971 to 971
    }
}

# The language's special characters: item 3 starts with the wildcard of two-byte scripts.
resource 'STR#' 106 "Language characters" {
    strings { "" "" "@" }
}

# Time words: after an hour, a minute and a second count below 2, then of 2 and more; the time
# separator; the morning and afternoon words; the afternoon word looked for in a time text.
resource 'STR#' 149 "Time words" {
    strings {
        " hour " " minute " " second" " hours " " minutes " " seconds" ":" " AM" " PM" "PM"
    }
}

# Dates of formats 5 and above: the day and month names in 16 bytes each, then the day's name
# left out, the day before the month, no leading zero, names cut to 3 characters, and the
# separators before everything, after the day's name, after the day, after the month and after
# the year. "7 April 2004".
resource 'itl1' 2000 "Application dates" {
    pstring "Sunday"  hex "00 00 00 00 00 00 00 00 00"
    pstring "Monday"  hex "00 00 00 00 00 00 00 00 00"
    pstring "Tuesday"  hex "00 00 00 00 00 00 00 00"
    pstring "Wednesday"  hex "00 00 00 00 00 00"
    pstring "Thursday"  hex "00 00 00 00 00 00 00"
    pstring "Friday"  hex "00 00 00 00 00 00 00 00 00"
    pstring "Saturday"  hex "00 00 00 00 00 00 00"
    pstring "January"  hex "00 00 00 00 00 00 00 00"
    pstring "February"  hex "00 00 00 00 00 00 00"
    pstring "March"  hex "00 00 00 00 00 00 00 00 00 00"
    pstring "April"  hex "00 00 00 00 00 00 00 00 00 00"
    pstring "May"  hex "00 00 00 00 00 00 00 00 00 00 00 00"
    pstring "June"  hex "00 00 00 00 00 00 00 00 00 00 00"
    pstring "July"  hex "00 00 00 00 00 00 00 00 00 00 00"
    pstring "August"  hex "00 00 00 00 00 00 00 00 00"
    pstring "September"  hex "00 00 00 00 00 00"
    pstring "October"  hex "00 00 00 00 00 00 00 00"
    pstring "November"  hex "00 00 00 00 00 00 00"
    pstring "December"  hex "00 00 00 00 00 00 00"
    byte 255  byte 0  byte 0  byte 3  # no day name, the day before the month
    hex "00 00 00 00"
    hex "20 00 00 00"
    hex "20 00 00 00"
    hex "20 00 00 00"
    hex "00 00 00 00"
    word 0  word 0
}
