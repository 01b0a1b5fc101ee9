# kz_compile_resources(TARGET name OUTPUT file SOURCES … [DEPENDS …] [INCLUDE_DIRS …])
# Compiles resource texts into one resource file at build time. DEPENDS names files or targets
# that make what the texts include with `file`; INCLUDE_DIRS are searched for those files.
function(kz_compile_resources)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT" "SOURCES;DEPENDS;INCLUDE_DIRS" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_OUTPUT OR NOT ARG_SOURCES)
    message(FATAL_ERROR "kz_compile_resources needs TARGET, OUTPUT and SOURCES")
  endif()
  set(sources)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    list(APPEND sources ${path})
  endforeach()
  set(includes)
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    list(APPEND includes -I ${dir})
  endforeach()
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND kz-rescomp -o ${ARG_OUTPUT} ${includes} ${sources}
    DEPENDS kz-rescomp ${sources} ${ARG_DEPENDS}
    COMMENT "Compiling resources into ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
