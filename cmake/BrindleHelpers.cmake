# Each code folder is one static library made of the folder's .cpp files
# (new files are picked up at the next build without editing this file).
# A library links only the libraries of the folders it uses; the folders it
# may include are its own and those of the libraries it links, transitively,
# and cmake/CheckLayering.cmake holds every source file to that.
#
#   brindle_folder_library(<name> <folder> [USES <brindle library>...]
#                          [LINK <other target>...])
function(brindle_folder_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;LINK")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    # A folder of headers only, or still empty, gives an empty library.
    set(sources ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_USES} ${arg_LINK})

  set(allowed ${folder})
  foreach(used IN LISTS arg_USES)
    get_property(used_allowed TARGET ${used} PROPERTY BRINDLE_ALLOWED_FOLDERS)
    list(APPEND allowed ${used_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(TARGET ${name} PROPERTY BRINDLE_ALLOWED_FOLDERS ${allowed})
  brindle_record_layer(${folder} ${allowed})
endfunction()

# Records that the sources of `folder` may include headers of the given
# folders only.
function(brindle_record_layer folder)
  list(JOIN ARGN "," allowed)
  set_property(GLOBAL APPEND PROPERTY BRINDLE_LAYERS "${folder}=${allowed}")
endfunction()

# The folders a library may include, for a folder built outside a library.
function(brindle_allowed_folders out)
  set(allowed "")
  foreach(library IN LISTS ARGN)
    get_property(library_allowed TARGET ${library} PROPERTY BRINDLE_ALLOWED_FOLDERS)
    list(APPEND allowed ${library_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# A GoogleTest program made of every .cpp file in the given tests folders,
# registered with CTest test by test.
#   brindle_test_program(name folder... [LIBS lib...] [PROPERTIES prop value...])
function(brindle_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBS;PROPERTIES")
  set(sources "")
  foreach(folder IN LISTS arg_UNPARSED_ARGUMENTS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE brindle_test_support GTest::gtest ${arg_LIBS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "BRINDLE_TEST_ROOT=${CMAKE_BINARY_DIR}" ${arg_PROPERTIES})
endfunction()
