# The floors of the house, bottom up, as the design places them: one folder of
# src/ each. Read by the include check (check_fence.cmake) and the object check
# (check_links.cmake), which hold every folder to it.

set(floors platform base ui controls display virtual keyboard menu settings resources app console)
# The two pairs that lean on each other by the nature of their objects: a
# display and its controllers, a controller and its sliders.
set(allowed_pairs "controls/display" "controls/ui")

# Sets `<prefix><name>` to the place of each name of the list after it,
# counted from 0 at the bottom.
function(rank_in_order prefix)
  set(rank 0)
  foreach(name ${ARGN})
    set(${prefix}${name} ${rank} PARENT_SCOPE)
    math(EXPR rank "${rank} + 1")
  endforeach()
endfunction()

rank_in_order(floor_rank_ ${floors})

string(REPLACE ";" ", " floor_order "${floors}")
string(CONCAT floor_rule
  "The floors, bottom up: ${floor_order}. A file uses its own floor and those below; a call upward goes through "
  "an interface the lower floor owns (base/app_state.h, a callback, the action/selector mechanism). Only a "
  "display and its controllers (controls/display) and a controller and its sliders (controls/ui) lean on each "
  "other.")
string(CONCAT floorless_rule
  "Every folder of src/ is one of the floors (bottom up: ${floor_order}); a new one joins the order in "
  "cmake/floors.cmake where the design places it.")

# Sets `out` to TRUE when `from`, reaching into `to`, reaches a place above its
# own by the ranks named `<prefix><name>`, outside the pairs of the list named
# `allowed`; to FALSE otherwise (and for a name without a rank, which the
# checks report apart).
function(ranked_reaches_above prefix allowed from to out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT DEFINED ${prefix}${from} OR NOT DEFINED ${prefix}${to})
    return()
  endif()
  if(NOT ${prefix}${to} GREATER ${prefix}${from})
    return()
  endif()
  set(pair ${from} ${to})
  list(SORT pair)
  list(JOIN pair "/" pair)
  if(NOT pair IN_LIST ${allowed})
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Whether `folder`, reaching into `other`, reaches a floor above its own
# outside the two pairs.
function(reaches_above folder other out)
  ranked_reaches_above(floor_rank_ allowed_pairs ${folder} ${other} above)
  set(${out} ${above} PARENT_SCOPE)
endfunction()

# The platform's own floors. The whole platform (src/platform) is the ground
# floor of the app; inside it each folder is a room of its own (with its
# detail/), bottom up. The public facilities (what orvane_platform builds, the
# system's calls) come first; the simulation's own rooms (orvane_platform_sim:
# the simulated monitors, the machine boot, sim/) stand above them all.
#
# Beside each room, the one namespace of its internals: what its detail/
# declares (and what its objects define there), a family of them in a
# namespace inside it (core's property-list codec in
# platform::core_detail::plistio); `-` for a room that keeps none (a new
# detail/ joins its namespace here). The include check holds every file of a
# room's detail/ to it; the object check knows a room's internals by it,
# whoever defines or declares them, and refuses a namespace of the platform
# spelled as internals (platform::<name>_detail) that no row lists.
set(platform_room_table
  # room     side         internals
  core       facility     platform::core_detail
  defaults   facility     platform::defaults_detail
  system     facility     platform::system_detail
  iokit      facility     platform::iokit_detail
  input      facility     platform::input_detail
  graphics   facility     platform::graphics_detail
  widgets    facility     platform::widgets_detail
  hardware   simulation   platform::hardware_detail
  machine    simulation   -
  sim        simulation   -)
set(platform_facilities "")
set(simulation_rooms "")
set(internals_namespaces "")
set(room_rows ${platform_room_table})
while(room_rows)
  list(POP_FRONT room_rows row_room row_side row_internals)
  if(row_side STREQUAL "facility")
    list(APPEND platform_facilities ${row_room})
  else()
    list(APPEND simulation_rooms ${row_room})
  endif()
  set(internals_of_${row_room} "")
  if(NOT row_internals STREQUAL "-")
    set(internals_of_${row_room} ${row_internals})
    list(APPEND internals_namespaces ${row_internals})
    string(MAKE_C_IDENTIFIER "${row_internals}" row_key)
    set(internals_room_${row_key} ${row_room})
  endif()
endwhile()
set(platform_rooms ${platform_facilities} ${simulation_rooms})
# Pairs of rooms that lean on each other, each with its reason, as the app's
# two are named above: none. (The property-list codec, which the settings, the
# machine state and core's property-list files share, stands in core/detail.)
set(platform_allowed_pairs "")

# The internals of a room are its own. The simulation's rooms build and read
# the facilities from their internals, and the tests do; the system and the
# console never do. Of the facilities, a room uses another's internals only
# where this table shares them, each entry with its reason: the room, the
# rooms above it that use them (`all`: every room), and what they are. The
# include check holds it for the headers of the room's detail/, the object
# check for the names.
set(shared_details
  # room    shared with        what they are
  core      all                "the reset hooks that give each run a fresh Mac, the run loop, the home the run holds with the walk from it and the file steps under a held folder, the property-list codec and the JSON fields: the plumbing every facility stands on"
  input     graphics,widgets   "the pointer, the pressed buttons, the current event and the key names, which the window server and the widget kit move and show as the hands do"
  graphics  widgets            "what the screens show, between the window server that takes pictures of them and the widget kit that owns the windows: a window or a layer tells the window server what changed while a stream captures (capturesRunning, screenAreaChanged), and gives its pictures the windows and the frames their layers show (setScreenWindowSource, shownFrame); the system has no part in it, so none of it is public")
set(details ${shared_details})
while(details)
  list(POP_FRONT details room users reason)
  string(REPLACE "," ";" details_shared_${room} "${users}")
endwhile()

# Public headers of the platform that are the simulation's all the same: a
# file of the system includes none of them, directly or through a header of
# the platform, as it includes nothing of sim/; the platform's rooms, the
# console and the tests do. Each entry: the header, named from src/, and what
# it is. The include check holds it.
set(simulation_headers
  # header                              what it is
  platform/core/machine_description.h  "platform::machine, the machine description a simulated Mac is built from: for the simulation's rooms, the console and the tests")
set(simulation_header_names "")
set(rows ${simulation_headers})
while(rows)
  list(POP_FRONT rows header what)
  list(APPEND simulation_header_names ${header})
  string(MAKE_C_IDENTIFIER "${header}" key)
  set(simulation_header_${key} "${what}")
endwhile()

# Whether the folder `user` (a room of the platform, "platform/input", or a
# floor above it, "display") may use the internals of the room `room`: its
# own, and of a room of the platform, those the table shares with it; a
# simulation room, any room's.
function(uses_details_of user room out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT user MATCHES "^platform/(.+)$")
    return()
  endif()
  set(user ${CMAKE_MATCH_1})
  if(user STREQUAL room OR user IN_LIST simulation_rooms OR user IN_LIST details_shared_${room}
     OR ("all" IN_LIST details_shared_${room} AND user IN_LIST platform_rooms))
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# The inspection sides. Each facility's inspection side (the state a test or
# the console reads back, the switches it turns) is declared in a header of
# sim/, so that the fence keeps it out of the system; the header belongs to the
# room it inspects. Each entry: the header, the room whose side it is, and where
# its declarations are defined: in that room, or by a simulation room above it
# that reads the room's detail/ (sim/ or machine/). A place is a file or a
# folder of src/platform/ (a folder holds its detail/ too); several are joined
# by commas. The include check reads the first two columns; the object check
# holds the third: a `platform::sim::` name is defined only where a side of
# this table says (or in sim/, the top room's own), and a facility uses only
# the names defined where its own side is.
set(inspection_sides
  # header            room      defined in
  bundle.h            core      core/bundle.cpp
  executor.h          core      core/virtual_executor.cpp,core/dispatch.cpp
  files.h             core      core/data_file.cpp
  log.h               core      core/log_sink.cpp
  notifications.h     core      core/notifications.cpp
  paths.h             core      core/paths.cpp
  random.h            core      core/random.cpp
  defaults.h          defaults  defaults/user_defaults.cpp,sim/defaults.cpp
  services.h          system    system/
  system.h            system    system/system_info.cpp
  i2c_trace.h         iokit     iokit/i2c_trace.cpp
  registry.h          iokit     machine/registry_boot.cpp
  input.h             input     input/
  color_spaces.h      graphics  graphics/color_space.cpp
  display_streams.h   graphics  sim/display_streams.cpp
  graphics.h          graphics  sim/graphics.cpp
  widgets.h           widgets   widgets/,sim/widgets_hands.cpp
  monitor.h           hardware  hardware/monitor_readout.cpp
  machine.h           machine   machine/)
# Every other header of sim/ (pictures, the cairo context, the fresh machine)
# and every source of sim/ is sim's own: the top room.

rank_in_order(room_rank_ ${platform_rooms})
set(sides ${inspection_sides})
while(sides)
  list(POP_FRONT sides header room places)
  string(MAKE_C_IDENTIFIER "${header}" key)
  set(inspection_side_${key} ${room})
  string(REPLACE "," ";" places "${places}")
  foreach(place ${places})
    string(MAKE_C_IDENTIFIER "${place}" key)
    set(inspection_place_${key} ${room})
  endforeach()
endwhile()

# Sets `out` to the room whose inspection side the table places at `path` (a
# file of src/platform/, named from there: "core/detail/clock.cpp"): the room
# of the file itself when the table names it, else of the nearest folder above
# it the table names; empty when it names none.
function(inspection_side_at path out)
  set(${out} "" PARENT_SCOPE)
  set(place ${path})
  while(NOT place STREQUAL "")
    string(MAKE_C_IDENTIFIER "${place}" key)
    if(DEFINED inspection_place_${key})
      set(${out} ${inspection_place_${key}} PARENT_SCOPE)
      return()
    endif()
    if(NOT place MATCHES "^(.*/)?[^/]+/?$")
      return()
    endif()
    set(place "${CMAKE_MATCH_1}")
  endwhile()
endfunction()

string(REPLACE ";" ", " room_order "${platform_rooms}")
string(CONCAT room_rule
  "The platform's rooms, bottom up: ${room_order}. A file uses its own room and those below; a call upward goes "
  "through a callback or an interface the lower room owns. A header of sim/ stands in the room whose inspection "
  "side it declares (cmake/floors.cmake lists them); a facility includes only its own, the simulation's rooms "
  "those of the rooms below theirs.")
string(CONCAT roomless_rule
  "Every folder of src/platform/ is one of the platform's rooms (bottom up: ${room_order}); a new one joins the "
  "order in cmake/floors.cmake where the design places it.")

# The room of a file of the platform, named from src/ ("platform/graphics/
# detail/window_server.h" is graphics; "platform/sim/graphics.h" is graphics,
# whose inspection side it declares; "platform/sim/pictures.cpp" is sim). Its
# folder when that is no room (the checks report it apart); empty for a file
# outside the platform.
function(room_of path out)
  set(${out} "" PARENT_SCOPE)
  if(NOT path MATCHES "^platform/([^/]+)/(.*)$")
    return()
  endif()
  set(room ${CMAKE_MATCH_1})
  if(room STREQUAL "sim")
    string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_2}" key)
    if(DEFINED inspection_side_${key})
      set(room ${inspection_side_${key}})
    endif()
  endif()
  set(${out} ${room} PARENT_SCOPE)
endfunction()

# Whether a file of room `room`, reaching into room `other`, reaches a room
# above its own outside the allowed pairs.
function(room_reaches_above room other out)
  ranked_reaches_above(room_rank_ platform_allowed_pairs ${room} ${other} above)
  set(${out} ${above} PARENT_SCOPE)
endfunction()

# Reports what the list named `name` holds, once each, as one error of the
# check: `heading`, the items (each on a line of its own, or with BRIEF in one
# line, separated by commas; with SORTED in order), then `rule`.
function(report_breaks name heading rule)
  cmake_parse_arguments(report "BRIEF;SORTED" "" "" ${ARGN})
  set(items ${${name}})
  if(NOT items)
    return()
  endif()
  list(REMOVE_DUPLICATES items)
  if(report_SORTED)
    list(SORT items)
  endif()
  if(report_BRIEF)
    string(REPLACE ";" ", " msg "${items}")
  else()
    string(REPLACE ";" "\n  " msg "${items}")
    set(msg ":\n  ${msg}")
  endif()
  message(SEND_ERROR "${heading}${msg}\n${rule}")
endfunction()
