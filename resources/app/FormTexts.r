# The texts of the form definitions.

# Item 88: the name of a new form's layer, "^" standing for its number 1 to 10.
resource 'STR#' 374 "Form editor texts" purgeable {
    strings {
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "Layer ^"
    }
}

# Item 67: the text a new variable object's default name begins with, before its running number.
resource 'STR#' 803 "Form object texts" purgeable {
    strings {
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
        "" "" "" "" "" "" "" "" "Variable"
    }
}
