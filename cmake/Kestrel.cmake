# Shared build rules: warnings, sanitizers, and the helpers that make one
# library per source folder and one test program per test folder.

add_compile_options(-Wall -Wextra -Wno-multichar)  # message codes are four-character constants
if(KESTREL_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KESTREL_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(KESTREL_SANITIZER)
  message(FATAL_ERROR "KESTREL_SANITIZER must be empty, address or thread")
endif()

# Targets are named after their folders: a library is "kestrel_" and its
# folder's path with "_" for "/" (platform/media: kestrel_platform_media), a
# test program the path under tests/ and "_tests" (tests/platform/media:
# platform_media_tests). kestrel_check_name(NAME KIND) stops the
# configuration when NAME is not the name of the current folder's KIND
# ("library" or "test").
function(kestrel_check_name name kind)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(kind STREQUAL "test")
    string(REGEX REPLACE "^tests/" "" folder "${folder}")
    string(REPLACE "/" "_" expected "${folder}_tests")
  else()
    string(REPLACE "/" "_" expected "kestrel_${folder}")
  endif()
  if(NOT name STREQUAL expected)
    message(FATAL_ERROR "${kind} ${name} in ${CMAKE_CURRENT_SOURCE_DIR}: "
      "a ${kind} is named after its folder, here ${expected}")
  endif()
endfunction()

# kestrel_library(NAME [DEPS lib...] [PRIVATE_DEPS lib...]) builds every .cpp
# of the current folder into a static library; the repository root is the
# include root. PRIVATE_DEPS (Qt, FFmpeg) are linked but their headers stay
# inside the library.
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  kestrel_check_name(${name} library)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder that holds only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

include(GoogleTest)

# The sanitizer suppressions of programs that run Qt: CI's own and Qt's, in
# one file each, since a sanitizer reads a single suppressions file.
set(KESTREL_QT_LSAN_SUPPRESSIONS ${PROJECT_BINARY_DIR}/sanitizers/lsan-qt.supp)
set(KESTREL_QT_TSAN_SUPPRESSIONS ${PROJECT_BINARY_DIR}/sanitizers/tsan-qt.supp)
foreach(pair "lsan.supp;qt-leaks.supp;${KESTREL_QT_LSAN_SUPPRESSIONS}"
             "tsan.supp;qt-races.supp;${KESTREL_QT_TSAN_SUPPRESSIONS}")
  list(GET pair 0 ci)
  list(GET pair 1 qt)
  list(GET pair 2 merged)
  file(READ ${PROJECT_SOURCE_DIR}/.ci/${ci} ci_text)
  file(READ ${PROJECT_SOURCE_DIR}/tests/platform/interface/${qt} qt_text)
  file(CONFIGURE OUTPUT ${merged} CONTENT "${ci_text}\n${qt_text}" @ONLY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/.ci/${ci} ${PROJECT_SOURCE_DIR}/tests/platform/interface/${qt})
endforeach()

# kestrel_test(NAME [LIBS lib...] [LABELS label...] [TIMEOUT s] [QT]
#              [ENV NAME=VALUE...] [THREADLESS suite...]) builds every .cpp of
# the current test folder into one GoogleTest program; each of its cases is
# a CTest test of its own, "NAME.Suite.Case", with the labels and the
# timeout. Every process gets a scratch folder and configuration folder of
# its own (tests/support/main/TestMain.cpp), so all cases run in parallel.
# Cases labelled "threaded" also run under ThreadSanitizer in CI; the suites
# named in THREADLESS start no thread and go without the label. Target
# kestrel_threaded_tests builds the programs that have threaded cases.
# QT: the program runs Qt; the sanitizers get Qt's suppressions too, added
# to the options the caller's environment gives, not in their place.
function(kestrel_test name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT" "LIBS;LABELS;ENV;THREADLESS" ${ARGN})
  kestrel_check_name(${name} test)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/main/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  # The test's environment comes from a launcher: a list cannot pass
  # through gtest_discover_tests' PROPERTIES whole. The launcher adds the
  # Qt suppressions to the sanitizer options it is given, not in their place.
  set(launcher ${CMAKE_COMMAND} -E env --unset=KESTREL_TEST_SCRATCH QT_QPA_PLATFORM=offscreen
    KESTREL_TEST_SCRATCH_BASE=${CMAKE_CURRENT_BINARY_DIR}/tmp)
  if(ARG_QT)
    list(APPEND launcher
      --modify LSAN_OPTIONS=string_append::suppressions=${KESTREL_QT_LSAN_SUPPRESSIONS}
      --modify TSAN_OPTIONS=string_append::suppressions=${KESTREL_QT_TSAN_SUPPRESSIONS})
  endif()
  # ENV NAME=VALUE...: more of the test's environment.
  list(APPEND launcher ${ARG_ENV})
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${launcher})
  list(LENGTH ARG_LABELS label_count)
  if(label_count GREATER 1)
    message(FATAL_ERROR "kestrel_test(${name}): one label at most")
  endif()
  set(threaded FALSE)
  if("threaded" IN_LIST ARG_LABELS)
    set(threaded TRUE)
  elseif(ARG_THREADLESS)
    message(FATAL_ERROR "kestrel_test(${name}): THREADLESS without the threaded label")
  endif()
  set(discovery TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST NO_PRETTY_TYPES NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60)
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set(labelled ${properties} LABELS ${ARG_LABELS})
  else()
    set(labelled ${properties})
  endif()
  if(ARG_THREADLESS)
    list(TRANSFORM ARG_THREADLESS APPEND ".*")
    string(JOIN ":" threadless ${ARG_THREADLESS})
    gtest_discover_tests(${name} ${discovery} TEST_FILTER "-${threadless}" PROPERTIES ${labelled})
    gtest_discover_tests(${name} ${discovery} TEST_FILTER "${threadless}" PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} ${discovery} PROPERTIES ${labelled})
  endif()
  if(threaded)
    if(NOT TARGET kestrel_threaded_tests)
      add_custom_target(kestrel_threaded_tests)
    endif()
    add_dependencies(kestrel_threaded_tests ${name})
  endif()
endfunction()

# Stops the configuration when a target links a kestrel_ name that is no
# target (one that was renamed, say), which would otherwise only show as a
# missing library when linking.
function(kestrel_check_links)
  set(folders ${PROJECT_SOURCE_DIR})
  set(unknown "")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(links ${target} LINK_LIBRARIES)
      get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
      foreach(link ${links} ${interface_links})
        if(link MATCHES "^kestrel" AND NOT TARGET ${link})
          list(APPEND unknown "${target} -> ${link}")
        endif()
      endforeach()
    endforeach()
  endwhile()
  if(unknown)
    list(REMOVE_DUPLICATES unknown)
    string(JOIN "\n  " text ${unknown})
    message(FATAL_ERROR "links to no target (targets are named after their folders):\n  ${text}")
  endif()
endfunction()

# Adds a subfolder only once it has a CMakeLists.txt, so that folders can be
# filled in one at a time.
function(kestrel_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
