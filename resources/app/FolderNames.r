# Names of the application's companion folders; an empty item takes the built-in name.
resource 'STR#' 10135 "Folder names" purgeable {
    strings { "MacKZX" "WinKZX" "" "" "Kz Extensions" }
}
