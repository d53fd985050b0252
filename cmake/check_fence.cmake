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
# src/platform/ that is no room is refused too. A room's detail/ is its own:
# a facility includes a header of another room's detail/ only where
# floors.cmake shares that room's internals with it (shared_details), the
# simulation's rooms any; neither directly nor through the headers of
# another room it includes (a public header of that room that includes the
# room's own detail/), however deep. A file of a room's detail/ declares its
# names in the room's internals, the one namespace floors.cmake lists beside
# the room (or one inside it), which the object check reads.
#
# The fence between the system and the simulation: no file of the system
# (anything under src/ but the platform, the console and the program entry)
# may include a header of the simulation side (platform/sim/, platform/machine/),
# an internal header of a facility (platform/<facility>/detail/) or a public
# header that floors.cmake keeps for the simulation (simulation_headers: the
# machine description), neither directly nor through platform headers it
# includes, however deep.
#
# The libraries the platform wraps (property lists, JSON, cairo and its
# fontconfig) are the platform's own: a system file includes none of their
# headers, neither directly nor through a platform header. The system reaches
# them only through the platform's calls.
#
# Every file is judged by the file it really is, its symbolic links resolved,
# as a build tool judges a header by its real path: a header included through
# a link to a file or a folder is the file the link names, and a message names
# the link it came through (`src/display/a.cpp includes platform/sim/x.h
# through the link src/display/x.h`), a link outside src/ that leads back in
# as one under it. A file of src/ that is a link is judged where it really
# is, but a source, which the build compiles where it stands. A link under
# src/ that leads outside it is refused on its own.
#
# Two readings hold the house to these rules, with the same messages:
#   - before a build, the include lines of every file of src/, read in quotes
#     and in angle brackets alike and judged by the header each names from
#     src/ (see includes_of): quick, but blind to a spelling it cannot read;
#   - after a build, what the compiler included for each object (its
#     dependency record, which Ninja keeps and `ninja -t deps` prints: every
#     header by the path the compiler took, however the include was
#     spelled, with any ".." taken away as written: a link followed by ".."
#     is found again from the links of src/). A header
#     that a file of the object includes in a spelling the first reading names
#     is that reading's to judge; any other was included in a spelling it
#     cannot read, and is judged here (see "What the compiler included").
# Both hold the fence and the wrapped libraries at every depth, and a
# facility to the detail/ of the rooms that do not share it, through the
# headers of the other rooms; each names the first header on each way in that
# the system (or the facility) may not include, not what that header brings
# in after it.
#
# Runs as a script:
#   cmake -DSOURCE_DIR=<tree> -P check_fence.cmake
#   cmake -DSOURCE_DIR=<tree> -DOBJECTS=<file> -DBUILD_DIR=<dir> [-DNINJA=ninja] -P check_fence.cmake
# The tree holds src/; OBJECTS lists the objects built in BUILD_DIR from its
# files, one a line (the list the object check reads). Fails, naming both
# files, on the violations found.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/floors.cmake)
set(forbidden "^platform/(sim|machine)/|^platform/[a-z_]+/detail/")
set(libraries "plist|nlohmann|cairo|fontconfig")
set(third_party "^(plist/|nlohmann/|cairo|fontconfig/)")
# The headers of src/ a file of the system may not include: those of the
# simulation side and the facilities' detail/, and those cmake/floors.cmake
# keeps for the simulation.
set(fenced_header "${forbidden}")
foreach(header ${simulation_header_names})
  string(REGEX REPLACE "([.+])" "[\\1]" header "${header}")
  string(APPEND fenced_header "|^${header}$")
endforeach()

# The symbolic links under src/ (not followed), named from src/, and those
# that lead outside it. A tree without links, as the house is, pays for
# nothing more than this look: a path is resolved only in a tree with links
# or where its spelling climbs ("..") and so may leave src/ and come back in
# through a link outside it.
file(REAL_PATH ${SOURCE_DIR}/src real_src)
file(REAL_PATH ${SOURCE_DIR} real_tree)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
set(links "")
set(leaving_links "")
foreach(entry ${entries})
  if(IS_SYMLINK ${SOURCE_DIR}/src/${entry})
    list(APPEND links ${entry})
  endif()
endforeach()

# Sets `out` to the file the link `path` (absolute) names, resolved to the
# end; a link to nothing names where its target would stand.
function(link_target path out)
  file(REAL_PATH ${path} real)
  if(IS_SYMLINK ${real})
    file(READ_SYMLINK ${real} target)
    get_filename_component(dir ${real} DIRECTORY)
    cmake_path(ABSOLUTE_PATH target BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE real)
  endif()
  set(${out} ${real} PARENT_SCOPE)
endfunction()

# Sets `out` to the absolute path `real` named from the folder `base`, or
# kept absolute when it lies outside (so that it matches no folder).
function(name_below base real out)
  string(FIND "${real}/" "${base}/" at)
  if(at EQUAL 0)
    cmake_path(RELATIVE_PATH real BASE_DIRECTORY ${base})
  endif()
  set(${out} ${real} PARENT_SCOPE)
endfunction()

foreach(link ${links})
  link_target(${SOURCE_DIR}/src/${link} target)
  name_below(${real_src} ${target} name)
  if(IS_ABSOLUTE ${name})
    list(APPEND leaving_links "src/${link} leads to ${target}")
  endif()
endforeach()

# Sets `out_name` to the file that `spelled` (a path as spelled from src/:
# "platform/input/kit/../x.h", or "../planted/x.h", which leaves it) really
# is, named from src/ (kept absolute when it lies outside), and `out_link` to
# the first link on its way, named from the tree ("src/display/x.h",
# "planted/x.h"); empty when none. Each step is taken as the file system
# takes it: a link leads on from what it names, and ".." climbs from there,
# so a spelling that climbs names the file it reaches, through a link or not
# ("../src/app/x.h" from src/ is app/x.h). Both readings of the includes name
# every header through it.
function(real_file spelled out_name out_link)
  set(${out_name} ${spelled} PARENT_SCOPE)
  set(${out_link} "" PARENT_SCOPE)
  if(NOT links AND NOT spelled MATCHES "(^|/)[.][.]/")
    return()
  endif()
  set(place ${real_src})
  set(through "")
  string(REPLACE "/" ";" steps "${spelled}")
  foreach(step ${steps})
    if(step STREQUAL "..")
      cmake_path(GET place PARENT_PATH place)
    elseif(NOT step STREQUAL ".")
      set(place ${place}/${step})
      if(IS_SYMLINK ${place})
        if(through STREQUAL "")
          name_below(${real_tree} ${place} through)
        endif()
        link_target(${place} place)
      endif()
    endif()
  endforeach()
  # Any other spelling is left as it reads ("platform//x.h" is the compiler's
  # record's to judge).
  if(through OR spelled MATCHES "(^|/)[.][.]/")
    name_below(${real_src} ${place} name)
    set(${out_name} ${name} PARENT_SCOPE)
    set(${out_link} "${through}" PARENT_SCOPE)
  endif()
endfunction()

# Sets `out_name` and `out_link` as real_file does for a header the
# compiler's record names by `rel` (from src/), which is no file of the tree:
# a path that followed a link with ".." after it ("display/kit/../x.h"). The
# record keeps it as spelled with the link and the ".." taken away
# ("display/x.h"), while the compiler climbed from the folder the link
# names. Each link of src/ to a folder the path could have climbed from is
# followed; both are left empty when none leads to a file.
function(climbed_through_link rel out_name out_link)
  set(${out_name} "" PARENT_SCOPE)
  set(${out_link} "" PARENT_SCOPE)
  foreach(link ${links})
    link_target(${real_src}/${link} target)
    if(NOT IS_DIRECTORY ${target})
      continue()
    endif()
    set(up "..")
    get_filename_component(above "${link}" DIRECTORY)
    while(TRUE)
      string(LENGTH "${above}/" length)
      string(SUBSTRING "${rel}" 0 ${length} start)
      if(above STREQUAL "" OR start STREQUAL "${above}/")
        if(above STREQUAL "")
          set(rest ${rel})
        else()
          string(SUBSTRING "${rel}" ${length} -1 rest)
        endif()
        real_file("${link}/${up}/${rest}" name through)
        if(through AND NOT IS_ABSOLUTE "${name}" AND EXISTS ${real_src}/${name})
          set(${out_name} ${name} PARENT_SCOPE)
          set(${out_link} ${through} PARENT_SCOPE)
          return()
        endif()
      endif()
      if(above STREQUAL "")
        break()
      endif()
      get_filename_component(above "${above}" DIRECTORY)
      string(APPEND up "/..")
    endwhile()
  endforeach()
endfunction()

# Records that `rel` included `header` through the link `link` (`rel` and
# `header` named from src/, the link from the tree), for the messages that
# name them.
function(through_link rel header link)
  string(MAKE_C_IDENTIFIER "${rel}>${header}" key)
  set_property(GLOBAL PROPERTY through_${key} ${link})
  set_property(GLOBAL PROPERTY through_links TRUE)
endfunction()

# Sets `out` to the link through which `rel` included `header`, as
# `through_link` recorded it; empty when none.
function(link_between rel header out)
  set(${out} "" PARENT_SCOPE)
  get_property(any GLOBAL PROPERTY through_links)
  if(any)
    string(MAKE_C_IDENTIFIER "${rel}>${header}" key)
    get_property(link GLOBAL PROPERTY through_${key})
    set(${out} "${link}" PARENT_SCOPE)
  endif()
endfunction()

# Sets `out` to `header` as a message names it when `rel` included it: with
# the link it came through ("platform/sim/x.h through the link
# src/display/x.h").
function(shown rel header out)
  link_between(${rel} ${header} link)
  if(link)
    set(${out} "${header} through the link ${link}" PARENT_SCOPE)
  else()
    set(${out} "${header}" PARENT_SCOPE)
  endif()
endfunction()

# The headers `file` includes, each named from src/ as its include line spells
# it. The compiler looks a quoted include up beside the file first, then (as it does an
# angle-bracket one) in src/: so "../app/app_delegate.h" from src/display/ and
# "app_delegate.h" from src/app/ both read as app/app_delegate.h, and
# <display/../app/app_delegate.h> as app/app_delegate.h. A quoted spelling with
# "..", whose header may be missing in a tree under test, is read both ways.
# A spelling that leaves src/ keeps its "../" and matches no folder, unless a
# link outside src/ leads back in. A line this reading cannot follow (a
# comment inside the directive, a name continued on the next line) names
# nothing, and a name such as "platform//x/y.h" is kept as spelled: the
# compiler's record judges those. Each name is the file it really is (see
# real_file), and the link it came through is recorded for the messages.
function(includes_of file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  get_filename_component(dir ${file} DIRECTORY)
  set(rel "")
  set(found "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1;\\2" parts "${line}")
    list(GET parts 0 bracket)
    list(GET parts 1 header)
    set(dotted FALSE)
    if(header MATCHES "(^|/)\\.\\.?/")
      set(dotted TRUE)
    endif()
    # Only a spelling that climbs, or one in a tree with links, may name
    # another file than it reads as.
    set(resolved FALSE)
    if(links OR dotted)
      set(resolved TRUE)
      if(rel STREQUAL "")
        file(RELATIVE_PATH rel ${SOURCE_DIR}/src ${file})
        get_filename_component(rel_dir "${rel}" DIRECTORY)
      endif()
    endif()
    if(bracket STREQUAL "\"" AND (dotted OR EXISTS ${dir}/${header}))
      cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE absolute)
      cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${SOURCE_DIR}/src OUTPUT_VARIABLE beside)
      if(resolved)
        cmake_path(APPEND rel_dir ${header} OUTPUT_VARIABLE spelled)
        real_include(${rel} ${spelled} beside)
      endif()
      list(APPEND found ${beside})
      if(EXISTS ${dir}/${header})
        continue()
      endif()
    endif()
    if(resolved)
      real_include(${rel} ${header} header)
    endif()
    if(dotted)
      cmake_path(NORMAL_PATH header)
    endif()
    list(APPEND found ${header})
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Sets `out` to the headers the file `rel` (named from src/) includes, as
# includes_of names them: each file is read once, whether the check reads it
# as a file of its own or walks it as a header another file includes.
function(includes_of_file rel out)
  get_property(read GLOBAL PROPERTY "includes_read:${rel}" SET)
  if(NOT read)
    includes_of(${SOURCE_DIR}/src/${rel} found)
    set_property(GLOBAL PROPERTY "includes_read:${rel}" "${found}")
  endif()
  get_property(found GLOBAL PROPERTY "includes_read:${rel}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets the variable `name` to the file that `spelled` (an include of `rel`
# named from src/) really is, and records the link it passes through.
macro(real_include rel spelled name)
  real_file(${spelled} real_include_name real_include_link)
  set(${name} ${real_include_name})
  if(real_include_link)
    through_link(${rel} ${real_include_name} ${real_include_link})
  endif()
endmacro()

# Sets `out` to the kind of header `header` (named from src/) is that the
# system may not include: `library` for one of a library the platform wraps,
# `fence` for one of the simulation side or a facility's detail/, `simulation`
# for a public header cmake/floors.cmake keeps for the simulation; empty for
# any other.
function(fenced_kind header out)
  set(kind "")
  string(MAKE_C_IDENTIFIER "${header}" key)
  if(header MATCHES "${third_party}")
    set(kind library)
  elseif(header MATCHES "${forbidden}")
    set(kind fence)
  elseif(DEFINED simulation_header_${key})
    set(kind simulation)
  endif()
  set(${out} "${kind}" PARENT_SCOPE)
endfunction()

# Sets `out` to who a file reads headers as, for what it may not include at
# any depth, from whether it is a file of the system (place_of) and its room
# of the platform (room_of, empty for a file outside it): `@system` for a
# file of the system (a name no room has: platform/system/ is a room), its
# room for a file of a facility; empty for any other (the simulation's rooms,
# the console), which may include all the platform's headers.
function(reader_of system room out)
  if(system)
    set(${out} @system PARENT_SCOPE)
  elseif(room IN_LIST platform_facilities)
    set(${out} ${room} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Sets `out` to the kind of header `header` (named from src/) is that
# `reader` (as reader_of names it) may not include, at any depth: for the
# system, as fenced_kind names it for a header of the fence or a wrapped
# library; for a facility, `detail` for a header of another room's detail/
# that cmake/floors.cmake does not share with it. Empty for any other.
function(barred_kind reader header out)
  set(${out} "" PARENT_SCOPE)
  if(reader STREQUAL "@system")
    if(header MATCHES "${fenced_header}|${third_party}")
      fenced_kind(${header} kind)
      set(${out} ${kind} PARENT_SCOPE)
    endif()
  elseif(header MATCHES "^platform/[^/]+/detail/")
    room_of(${header} other)
    if(NOT other STREQUAL reader)
      uses_details_of(platform/${reader} ${other} shared)
      if(NOT shared)
        set(${out} detail PARENT_SCOPE)
      endif()
    endif()
  endif()
endfunction()

# Sets `out` to what `reader` (the system, or a facility by its room) may
# not include that `includer` (a file named from src/) brings in by including
# `header`, at any depth of the headers it reaches, as the compiler would:
# one entry "<kind>|<header it reaches>|<way>" for each, its way from the
# include ("platform/x/outer.h, which includes platform/x/detail/y.h"). The
# system's way goes through the platform's headers (to a wrapped library's
# too); a facility's through those of the other rooms, its own being files of
# its own that are judged apart. A way ends at the first such header: what
# that one brings in is its own.
function(fenced_from reader includer header out)
  set(found "")
  barred_kind(${reader} ${header} kind)
  set(onward FALSE)
  if(header MATCHES "^platform/")
    set(onward TRUE)
    if(NOT reader STREQUAL "@system")
      room_of(${header} other)
      if(other STREQUAL reader)
        set(onward FALSE)
      endif()
    endif()
  endif()
  if(kind)
    shown(${includer} ${header} way)
    set(found "${kind}|${header}|${way}")
  elseif(onward)
    fenced_through(${reader} ${header} deeper)
    if(deeper)
      shown(${includer} ${header} way)
    endif()
    foreach(entry ${deeper})
      string(REGEX REPLACE "^([^|]*[|][^|]*[|])(.*)$" "\\1${way}, which includes \\2" entry "${entry}")
      list(APPEND found "${entry}")
    endforeach()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets `out` to what the header `header` of the platform brings in that
# `reader` may not include, as fenced_from names it for each of its includes.
# Each header is read and walked once a reader however many files include it.
function(fenced_through reader header out)
  string(MAKE_C_IDENTIFIER "${reader}>${header}" key)
  # What a header brings in is kept after a mark that it was walked.
  get_property(found GLOBAL PROPERTY fenced_${key})
  if(NOT found)
    # A header that a header it includes includes again adds nothing there.
    set_property(GLOBAL PROPERTY fenced_${key} walked)
    set(inner "")
    if(EXISTS ${SOURCE_DIR}/src/${header})
      includes_of_file(${header} inner)
    endif()
    set(found walked)
    foreach(second ${inner})
      if(second MATCHES "^platform/|${third_party}")
        fenced_from(${reader} ${header} ${second} entries)
        list(APPEND found ${entries})
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY fenced_${key} "${found}")
  endif()
  list(POP_FRONT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets `out` to the break of `way` ("src/a.cpp includes ..."), by which a
# file of the facility `room` reaches `header`, a header of another room's
# detail/ that cmake/floors.cmake does not share with it.
function(unshared_detail way room header out)
  room_of(${header} other)
  set(${out} "${way} (an internal header of ${other}/, which cmake/floors.cmake does not share with ${room}/)"
      PARENT_SCOPE)
endfunction()

# Sets `out` to the name under which a break of `kind` reaching `header` is
# reported once a file or an object: a wrapped library by its name (the first
# of its headers stands for all), any other header by its own.
function(fenced_key kind header out)
  set(${out} "${header}" PARENT_SCOPE)
  if(kind STREQUAL "library" AND header MATCHES "^(${libraries})")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

# Appends `way` (the way in from a file of `reader`, the system or a facility,
# to `header`, which it may not include as a header of `kind`) to the list of
# breaks of its kind, the reason after it for a header kept for the
# simulation and for another room's detail/.
macro(append_fenced reader kind header way)
  if("${kind}" STREQUAL "detail")
    unshared_detail("${way}" ${reader} ${header} appended_break)
    list(APPEND detail_offenders "${appended_break}")
  elseif("${kind}" STREQUAL "library")
    list(APPEND third_party_offenders "${way}")
  elseif("${kind}" STREQUAL "fence")
    list(APPEND offenders "${way}")
  else()
    string(MAKE_C_IDENTIFIER "${header}" appended_key)
    list(APPEND simulation_offenders "${way} (${simulation_header_${appended_key}})")
  endif()
endmacro()

# Sets `out_folder` to the floor of the file `rel` (named from src/; empty for
# a file at the top of src/) and `out_system` to whether it is a file of the
# system. A file at the top of src/ stands on no floor; of those, the program
# entry stands outside the system too.
function(place_of rel out_folder out_system)
  set(folder "")
  if(rel MATCHES "^([^/]+)/")
    set(folder ${CMAKE_MATCH_1})
  endif()
  set(system TRUE)
  if(folder STREQUAL "platform" OR folder STREQUAL "console" OR rel STREQUAL "main.cpp")
    set(system FALSE)
  endif()
  set(${out_folder} "${folder}" PARENT_SCOPE)
  set(${out_system} ${system} PARENT_SCOPE)
endfunction()

# Sets `out` to what the file `rel` of the floor `folder` breaks by including
# `header` (both named from src/): the floor above its own it reaches, or
# nothing.
function(floor_break rel folder header out)
  set(${out} "" PARENT_SCOPE)
  if(folder AND header MATCHES "^([^/]+)/")
    set(other ${CMAKE_MATCH_1})
    reaches_above(${folder} ${other} above)
    if(above)
      shown(${rel} ${header} header)
      set(${out} "src/${rel} includes ${header} (${other}/ stands above ${folder}/)" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Sets `out` to what the file `rel` of the platform room `room` breaks by
# including `header`: a room above its own, or another facility's inspection
# side; and `out_detail` to what it breaks by including a header of another
# room's detail/ that cmake/floors.cmake does not share with it. Each empty
# when it breaks nothing.
function(room_break rel room header out out_detail)
  set(${out} "" PARENT_SCOPE)
  set(${out_detail} "" PARENT_SCOPE)
  room_of(${header} other)
  if(other STREQUAL "")
    return()
  endif()
  if(header MATCHES "^platform/sim/" AND NOT other STREQUAL "sim" AND NOT other STREQUAL room
     AND room IN_LIST platform_facilities AND NOT rel MATCHES "^platform/sim/")
    shown(${rel} ${header} header)
    set(${out} "src/${rel} includes ${header} (the inspection side of ${other}/: a facility includes only its own)"
        PARENT_SCOPE)
    return()
  endif()
  room_reaches_above(${room} ${other} above)
  if(above)
    shown(${rel} ${header} header)
    set(${out} "src/${rel} includes ${header} (${other}/ stands above ${room}/)" PARENT_SCOPE)
  elseif(header MATCHES "^platform/[^/]+/detail/" AND NOT other STREQUAL room)
    uses_details_of(platform/${room} ${other} shared)
    if(NOT shared)
      shown(${rel} ${header} shown_header)
      unshared_detail("src/${rel} includes ${shown_header}" ${room} ${header} found)
      set(${out_detail} "${found}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Sets `out` to what the file `rel` of the detail/ of room `room` breaks by
# the namespaces it opens: each is the room's internals (cmake/floors.cmake)
# or a namespace inside them, spelled in full from platform::, or an
# anonymous one. A block that only names classes of another namespace ahead
# (`namespace platform { class Surface; }`) declares nothing there.
function(internals_break rel room out)
  set(${out} "" PARENT_SCOPE)
  set(internals ${internals_of_${room}})
  file(READ ${SOURCE_DIR}/src/${rel} text)
  set(ahead "[ \t]*((class|struct|union|enum|enum class)[ \t]+[A-Za-z_][A-Za-z_0-9]*[^;{}\n]*;)?[ \t]*(//[^\n]*)?\n")
  string(REGEX REPLACE "\n[ \t]*namespace[ \t]+[A-Za-z_][A-Za-z_0-9:]*[ \t]*[{][ \t]*\n(${ahead})*[ \t]*[}]" "\n"
         text "\n${text}")
  string(REGEX MATCHALL "\n[ \t]*namespace[ \t]+[A-Za-z_][A-Za-z_0-9:]*[ \t]*[{]" opened "${text}")
  set(outside "")
  foreach(opening ${opened})
    string(REGEX REPLACE "^\n[ \t]*namespace[ \t]+([A-Za-z_0-9:]+).*$" "\\1" name "${opening}")
    if(NOT name STREQUAL internals AND NOT name MATCHES "^${internals}::")
      list(APPEND outside ${name})
    endif()
  endforeach()
  if(outside)
    list(REMOVE_DUPLICATES outside)
    list(JOIN outside ", " outside)
    set(what "the internals of ${room}/ are ${internals}")
    if(internals STREQUAL "")
      set(what "${room}/ keeps no internals: cmake/floors.cmake lists none beside it")
    endif()
    set(${out} "src/${rel} opens namespace ${outside} (${what})" PARENT_SCOPE)
  endif()
endfunction()

# Reports every break gathered, and stops the check when there is one.
macro(report_fence_breaks)
  report_breaks(leaving_links "a link under src/ leads outside it"
                "Every file of the house stands in src/: a link there names a file or a folder of src/.")
  report_breaks(floorless "a folder of src/ stands on no floor: " "${floorless_rule}" BRIEF)
  report_breaks(floor_offenders "a file includes a floor above its own" "${floor_rule}")
  report_breaks(roomless "a folder of src/platform/ is no room of the platform: " "${roomless_rule}" BRIEF)
  report_breaks(room_offenders "a file of the platform includes a room above its own" "${room_rule}")
  report_breaks(detail_offenders "a room of the platform includes another room's internal header"
                "A room's detail/ is its own: another facility includes a header of it, directly or through the \
headers of another room however deep, only where cmake/floors.cmake shares the room's internals with it \
(shared_details); the simulation's rooms include any room's.")
  report_breaks(internals_offenders "a file of a room's detail/ declares names outside the room's internals"
                "A room's internals are declared in the one namespace cmake/floors.cmake lists beside the room, \
which the object check reads, or in one inside it spelled in full (namespace platform::core_detail::plistio); \
a file of detail/ opens no other but an anonymous one, and names another namespace's classes ahead only in a \
block of such names.")
  report_breaks(third_party_offenders "the system includes a library the platform wraps"
                "Property lists, JSON and pictures are the platform's: the system calls its public headers.")
  report_breaks(offenders "the system includes the simulation side or an internal platform header"
                "The system reaches the platform only through its public headers.")
  report_breaks(simulation_offenders "the system includes a header of the platform kept for the simulation"
                "cmake/floors.cmake keeps these headers for the simulation, as sim/ is (simulation_headers): the \
system knows the simulated Mac only through the platform's calls.")
  if(leaving_links OR floorless OR floor_offenders OR roomless OR room_offenders OR detail_offenders
     OR internals_offenders OR third_party_offenders OR offenders OR simulation_offenders)
    message(FATAL_ERROR "the house is broken at the level of includes (see above)")
  endif()
endmacro()

set(floor_offenders "")
set(floorless "")
set(room_offenders "")
set(internals_offenders "")
set(roomless "")
set(offenders "")
set(third_party_offenders "")
set(simulation_offenders "")
set(detail_offenders "")

# Judges the include of `header` by the file `rel` (both named from src/) on
# the floors and, for a file of a room of the platform, on the rooms and
# their detail/, appending what it breaks to the lists of their breaks.
macro(judge_include rel header)
  place_of(${rel} judged_folder judged_system)
  floor_break(${rel} "${judged_folder}" ${header} found)
  list(APPEND floor_offenders ${found})
  if(judged_folder STREQUAL "platform")
    room_of(${rel} judged_room)
    if(DEFINED room_rank_${judged_room})
      room_break(${rel} ${judged_room} ${header} found found_detail)
      list(APPEND room_offenders ${found})
      list(APPEND detail_offenders ${found_detail})
    endif()
  endif()
endmacro()

if(DEFINED OBJECTS)
  # What the compiler included. Ninja keeps each object's dependency record:
  # its source, then every file the compiler opened for it, once each, in the
  # order it first opened them. So a header follows the source whose compile
  # opened it (of a unity batch, one of the batch's files, each in turn), and
  # whatever file included it stands between that source and the header.
  #
  # Each header is first looked for among the includes of the files listed
  # before it, read as the quick check reads them: a file there that names it
  # included it in a spelling that check judges. Any other header came in
  # through a spelling only the compiler read (a comment inside the
  # directive, a name continued on the next line, "platform//x/y.h"): it is
  # judged against each file between its source and itself that spells the
  # header's file name, else against the source itself, and the message
  # names that file. Two files of one batch that include one header are
  # listed once, under the first: both are of the batch's folder, held to
  # the same floor and room.
  #
  # The fence is held at every depth: an object of the system compiles no
  # header of the simulation, of a facility's detail/, kept for the
  # simulation or of a library the platform wraps, whichever header brought
  # it in; nor does an object of a facility compile a header of another
  # room's detail/ that is not shared with it, which a header of another room
  # brought in. The message follows the way in from the file of the system
  # (or of the facility: `src/platform/a/b.cpp includes platform/x/y.h, which
  # includes platform/x/detail/z.h`), naming the first such header on the way
  # (the first of each library), not every one that came with it nor what it
  # brought in.
  if(NOT NINJA)
    set(NINJA ninja)
  endif()
  cmake_path(NORMAL_PATH SOURCE_DIR)
  string(REGEX REPLACE "/$" "" SOURCE_DIR "${SOURCE_DIR}")
  file(STRINGS ${OBJECTS} listed)
  set(targets "")
  foreach(object ${listed})
    file(RELATIVE_PATH target ${BUILD_DIR} ${object})
    cmake_path(NORMAL_PATH target)
    list(APPEND targets ${target})
  endforeach()
  list(LENGTH targets object_count)
  if(object_count EQUAL 0)
    message(FATAL_ERROR "no objects listed in ${OBJECTS}")
  endif()
  # Only the lines of the objects, of the tree (src/ and what lies beside it,
  # named from the build folder or in full) and of the wrapped libraries are
  # kept: the standard library's headers are most of the record.
  string(REGEX REPLACE "([][.+*?()^$|\\])" "\\\\\\1" tree_pattern "${SOURCE_DIR}/")
  # (-n: a run that only reads, which never compacts the log while the build
  # that runs this check still writes to it.)
  execute_process(COMMAND ${NINJA} -n -t deps ${targets}
                  COMMAND grep -E "^[^ ]|^ +[^ /]|src/|${tree_pattern}|/(${libraries})/"
                  WORKING_DIRECTORY ${BUILD_DIR}
                  OUTPUT_VARIABLE record RESULTS_VARIABLE results ERROR_VARIABLE errors)
  list(GET results 0 ninja_result)
  list(GET results 1 grep_result)
  if(NOT ninja_result EQUAL 0 OR NOT grep_result EQUAL 0)
    message(FATAL_ERROR "${NINJA} could not print what the objects of ${BUILD_DIR} included: ${errors}")
  endif()
  # Each object's entries: a file of src/ named from there, or a header of a
  # wrapped library as `<library>:<name>` ("nlohmann:nlohmann/json.hpp").
  # Every header is the file it really is (real_file). The record names one
  # by the path the compiler took, with any ".." taken away as written: a
  # link's path (under src/, or outside it leading in), or, for a link
  # followed by "..", a path that is no file at all (climbed_through_link). A
  # file outside src/ that no link brings in is none of the house's, and a
  # header that is no file of the tree is named apart.
  string(REGEX MATCHALL "[^\n]+" lines "${record}")
  set(recorded 0)
  set(any_links FALSE)
  if(links)
    set(any_links TRUE)
  endif()
  set(unfound "")
  foreach(line ${lines})
    if(line MATCHES "^([^ ].*): #deps ")
      set(target_${recorded} "${CMAKE_MATCH_1}")
      set(entries_${recorded} "")
      math(EXPR recorded "${recorded} + 1")
      continue()
    elseif(line MATCHES "^([^ ].*): deps not found")
      message(FATAL_ERROR "${BUILD_DIR} holds no record of what ${CMAKE_MATCH_1} included: build it first")
    endif()
    string(STRIP "${line}" path)
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${BUILD_DIR}/${path}")
    endif()
    cmake_path(NORMAL_PATH path)
    math(EXPR current "${recorded} - 1")
    string(FIND "${path}" "${SOURCE_DIR}/src/" in_src)
    string(FIND "${path}" "${SOURCE_DIR}/" in_tree)
    if(in_src EQUAL 0)
      string(LENGTH "${SOURCE_DIR}/src/" length)
      string(SUBSTRING "${path}" ${length} -1 rel)
      # A source is compiled where it stands.
      if(rel MATCHES "[.]cpp$")
        list(APPEND entries_${current} ${rel})
        continue()
      endif()
    elseif(path MATCHES "/((${libraries})[^/]*(/.*)?)$")
      list(APPEND entries_${current} "${CMAKE_MATCH_2}:${CMAKE_MATCH_1}")
      continue()
    elseif(in_tree EQUAL 0)
      string(LENGTH "${SOURCE_DIR}/" length)
      string(SUBSTRING "${path}" ${length} -1 rel)
      set(rel "../${rel}")
    else()
      continue()
    endif()
    # What each path of the record is, worked out once.
    string(MAKE_C_IDENTIFIER "${rel}" key)
    if(NOT DEFINED real_${key})
      real_file(${rel} real link)
      if(NOT link AND NOT rel MATCHES "^[.][.]/" AND NOT EXISTS ${real_src}/${rel})
        climbed_through_link(${rel} real link)
        if(NOT link)
          set(real "")
        endif()
      endif()
      set(real_${key} "${real}")
      set(link_of_${key} "${link}")
    endif()
    set(real "${real_${key}}")
    set(link "${link_of_${key}}")
    if(real STREQUAL "")
      list(APPEND unfound "src/${rel}, which ${target_${current}} included")
      continue()
    endif()
    if(link)
      set(any_links TRUE)
      string(MAKE_C_IDENTIFIER "${real}" real_key)
      set(spelled_${current}_${real_key} ${rel})
      set(link_${current}_${real_key} ${link})
    endif()
    # A file outside src/ is none of the house's (a link under src/ that
    # leads there is the link's own break).
    if(real MATCHES "^[.][.]/" OR IS_ABSOLUTE "${real}")
      continue()
    endif()
    list(APPEND entries_${current} ${real})
  endforeach()
  report_breaks(unfound "what the compiler included names a header that is no file of the tree"
                "The check judges each header by the file it really is. The record names one the tree does not \
hold: build the objects from this tree, or look for a link that leads out of it and back.")
  if(unfound)
    message(FATAL_ERROR "the house cannot be read from what the compiler included (see above)")
  endif()
  if(NOT recorded EQUAL object_count)
    message(FATAL_ERROR "${NINJA} printed the records of ${recorded} of the ${object_count} objects of ${OBJECTS}")
  endif()

  # The includes of a file as the quick check reads them, read once: each
  # header it names lists the file among its readers (readers_<header>).
  macro(read_includes rel)
    string(MAKE_C_IDENTIFIER "${rel}" read_key)
    if(NOT DEFINED read_${read_key})
      set(read_${read_key} TRUE)
      includes_of(${SOURCE_DIR}/src/${rel} read_names)
      foreach(read_name ${read_names})
        string(MAKE_C_IDENTIFIER "${read_name}" read_name_key)
        list(APPEND readers_${read_name_key} ${rel})
      endforeach()
    endif()
  endmacro()

  # Sets `out` to the first file object `index` opened so far whose include
  # lines name a header of the keys that follow (readers_<key>); empty when
  # there is none.
  function(seen_reader index out)
    set(${out} "" PARENT_SCOPE)
    foreach(key ${ARGN})
      foreach(reader ${readers_${key}})
        string(MAKE_C_IDENTIFIER "${reader}" reader_key)
        if(seen_${index}_${reader_key})
          set(${out} ${reader} PARENT_SCOPE)
          return()
        endif()
      endforeach()
    endforeach()
  endfunction()

  # Sets `out` to the files of `window` that spell the file name of `header`;
  # to `fallback` when none does.
  function(files_naming window header fallback out)
    get_filename_component(name "${header}" NAME)
    set(naming "")
    foreach(file ${window})
      string(MAKE_C_IDENTIFIER "${file}" key)
      get_property(text GLOBAL PROPERTY text_${key})
      if(NOT text)
        file(READ ${SOURCE_DIR}/src/${file} text)
        set_property(GLOBAL PROPERTY text_${key} "${text}")
      endif()
      string(FIND "${text}" "${name}" at)
      if(NOT at EQUAL -1)
        list(APPEND naming ${file})
      endif()
    endforeach()
    if(NOT naming)
      set(naming ${fallback})
    endif()
    set(${out} ${naming} PARENT_SCOPE)
  endfunction()

  # Sets `out` to the way in to the entry `key` of object `index`, from the
  # file of `reader` (the system, or a facility by its room) that brought it
  # in: "src/a.cpp includes x.h, which includes y.h".
  function(way_in reader index key out)
    set(way "${name_${index}_${key}}")
    foreach(step RANGE 64)
      set(includer "${includer_${index}_${key}}")
      if(includer STREQUAL "")
        break()
      endif()
      place_of(${includer} folder system)
      room_of(${includer} room)
      if((reader STREQUAL "@system" AND system) OR room STREQUAL reader OR includer MATCHES "[.]cpp$")
        set(way "src/${includer} includes ${way}")
        break()
      endif()
      set(way "${includer}, which includes ${way}")
      string(MAKE_C_IDENTIFIER "${includer}" key)
    endforeach()
    set(${out} "${way}" PARENT_SCOPE)
  endfunction()

  set(headers 0)
  set(unread 0)
  math(EXPR last "${recorded} - 1")
  foreach(index RANGE ${last})
    set(source "")
    set(window "")
    set(reader "")
    set(libraries_in "")
    # The headers of the object that the system (or the facility) may not
    # include, and those they brought in.
    set(fenced_in "")
    # The sources still to come: of a unity batch, a later file that spells a
    # header's name may include it too, where the record lists it no more.
    set(later "")
    foreach(entry ${entries_${index}})
      if(entry MATCHES "[.]cpp$")
        list(APPEND later ${entry})
      endif()
    endforeach()
    foreach(entry ${entries_${index}})
      string(MAKE_C_IDENTIFIER "${entry}" key)
      set(name_${index}_${key} "${entry}")
      if(entry MATCHES "^([a-z]+):(.*)$")
        # A header of a wrapped library, read by its name from the library's
        # folder up.
        set(library ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_2})
        set(name_${index}_${key} "${name}")
        if(NOT system OR library IN_LIST libraries_in)
          continue()
        endif()
        list(APPEND libraries_in ${library})
        # Named by a file before it in full ("nlohmann/json.hpp") or, from a
        # folder of the library the compiler searches, by its file name
        # ("cairo.h").
        get_filename_component(short "${name}" NAME)
        string(MAKE_C_IDENTIFIER "${name}" name_key)
        string(MAKE_C_IDENTIFIER "${short}" short_key)
        seen_reader(${index} includer ${name_key} ${short_key})
        if(includer STREQUAL "")
          files_naming("${window}" ${name} ${source} includer)
          list(GET includer 0 includer)
        endif()
        set(includer_${index}_${key} ${includer})
        if(NOT includer IN_LIST fenced_in)
          way_in(@system ${index} ${key} way)
          append_fenced(@system library ${name} "${way}")
        endif()
        continue()
      endif()
      if(entry MATCHES "[.]cpp$")
        # The next source of the object: what follows is its compile's.
        list(POP_FRONT later)
        set(source ${entry})
        set(window ${entry})
        place_of(${entry} folder system)
        room_of(${entry} room)
        reader_of(${system} "${room}" reader)
        read_includes(${entry})
        set(seen_${index}_${key} TRUE)
        continue()
      endif()
      math(EXPR headers "${headers} + 1")
      seen_reader(${index} includer ${key})
      if(includer STREQUAL "")
        math(EXPR unread "${unread} + 1")
        # A header that came in through a link is spelled by the link's path.
        set(link "${link_${index}_${key}}")
        set(spelled ${entry})
        if(link)
          set(spelled ${spelled_${index}_${key}})
          set(name_${index}_${key} "${entry} through the link ${link}")
        endif()
        files_naming("${window};${later}" ${spelled} ${source} includers)
        foreach(file ${includers})
          if(link)
            through_link(${file} ${entry} ${link})
          endif()
          judge_include(${file} ${entry})
        endforeach()
        list(GET includers 0 includer)
      elseif(any_links)
        # A header that came in through a link is judged here too, whatever
        # the spelling. The record names it by the link's path, or by its
        # real path (a compiler cache rewrites the paths of a record it hands
        # back), and then the include lines of the file that read it name
        # the link.
        set(link "${link_${index}_${key}}")
        if(link)
          through_link(${includer} ${entry} ${link})
        else()
          link_between(${includer} ${entry} link)
        endif()
        if(link)
          set(name_${index}_${key} "${entry} through the link ${link}")
          judge_include(${includer} ${entry})
        endif()
      endif()
      set(includer_${index}_${key} ${includer})
      # A header that one the system (or the facility) may not include
      # brings in is that one's. A facility's file that includes a header of
      # a detail/ not shared with it is judged by its include line (above, or
      # by the quick check); what the headers of another room bring in, here.
      if(reader)
        if(fenced_in AND includer IN_LIST fenced_in)
          list(APPEND fenced_in ${entry})
        else()
          barred_kind(${reader} ${entry} kind)
          if(kind)
            list(APPEND fenced_in ${entry})
            room_of("${includer}" includer_room)
            if(system OR NOT includer_room STREQUAL reader)
              way_in(${reader} ${index} ${key} way)
              append_fenced(${reader} ${kind} ${entry} "${way}")
            endif()
          endif()
        endif()
      endif()
      read_includes(${entry})
      set(seen_${index}_${key} TRUE)
      list(APPEND window ${entry})
    endforeach()
  endforeach()

  report_fence_breaks()
  message(STATUS "compiled includes ok: ${recorded} objects, ${headers} headers of src/ as the compiler included "
                 "them (${unread} in a spelling only the compiler reads) keep to the floors, the rooms and the fence")
  return()
endif()

set(files ${entries})
list(FILTER files INCLUDE REGEX "[.](h|cpp)$")
list(SORT files)
set(checked 0)
set(placed 0)
set(roomed 0)
foreach(rel ${files})
  # A header that is a link is judged where it really is, when that is in src/.
  if(links AND rel MATCHES "[.]h$")
    real_file(${rel} real link)
    if(link)
      continue()
    endif()
  endif()
  place_of(${rel} folder system)
  if(folder)
    if(NOT DEFINED floor_rank_${folder})
      list(APPEND floorless "src/${folder}/")
      continue()
    endif()
    math(EXPR placed "${placed} + 1")
  endif()
  if(system)
    math(EXPR checked "${checked} + 1")
  endif()
  includes_of_file(${rel} headers)
  set(room "")
  if(folder STREQUAL "platform")
    # Every file of the platform stands in one of its rooms.
    room_of(${rel} room)
    if(NOT DEFINED room_rank_${room})
      string(REGEX REPLACE "^(platform/[^/]+/).*$" "\\1" place "${rel}")
      if(place STREQUAL rel)
        set(place "platform/")
      endif()
      list(APPEND roomless "src/${place}")
    else()
      math(EXPR roomed "${roomed} + 1")
      if(rel MATCHES "^platform/[^/]+/detail/")
        internals_break(${rel} ${room} found)
        list(APPEND internals_offenders ${found})
      endif()
      foreach(header ${headers})
        room_break(${rel} ${room} ${header} found found_detail)
        list(APPEND room_offenders ${found})
        list(APPEND detail_offenders ${found_detail})
      endforeach()
    endif()
  endif()
  # What the system, or a facility, may not include, as the compiled reading
  # finds it: at every depth of the headers it reaches, once each (a library
  # once) a file. A facility's own include of another room's detail/ is
  # judged above; here, what the headers of the other rooms bring in.
  reader_of(${system} "${room}" reader)
  set(reached "")
  foreach(header ${headers})
    floor_break(${rel} "${folder}" ${header} found)
    list(APPEND floor_offenders ${found})
    set(walked FALSE)
    if(system)
      set(walked TRUE)
    elseif(reader AND header MATCHES "^platform/" AND NOT header MATCHES "^platform/${reader}/")
      barred_kind(${reader} ${header} kind)
      if(NOT kind)
        set(walked TRUE)
      endif()
    endif()
    if(walked AND header MATCHES "^platform/|${third_party}")
      fenced_from(${reader} ${rel} ${header} entries)
      list(APPEND reached ${entries})
    endif()
  endforeach()
  if(reached)
    set(reported "")
    foreach(entry ${reached})
      string(REGEX MATCH "^([^|]*)[|]([^|]*)[|](.*)$" entry "${entry}")
      set(kind ${CMAKE_MATCH_1})
      set(header ${CMAKE_MATCH_2})
      fenced_key(${kind} ${header} reported_key)
      if(NOT reported_key IN_LIST reported)
        list(APPEND reported ${reported_key})
        append_fenced(${reader} ${kind} ${header} "src/${rel} includes ${CMAKE_MATCH_3}")
      endif()
    endforeach()
  endif()
endforeach()

report_fence_breaks()
message(STATUS "fence ok: ${checked} system files checked; ${placed} files keep to their floors")
message(STATUS "rooms ok: ${roomed} files of the platform keep to its rooms")
