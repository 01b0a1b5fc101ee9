# The two labels of a boolean field whose format gives none: its first and its second radio
# button.
resource 'STR#' 145 "Boolean labels" purgeable {
    strings { "True" "False" }
}
