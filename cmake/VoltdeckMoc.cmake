# moc reads our headers to find QObject classes, and needs nothing from Qt's headers for that
# but Qt's platform, version and feature macros; given the include path, it reads every Qt
# header each of ours includes (the whole of QtWidgets and QCustomPlot for a plot header),
# nearly all of its time. Every target gets a moc that keeps our folders on the path, drops
# Qt's and the system's, and reads Qt's macros from one file preprocessed here. What it writes
# is the same but for the includes some Qt headers ask moc to add to every file that sees them
# (Q_MOC_INCLUDE, e.g. QTextCursor's header for a class deriving QTextEdit), which our classes'
# meta-object code does not need. Without that file (a compiler that will not preprocess it),
# targets keep the standard moc, with a warning: the build is only slower.
get_target_property(VOLTDECK_MOC Qt6::moc LOCATION)
get_target_property(voltdeck_qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
list(FILTER voltdeck_qt_core_includes EXCLUDE REGEX "\\$<")
list(TRANSFORM voltdeck_qt_core_includes PREPEND "-I")
set(VOLTDECK_MOC_QT_MACROS ${PROJECT_BINARY_DIR}/moc/QtMacros.h)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/moc)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dM -E -x c++ ${CMAKE_CXX17_EXTENSION_COMPILE_OPTION} -DQ_MOC_RUN
    ${voltdeck_qt_core_includes}
    ${CMAKE_CURRENT_LIST_DIR}/moc/QtMacros.cpp
  OUTPUT_FILE ${VOLTDECK_MOC_QT_MACROS}.new RESULT_VARIABLE voltdeck_qt_macros_result ERROR_QUIET)
# Every moc run depends on the file: rewritten on each configure, it would start them all again.
if(voltdeck_qt_macros_result EQUAL 0)
  file(COPY_FILE ${VOLTDECK_MOC_QT_MACROS}.new ${VOLTDECK_MOC_QT_MACROS} ONLY_IF_DIFFERENT)
endif()
file(REMOVE ${VOLTDECK_MOC_QT_MACROS}.new)
if(VOLTDECK_MOC AND voltdeck_qt_macros_result EQUAL 0)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/moc/moc.sh.in ${PROJECT_BINARY_DIR}/moc/moc.sh @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(VOLTDECK_OWN_HEADERS_MOC ${PROJECT_BINARY_DIR}/moc/moc.sh)
else()
  message(WARNING "Targets use the standard moc: Qt's macros could not be preprocessed")
endif()

# Applied to every target with automoc (called by voltdeck_share_compile_work).
function(voltdeck_use_own_headers_moc target)
  get_target_property(automoc ${target} AUTOMOC)
  if(VOLTDECK_OWN_HEADERS_MOC AND automoc)
    set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${VOLTDECK_OWN_HEADERS_MOC})
  endif()
endfunction()
