# Build conventions shared by every folder.
#
#   VK_WIN32     the 32-bit Windows tree: every target is built
#   VK_WIN_CHECKS  the Windows tree with the standard library's assertions and trapping
#                undefined-behaviour checks (on unless a build turns it off)
#   VK_HOST      the native tree: only portable code (no windows.h) and its tests
#   VK_SANITIZE  the native tree's sanitizers (address,undefined; thread for scripts/tsan.sh)
#   VK_FUZZ      a tree of its own for long fuzzing runs (clang, -O1, libFuzzer with the address and
#                undefined-behaviour sanitizers; VK_FUZZ_TREE=build/fuzz scripts/fuzz.sh). The
#                sanitizer tree build/host builds the same fuzz targets when its compiler is clang
#                (its libraries carry libFuzzer's coverage, its tests do not): ./test.sh's short runs
#                use them, so no library is compiled for a third tree.
#
#   vk_add_test(<name> SOURCES ... [LIBS ...] [INCLUDES dir ...] [TIMEOUT s] [RUNNER program ...]
#               [OPTIMISED | OPTIMISED_SOURCES ...])
#       one GoogleTest executable, one ctest entry (a Wine start costs about a second, so one
#       executable per library or subsystem). OPTIMISED builds it in the benchmark tree as well
#       (OPTIMISED_SOURCES: only those of its sources there), so that code whose answers could
#       change with the optimiser is tested as the benchmarks run it. VK_TEST_SOURCE_DIR names the
#       folder of the test's CMakeLists.txt in a form the program itself can open (Z:\... under
#       Wine). A RUNNER is started instead, with the emulator (if any) and the test program as its
#       last arguments: it sets up what the test needs around it (servers, ports) and returns its
#       exit status.
#       Test code is compiled for speed of compiling: -Og in the Windows tree (the code under test
#       keeps the tree's -O1), no fuzzing coverage in the native one.
#   vk_add_benchmark(<name> SOURCES ... [LIBS ...])
#       a Google Benchmark executable, built only in the optimised native tree build/bench
#       (VK_BENCH=ON, no sanitizers; scripts/bench.sh). Its main is cmake/bench/bench_main.cpp: a
#       benchmark whose work failed (SkipWithError) fails the program. Tests are not built there
#       but those marked OPTIMISED.
#   vk_add_fuzzer(<name> SOURCES ... [LIBS ...] [INCLUDES dir ...] [SEEDS dir-or-file-or-glob ...]
#                 [DICT file] [MAX_LEN n])
#       a fuzz target: SOURCES define LLVMFuzzerTestOneInput (cmake/fuzz/fuzz_input.h helps). Its seed
#       inputs are fuzz/seeds/<name>/ beside the CMakeLists.txt and whatever SEEDS adds; every input
#       that once made it fail is kept in fuzz/regressions/<name>/. The fuzzing tree builds the
#       program fuzz_<name> (run by scripts/fuzz.sh); the native test tree builds the same sources
#       into the test fuzz_<name>_replay, which runs every seed and kept input once.

option(VK_UNITY "Compile in unity batches: a library's or program's sources up to thirty-two to a batch, a test program's eight (VK_WIN_TEST_BATCH in the Windows tree)" ON)
# A batch parses the headers its sources share once. At thirty-two rather than eight the libraries
# and programs compiled in a fifth less CPU time in the Windows tree and a few per cent less in the
# native one, whose clang-tidy check took a fifth less; their longest compile grew from 14 to 17
# seconds, still well short of a test batch's. One batch a target saved little more, and the
# largest (app_core) grows with the program.
set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
# Test files to a batch in the native tree: with the framework's headers precompiled, sixteen
# saved nothing there.
set(VK_HOST_TEST_BATCH 8)
# Test files to a batch in the Windows tree. Each batch costs MinGW a fixed part (the framework's
# headers and their instantiations): at sixteen the two largest test programs compiled in a fifth
# less CPU time. Test files of one program must not clash in names of their own (file-specific
# names for fakes and helpers).
set(VK_WIN_TEST_BATCH 16 CACHE STRING "Test files to a unity batch in the Windows tree")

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
  # windows.h without the rarely used parts (sockets, shell, common dialogs, multimedia, COM, ...):
  # a file that uses one includes its header itself. A compile that includes windows.h takes about
  # three quarters of a second less CPU time (less where it includes the shell's or COM's headers).
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN)
  # The programs keep their symbol table (Wine's crash back-traces name the functions) but not
  # the debugging sections: with them the test programs alone took over two gigabytes. As the link
  # drops them, none are compiled (-g0 after the build type's -g): a fifth of the tree's compile time.
  add_compile_options(-g0)
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -Wl,--strip-debug")
  set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} -static -Wl,--kill-at -Wl,--strip-debug")
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
  set(CMAKE_IMPORT_LIBRARY_PREFIX "")
  # Our code at -O1, not the build type's -O2: MinGW compiles it in about three quarters of the CPU
  # time, and the tests under Wine ran no slower for it (their time goes to Wine, qemu and waiting,
  # not to our code). Test code's own -Og comes later on its command lines.
  foreach(lang C CXX)
    string(REPLACE "-O2" "-O1" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()

  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    target_compile_options(${lib} PRIVATE -O1)
  endforeach()

  # The standard library's own checks (an index out of range, an empty container's front) and the
  # undefined behaviour the compiler can see (signed overflow, shifts, out-of-bounds array indices,
  # a bad enum or bool, an end without a return) trap where they happen: the program stops with an
  # illegal instruction, so a test fails at the fault instead of going on with a wrong value. No
  # run-time library is needed; the test framework (above) is left as it is. Left out: the
  # alignment check (it stops at a HeadBlock inside the 2-byte packed SimulatorRecord, whose layout
  # the DLL's callers fix, harmless on x86) and the null, object-size, pointer-overflow and vptr
  # checks, which cost about two fifths more compile time for little that the native sanitizer
  # tree does not already catch in the portable code.
  option(VK_WIN_CHECKS "Windows tree: the standard library's assertions and trapping undefined-behaviour checks" ON)
  if(VK_WIN_CHECKS)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    set(vk_win_ubsan -fsanitize=undefined
        -fno-sanitize=alignment,null,object-size,pointer-overflow,vptr,nonnull-attribute,returns-nonnull-attribute
        -fsanitize-undefined-trap-on-error)
    include(CheckCXXSourceCompiles)
    list(JOIN vk_win_ubsan " " CMAKE_REQUIRED_FLAGS)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${vk_win_ubsan})
    check_cxx_source_compiles("int main(int argc, char**) { return argc << 30; }" VK_WIN_UBSAN_TRAPS)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(VK_WIN_UBSAN_TRAPS)
      add_compile_options(${vk_win_ubsan})
      add_link_options(${vk_win_ubsan})
    endif()
  endif()
else()
  option(VK_BENCH "Optimised native tree for benchmarks (no sanitizers, no tests)" OFF)
  option(VK_FUZZ "Fuzzing tree: clang, libFuzzer, address and undefined-behaviour sanitizers" OFF)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  if(NOT VK_FUZZ)
    # Another compiler's new warnings must not stop the fuzzers: the native tree holds the line.
    add_compile_options(-Werror)
  endif()
  set(VK_FUZZ_PROGRAMS OFF)
  if(VK_FUZZ)
    # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g -O1)
    add_link_options(-fsanitize=address,undefined)
    find_package(GTest REQUIRED)
    set(VK_FUZZ_PROGRAMS ON)
  elseif(VK_BENCH)
    if(NOT CMAKE_BUILD_TYPE)
      set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
    endif()
    find_package(benchmark REQUIRED)
    find_package(GTest REQUIRED)
    # What scripts/bench.sh builds: the benchmarks, the tests marked OPTIMISED and the measuring
    # tools, not every library of the tree.
    add_custom_target(bench_programs)
  else()
    # VK_SANITIZE=thread gives a ThreadSanitizer tree for the concurrency tests (scripts/tsan.sh).
    set(VK_SANITIZE "address,undefined" CACHE STRING "Sanitizers of the native test tree")
    add_compile_options(-fsanitize=${VK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VK_SANITIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND VK_SANITIZE MATCHES "address")
      # The libraries carry libFuzzer's coverage (the address sanitizer's run time answers its calls
      # in the test programs), so the fuzz targets are linked here; vk_add_test takes it off tests.
      add_compile_options(-fsanitize=fuzzer-no-link)
      set(VK_FUZZ_PROGRAMS ON)
    endif()
    find_package(GTest REQUIRED)
  endif()
  find_package(Threads REQUIRED)
  # The sanitized programs link several times faster with lld than with the system's linker (a
  # test program 1.7 s against 7.9): with some two hundred programs and fuzz targets, minutes on
  # two cores.
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VK_HAVE_LLD)
  if(VK_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
  if(VK_FUZZ_PROGRAMS)
    add_custom_target(fuzzers)
    cmake_language(DEFER CALL vk_write_fuzz_targets)
  endif()
endif()

# Options of test code (see vk_add_test). MinGW compiles the Windows tree's test batches at -Og in
# about three quarters of the CPU time -O1 takes (-O0 takes more: its code is larger).
if(VK_WIN32)
  set(VK_TEST_COMPILE_OPTIONS -Og)
elseif(VK_FUZZ_PROGRAMS AND NOT VK_FUZZ)
  set(VK_TEST_COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
else()
  set(VK_TEST_COMPILE_OPTIONS)
endif()

# Test programs that test.sh runs in a Wine prefix of their own (a copy of the project's), named
# by prefix: their locks on Wine state then hold only within that prefix.
set(VK_WINE_PREFIXES "" CACHE STRING "Names of the Wine prefixes of their own that test programs run in")
function(vk_own_wine_prefix test prefix)
  if(NOT prefix IN_LIST VK_WINE_PREFIXES)
    return()
  endif()
  get_test_property(${test} RESOURCE_LOCK locks)
  if(locks)
    list(TRANSFORM locks PREPEND "${prefix}:")
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "VK_WINE_PREFIX=${prefix}")
endfunction()

# A test program of many independent cases run as `count` ctest tests, each a share of its cases
# (gtest's shards): <name> and <name>_2 .. <name>_<count>, with its time-out, locks and
# environment. A share given a Wine prefix of its own afterwards (vk_own_wine_prefix) runs beside
# the others. Only for a program that vk_add_test runs without a runner.
function(vk_shard_test name count)
  if(NOT TEST ${name})
    return()
  endif()
  get_test_property(${name} TIMEOUT timeout)
  get_test_property(${name} RESOURCE_LOCK locks)
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} WORKING_DIRECTORY dir)
  if(NOT environment)
    set(environment)
  endif()
  foreach(i RANGE 2 ${count})
    math(EXPR index "${i} - 1")
    add_test(NAME ${name}_${i} COMMAND ${name} WORKING_DIRECTORY ${dir})
    set(share ${environment} GTEST_TOTAL_SHARDS=${count} GTEST_SHARD_INDEX=${index})
    set_tests_properties(${name}_${i} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${share}")
    if(locks)
      set_tests_properties(${name}_${i} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
  endforeach()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_TOTAL_SHARDS=${count}" "GTEST_SHARD_INDEX=0")
endfunction()

function(vk_add_test name)
  cmake_parse_arguments(T "OPTIMISED" "TIMEOUT" "SOURCES;LIBS;RUNNER;INCLUDES;OPTIMISED_SOURCES" ${ARGN})
  if(VK_BENCH)
    if(T_OPTIMISED_SOURCES)
      set(T_SOURCES ${T_OPTIMISED_SOURCES})
    elseif(NOT T_OPTIMISED)
      return()
    endif()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${VK_TEST_COMPILE_OPTIONS})
  if(VK_HOST AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The test framework's headers precompiled once for every test program (about a sixth of a
    # test file's compile with clang). They are compiled with the test programs' options; a
    # program's own macros (VK_TEST_SOURCE_DIR) and include folders do not change them. Not in
    # the Windows tree, where MinGW's precompiled headers made the test programs slower to build;
    # one header shared by all of them saved nothing either (its 90 MB load costs what the parse
    # of a batch saves).
    if(NOT TARGET vk_test_pch)
      file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vk_test_pch.cpp CONTENT "// The test programs' precompiled header's own unit.\n")
      add_library(vk_test_pch OBJECT ${CMAKE_BINARY_DIR}/vk_test_pch.cpp)
      target_link_libraries(vk_test_pch PRIVATE GTest::gmock GTest::gtest Threads::Threads)
      target_compile_options(vk_test_pch PRIVATE ${VK_TEST_COMPILE_OPTIONS} "SHELL:-Xclang -fno-pch-timestamp")
      target_precompile_headers(vk_test_pch PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/test_pch.h>)
    endif()
    target_precompile_headers(${name} REUSE_FROM vk_test_pch)
    # No timestamp in the header: one that ccache hands back from another clone or an earlier
    # build of this one would otherwise be refused as older than its source.
    target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    # Shipped code built into a test program (a fuzz harness, say) is compiled as itself: clang-tidy
    # reads its compile entry, and a precompiled header from another clang version stops it.
    foreach(src IN LISTS T_SOURCES)
      if(NOT src MATCHES "(^|/)tests/")
        set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  if(VK_WIN32 AND VK_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${VK_WIN_TEST_BATCH})
  elseif(VK_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${VK_HOST_TEST_BATCH})
  endif()
  if(T_INCLUDES)
    target_include_directories(${name} PRIVATE ${T_INCLUDES})
  endif()
  if(VK_WIN32)
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
    string(REPLACE "/" "\\\\" dir "Z:${CMAKE_CURRENT_SOURCE_DIR}")
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  target_compile_definitions(${name} PRIVATE "VK_TEST_SOURCE_DIR=\"${dir}\"")
  add_dependencies(${name} content)
  if(VK_BENCH)
    add_dependencies(bench_programs ${name})
  endif()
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
  if(VK_BENCH)
    set_tests_properties(${name} PROPERTIES LABELS optimised)
  endif()
endfunction()

# vk_add_tsan_test(<name> FROM <program> SOURCES ...)
#     In the ThreadSanitizer tree (VK_SANITIZE=thread) only: <program> built from just the files
#     that hold the cases scripts/tsan.sh runs of it (and the helpers they need), with <program>'s
#     libraries, include folders and definitions, so it comes after <program>'s own set-up in its
#     folder. Compiling a whole program's other files with ThreadSanitizer for a filter of its
#     cases took over half of that tree's test-program compile time. The native test tree instead
#     checks (test <name>_cases) that these files hold every case of the whole program that the
#     filter of <name> in scripts/tsan.sh picks.
function(vk_add_tsan_test name)
  cmake_parse_arguments(T "" "FROM" "SOURCES" ${ARGN})
  if(NOT VK_HOST OR VK_BENCH OR VK_FUZZ)
    return()
  endif()
  if(NOT VK_SANITIZE STREQUAL "thread")
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    get_target_property(whole ${T_FROM} SOURCES)
    list(TRANSFORM whole PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
    set(only ${T_SOURCES})
    list(TRANSFORM only PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
    add_test(NAME ${name}_cases COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check_tsan_cases.py
             --tsan ${PROJECT_SOURCE_DIR}/scripts/tsan.sh --program ${name} --whole ${whole} --only ${only})
    return()
  endif()
  get_target_property(libs ${T_FROM} LINK_LIBRARIES)
  get_target_property(includes ${T_FROM} INCLUDE_DIRECTORIES)
  get_target_property(definitions ${T_FROM} COMPILE_DEFINITIONS)
  if(NOT includes)
    set(includes)
  endif()
  list(FILTER definitions EXCLUDE REGEX "^VK_TEST_SOURCE_DIR=")
  vk_add_test(${name} SOURCES ${T_SOURCES} LIBS ${libs} INCLUDES ${includes})
  target_compile_definitions(${name} PRIVATE ${definitions})
endfunction()

function(vk_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(VK_HOST AND VK_BENCH)
    if(NOT TARGET vk_bench_main)
      add_library(vk_bench_main OBJECT ${PROJECT_SOURCE_DIR}/cmake/bench/bench_main.cpp)
      target_link_libraries(vk_bench_main PRIVATE benchmark::benchmark)
    endif()
    add_executable(${name} ${B_SOURCES})
    # A benchmark's files may stand in for each other's headers: each is compiled alone.
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${name} PRIVATE ${B_LIBS} vk_bench_main benchmark::benchmark Threads::Threads)
    add_dependencies(bench_programs ${name} content)
  endif()
endfunction()

function(vk_add_fuzzer name)
  cmake_parse_arguments(F "" "DICT;MAX_LEN" "SOURCES;LIBS;INCLUDES;SEEDS" ${ARGN})
  if(NOT VK_HOST OR VK_BENCH)
    return()
  endif()
  set(seeds)
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${name})
    list(APPEND seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${name})
  endif()
  foreach(seed ${F_SEEDS})
    get_filename_component(seed ${seed} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(seed MATCHES "[*?]")
      file(GLOB found ${seed})
      list(SORT found)
      list(APPEND seeds ${found})
    else()
      list(APPEND seeds ${seed})
    endif()
  endforeach()
  set(kept ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${name})
  set(programs)
  set(sources ${F_SOURCES})
  if(VK_FUZZ_PROGRAMS AND NOT VK_FUZZ)
    # The fuzz program and its replay test are built from one compile of the harness.
    add_library(fuzz_${name}_objects OBJECT ${F_SOURCES})
    set(sources)
    list(APPEND programs fuzz_${name}_objects)
  endif()
  if(VK_FUZZ_PROGRAMS)
    add_executable(fuzz_${name} EXCLUDE_FROM_ALL ${sources})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers fuzz_${name})
    set(dict)
    if(F_DICT)
      get_filename_component(dict ${F_DICT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    string(JOIN ":" seed_text ${seeds})
    set_property(GLOBAL APPEND PROPERTY VK_FUZZ_TARGETS "${name}|${seed_text}|${kept}|${dict}|${F_MAX_LEN}")
    list(APPEND programs fuzz_${name})
  endif()
  if(NOT VK_FUZZ)
    if(NOT TARGET vk_fuzz_replay_main)
      # One compile of the replay main for every replay test.
      add_library(vk_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/cmake/fuzz/replay_main.cpp)
    endif()
    add_executable(fuzz_${name}_replay ${sources})
    target_link_libraries(fuzz_${name}_replay PRIVATE vk_fuzz_replay_main)
    add_test(NAME fuzz_${name}_replay COMMAND fuzz_${name}_replay --kept ${kept} ${seeds} WORKING_DIRECTORY ${VK_BIN_DIR})
    set_tests_properties(fuzz_${name}_replay PROPERTIES TIMEOUT 300)
    list(APPEND programs fuzz_${name}_replay)
  endif()
  if(TARGET fuzz_${name}_objects)
    foreach(program fuzz_${name} fuzz_${name}_replay)
      target_link_libraries(${program} PRIVATE fuzz_${name}_objects)
    endforeach()
  endif()
  foreach(program ${programs})
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz ${F_INCLUDES})
    target_link_libraries(${program} PRIVATE ${F_LIBS} Threads::Threads)
    # Test helpers shared with a target may name their files by the folder, as tests do.
    target_compile_definitions(${program} PRIVATE "VK_TEST_SOURCE_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}\"")
  endforeach()
endfunction()

# The list scripts/fuzz.sh reads: one line per target, "|" between name, seeds (":" between them), the folder
# of kept inputs, dictionary, longest input.
function(vk_write_fuzz_targets)
  get_property(lines GLOBAL PROPERTY VK_FUZZ_TARGETS)
  string(JOIN "\n" text ${lines})
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${text}\n")
endfunction()
