# Work the compiler would otherwise repeat for every target: the Qt and
# standard headers are parsed once into a precompiled header that every
# library, test and program reuses, and each library's sources are compiled in
# a few batches (unity build). Applied to every target of the project once all
# folders are added (voltdeck_share_compile_work at the end of the top level),
# so a folder's CMakeLists.txt needs nothing for it.
option(VOLTDECK_PRECOMPILED_HEADERS "Reuse precompiled Qt and standard headers across targets" ON)
option(VOLTDECK_UNITY_BUILD "Compile each library's sources in batches" ON)

# Two precompiled headers, so that code which uses QtCore only is still
# compiled without widget declarations in sight (a stray widget in the link,
# settings or sequence logic fails to compile instead of hiding in the PCH).
# Every target compiles with the same options and definitions that the headers
# react to, so one header of each kind serves all targets.
set(VOLTDECK_PRECOMPILED_DIR ${CMAKE_CURRENT_LIST_DIR}/precompiled)
# Each kind is built twice: for product code, and for test code, which is compiled
# unoptimised (VOLTDECK_TEST_CODE_OPTIONS) and may only reuse a header built the same way.
function(_voltdeck_add_precompiled_host name header)
  foreach(variant IN ITEMS "" "_tests")
    add_library(${name}${variant} OBJECT ${VOLTDECK_PRECOMPILED_DIR}/Precompiled.cpp)
    set_target_properties(${name}${variant} PROPERTIES AUTOMOC OFF AUTORCC OFF)
    target_link_libraries(${name}${variant} PRIVATE ${ARGN})
    target_precompile_headers(${name}${variant} PRIVATE ${VOLTDECK_PRECOMPILED_DIR}/${header})
  endforeach()
  target_compile_options(${name}_tests PRIVATE ${VOLTDECK_TEST_CODE_OPTIONS})
endfunction()

function(_voltdeck_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _voltdeck_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether a target sees the headers of a library whose name matches `wanted`
# through what it links, directly or through our libraries and Qt's own modules.
function(_voltdeck_links target wanted out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen OR item MATCHES "^::@" OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item MATCHES "${wanted}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(type ${item} TYPE)
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND queue ${interface})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(voltdeck_share_compile_work)
  _voltdeck_targets_below(${PROJECT_SOURCE_DIR} targets)
  if(VOLTDECK_PRECOMPILED_HEADERS)
    _voltdeck_add_precompiled_host(voltdeck_precompiled_core QtCorePrecompiled.h Qt6::Core)
    _voltdeck_add_precompiled_host(voltdeck_precompiled_widgets QtWidgetsPrecompiled.h Qt6::Widgets)
    _voltdeck_add_precompiled_host(voltdeck_precompiled_plot QCustomPlotPrecompiled.h Qt6::Widgets Qt6::PrintSupport
      QCustomPlotQt6::QCustomPlotQt6)
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(VOLTDECK_UNITY_BUILD AND type STREQUAL "STATIC_LIBRARY")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
    endif()
    if(VOLTDECK_PRECOMPILED_HEADERS)
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      if(own)
        continue()
      endif()
      _voltdeck_links(${target} "^QCustomPlot" plot)
      _voltdeck_links(${target} "^Qt6?::Widgets(Private)?$" widgets)
      get_target_property(test_code ${target} VOLTDECK_TEST_CODE)
      set(variant "")
      if(test_code)
        set(variant "_tests")
      endif()
      if(plot)
        target_precompile_headers(${target} REUSE_FROM voltdeck_precompiled_plot${variant})
      elseif(widgets)
        target_precompile_headers(${target} REUSE_FROM voltdeck_precompiled_widgets${variant})
      else()
        target_precompile_headers(${target} REUSE_FROM voltdeck_precompiled_core${variant})
      endif()
      # A program's moc output is included by its own .cpp, so automoc's collecting file is
      # empty; with the header forced in, each of those empty files cost seconds to compile.
      # A program with a moc'ed header of its own still compiles, only without the header.
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc AND type STREQUAL "EXECUTABLE")
        get_target_property(binary_dir ${target} BINARY_DIR)
        set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
          PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
endfunction()
