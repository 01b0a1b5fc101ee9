# kz_add_bundle(target [PLUGIN_API] [PRODUCT] [BUNDLE_NAME name] SOURCES … [RESOURCES …] [LIBS …])
# builds a plug-in bundle <name>.bundle; the name defaults to the target's, since a target's name
# cannot hold the spaces that a plug-in's may. The bundle holds Contents/Info.plist naming the
# executable, Contents/MacOS/<name> (a shared object exporting only its entry point, importing
# nothing from the host) and, when resource sources are given, Contents/Resources/<name>.rsrc
# compiled from them (the loader leaves out a bundle without one). PLUGIN_API links the plug-in
# API library, whose entry point calls the bundle's PluginMain.
#
# A PRODUCT bundle goes into the build tree's application bundle, KzMender.app/Contents/Plugins,
# where the host loads its plug-ins at start-up; any other bundle is the tests' own and goes into
# ${KZ_BUNDLES_DIR}, which nothing scans.
set(KZ_BUNDLES_DIR ${CMAKE_BINARY_DIR}/bundles)
function(kz_add_bundle target)
  cmake_parse_arguments(ARG "PLUGIN_API;PRODUCT" "BUNDLE_NAME" "SOURCES;RESOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kz_add_bundle(${target}) needs SOURCES")
  endif()
  set(name "${target}")
  if(ARG_BUNDLE_NAME)
    set(name "${ARG_BUNDLE_NAME}")
  endif()
  if(ARG_PRODUCT)
    if(NOT KZ_APP_BUNDLE)
      message(FATAL_ERROR "kz_add_bundle(${target} PRODUCT) comes after the application bundle's place is set")
    endif()
    set(bundle "${KZ_APP_BUNDLE}/Contents/Plugins/${name}.bundle")
  else()
    set(bundle "${KZ_BUNDLES_DIR}/${name}.bundle")
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME "${name}"
    LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/MacOS"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden)
  target_link_libraries(${target} PRIVATE kz_plugin_api_types ${ARG_LIBS})
  if(ARG_PLUGIN_API)
    target_link_libraries(${target} PRIVATE kz_plugin_api)
  endif()
  file(WRITE "${bundle}/Contents/Info.plist"
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<plist version=\"1.0\">
<dict>
  <key>CFBundleExecutable</key>
  <string>${name}</string>
  <key>CFBundleName</key>
  <string>${name}</string>
</dict>
</plist>
")
  if(ARG_RESOURCES)
    kz_compile_resources(TARGET ${target}_resources
      OUTPUT "${bundle}/Contents/Resources/${name}.rsrc"
      SOURCES ${ARG_RESOURCES})
    add_dependencies(${target} ${target}_resources)
  endif()
endfunction()
