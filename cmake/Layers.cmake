# One static library per layer of the program, linked in the layer order. Each library shows its users only its
# own folders (through a view of symbolic links in the build tree), so a source that includes a header of a layer
# above its own fails to compile; and each layer is linked once as a whole archive against the layers below it
# alone, so a definition it takes from a layer above fails to link. Every folder's sources are globbed, so a file
# added to a folder is built with its layer.

set(dorvelin_views "${CMAKE_BINARY_DIR}/layers")
file(REMOVE_RECURSE "${dorvelin_views}")

# dorvelin_layer(TARGET [FOLDERS folder...] [TOP_OF folder] [SOURCES extra...] [EXCLUDE source...]): FOLDERS are
# whole folders of the layer; TOP_OF a folder whose files at its top only belong to the layer, its subfolders being
# layers of their own; EXCLUDE sources of those folders built elsewhere.
function(dorvelin_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TOP_OF" "FOLDERS;SOURCES;EXCLUDE")
  set(view "${dorvelin_views}/${target}")
  set(sources ${arg_SOURCES})
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${found})
    get_filename_component(parent "${view}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${view}/${folder}" SYMBOLIC)
  endforeach()
  if(arg_TOP_OF)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${arg_TOP_OF}/*.cpp")
    list(APPEND sources ${found})
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${arg_TOP_OF}/*.h")
    file(MAKE_DIRECTORY "${view}/${arg_TOP_OF}")
    foreach(header IN LISTS headers)
      get_filename_component(name "${header}" NAME)
      file(CREATE_LINK "${header}" "${view}/${arg_TOP_OF}/${name}" SYMBOLIC)
    endforeach()
  endif()
  foreach(excluded IN LISTS arg_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_SOURCE_DIR}/${excluded}")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${view}")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${DORVELIN_WARNINGS}>)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${view}")
  endif()
  set_property(GLOBAL APPEND PROPERTY DORVELIN_LAYERS ${target})
endfunction()

# Almost every source above the platform sees the signals through the controls; parsing them once for all the
# layers that use them, instead of once per source, is most of a two-core build's saving.
set(dorvelin_common_headers <boost/signals2.hpp> <algorithm> <functional> <memory> <string> <vector>)
function(dorvelin_share_precompiled_headers)
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM dorvelin_gui)
  endforeach()
endfunction()

# From the bottom up.
dorvelin_layer(dorvelin_base FOLDERS base)
target_link_libraries(dorvelin_base INTERFACE Boost::boost)
target_compile_definitions(dorvelin_base INTERFACE BOOST_BIND_GLOBAL_PLACEHOLDERS)

# The platform: what its subfolders share at its top, then one library per subsystem.
dorvelin_layer(dorvelin_platform TOP_OF platform)
target_link_libraries(dorvelin_platform PRIVATE SDL2::SDL2)

dorvelin_layer(dorvelin_platform_files FOLDERS platform/files)
target_link_libraries(dorvelin_platform_files PRIVATE dorvelin_platform)

dorvelin_embed_resources(embedded_sources ${CMAKE_SOURCE_DIR}/resources)
dorvelin_layer(dorvelin_platform_resources FOLDERS platform/resources SOURCES ${embedded_sources})
target_link_libraries(dorvelin_platform_resources PUBLIC dorvelin_platform)

dorvelin_layer(dorvelin_platform_log FOLDERS platform/log)
target_link_libraries(dorvelin_platform_log PRIVATE dorvelin_platform)

dorvelin_layer(dorvelin_platform_text FOLDERS platform/text)
target_link_libraries(dorvelin_platform_text PUBLIC dorvelin_platform PRIVATE Freetype::Freetype Fontconfig::Fontconfig)

dorvelin_layer(dorvelin_platform_print FOLDERS platform/print)
target_link_libraries(dorvelin_platform_print PUBLIC dorvelin_platform_text
  PRIVATE dorvelin_platform Cups::Cups PkgConfig::CAIRO Freetype::Freetype Fontconfig::Fontconfig)

dorvelin_layer(dorvelin_platform_audio FOLDERS platform/audio)
target_link_libraries(dorvelin_platform_audio PUBLIC dorvelin_platform Threads::Threads PRIVATE SDL2::SDL2)

dorvelin_layer(dorvelin_platform_window FOLDERS platform/window)
target_link_libraries(dorvelin_platform_window PUBLIC dorvelin_platform Threads::Threads
  PRIVATE dorvelin_platform_audio dorvelin_platform_resources SDL2::SDL2 PNG::PNG X11::X11)

dorvelin_layer(dorvelin_platform_render FOLDERS platform/render)
target_link_libraries(dorvelin_platform_render PUBLIC dorvelin_platform
  PRIVATE dorvelin_platform_window SDL2::SDL2)

dorvelin_layer(dorvelin_platform_headless FOLDERS platform/headless)
target_link_libraries(dorvelin_platform_headless PUBLIC dorvelin_platform dorvelin_platform_window
  PRIVATE dorvelin_platform_render SDL2::SDL2)

dorvelin_layer(dorvelin_sound FOLDERS sound)
target_link_libraries(dorvelin_sound PUBLIC dorvelin_base dorvelin_platform dorvelin_platform_audio Threads::Threads
  dorvelin_platform_resources PRIVATE dorvelin_platform_files dorvelin_platform_window PkgConfig::VORBIS)

dorvelin_layer(dorvelin_graphics FOLDERS graphics)
target_link_libraries(dorvelin_graphics PUBLIC dorvelin_sound dorvelin_platform dorvelin_platform_render
  dorvelin_platform_text PRIVATE dorvelin_platform_window dorvelin_platform_files dorvelin_platform_resources
  JPEG::JPEG PNG::PNG PkgConfig::AGG agg_pic)

dorvelin_layer(dorvelin_gui FOLDERS gui)
target_link_libraries(dorvelin_gui PUBLIC dorvelin_base dorvelin_platform
  PRIVATE dorvelin_graphics dorvelin_platform_resources dorvelin_platform_window)
target_precompile_headers(dorvelin_gui PRIVATE ${dorvelin_common_headers})

dorvelin_layer(dorvelin_media FOLDERS media)
target_link_libraries(dorvelin_media PUBLIC dorvelin_gui PkgConfig::THEORA PkgConfig::OGG
  PRIVATE dorvelin_graphics dorvelin_platform dorvelin_platform_resources dorvelin_platform_window)

dorvelin_layer(dorvelin_xml FOLDERS xml)
target_link_libraries(dorvelin_xml PUBLIC XercesC::XercesC)

dorvelin_layer(dorvelin_vfs FOLDERS vfs)
target_link_libraries(dorvelin_vfs PUBLIC dorvelin_gui XercesC::XercesC
  PRIVATE dorvelin_xml dorvelin_graphics dorvelin_platform dorvelin_platform_resources dorvelin_platform_window)

dorvelin_layer(dorvelin_exercise FOLDERS exercise)
target_link_libraries(dorvelin_exercise PUBLIC dorvelin_base dorvelin_gui dorvelin_platform_print Threads::Threads
  dorvelin_platform_text dorvelin_xml
  PRIVATE dorvelin_vfs dorvelin_media dorvelin_graphics dorvelin_platform dorvelin_platform_files
  dorvelin_platform_log dorvelin_platform_resources dorvelin_platform_window)

# The application without its entry point, so tests drive the real code.
dorvelin_layer(dorvelin_app FOLDERS app EXCLUDE app/main.cpp)
target_link_libraries(dorvelin_app PUBLIC dorvelin_gui dorvelin_platform_window
  PRIVATE dorvelin_exercise dorvelin_graphics dorvelin_platform dorvelin_platform_resources)

dorvelin_share_precompiled_headers(dorvelin_sound dorvelin_graphics dorvelin_media dorvelin_vfs dorvelin_exercise
  dorvelin_app)

# The programs beside the layers (tests, benchmarks, fuzz targets, development tools) reach into every layer and
# the libraries under them, from the source root.
add_library(dorvelin_core INTERFACE)
target_include_directories(dorvelin_core INTERFACE ${CMAKE_SOURCE_DIR})
get_property(dorvelin_layers GLOBAL PROPERTY DORVELIN_LAYERS)
target_link_libraries(dorvelin_core INTERFACE ${dorvelin_layers}
  SDL2::SDL2 XercesC::XercesC PNG::PNG JPEG::JPEG Freetype::Freetype Fontconfig::Fontconfig
  PkgConfig::OGG PkgConfig::VORBIS PkgConfig::THEORA PkgConfig::CAIRO Cups::Cups)

# Each layer linked whole against the layers below it alone: an upward definition is left undefined.
add_custom_target(dorvelin_layer_links)
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/layer_link_main.cpp" CONTENT
  "// Generated: the entry point a layer's whole archive is linked to, to find what it leaves undefined.\nint main() { return 0; }\n")
foreach(layer IN LISTS dorvelin_layers)
  get_target_property(type ${layer} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    add_executable(${layer}_link_check EXCLUDE_FROM_ALL "${CMAKE_BINARY_DIR}/generated/layer_link_main.cpp")
    target_link_libraries(${layer}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
    add_dependencies(dorvelin_layer_links ${layer}_link_check)
  endif()
endforeach()

# What each layer's own sources are compiled with, for the test that a scratch upward include fails to compile.
set(dorvelin_layer_flags "")
foreach(layer IN LISTS dorvelin_layers)
  get_target_property(type ${layer} TYPE)
  set(prefix "")
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(prefix "INTERFACE_")
  endif()
  string(APPEND dorvelin_layer_flags "${layer}\t$<TARGET_PROPERTY:${layer},${prefix}INCLUDE_DIRECTORIES>\t"
    "$<TARGET_PROPERTY:${layer},${prefix}COMPILE_DEFINITIONS>\n")
endforeach()
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/generated/layer_flags.tsv" CONTENT "${dorvelin_layer_flags}")
