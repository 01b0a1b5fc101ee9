# The command-line tools start often and do little: what the loader does before main counts.
# A position-independent program carries one relocation entry for each of its tens of thousands
# of pointers; packed relative relocations (DT_RELR) store them in a bitmap a few kilobytes
# long, so the loader reads far less of the file at each start. Used where the linker and the
# C library support it.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KZ_LINKER_PACKS_RELATIVE_RELOCS)

function(kz_link_for_quick_start target)
  if(KZ_LINKER_PACKS_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE "-Wl,-z,pack-relative-relocs")
  endif()
endfunction()
