# Names of the application's companion folders; an empty item takes the built-in name where
# there is one (items 1, 2, 5, 10 and 12).
resource 'STR#' 10135 "Folder names" purgeable {
    strings {
        "MacKZX"        # 1: Mac plug-ins, in the structure's folder
        "WinKZX"        # 2: Windows plug-ins, in the structure's folder
        ""              # 3
        ""              # 4
        "Kz Extensions" # 5: extensions, beside the application's folder
        ""              # 6
        ""              # 7
        ""              # 8
        ""              # 9
        "Kz"            # 10: the application data folder, in Application Support
        ""              # 11
        "Components"    # 12: components, in the extensions folder
        ""              # 13
        "Favorites"     # 14: favourite server files, in the application data folder
        "Extras"        # 15: extras, in the structure's folder
        "Preferences"   # 16: marks a usable application data folder
    }
}
