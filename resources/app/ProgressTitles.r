# The default titles of the progress thermometer by the kind of operation that opens it (the
# other items of these lists belong to the operations themselves).

# Kind 6: an ordered walk of an index.
resource 'STR#' 58 "Ordering" purgeable {
    strings {
        "Ordering records"                                                  # 1
    }
}

# Kinds 7 (a query's scan), 8 and 22 (searches), 25 (reordering) and 27 (deletions).
resource 'STR#' 25 "Record operations" purgeable {
    strings {
        "" "" "" ""
        "Searching records"                                                 # 5
        "Searching by index"                                                # 6
        "" "" "" "" "" "" "" "" "" "" "" "" ""
        "Reordering records"                                                # 20
        "Deleting records"                                                  # 21
    }
}

# Kind 10: a formula applied to a selection.
resource 'STR#' 39 "Formulas" purgeable {
    strings {
        "" "" "" "" "" ""
        "Applying the formula"                                              # 7
    }
}

# Kind 15: an export.
resource 'STR#' 101 "Export" purgeable {
    strings {
        "" "" "" "" "" "" "" ""
        "Exporting records"                                                 # 9
    }
}

# Kinds 18 and 19: an import and its checks.
resource 'STR#' 138 "Import" purgeable {
    strings {
        "" "" "" ""
        "Importing records"                                                 # 5
        ""
        "Checking the imported records"                                     # 7
    }
}

# Kind 23: relating selections.
resource 'STR#' 175 "Relations" purgeable {
    strings {
        ""
        "Relating records"                                                  # 2
    }
}

# Kind 21: a query.
resource 'STR#' 178 "Queries" purgeable {
    strings {
        ""
        "Querying records"                                                  # 2
    }
}

# Kind 24: a report.
resource 'STR#' 2000 "Reports" purgeable {
    strings {
        "" "" "" ""
        "Printing the report"                                               # 5
    }
}
