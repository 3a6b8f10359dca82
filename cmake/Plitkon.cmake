include(GoogleTest)

# One static library per source folder: every .cpp and .h of the folder that calls this, but
# those named after EXCLUDE. Headers are included as "folder/Name.h" from src/.
function(plitkon_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# One test executable per library, whose tests CTest knows one by one, each named after its
# program and itself ("game/Suite.Name" for plitkon_game_tests), so that ctest -R game still
# picks a program's tests. Tests share the doubles in tests/doubles. A test that needs a
# QApplication provides its own main().
#
# CTest asks the program for its tests when it starts (not at build time), so that the listing
# runs where the tests will. The tests of one program share outside state (a sound server's
# default sink, names on the session bus, the settings file, the single-instance lock) and
# always ran one after another in one process: every test of a program holds the program's
# lock, so they still never overlap, while different programs run side by side.
function(plitkon_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  string(REGEX REPLACE "^plitkon_(.*)_tests$" "\\1" short ${name})
  # A sanitized program on a busy machine may take longer than the default 5 s to list.
  gtest_discover_tests(${name} TEST_PREFIX "${short}/" DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK ${name})
endfunction()
