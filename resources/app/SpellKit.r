# The spell-check kit: its folder inside the extensions folder, the main kit's bundle name and
# the default language (0x10000, English).
resource 'STR#' 9004 "Spell-check kit" purgeable {
    strings { "Spelling" "KzSpeller" "65536" }
}
