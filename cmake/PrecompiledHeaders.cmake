# Precompiled headers. The Qt headers cost seconds of parsing in every file that includes them;
# each target that uses them parses them once, with GoogleTest's in a test program, into its own
# header (its own flags), instead of once per source file.
# GCC 12 with these headers precompiled may take the copy of a short char16_t literal into a string
# for a read or write out of bounds (-Wstringop-overread, -Warray-bounds) where nothing is wrong;
# building the string first (std::u16string(u"...")) and moving it in, or handing over a
# std::u16string_view, keeps it quiet.

set(VERODAVO_STD_PCH <algorithm> <cstdint> <filesystem> <functional> <map> <memory> <optional> <set>
    <string> <string_view> <vector>)
set(VERODAVO_QT_PCH <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtGui/QAction>
    <QtGui/QPainter> <QtWidgets/QApplication> <QtWidgets/QBoxLayout> <QtWidgets/QDialog>
    <QtWidgets/QHeaderView> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMenu>
    <QtWidgets/QPushButton> <QtWidgets/QToolBar> <QtWidgets/QToolButton> <QtWidgets/QTreeView>
    <QtWidgets/QWidget>)
set(VERODAVO_TEST_PCH <gtest/gtest.h> <gmock/gmock.h>)
set(VERODAVO_QT_TEST_PCH <QtTest/QTest>)

# Every target defined below `directory`.
function(verodavo_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    verodavo_collect_targets(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets a target links, with the generator expressions that name a target unwrapped.
function(verodavo_linked target out)
  get_target_property(linked ${target} LINK_LIBRARIES)
  if(NOT linked)
    set(linked)
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND linked ${interface})
  endif()
  list(TRANSFORM linked REPLACE "^\\$<TARGET_NAME_IF_EXISTS:(.*)>$" "\\1")
  list(TRANSFORM linked REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

function(verodavo_precompile_headers)
  verodavo_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(compiled)
  set(worth)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      list(APPEND compiled ${target})
    endif()
    # A target of one or two files would spend more on its header than it saves.
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count GREATER_EQUAL 3)
      list(APPEND worth ${target})
    endif()
  endforeach()

  # Which targets reach Qt's widgets or GoogleTest, directly or through the libraries they link; the
  # passes repeat until nothing more is found, as a target may be defined before what it links.
  set(qt_targets)
  set(test_targets)
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    foreach(target IN LISTS compiled)
      verodavo_linked(${target} linked)
      if(NOT target IN_LIST qt_targets)
        foreach(library IN LISTS linked)
          if(library MATCHES "^Qt6::(Widgets|Test)$" OR library IN_LIST qt_targets)
            list(APPEND qt_targets ${target})
            set(changed TRUE)
            break()
          endif()
        endforeach()
      endif()
      if(NOT target IN_LIST test_targets AND "GTest::gtest" IN_LIST linked)
        list(APPEND test_targets ${target})
      endif()
    endforeach()
  endwhile()

  foreach(target IN LISTS worth)
    # Without Qt the header a target would load costs about what it saves: the core's tests spend
    # their time on the core's own headers and on code generation, not on GoogleTest's headers.
    if(NOT target IN_LIST qt_targets)
      continue()
    endif()
    set(headers ${VERODAVO_QT_PCH})
    if(target IN_LIST test_targets)
      list(APPEND headers ${VERODAVO_TEST_PCH})
      verodavo_linked(${target} linked)
      if("Qt6::Test" IN_LIST linked)
        list(APPEND headers ${VERODAVO_QT_TEST_PCH})
      endif()
    endif()
    target_precompile_headers(${target} PRIVATE ${VERODAVO_STD_PCH} ${headers})
  endforeach()
endfunction()
