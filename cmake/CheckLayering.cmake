# Fails when a source file includes a header of a folder it may not use.
#   cmake -DROOT=<source root> -DLAYERS=<folder=allowed,allowed|...> -P CheckLayering.cmake
# A quoted include names its header from the source root ("quotes/quote_line.h"),
# so the header's folder is the include's path without the file name; quoted
# includes without a folder are the file's own neighbours.
cmake_minimum_required(VERSION 3.25)
set(violations "")
string(REPLACE "|" ";" layers "${LAYERS}")
foreach(layer IN LISTS layers)
  string(REPLACE "=" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+/[^\"/]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)/[^\"/]+\".*$" "\\1" included "${line}")
      if(NOT included IN_LIST allowed)
        file(RELATIVE_PATH shown ${ROOT} ${file})
        string(APPEND violations "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "Includes of folders above (or beside) the including folder:\n${violations}")
endif()
