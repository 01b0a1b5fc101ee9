# The name of the application's preferences file, in the application data folder.
resource 'STR#' 2 "Preferences file" purgeable {
    strings { "KzMender Preferences" }
}
