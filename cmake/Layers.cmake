# One static library per top folder of src/, made from every source below it.
function(qm_layer_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp")
  # A layer's main.cpp is the program built on it, not part of the library.
  list(FILTER sources EXCLUDE REGEX "/src/${name}/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# One test executable per area folder tests/<layer>/<area>/, labelled with its layer.
# Sources named *GlTest.cpp need the GPU: they form a second executable labelled "gl".
function(qm_area_tests layer)
  file(GLOB areas LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*")
  foreach(area_dir ${areas})
    if(NOT IS_DIRECTORY "${area_dir}")
      continue()
    endif()
    get_filename_component(area "${area_dir}" NAME)
    file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${area_dir}/*.cpp")
    set(plain_sources ${all_sources})
    list(FILTER plain_sources EXCLUDE REGEX "GlTest\\.cpp$")
    set(gl_sources ${all_sources})
    list(FILTER gl_sources INCLUDE REGEX "GlTest\\.cpp$")
    if(plain_sources)
      qm_test_executable(${layer}_${area}_tests "${layer}" ${layer} ${plain_sources})
    endif()
    if(gl_sources)
      qm_test_executable(${layer}_${area}_gl_tests "${layer};gl" ${layer} ${gl_sources})
    endif()
  endforeach()
endfunction()

# Its sources compile in batches of up to eight (unity build) unless QM_BATCH_TESTS is off, so that
# the test framework's and the standard headers are parsed once per batch. Sources of one executable
# may therefore share a translation unit: helpers at file scope need distinct names, a using-directive
# stays inside the namespace or function that needs it, and a fixture in an unnamed namespace is no
# header type leaking its linkage (which GCC would warn about in a batch). Each source still compiles
# on its own, which a build without batches checks. Precompiled headers made the build slower on this
# project's machine (mapping them into every unit costs more than parsing), so none are used.
function(qm_test_executable target labels library)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE ${library} qm_test_support GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${QM_BATCH_TESTS} UNITY_BUILD_BATCH_SIZE 8)
  # GCC 12 inlines std::string's operator+ differently in a batch and then reports copies past a
  # string's inline buffer that never happen (array-bounds, stringop-overflow, restrict); the
  # sanitizer suite checks the real bounds.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage -Wno-array-bounds -Wno-stringop-overflow
                                           -Wno-restrict)
  qm_add_test_shards(${target} "${labels}")
endfunction()

# The executables whose tests together run for minutes (each of them plays whole games) and how many
# parts their tests are dealt into, each part run as a test of its own: no part nears its time limit
# on a loaded machine, and the parts run side by side.
set(QM_TEST_SHARDS game_headless_gl_tests=4)

function(qm_add_test_shards target labels)
  set(shards 1)
  foreach(entry ${QM_TEST_SHARDS})
    if(entry MATCHES "^${target}=([0-9]+)$")
      set(shards ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(shards EQUAL 1)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS "${labels}" TIMEOUT 600)
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${target}_part${index} COMMAND ${target})
    set_tests_properties(${target}_part${index} PROPERTIES LABELS "${labels}" TIMEOUT 600
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
