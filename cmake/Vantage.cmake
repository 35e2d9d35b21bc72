# Shared build rules: warnings, sanitizers and the module helper.

add_library(vantage_options INTERFACE)
target_include_directories(vantage_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(vantage_options INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
# Every test program links the whole game, so full debug info in each would take gigabytes:
# the sections are compressed, and the sanitizer build keeps line tables only (enough for its
# stack traces) and is lightly optimised, which also halves its size.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -gz)
check_cxx_source_compiles("int main() { return 0; }" VANTAGE_HAS_GZ)
unset(CMAKE_REQUIRED_FLAGS)
if(VANTAGE_HAS_GZ)
  target_compile_options(vantage_options INTERFACE -gz)
  target_link_options(vantage_options INTERFACE -gz)
endif()
if(VANTAGE_SANITIZE)
  target_compile_options(vantage_options INTERFACE -O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(vantage_options INTERFACE -fsanitize=address,undefined)
endif()
if(VANTAGE_FUZZ)
  target_compile_options(vantage_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(vantage_options INTERFACE -fsanitize=address,undefined)
endif()

# vantage_module(<target> DEPS <targets...>): a static library of every .cpp below the
# calling folder, except in subfolders that are modules of their own (they have a
# CMakeLists.txt). Modules add their own dependencies; the tree stays one include root.
function(vantage_module target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE nested LIST_DIRECTORIES false ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${nested})
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC vantage_options ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY VANTAGE_MODULES ${target})
endfunction()

# Adds every subfolder that has a CMakeLists.txt, so a new module needs no edit here.
function(vantage_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
