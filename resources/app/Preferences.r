# The name of the application's preferences file, in the application data folder (item 1),
# and the application's file name, whose extension becomes ".RSR" for the localised resource
# file (item 2).
resource 'STR#' 2 "Application files" purgeable {
    strings { "KzMender Preferences" "KzMender.app" }
}
