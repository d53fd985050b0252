# The fence between the system and the simulation: no file of the system
# (anything under src/ but the platform, the console and the program entry)
# may include a header of the simulation side (platform/sim/, platform/machine/)
# or an internal header of a facility (platform/<facility>/detail/), neither
# directly nor through a platform header it includes (one level deep).
#
# The libraries the platform wraps (property lists, JSON, cairo and its
# fontconfig) are the platform's own: a system file includes none of their
# headers, neither directly nor through a platform header (one level deep).
# The system reaches them only through the platform's calls.
#
# The ground floor: a file under src/base (what every subsystem uses) includes
# only the platform's public headers and src/base itself, never a subsystem
# or the application above it.
#
# The top floor: the application (src/app) stands on the subsystems and wires
# them together. No file of a subsystem folder includes an app/ header; a
# subsystem reads of the application only what base/app_state.h offers.
#
# Runs as a script: cmake -DSOURCE_DIR=<tree> -P check_fence.cmake
# (the tree holds src/). Fails, naming both files, on the first violations found.

set(forbidden "^platform/(sim|machine)/|^platform/[a-z_]+/detail/")
# The folders that stand below the application (src/base has its own, stricter rule).
set(subsystems "^(ui|controls|display|virtual|menu|keyboard|settings|resources)/")
set(third_party "^(plist/|nlohmann/|cairo|fontconfig/)")

# The headers `file` includes (in quotes or angle brackets), each named from
# src/ whatever its spelling: a quoted include is looked up beside the file
# first, as the compiler does, so "../app/app_delegate.h" from src/display/ and
# "app_delegate.h" from src/app/ both read as app/app_delegate.h. A spelling
# that leaves src/ keeps its "../" and matches no folder. `kinds` is the
# opening character of the spellings read: `<"` for both, `"` for quotes only.
function(includes_of file kinds out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[${kinds}][^>\"]+[>\"]")
  get_filename_component(dir ${file} DIRECTORY)
  set(found "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1;\\2" parts "${line}")
    list(GET parts 0 bracket)
    list(GET parts 1 header)
    if(bracket STREQUAL "\"" AND (header MATCHES "(^|/)\\.\\.?/" OR EXISTS ${dir}/${header}))
      cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE absolute)
      cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${SOURCE_DIR}/src OUTPUT_VARIABLE header)
    endif()
    list(APPEND found ${header})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The headers `file` includes whose names (from src/) match `pattern`.
function(includes_matching file pattern out)
  includes_of(${file} "<\"" headers)
  set(found "")
  foreach(header ${headers})
    if(header MATCHES "${pattern}")
      list(APPEND found ${header})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(offenders "")
set(base_offenders "")
set(app_offenders "")
# The headers of the libraries the platform wraps that a system file includes.
set(third_party_offenders "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${SOURCE_DIR}/src ${f})
  if(NOT rel MATCHES "^base/")
    continue()
  endif()
  includes_of(${f} "\"" headers)
  foreach(header ${headers})
    if(NOT header MATCHES "^(base|platform)/" OR header MATCHES "${forbidden}")
      list(APPEND base_offenders "src/${rel} includes ${header}")
    endif()
  endforeach()
endforeach()
foreach(f ${files})
  file(RELATIVE_PATH rel ${SOURCE_DIR}/src ${f})
  if(NOT rel MATCHES "${subsystems}")
    continue()
  endif()
  includes_matching(${f} "^app/" headers)
  foreach(header ${headers})
    list(APPEND app_offenders "src/${rel} includes ${header}")
  endforeach()
endforeach()
set(checked 0)
foreach(f ${files})
  file(RELATIVE_PATH rel ${SOURCE_DIR}/src ${f})
  if(rel MATCHES "^platform/" OR rel MATCHES "^console/" OR rel STREQUAL "main.cpp")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  includes_matching(${f} "${third_party}" libraries)
  foreach(library ${libraries})
    list(APPEND third_party_offenders "src/${rel} includes ${library}")
  endforeach()
  includes_matching(${f} "^platform/" headers)
  foreach(header ${headers})
    if(header MATCHES "${forbidden}")
      list(APPEND offenders "src/${rel} includes ${header}")
      continue()
    endif()
    if(EXISTS ${SOURCE_DIR}/src/${header})
      includes_matching(${SOURCE_DIR}/src/${header} "${third_party}" inner_libraries)
      foreach(library ${inner_libraries})
        list(APPEND third_party_offenders "src/${rel} includes ${header}, which includes ${library}")
      endforeach()
      includes_matching(${SOURCE_DIR}/src/${header} "^platform/" inner)
      foreach(second ${inner})
        if(second MATCHES "${forbidden}")
          list(APPEND offenders "src/${rel} includes ${header}, which includes ${second}")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(base_offenders)
  string(REPLACE ";" "\n  " msg "${base_offenders}")
  message(SEND_ERROR "src/base includes what lies above it:\n  ${msg}\n"
                     "src/base includes only the platform's public headers and src/base.")
endif()
if(app_offenders)
  string(REPLACE ";" "\n  " msg "${app_offenders}")
  message(SEND_ERROR "a subsystem includes the application above it:\n  ${msg}\n"
                     "The subsystems reach the application only through base/app_state.h.")
endif()
if(third_party_offenders)
  list(REMOVE_DUPLICATES third_party_offenders)
  string(REPLACE ";" "\n  " msg "${third_party_offenders}")
  message(SEND_ERROR "the system includes a library the platform wraps:\n  ${msg}\n"
                     "Property lists, JSON and pictures are the platform's: the system calls its public headers.")
endif()
if(offenders)
  list(REMOVE_DUPLICATES offenders)
  string(REPLACE ";" "\n  " msg "${offenders}")
  message(FATAL_ERROR "the system includes the simulation side or an internal platform header:\n  ${msg}\n"
                      "The system reaches the platform only through its public headers.")
endif()
if(base_offenders OR app_offenders OR third_party_offenders)
  message(FATAL_ERROR "the fence is broken (see above)")
endif()
message(STATUS "fence ok: ${checked} system files checked")
