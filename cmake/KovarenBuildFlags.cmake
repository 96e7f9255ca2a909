# Warning and Qt strictness flags for every target, and the shared precompiled headers.
#
# Targets link kv_build_flags PRIVATE: an INTERFACE target with no link items, so nothing of it
# reaches a dependant's compile line (a static library only passes it on as LINK_ONLY).
option(KV_WERROR "Treat warnings as errors (scripts/build.sh takes KV_WERROR from the environment, else ON in CI)" OFF)

# lld links the many test programs three times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KV_HAVE_LLD)
if(KV_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

set(kv_warning_flags -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)

add_library(kv_build_flags INTERFACE)
target_compile_options(kv_build_flags INTERFACE ${kv_warning_flags} $<$<BOOL:${KV_WERROR}>:-Werror>)
target_compile_definitions(kv_build_flags INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_FOREACH)

# The precompiled headers, one set per module level (a header of Widgets would pull Gui into a
# Core-only target): all of QtCore, which every test reads through Qt Test anyway, and the Gui and
# Widgets headers our sources include most. Each is built once by its own object library and
# reused; its compile definitions must match the users'.
set(kv_pch_core <QtCore/QtCore> <vector> <memory> <functional> <algorithm>)
set(kv_pch_widgets ${kv_pch_core}
  <QtGui/QFont> <QtGui/QIcon> <QtGui/QPixmap> <QtGui/QColor> <QtGui/QImage> <QtGui/QBrush>
  <QtWidgets/QWidget> <QtWidgets/QMainWindow> <QtWidgets/QDialog> <QtWidgets/QLabel>
  <QtWidgets/QPushButton> <QtWidgets/QComboBox> <QtWidgets/QLineEdit> <QtWidgets/QCheckBox>
  <QtWidgets/QTableView> <QtWidgets/QHeaderView> <QtWidgets/QApplication>
  <QtWidgets/QVBoxLayout> <QtWidgets/QHBoxLayout> <QtWidgets/QPlainTextEdit>
  <QtWidgets/QTableWidget> <QtWidgets/QListWidget> <QtWidgets/QToolButton> <QtWidgets/QScrollBar>
  <QtWidgets/QSlider> <QtWidgets/QRadioButton> <QtWidgets/QFileDialog> <QtWidgets/QProgressBar>
  <QtWidgets/QStackedWidget> <QtWidgets/QGroupBox> <QtWidgets/QSpinBox> <QtWidgets/QMessageBox>
  <QtWidgets/QStyledItemDelegate> <QtWidgets/QTabBar> <QtWidgets/QSplitter> <QtWidgets/QMenu>)

function(kv_add_pch_owner name flags qt headers)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${flags} ${qt})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()
kv_add_pch_owner(kv_pch_core kv_build_flags Qt6::Core "${kv_pch_core}")
kv_add_pch_owner(kv_pch_widgets kv_build_flags Qt6::Widgets "${kv_pch_widgets}")

# kv_target_defaults(<target> [NO_PCH]): links the flags and, for the tests, benchmarks and test
# server, reuses the precompiled header that fits the target's Qt modules. The program's own
# targets (src/, tools/) get none: loading the large header cost each of their units more than it
# saved. The generated moc collection gets none either: it is nearly empty.
function(kv_target_defaults target)
  cmake_parse_arguments(D "NO_PCH" "" "" ${ARGN})
  target_link_libraries(${target} PRIVATE kv_build_flags)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  get_target_property(source_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${source_dir})
  if(D_NO_PCH OR where MATCHES "^(src|tools)(/|$)")
    return()
  endif()
  kv_links_qt_module(${target} Widgets widgets)
  if(widgets)
    target_precompile_headers(${target} REUSE_FROM kv_pch_widgets)
  else()
    target_precompile_headers(${target} REUSE_FROM kv_pch_core)
  endif()
endfunction()

# Whether <target> links <library>, itself or through the libraries of the build it links.
function(kv_reaches_target target library out)
  set(seen)
  set(queue ${target})
  set(found OFF)
  while(queue)
    list(POP_FRONT queue t)
    if(t STREQUAL library)
      set(found ON)
      break()
    endif()
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(links ${t} LINK_LIBRARIES)
    get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS links ilinks)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(l AND NOT l MATCHES "NOTFOUND$")
        list(APPEND queue ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether <target> reaches Qt6::<module> through its own or its libraries' link items.
function(kv_links_qt_module target module out)
  kv_reaches_target(${target} Qt6::${module} found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
