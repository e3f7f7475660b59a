# kolm_library(NAME [DEPS lib...])
# One static library per source folder: every .cpp in the calling folder.
function(kolm_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES OR "SOURCES" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${KOLM_SRC})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${KOLM_SRC})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# kolm_test(NAME LIBS lib... [SOURCES ...])
# One GoogleTest executable per test folder: every .cpp in the calling folder.
function(kolm_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(ARG_SOURCES OR "SOURCES" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Fixtures shared by test folders are reached as "support/...".
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KOLM_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    KOLM_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    KOLM_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KOLMTERM=none")
endfunction()

# kolm_runtime_name(PKG): for a package found with pkg_check_modules(PKG ...)
# whose library the programs open at run time, KOLM_<PKG>_SONAME, the name
# the system's loader knows the library by, and KOLM_<PKG>_PACKAGE, the
# Debian package that holds it (named in the message when it is missing, and
# a dependency of the Debian package, which cannot see a run-time open).
function(kolm_runtime_name pkg)
  list(GET ${pkg}_LIBRARIES 0 name)
  find_library(path NAMES ${name} HINTS ${${pkg}_LIBRARY_DIRS} NO_CACHE REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${path} OUTPUT_VARIABLE dump ERROR_QUIET)
  if(NOT dump MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "${path} names no SONAME")
  endif()
  set(soname ${CMAKE_MATCH_1})
  file(REAL_PATH ${path} real)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner ERROR_QUIET)
  if(owner MATCHES "^([^:, ]+)")
    set(package ${CMAKE_MATCH_1})
  else()
    set(package "the package of ${soname}")
  endif()
  set(KOLM_${pkg}_SONAME ${soname} PARENT_SCOPE)
  set(KOLM_${pkg}_PACKAGE ${package} PARENT_SCOPE)
endfunction()
