# The texts of the form definitions.

# Item 88: the name of a new form's layer, "^" standing for its number 1 to 10.
resource 'STR#' 374 "Form design texts" purgeable {
    strings {
        "" "" "" "" "" "" "" "" "" ""  # 1 to 10
        "" "" "" "" "" "" "" "" "" ""  # 11 to 20
        "" "" "" "" "" "" "" "" "" ""  # 21 to 30
        "" "" "" "" "" "" "" "" "" ""  # 31 to 40
        "" "" "" "" "" "" "" "" "" ""  # 41 to 50
        "" "" "" "" "" "" "" "" "" ""  # 51 to 60
        "" "" "" "" "" "" "" "" "" ""  # 61 to 70
        "" "" "" "" "" "" "" "" "" ""  # 71 to 80
        "" "" "" "" "" "" ""  # 81 to 87
        "Layer ^"                                                          # 88
    }
}

# The base names of new objects, followed by a running number: 33 field, 34 rectangle,
# 35 static text, 36 line, 37 variable object, 38 picture, 39 subform, 40 matrix, 41 oval,
# 42 rounded rectangle, 43 group, 44 group box; 67 the variable of a new variable object; 70 the
# alert of a form whose fields outside the database were dropped as it was loaded.
# Items 24 to 29 name the border and line styles the looks offer: shapes list 24 to 26, frames
# 27 to 29 then 25 and 26, buttons 27 alone.
resource 'STR#' 803 "Object names" purgeable {
    strings {
        "" "" "" "" "" "" "" "" "" ""  # 1 to 10
        "" "" "" "" "" "" "" "" "" ""  # 11 to 20
        "" "" ""                       # 21 to 23
        "Plain" "Raised" "Sunken"      # 24 to 26
        "Automatic" "None" "Dotted"    # 27 to 29
        ""                             # 30
        "" ""  # 31 to 32
        "Field" "Rectangle" "Text" "Line" "Variable" "Picture" "Subform" "Matrix"  # 33 to 40
        "Oval" "Rounded Rectangle" "Group" "Group Box"                             # 41 to 44
        "" "" "" "" "" "" "" "" "" ""  # 45 to 54
        "" "" "" "" "" "" "" "" "" ""  # 55 to 64
        "" ""  # 65 to 66
        "Variable"                                                         # 67
        "" ""                                                              # 68 to 69
        "Fields of tables or fields that are not in the database were removed from the form." # 70
    }
}
