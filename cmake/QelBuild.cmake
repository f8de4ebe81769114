# How a library, its test programs and the benchmarks are declared. Every library is declared
# once, by qel_library(); nothing else names which library needs which.

include(GenerateExportHeader)
include(GNUInstallDirs)

set(QEL_GENERATED_INCLUDE "${PROJECT_BINARY_DIR}/include")
set_property(GLOBAL PROPERTY QEL_LIBRARIES "")

# qel_library(<name> FOLDER <folder below qel/> [REQUIRES <qel libraries>...] [LINK <other targets>...]
#             [PRIVATE <other targets>...])
#
# LINK targets are part of the library's interface (hosts link them too); PRIVATE targets are
# used by its sources only, so neither the installed package nor its hosts need them (the
# object library still passes them on to the test programs that link it).
#
# Sources: every .cpp below qel/<folder>. Host-visible headers: every .h there outside internal/.
# Gives the shared library <name> (hidden visibility, export macro <NAME>_EXPORT in the generated
# qel/<folder>/<name>_export.h), the object library <name>_objects that tests needing internals
# link, the installed headers, the pkg-config file and one test program per folder of
# tests/<folder> (see qel_unit_tests).
function(qel_library name)
  cmake_parse_arguments(A "" "FOLDER" "REQUIRES;LINK;PRIVATE" ${ARGN})
  set(dir "${PROJECT_SOURCE_DIR}/qel/${A_FOLDER}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}" "${dir}/*.h")
  list(FILTER hdrs EXCLUDE REGEX "/internal/")
  string(TOUPPER "${name}" upper)
  set(export_header "${QEL_GENERATED_INCLUDE}/qel/${A_FOLDER}/${name}_export.h")

  add_library(${name}_objects OBJECT ${srcs})
  set_target_properties(${name}_objects PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    UNITY_BUILD ${QEL_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  # The objects are compiled for the shared library: its export macro marks definitions.
  target_compile_definitions(${name}_objects PRIVATE ${name}_EXPORTS)
  target_include_directories(${name}_objects PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<BUILD_INTERFACE:${QEL_GENERATED_INCLUDE}>)
  target_compile_features(${name}_objects PUBLIC cxx_std_20)
  target_link_libraries(${name}_objects PUBLIC ${A_REQUIRES} ${A_LINK} ${A_PRIVATE})

  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
  add_library(qel::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<BUILD_INTERFACE:${QEL_GENERATED_INCLUDE}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PUBLIC ${A_REQUIRES} ${A_LINK} PRIVATE ${A_PRIVATE})
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    INSTALL_RPATH "$ORIGIN")
  generate_export_header(${name} BASE_NAME ${upper} EXPORT_FILE_NAME "${export_header}")

  foreach(h IN LISTS hdrs)
    get_filename_component(d "${h}" DIRECTORY)
    install(FILES "${h}" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/${d}")
  endforeach()
  install(FILES "${export_header}" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/qel/${A_FOLDER}")
  install(TARGETS ${name} EXPORT qelTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # pkg-config: relocatable, the prefix is found from the file's own place.
  file(RELATIVE_PATH up "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/$" "" QEL_PC_UP "${up}")
  set(QEL_PC_NAME ${name})
  list(JOIN A_REQUIRES " " QEL_PC_REQUIRES)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/qel.pc.in" "${PROJECT_BINARY_DIR}/${name}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/${name}.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

  set_property(GLOBAL APPEND PROPERTY QEL_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY QEL_FOLDER_${name} ${A_FOLDER})
  if(QEL_BUILD_TESTS)
    qel_unit_tests(${name} ${A_FOLDER})
  endif()
endfunction()

# One test program per folder below tests/<folder> (a unit, or rtl for the run-time layer):
# test_<unit> from its *_test.cpp files, and test_<unit>_threads (label "threads") from its
# *_threads_test.cpp files, the tests that start threads. A program whose sources include an
# internal/ header links the library's object files instead of the shared library.
function(qel_unit_tests lib folder)
  file(GLOB units LIST_DIRECTORIES true RELATIVE "${PROJECT_SOURCE_DIR}/tests/${folder}"
    "${PROJECT_SOURCE_DIR}/tests/${folder}/*")
  foreach(unit IN LISTS units)
    set(udir "${PROJECT_SOURCE_DIR}/tests/${folder}/${unit}")
    if(NOT IS_DIRECTORY "${udir}")
      continue()
    endif()
    file(GLOB_RECURSE all CONFIGURE_DEPENDS "${udir}/*_test.cpp")
    set(plain ${all})
    list(FILTER plain EXCLUDE REGEX "_threads_test\\.cpp$")
    set(threaded ${all})
    list(FILTER threaded INCLUDE REGEX "_threads_test\\.cpp$")
    qel_test_program(test_${unit} ${lib} "" ${plain})
    qel_test_program(test_${unit}_threads ${lib} threads ${threaded})
  endforeach()
endfunction()

function(qel_test_program name lib label)
  set(srcs ${ARGN})
  if(NOT srcs)
    return()
  endif()
  set(target ${lib})
  foreach(src IN LISTS srcs)
    file(STRINGS "${src}" internal REGEX "#include \"qel/.*/internal/")
    if(internal)
      set(target ${lib}_objects)
    endif()
  endforeach()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${QEL_TEST_FLAGS})
  target_link_libraries(${name} PRIVATE ${target} qel_test_support)
  target_precompile_headers(${name} REUSE_FROM qel_test_pch)
  # One CTest entry per program keeps the sanitizer runs short (no process per case).
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(label)
    set_tests_properties(${name} PROPERTIES LABELS ${label})
    add_dependencies(qel_threads_tests ${name})
  endif()
endfunction()

# qel_benchmark(<name> SOURCES <files>... LIBS <targets>...): one Google Benchmark program; each
# prints the CPU level it runs at (bench/cpu_context.cpp).
function(qel_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/bench/cpu_context.cpp)
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
