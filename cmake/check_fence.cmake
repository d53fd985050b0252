# The house read from its includes: the floors and the fence.
#
# The floors, bottom up (cmake/floors.cmake): platform, base, ui, controls,
# display, virtual, keyboard, menu, settings, resources, app, console. A file
# under src/<floor>/ includes headers of its own floor and of those below it,
# never of a floor above: a call upward goes through an interface the lower
# floor owns (base/app_state.h, a callback, the action/selector mechanism). Two
# pairs lean on each other by the nature of their objects and may include each
# other: a display and its controllers (controls/display), a controller and
# its sliders (controls/ui). A folder of src/ that is no floor is refused too,
# so that no file stands outside the order. The files at the top of src/ (the program
# entry and the link checks) stand on no floor and may include anything.
#
# The platform keeps floors of its own (cmake/floors.cmake): its rooms, bottom
# up, are the folders of src/platform/ core, defaults, system, iokit, input,
# graphics, widgets (the public facilities), then the simulation's hardware,
# machine and sim. A file of a room includes headers of its own room and of
# those below it. A header of sim/ stands in the room whose inspection side it
# declares (the table in floors.cmake): a facility includes only its own
# inspection side of sim/, the simulation's rooms those of rooms below theirs;
# every other file of sim/ is sim's own, the top room. A folder of
# src/platform/ that is no room is refused too.
#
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
# An include is read in quotes and in angle brackets alike, and judged by the
# header it names from src/ (see includes_of).
#
# Runs as a script: cmake -DSOURCE_DIR=<tree> -P check_fence.cmake
# (the tree holds src/). Fails, naming both files, on the violations found.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/floors.cmake)
set(forbidden "^platform/(sim|machine)/|^platform/[a-z_]+/detail/")
set(third_party "^(plist/|nlohmann/|cairo|fontconfig/)")

# The headers `file` includes, each named from src/ whatever its spelling. The
# compiler looks a quoted include up beside the file first, then (as it does an
# angle-bracket one) in src/: so "../app/app_delegate.h" from src/display/ and
# "app_delegate.h" from src/app/ both read as app/app_delegate.h, and
# <display/../app/app_delegate.h> as app/app_delegate.h. A quoted spelling with
# "..", whose header may be missing in a tree under test, is read both ways.
# A spelling that leaves src/ keeps its "../" and matches no folder.
function(includes_of file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  get_filename_component(dir ${file} DIRECTORY)
  set(found "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1;\\2" parts "${line}")
    list(GET parts 0 bracket)
    list(GET parts 1 header)
    set(dotted FALSE)
    if(header MATCHES "(^|/)\\.\\.?/")
      set(dotted TRUE)
    endif()
    if(bracket STREQUAL "\"" AND (dotted OR EXISTS ${dir}/${header}))
      cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE absolute)
      cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${SOURCE_DIR}/src OUTPUT_VARIABLE beside)
      list(APPEND found ${beside})
      if(EXISTS ${dir}/${header})
        continue()
      endif()
    endif()
    if(dotted)
      cmake_path(NORMAL_PATH header)
    endif()
    list(APPEND found ${header})
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The includes of a platform header, read once however many files include it.
function(platform_includes_of header out)
  string(MAKE_C_IDENTIFIER "${header}" key)
  if(NOT DEFINED platform_includes_${key})
    set(inner "")
    if(EXISTS ${SOURCE_DIR}/src/${header})
      includes_of(${SOURCE_DIR}/src/${header} inner)
    endif()
    set(platform_includes_${key} "${inner}" PARENT_SCOPE)
    set(${out} "${inner}" PARENT_SCOPE)
    return()
  endif()
  set(${out} "${platform_includes_${key}}" PARENT_SCOPE)
endfunction()

# Holds the platform file `rel` (named from src/), which includes `room_headers`,
# to the platform's rooms: appends to `roomless` when its folder is no room,
# else to `room_offenders` each include that reaches a room above its own or
# another facility's inspection side.
macro(check_room rel room_headers)
  room_of(${rel} room)
  if(NOT DEFINED room_rank_${room})
    string(REGEX REPLACE "^(platform/[^/]+/).*$" "\\1" place "${rel}")
    if(place STREQUAL rel)
      set(place "platform/")
    endif()
    list(APPEND roomless "src/${place}")
  else()
    math(EXPR roomed "${roomed} + 1")
    foreach(header ${room_headers})
      room_of(${header} other)
      if(other STREQUAL "")
        continue()
      endif()
      if(header MATCHES "^platform/sim/" AND NOT other STREQUAL "sim" AND NOT other STREQUAL room
         AND room IN_LIST platform_facilities AND NOT rel MATCHES "^platform/sim/")
        list(APPEND room_offenders
             "src/${rel} includes ${header} (the inspection side of ${other}/: a facility includes only its own)")
        continue()
      endif()
      room_reaches_above(${room} ${other} above)
      if(above)
        list(APPEND room_offenders "src/${rel} includes ${header} (${other}/ stands above ${room}/)")
      endif()
    endforeach()
  endif()
endmacro()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
list(SORT files)
set(floor_offenders "")
set(floorless "")
set(room_offenders "")
set(roomless "")
set(offenders "")
set(third_party_offenders "")
set(checked 0)
set(placed 0)
set(roomed 0)
foreach(rel ${files})
  # A file at the top of src/ stands on no floor; of those, the program entry
  # stands outside the system too.
  set(folder "")
  if(rel MATCHES "^([^/]+)/")
    set(folder ${CMAKE_MATCH_1})
    if(NOT DEFINED floor_rank_${folder})
      list(APPEND floorless "src/${folder}/")
      continue()
    endif()
    math(EXPR placed "${placed} + 1")
  endif()
  set(system TRUE)
  if(folder STREQUAL "platform" OR folder STREQUAL "console" OR rel STREQUAL "main.cpp")
    set(system FALSE)
  else()
    math(EXPR checked "${checked} + 1")
  endif()
  includes_of(${SOURCE_DIR}/src/${rel} headers)
  if(folder STREQUAL "platform")
    check_room(${rel} "${headers}")
  endif()
  foreach(header ${headers})
    if(folder AND header MATCHES "^([^/]+)/")
      set(other ${CMAKE_MATCH_1})
      reaches_above(${folder} ${other} above)
      if(above)
        list(APPEND floor_offenders "src/${rel} includes ${header} (${other}/ stands above ${folder}/)")
      endif()
    endif()
    if(NOT system)
      continue()
    endif()
    if(header MATCHES "${third_party}")
      list(APPEND third_party_offenders "src/${rel} includes ${header}")
    endif()
    if(NOT header MATCHES "^platform/")
      continue()
    endif()
    if(header MATCHES "${forbidden}")
      list(APPEND offenders "src/${rel} includes ${header}")
      continue()
    endif()
    platform_includes_of(${header} inner)
    foreach(second ${inner})
      if(second MATCHES "${third_party}")
        list(APPEND third_party_offenders "src/${rel} includes ${header}, which includes ${second}")
      elseif(second MATCHES "${forbidden}")
        list(APPEND offenders "src/${rel} includes ${header}, which includes ${second}")
      endif()
    endforeach()
  endforeach()
endforeach()

report_breaks(floorless "a folder of src/ stands on no floor: " "${floorless_rule}" BRIEF)
report_breaks(floor_offenders "a file includes a floor above its own" "${floor_rule}")
report_breaks(roomless "a folder of src/platform/ is no room of the platform: " "${roomless_rule}" BRIEF)
report_breaks(room_offenders "a file of the platform includes a room above its own" "${room_rule}")
report_breaks(third_party_offenders "the system includes a library the platform wraps"
              "Property lists, JSON and pictures are the platform's: the system calls its public headers.")
report_breaks(offenders "the system includes the simulation side or an internal platform header"
              "The system reaches the platform only through its public headers.")
if(floorless OR floor_offenders OR roomless OR room_offenders OR third_party_offenders OR offenders)
  message(FATAL_ERROR "the house is broken at the level of includes (see above)")
endif()
message(STATUS "fence ok: ${checked} system files checked; ${placed} files keep to their floors")
message(STATUS "rooms ok: ${roomed} files of the platform keep to its rooms")
