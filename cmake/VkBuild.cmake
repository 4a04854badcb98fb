# Build conventions shared by every folder.
#
#   VK_WIN32     the 32-bit Windows tree: every target is built
#   VK_HOST      the native tree: only portable code (no windows.h) and its tests
#   VK_SANITIZE  the native tree's sanitizers (address,undefined; thread for scripts/tsan.sh)
#
#   vk_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [DATA_DIR_DEFINE] [RUNNER program ...])
#       one GoogleTest executable, one ctest entry (a Wine start costs about a second, so one
#       executable per library or subsystem). VK_TEST_SOURCE_DIR names the folder of the test's
#       CMakeLists.txt in a form the program itself can open (Z:\... under Wine). A RUNNER is
#       started instead, with the emulator (if any) and the test program as its last arguments:
#       it sets up what the test needs around it (servers, ports) and returns its exit status.
#   vk_add_benchmark(<name> SOURCES ... [LIBS ...])
#       a Google Benchmark executable, built only in the optimised native tree build/bench
#       (VK_BENCH=ON, no sanitizers; scripts/bench.sh). Tests are not built there.

if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_CROSSCOMPILING)
  set(VK_WIN32 ON)
  set(VK_HOST OFF)
else()
  set(VK_WIN32 OFF)
  set(VK_HOST ON)
endif()

if(VK_WIN32)
  # SSE math so floating-point results agree with the native tree; the C++ runtime is linked
  # statically so the programs need no MinGW DLLs.
  add_compile_options(-msse2 -mfpmath=sse -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static")
  set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} -static -Wl,--kill-at")
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
  set(CMAKE_IMPORT_LIBRARY_PREFIX "")

  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  option(VK_BENCH "Optimised native tree for benchmarks (no sanitizers, no tests)" OFF)
  add_compile_options(-Wall -Wextra -Werror -Wno-unused-parameter)
  if(VK_BENCH)
    if(NOT CMAKE_BUILD_TYPE)
      set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
    endif()
    find_package(benchmark REQUIRED)
  else()
    # VK_SANITIZE=thread gives a ThreadSanitizer tree for the concurrency tests (scripts/tsan.sh).
    set(VK_SANITIZE "address,undefined" CACHE STRING "Sanitizers of the native test tree")
    add_compile_options(-fsanitize=${VK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VK_SANITIZE})
    find_package(GTest REQUIRED)
  endif()
  find_package(Threads REQUIRED)
endif()

function(vk_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;RUNNER" ${ARGN})
  if(VK_BENCH)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  if(VK_WIN32)
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
    string(REPLACE "/" "\\\\" dir "Z:${CMAKE_CURRENT_SOURCE_DIR}")
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  target_compile_definitions(${name} PRIVATE "VK_TEST_SOURCE_DIR=\"${dir}\"")
  add_dependencies(${name} content)
  if(T_RUNNER)
    add_test(NAME ${name} COMMAND ${T_RUNNER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${VK_BIN_DIR})
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${VK_BIN_DIR})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

function(vk_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(VK_HOST AND VK_BENCH)
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  endif()
endfunction()
