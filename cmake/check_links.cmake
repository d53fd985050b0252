# The house read from its objects: what each object of the system uses (its
# undefined symbols) and which folder defines it. The include check sees what
# a file includes; this check sees what it calls, also when the declaration
# it calls through lives in a header of its own folder.
#
# Every object counts under its folder of src/ (src/display/display.cpp.o is
# display/'s); an object of the platform under its room, the folder of
# src/platform/ it was compiled from, detail/ included
# (src/platform/graphics/detail/window_server.cpp.o is platform/graphics's),
# and as the platform where the app's floors are concerned. A symbol's folder
# is the one folder whose objects define it; a symbol that objects of several
# folders define (an inline function, a template, a vtable without a key
# function) ties no folder to another. Only the names of the system's
# namespace (orvane::) and of the platform's (platform::) are read, and the
# file calls of the C and C++ libraries an object uses.
#
# The floors, bottom up (cmake/floors.cmake): platform, base, ui, controls,
# display, virtual, keyboard, menu, settings, resources, app, console. Refused:
#   - an object that uses a symbol defined on a floor above its own, other
#     than between the two pairs that lean on each other: a display and its
#     controllers (controls/display), a controller and its sliders
#     (controls/ui); a call upward goes through an interface the lower floor
#     owns (a virtual function, a callback);
#   - an object of the platform that uses a symbol defined in a room above
#     its own (cmake/floors.cmake: core, defaults, system, iokit, input,
#     graphics, widgets, then the simulation's hardware, machine and sim),
#     other than between the pairs floors.cmake allows;
#   - an object of the system (a floor but the platform and the console)
#     that uses a name of the simulation (platform::sim::), however it
#     declares it: the inspection sides are built into the public platform
#     library the system links, so only the objects show such a call;
#   - an object of a facility that uses a name of another room's inspection
#     side: the table of inspection sides in cmake/floors.cmake says where
#     each side is defined, and a name of the simulation that a room below
#     sim/ defines where the table places no side is refused too;
#   - an object outside a room of the platform that uses a name of the room's
#     internals (the one namespace cmake/floors.cmake lists beside the room,
#     platform::graphics_detail::, and those inside it), however it declares
#     it, and whether it calls one, compiles one of their inline functions,
#     inline variables or the guard variables that set up their variables
#     and static locals, or a table of virtual functions or type information
#     of their classes: the system and the console never do, the
#     simulation's rooms may, and a facility only where cmake/floors.cmake
#     shares them; and an object of another room that defines one;
#   - a name of a namespace of the platform spelled as internals
#     (platform::<name>_detail) that no row of cmake/floors.cmake lists;
#   - an object of the system that makes a file call of its own: opens,
#     makes, writes, renames or removes a file or a folder with the C
#     library's calls (fopen, rename, ...), the C++ library's file streams or
#     std::filesystem's steps, or lists a folder or walks a tree (the C
#     library's opendir, scandir, glob, ftw, nftw, fts_open and wordexp,
#     std::filesystem's directory_iterator and recursive_directory_iterator),
#     or that starts a shell or a program that
#     would (popen, system, the exec and posix_spawn calls). The system
#     reaches files only through the platform, which walks from the home the
#     run holds; the platform and the console (the person's eyes and hands)
#     make their own;
#   - an object of a folder that is no floor, or of a folder of src/platform/
#     that is no room;
#   - a class whose members (functions and static data) are defined in more
#     than one folder.
#
# Runs as a script:
#   cmake -DOBJECTS=<file> -DSOURCE_DIR=<tree> [-DNM=nm] [-DCXXFILT=c++filt] -P check_links.cmake
# OBJECTS lists the objects, one a line; SOURCE_DIR holds the src/ they were
# compiled from (its namespace names tell a namespace from a class). Fails,
# naming the source files and the symbols, on the violations found; prints the
# folder pairs that use each other either way. An object of a unity batch is
# named by the one file of the batch that uses or defines the symbol (see
# `source_holding`), found only for the violations, so a build that keeps the
# house pays nothing for it.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/floors.cmake)
if(NOT NM)
  set(NM nm)
endif()
if(NOT CXXFILT)
  find_program(CXXFILT c++filt)
endif()

file(STRINGS ${OBJECTS} listed)
# An object of a unity batch (CMakeFiles/<target>.dir/Unity/unity_*.cxx.o)
# holds the files its generated source includes, all of one folder (the build
# batches a folder's files together; a room of the platform and its detail/
# count as one): it counts under that folder and is named by the files it holds.
set(objects "")
foreach(object ${listed})
  if(object MATCHES "/Unity/unity_[^/]+[.]cxx[.]o$")
    string(REGEX REPLACE "[.]o$" "" batch "${object}")
    string(REPLACE "/./" "/" batch "${batch}")
    file(STRINGS ${batch} included REGEX "^#include \"")
    set(folder "")
    set(names "")
    set(files "")
    foreach(line ${included})
      string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" path "${line}")
      file(RELATIVE_PATH path ${SOURCE_DIR} ${path})
      if(NOT path MATCHES "^src/(platform/[a-z_]+|[a-z_]+)/(.+)$" OR CMAKE_MATCH_1 STREQUAL "platform")
        message(FATAL_ERROR "${batch} holds ${path}, which is not in a folder of src/")
      endif()
      if(folder AND NOT folder STREQUAL CMAKE_MATCH_1)
        message(FATAL_ERROR "${batch} holds files of src/${folder}/ and src/${CMAKE_MATCH_1}/: a batch must keep to one folder")
      endif()
      set(folder ${CMAKE_MATCH_1})
      list(APPEND names ${CMAKE_MATCH_2})
      list(APPEND files ${path})
    endforeach()
    if(NOT folder)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${object}" key)
    list(JOIN names "," names)
    set(batch_source_${key} "src/${folder}/{${names}}")
    set(batch_files_${key} ${files})
    set(batch_folder_${key} ${folder})
    list(APPEND objects ${object})
  elseif(object MATCHES "/src/[a-z_]+/.+[.]o$")
    list(APPEND objects ${object})
  endif()
endforeach()
list(LENGTH objects object_count)
if(object_count EQUAL 0)
  message(FATAL_ERROR "no objects of src/ listed in ${OBJECTS}")
endif()

# The namespaces of the sources: a name that is one is no class. A nested
# namespace spelled at once (`namespace platform::sim {`) names each.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(namespaces "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*namespace[ \t]+[A-Za-z_][A-Za-z_0-9:]*[ \t]*{")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*namespace[ \t]+([A-Za-z_][A-Za-z_0-9:]*).*" "\\1" names "${line}")
    string(REPLACE "::" ";" names "${names}")
    list(APPEND namespaces ${names})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES namespaces)

# A name inside the platform's namespace in the mangled form: a nested name,
# with the qualifiers of a member function (const, volatile, restrict, & and
# &&) before it, or a class's table of virtual functions (and the tables that
# build it), its type information or a guard variable (of a variable of the
# namespace, or of a static local of one of its functions: GVZ).
set(special_name "(T[VISTC]|GVZ?)")
set(platform_name "^_Z${special_name}?N[KVrRO]*8platform")
# The first name inside a namespace: a name of its own (its length first) or
# an operator (two letters: `eq` for ==, `cv` for a conversion, ...).
set(first_name "([0-9]+|[a-z][a-z0-9])")
# The simulation's names (platform::sim::, the inspection sides of
# cmake/floors.cmake): the first name inside the namespace follows.
set(sim_name "${platform_name}3sim${first_name}(.*)$")
# The names of a room's internals: inside the one namespace cmake/floors.cmake
# lists beside the room, whatever qualifies a member (const, &) and whether
# the name is a function's, an operator's, a variable's or a class's table of
# virtual functions or type information. The namespace that matched tells the
# room (internals_room_<mangled namespace>).
set(internals "")
foreach(namespace ${internals_namespaces})
  string(REPLACE "::" ";" parts "${namespace}")
  set(mangled "")
  foreach(part ${parts})
    string(LENGTH "${part}" length)
    string(APPEND mangled "${length}${part}")
  endforeach()
  list(APPEND internals ${mangled})
  string(MAKE_C_IDENTIFIER "${namespace}" key)
  set(internals_room_${mangled} ${internals_room_${key}})
endforeach()
list(JOIN internals "|" internals)
set(internals_symbol "_Z${special_name}?N[KVrRO]*(${internals})${first_name}")
set(internals_name "^${internals_symbol}")
# A namespace of the platform spelled as a room's internals
# (platform::<name>_detail): its name follows.
set(detail_namespace "${platform_name}([0-9]+)([a-z_0-9]+_detail)")

# The external symbols of the system's and the platform's namespaces that an
# object uses or defines for all, one "object: symbol type" a line (a weak
# definition, such as an inline function's, ties no folder: it is left out but
# of a room's internals, whose use it is).
# Reading the symbol tables is most of the check's time: four nm runs share
# the objects, each into a file of its own (so no line of one cuts into
# another's), and the listing is their files in order.
set(namespace_symbol "_Z[A-Z]*N[KVrRO]*(6orvane|8platform)")
# The file calls of the C and C++ libraries, as an object that makes one
# itself uses them: opening a file or a folder, making, renaming and removing
# them, writing one whole by its name, and listing a folder or walking a
# tree. The C library's by their names (and the forms the compiler's checked
# builds and a build with 64-bit file offsets call); the C++ library's file
# streams by their classes (a constructor, the file buffer's open, a table of
# virtual functions), and std::filesystem's steps and folder listings by their
# functions, as the GNU library and the LLVM one (std::__1, std::__fs) spell
# them.
set(c_file_calls open open64 openat openat64 creat creat64 __open_2 __open64_2 __openat_2 __openat64_2
    fopen fopen64 freopen freopen64 tmpfile tmpfile64 mkstemp mkstemp64 mkostemp mkostemp64 mkstemps mkdtemp
    rename renameat renameat2 remove unlink unlinkat mkdir mkdirat rmdir link linkat
    symlink symlinkat truncate truncate64 mkfifo mkfifoat mknod mknodat)
# The C library's folder listings: a folder read entry by entry or at once,
# the names a pattern matches (glob, and wordexp, which expands a pattern as
# a shell does), and a tree walked (ftw, nftw, fts_open).
set(c_folder_listings opendir fdopendir scandir scandir64 scandirat scandirat64 glob glob64 wordexp
    ftw ftw64 nftw nftw64 fts_open fts64_open)
# A shell or a program started from the system's own code makes its file calls
# unseen: the calls that start one (a shell with its command line, a program in
# place of the process or beside it) are refused as the file calls are.
set(c_process_calls popen system execl execle execlp execv execve execvp execvpe execveat fexecve
    posix_spawn posix_spawnp)
set(filesystem_steps copy copy_file copy_symlink create_directory create_directories create_directory_symlink
    create_hard_link create_symlink remove remove_all rename resize_file)
set(steps "")
foreach(step ${filesystem_steps})
  string(LENGTH "${step}" length)
  math(EXPR llvm_length "${length} + 2")
  list(APPEND steps "${length}${step}" "${llvm_length}__${step}")
endforeach()
list(JOIN steps "|" steps)
list(JOIN c_file_calls "|" c_calls)
list(JOIN c_folder_listings "|" folder_listings)
list(JOIN c_process_calls "|" process_calls)
set(file_stream "_Z(T[VTIS])?N?[KVrRO]*St(3__1)?(13basic_filebuf|14basic_ofstream|14basic_ifstream|13basic_fstream)I")
set(filesystem_step "_ZNSt(3__14__fs)?10filesystem(${steps})E")
set(folder_reading "_ZNSt(3__14__fs)?10filesystem(7__cxx11)?(18directory_iterator|28recursive_directory_iterator)C[12]")
set(cxx_file_call "(${file_stream}|${filesystem_step}|${folder_reading})")
set(c_file_call "(${c_calls}|${folder_listings}|${process_calls})")
# What the check keeps of the symbol tables: the names of the two namespaces,
# the weak definitions of a room's internals (an inline function, a table of
# virtual functions or type information compiled from them, and, as GCC marks
# them `u`, a unique global, an inline variable or the guard variable that
# sets one up once: a use all the same), and the library's file calls an
# object uses.
set(kept_symbol "(${namespace_symbol}[^ ]* [UTDBRV]|${internals_symbol}[^ ]* [Wu]|${cxx_file_call}[^ ]* U|${c_file_call} U)( |$)")
set(script "set -u\nd=$(mktemp -d)\ntrap 'rm -rf \"$d\"' EXIT\n")
set(waits "")
list(LENGTH objects count)
math(EXPR last "${count} - 1")
foreach(part RANGE 3)
  if(part GREATER last)
    break()
  endif()
  set(names "")
  foreach(index RANGE ${part} ${last} 4)
    list(GET objects ${index} object)
    string(APPEND names " '${object}'")
  endforeach()
  if(NOT names STREQUAL "")
    string(APPEND script "'${NM}' -A -g -P -p${names} > \"$d/${part}\" & p${part}=$!\n")
    string(APPEND waits "wait $p${part} || exit 2\ncat \"$d/${part}\"\n")
  endif()
endforeach()
execute_process(COMMAND sh -c "${script}${waits}"
                COMMAND grep -E "^[^ ]+: ${kept_symbol}"
                OUTPUT_VARIABLE listing RESULTS_VARIABLE nm_results ERROR_VARIABLE nm_errors)
list(GET nm_results 0 nm_result)
list(GET nm_results 1 grep_result)
if(NOT nm_result EQUAL 0 OR (NOT grep_result EQUAL 0 AND NOT grep_result EQUAL 1))
  message(FATAL_ERROR "${NM} could not read the objects: ${nm_errors}")
endif()

# The source an object was compiled from, from src/ ("src/display/display.cpp"),
# and its folder ("display", "platform/graphics").
function(source_of object out_source out_folder)
  string(MAKE_C_IDENTIFIER "${object}" key)
  if(DEFINED batch_source_${key})
    set(${out_source} "${batch_source_${key}}" PARENT_SCOPE)
    set(${out_folder} ${batch_folder_${key}} PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "^.*/(src/(platform/[a-z_]+|[a-z_]+)/.+)[.]o$" "\\1;\\2" parts "${object}")
  list(GET parts 0 source)
  list(GET parts 1 folder)
  set(${out_source} ${source} PARENT_SCOPE)
  set(${out_folder} ${folder} PARENT_SCOPE)
endfunction()

# Each object is named in the listing by its index in `objects`, its source
# and folder worked out once.
foreach(index RANGE ${last})
  list(GET objects ${index} object)
  string(REPLACE "${object}: " "${index}: " listing "${listing}")
  set(object_${index} ${object})
  source_of(${object} source folder)
  set(folder_${index} ${folder})
endforeach()
string(REGEX MATCHALL "[^\n]+" listing "${listing}")

# Every object's folder is a floor, and every platform object's a room.
set(floorless "")
set(roomless "")
foreach(object ${objects})
  source_of(${object} source folder)
  if(folder MATCHES "^platform/(.+)$")
    if(NOT DEFINED room_rank_${CMAKE_MATCH_1})
      list(APPEND roomless "src/${folder}/")
    endif()
  elseif(NOT DEFINED floor_rank_${folder})
    list(APPEND floorless "src/${folder}/")
  endif()
endforeach()

# Sets `out` to the place `folder` (an object's) reaches above when it uses a
# symbol defined in `other`: "<other>/ stands above <folder>/", with the
# platform's rooms named as rooms where both are of the platform and the
# platform as one floor where one is; empty when it reaches none.
function(place_above folder other out)
  set(${out} "" PARENT_SCOPE)
  set(from ${folder})
  set(to ${other})
  if(folder MATCHES "^platform/(.+)$")
    set(from_room ${CMAKE_MATCH_1})
    set(from platform)
  endif()
  if(other MATCHES "^platform/(.+)$")
    set(to_room ${CMAKE_MATCH_1})
    set(to platform)
  endif()
  if(from STREQUAL "platform" AND to STREQUAL "platform")
    room_reaches_above(${from_room} ${to_room} above)
    if(above)
      set(${out} "${to_room}/ stands above ${from_room}/" PARENT_SCOPE)
    endif()
    return()
  endif()
  reaches_above(${from} ${to} above)
  if(above)
    set(${out} "${to}/ stands above ${from}/" PARENT_SCOPE)
  endif()
endfunction()

# The class whose member `symbol` names ("orvane::Display"); empty for a free
# function, a name in an anonymous namespace, or a member of a template.
function(class_of symbol out)
  set(${out} "" PARENT_SCOPE)
  if(NOT symbol MATCHES "^_ZN[KVrRO]*(.*)$")
    return()
  endif()
  set(rest "${CMAKE_MATCH_1}")
  set(names "")
  while(rest MATCHES "^([0-9]+)(.*)$")
    set(length ${CMAKE_MATCH_1})
    set(rest "${CMAKE_MATCH_2}")
    string(SUBSTRING "${rest}" 0 ${length} name)
    string(SUBSTRING "${rest}" ${length} -1 rest)
    if(name MATCHES "^_GLOBAL__N")
      return()
    endif()
    list(APPEND names ${name})
    # An ABI tag (B5cxx11) belongs to the name before it.
    while(rest MATCHES "^B([0-9]+)(.*)$")
      string(SUBSTRING "${CMAKE_MATCH_2}" ${CMAKE_MATCH_1} -1 rest)
    endwhile()
  endwhile()
  # Template arguments: a member of one instance of a template.
  if(rest MATCHES "^I")
    return()
  endif()
  # A constructor or destructor names no member of its own: the class is every name.
  if(NOT rest MATCHES "^(C[1-5]|D[0-5])")
    list(POP_BACK names)
  endif()
  list(LENGTH names count)
  if(count EQUAL 0)
    return()
  endif()
  list(GET names -1 last)
  if(last IN_LIST namespaces)
    return()
  endif()
  list(JOIN names "::" class)
  set(${out} ${class} PARENT_SCOPE)
endfunction()

# Each defined symbol's folders (a variable per symbol: defined_<symbol>), and
# each class's folders with one member defined in each (members_<class>).
set(classes "")
foreach(line ${listing})
  if(NOT line MATCHES "^([0-9]+): ([^ ]+) ([A-Za-z])")
    continue()
  endif()
  set(object ${object_${CMAKE_MATCH_1}})
  set(folder ${folder_${CMAKE_MATCH_1}})
  set(symbol ${CMAKE_MATCH_2})
  set(type ${CMAKE_MATCH_3})
  if(NOT type MATCHES "^[TDBRV]$")
    continue()
  endif()
  if(NOT DEFINED defined_${symbol})
    set(defined_${symbol} "")
  endif()
  if(NOT "${folder}|${object}" IN_LIST defined_${symbol})
    list(APPEND defined_${symbol} "${folder}|${object}")
  endif()
  if(type STREQUAL "V")
    continue()
  endif()
  class_of(${symbol} class)
  if(class STREQUAL "")
    continue()
  endif()
  if(NOT DEFINED members_${class})
    list(APPEND classes ${class})
    set(members_${class} "")
    set(member_folders_${class} "")
  endif()
  if(NOT folder IN_LIST member_folders_${class})
    list(APPEND member_folders_${class} ${folder})
    list(APPEND members_${class} "${object}|${symbol}")
  endif()
endforeach()

# The readable name of a symbol.
function(readable symbol out)
  set(${out} ${symbol} PARENT_SCOPE)
  if(CXXFILT)
    execute_process(COMMAND ${CXXFILT} ${symbol} OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE result)
    if(result EQUAL 0 AND NOT name STREQUAL "")
      set(${out} ${name} PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Sets `out` to the files of the unity batch `object` that spell `word` as a
# name of its own (not inside a longer one).
function(files_spelling object word out)
  string(MAKE_C_IDENTIFIER "${object}" key)
  set(spelling "")
  foreach(file ${batch_files_${key}})
    file(STRINGS ${SOURCE_DIR}/${file} named REGEX "(^|[^A-Za-z_0-9])${word}([^A-Za-z_0-9]|$)" LIMIT_COUNT 1)
    if(named)
      list(APPEND spelling ${file})
    endif()
  endforeach()
  set(${out} ${spelling} PARENT_SCOPE)
endfunction()

# The source file of `object` that holds `symbol` (readable as `name`): its
# definition, or a use of it when the object only refers to it. An object of
# one file is that file. Of a unity batch it is the file where the object's
# line table places the symbol (nm -l: a defined symbol's address, or the
# first place that refers to an undefined one), inside the source tree; an
# object without line tables (a release build) is named by the files of the
# batch that spell the symbol's name; when that tells nothing either, by every
# file of the batch. Only the violations ask, so a passing build never reads a
# line table.
function(source_holding object symbol name out)
  string(MAKE_C_IDENTIFIER "${object}" key)
  if(NOT DEFINED batch_files_${key})
    source_of(${object} source folder)
    set(${out} ${source} PARENT_SCOPE)
    return()
  endif()
  # Each batch's line table is read once, whatever the number of its violations.
  get_property(read GLOBAL PROPERTY lines_${key} SET)
  if(NOT read)
    execute_process(COMMAND ${NM} -l -A -g -P ${object}
                    COMMAND grep -E "^[^ ]+: ${kept_symbol}"
                    OUTPUT_VARIABLE lines ERROR_QUIET)
    set_property(GLOBAL PROPERTY lines_${key} "${lines}")
  endif()
  get_property(lines GLOBAL PROPERTY lines_${key})
  string(REGEX REPLACE "([.$])" "[\\1]" pattern "${symbol}")
  # Without line tables nm names the unit alone, with line 0: no place.
  if(lines MATCHES ": ${pattern} [A-Za-z][^\n\t]*\t(/[^\n:]+):[1-9]")
    set(place ${CMAKE_MATCH_1})
    file(RELATIVE_PATH path ${SOURCE_DIR} ${place})
    # A place in another folder is a header whose inline function the object
    # compiled: the file of the batch that brought it in spells the name.
    if(path MATCHES "^src/${batch_folder_${key}}/")
      set(${out} ${path} PARENT_SCOPE)
      return()
    endif()
    # An object that a compiler cache shared by several work trees handed back
    # names the files of the tree that compiled it first: the batch's file
    # whose path it ends with.
    string(LENGTH "${place}" length)
    foreach(file ${batch_files_${key}})
      string(FIND "${place}" "/${file}" at REVERSE)
      string(LENGTH "/${file}" tail)
      math(EXPR end "${at} + ${tail}")
      if(NOT at EQUAL -1 AND end EQUAL length)
        set(${out} ${file} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endif()
  # No line table: the files that spell the name (the last name before its
  # parameters or template arguments: `draw` of "orvane::Widget::draw() const").
  set(${out} ${batch_source_${key}} PARENT_SCOPE)
  # An operator is spelled `operator` (its symbol follows, and its parameters).
  string(REGEX REPLACE "(^|::)operator[^A-Za-z_0-9].*$" "\\1operator" head "${name}")
  string(REGEX REPLACE "[(<].*$" "" head "${head}")
  if(NOT head MATCHES "([A-Za-z_][A-Za-z_0-9]*)$")
    return()
  endif()
  set(word ${CMAKE_MATCH_1})
  # A file stream's buffer is spelled by the stream a file opens.
  if(head STREQUAL "std::filebuf")
    set(word "(filebuf|[io]?fstream)")
  endif()
  files_spelling(${object} "${word}" spelling)
  list(LENGTH spelling count)
  list(LENGTH batch_files_${key} all)
  if(count EQUAL 1)
    set(${out} ${spelling} PARENT_SCOPE)
  elseif(count GREATER 1 AND count LESS all)
    list(TRANSFORM spelling REPLACE "^src/[a-z_]+/" "")
    list(JOIN spelling "," spelling)
    set(${out} "src/${batch_folder_${key}}/{${spelling}}" PARENT_SCOPE)
  endif()
endfunction()

# The C and C++ libraries' file calls (see above): the call a message names
# for `symbol` ("fopen", "std::ofstream", "std::filesystem::rename").
function(file_call_of symbol out)
  if(symbol MATCHES "^${file_stream}")
    string(REGEX REPLACE "^[0-9]+basic_" "" call "${CMAKE_MATCH_3}")
    set(call "std::${call}")
  elseif(symbol MATCHES "^${filesystem_step}")
    string(REGEX REPLACE "^[0-9]+(__)?" "" call "${CMAKE_MATCH_2}")
    set(call "std::filesystem::${call}")
  elseif(symbol MATCHES "^${folder_reading}")
    string(REGEX REPLACE "^[0-9]+" "" call "${CMAKE_MATCH_3}")
    set(call "std::filesystem::${call}")
  else()
    set(call ${symbol})
  endif()
  set(${out} ${call} PARENT_SCOPE)
endfunction()

# Sets `out` to the rooms whose inspection side `symbol`, defined in the
# platform object `object`, may belong to by the table's "defined in" column:
# one room, or none when the table places no side where it is defined. An
# object of one file is that file. A unity batch whose files the table places
# alike is theirs; of any other batch, the files that spell the symbol's first
# name inside platform::sim:: (the function, or the class of a member) tell
# it, and when they stand where two sides are defined both are named (see
# `side_of_use`): no line table is read for a build that keeps the house.
function(sides_defining object symbol out)
  string(MAKE_C_IDENTIFIER "${object}" key)
  # The sides of the object's files, "-" for a file where the table places
  # none, worked out once an object.
  if(NOT DEFINED object_sides_${key})
    set(files ${batch_files_${key}})
    if(NOT DEFINED batch_files_${key})
      source_of(${object} files folder)
    endif()
    set(sides "")
    foreach(file ${files})
      string(REGEX REPLACE "^src/platform/" "" place "${file}")
      inspection_side_at(${place} side)
      if(side STREQUAL "")
        set(side "-")
      endif()
      list(APPEND sides ${side})
    endforeach()
    list(REMOVE_DUPLICATES sides)
    set(object_sides_${key} ${sides} PARENT_SCOPE)
  else()
    set(sides ${object_sides_${key}})
  endif()
  list(LENGTH sides count)
  if(count EQUAL 1)
    list(REMOVE_ITEM sides "-")
    set(${out} "${sides}" PARENT_SCOPE)
    return()
  endif()
  # An operator is spelled `operator`.
  string(REGEX REPLACE "${sim_name}" "\\2;\\3" parts "${symbol}")
  list(GET parts 0 length)
  list(GET parts 1 rest)
  set(word operator)
  if(length MATCHES "^[0-9]+$")
    string(SUBSTRING "${rest}" 0 ${length} word)
  endif()
  files_spelling(${object} ${word} spelling)
  set(sides "")
  foreach(file ${spelling})
    string(REGEX REPLACE "^src/platform/" "" place "${file}")
    inspection_side_at(${place} side)
    list(APPEND sides ${side})
  endforeach()
  list(REMOVE_DUPLICATES sides)
  set(${out} "${sides}" PARENT_SCOPE)
endfunction()

# Sets `out` to the room whose inspection side `symbol` belongs to, for a
# facility that uses it: the one side sides_defining named, or of several the
# one where the line table of the object `home` that defines it places it.
function(side_of_use symbol home out)
  set(sides ${sim_side_${symbol}})
  list(LENGTH sides count)
  if(count GREATER 1)
    readable(${symbol} name)
    source_holding(${home} ${symbol} "${name}" file)
    string(REGEX REPLACE "^src/platform/" "" place "${file}")
    inspection_side_at(${place} sides)
  endif()
  set(${out} "${sides}" PARENT_SCOPE)
endfunction()

# Every name of the simulation that a room of the platform below sim/ defines
# stands where the table places an inspection side, and belongs to that side
# (sim_side_<symbol>); what sim/ defines beyond the table is sim's own.
# A room's internals are defined by the room's own objects.
set(misplaced_sides "")
set(misplaced_internals "")
foreach(line ${listing})
  if(NOT line MATCHES "^([0-9]+): ([^ ]+) [TDBR]")
    continue()
  endif()
  set(object ${object_${CMAKE_MATCH_1}})
  set(folder ${folder_${CMAKE_MATCH_1}})
  set(symbol ${CMAKE_MATCH_2})
  if(symbol MATCHES "${internals_name}")
    set(owner ${internals_room_${CMAKE_MATCH_2}})
    if(NOT folder STREQUAL "platform/${owner}")
      readable(${symbol} name)
      source_holding(${object} ${symbol} "${name}" source)
      list(APPEND misplaced_internals "${source} defines ${name} (the internals of ${owner}/)")
    endif()
    continue()
  endif()
  if(NOT symbol MATCHES "${sim_name}" OR NOT folder MATCHES "^platform/(.+)$")
    continue()
  endif()
  # A folder that is no room is reported apart.
  if(CMAKE_MATCH_1 STREQUAL "sim" OR NOT DEFINED room_rank_${CMAKE_MATCH_1})
    continue()
  endif()
  sides_defining(${object} ${symbol} side)
  if(side STREQUAL "")
    readable(${symbol} name)
    source_holding(${object} ${symbol} "${name}" source)
    list(APPEND misplaced_sides "${source} defines ${name}")
  else()
    set(sim_side_${symbol} ${side})
  endif()
endforeach()

set(floor_offenders "")
set(room_offenders "")
set(system_sim_users "")
set(side_users "")
set(detail_users "")
set(unlisted_internals "")
set(file_callers "")
set(edges "")
# Each symbol an object uses, read from the listing again (a list of them all
# would be copied at every line it grew by).
foreach(line ${listing})
  if(NOT line MATCHES "^([0-9]+): ([^ ]+) ([A-Za-z])")
    continue()
  endif()
  set(object ${object_${CMAKE_MATCH_1}})
  set(folder ${folder_${CMAKE_MATCH_1}})
  set(symbol ${CMAKE_MATCH_2})
  set(type ${CMAKE_MATCH_3})
  # A namespace spelled as a room's internals that no room lists: whatever
  # its objects do with it, the object check could not keep it to a room.
  if(symbol MATCHES "${detail_namespace}" AND NOT symbol MATCHES "${internals_name}")
    string(REGEX REPLACE "${detail_namespace}.*$" "\\2;\\3" parts "${symbol}")
    list(GET parts 0 length)
    list(GET parts 1 name)
    string(SUBSTRING "${name}" 0 ${length} namespace)
    if(namespace MATCHES "_detail$")
      readable(${symbol} name)
      source_holding(${object} ${symbol} "${name}" source)
      set(use uses)
      if(type MATCHES "^[TDBR]$")
        set(use defines)
      endif()
      list(APPEND unlisted_internals "${source} ${use} ${name} (platform::${namespace} is no room's internals)")
      continue()
    endif()
  endif()
  # A weak definition of a room's internals (an inline function, a table of
  # virtual functions or the type information compiled from their
  # declarations, a unique global: an inline variable, a guard variable) is a
  # use of them as much as a call is.
  if(type MATCHES "^[VWu]$" AND symbol MATCHES "${internals_name}")
    set(owner ${internals_room_${CMAKE_MATCH_2}})
    uses_details_of(${folder} ${owner} allowed)
    if(NOT allowed)
      readable(${symbol} name)
      source_holding(${object} ${symbol} "${name}" source)
      list(APPEND detail_users "${source} uses ${name} (the internals of ${owner}/)")
    endif()
    continue()
  endif()
  if(NOT type STREQUAL "U")
    continue()
  endif()
  # A file call of the C or C++ library (the only other names the listing
  # keeps): the system's own is refused.
  if(NOT symbol MATCHES "^${namespace_symbol}")
    if(NOT folder MATCHES "^platform/" AND NOT folder STREQUAL "console")
      file_call_of(${symbol} call)
      source_holding(${object} ${symbol} "${call}" source)
      list(APPEND file_callers "${source} calls ${call}")
    endif()
    continue()
  endif()
  # The folders whose objects define it: one ties the user to it.
  set(homes "")
  set(home_folders "")
  if(DEFINED defined_${symbol})
    set(homes ${defined_${symbol}})
    foreach(home ${homes})
      string(REGEX REPLACE "[|].*" "" home_folder "${home}")
      list(APPEND home_folders ${home_folder})
    endforeach()
    list(REMOVE_DUPLICATES home_folders)
  endif()
  list(LENGTH home_folders folder_count)
  set(above "")
  if(folder_count EQUAL 1 AND NOT home_folders STREQUAL folder)
    list(APPEND edges "${folder}>${home_folders}")
    place_above(${folder} ${home_folders} above)
  endif()
  # Which rule the use breaks, and the list that gathers its breaks. A room's
  # internals are known by their namespace, whoever defines them (or none of
  # the objects checked, as an inline function's).
  set(breaks "")
  if(above)
    set(breaks floor_offenders)
    if(folder MATCHES "^platform/" AND home_folders MATCHES "^platform/")
      set(breaks room_offenders)
    endif()
  elseif(folder_count EQUAL 1 AND symbol MATCHES "${sim_name}")
    string(REGEX REPLACE "^platform/" "" room "${folder}")
    if(NOT folder MATCHES "^platform/" AND NOT folder STREQUAL "console")
      set(breaks system_sim_users)
      set(above "the simulation's inspection side")
    elseif(room IN_LIST platform_facilities AND DEFINED sim_side_${symbol})
      list(GET homes 0 home)
      string(REGEX REPLACE "^.*[|]" "" home_object "${home}")
      side_of_use(${symbol} ${home_object} side)
      if(NOT side STREQUAL room)
        set(breaks side_users)
        set(above "the inspection side of ${side}/: a facility uses only its own")
      endif()
    endif()
  elseif(symbol MATCHES "${internals_name}")
    set(owner ${internals_room_${CMAKE_MATCH_2}})
    uses_details_of(${folder} ${owner} allowed)
    if(NOT allowed)
      set(breaks detail_users)
      set(above "the internals of ${owner}/")
    endif()
  endif()
  if(breaks)
    readable(${symbol} name)
    source_holding(${object} ${symbol} "${name}" source)
    if(homes)
      list(GET homes 0 home)
      string(REGEX REPLACE "^.*[|]" "" home_object "${home}")
      source_holding(${home_object} ${symbol} "${name}" home_source)
      list(APPEND ${breaks} "${source} uses ${name}, defined in ${home_source} (${above})")
    else()
      list(APPEND ${breaks} "${source} uses ${name} (${above})")
    endif()
  endif()
endforeach()
# A file stream's buffer (std::filebuf) is the stream's: an object whose
# source opens a stream uses both where the compiler makes the stream's calls
# in place (an optimised build), and the stream names the call.
foreach(caller ${file_callers})
  if(caller MATCHES "^(.*) calls std::filebuf$")
    set(source "${CMAKE_MATCH_1}")
    foreach(stream ofstream ifstream fstream)
      if("${source} calls std::${stream}" IN_LIST file_callers)
        list(REMOVE_ITEM file_callers "${caller}")
        break()
      endif()
    endforeach()
  endif()
endforeach()

set(split_classes "")
foreach(class ${classes})
  list(LENGTH member_folders_${class} count)
  if(count GREATER 1)
    set(where "")
    foreach(member ${members_${class}})
      string(REPLACE "|" ";" member "${member}")
      list(GET member 0 object)
      list(GET member 1 symbol)
      readable(${symbol} name)
      source_holding(${object} ${symbol} "${name}" source)
      list(APPEND where "${name} in ${source}")
    endforeach()
    list(JOIN where ", " where)
    list(APPEND split_classes "${class}: ${where}")
  endif()
endforeach()

# The pairs of folders that use each other, each once ("controls/display"):
# of the app's floors, the platform counting as one; and of the platform's rooms.
list(REMOVE_DUPLICATES edges)
set(floor_edges "")
set(room_edges "")
foreach(edge ${edges})
  if(edge MATCHES "^platform/([^>]+)>platform/(.+)$")
    list(APPEND room_edges "${CMAKE_MATCH_1}>${CMAKE_MATCH_2}")
  else()
    string(REGEX REPLACE "platform/[^>]+" "platform" edge "${edge}")
    list(APPEND floor_edges ${edge})
  endif()
endforeach()
function(pairs_of edges out_count out_text)
  set(pairs "")
  foreach(edge ${edges})
    string(REPLACE ">" ";" ends "${edge}")
    list(GET ends 0 from)
    list(GET ends 1 to)
    if("${to}>${from}" IN_LIST edges)
      set(sorted ${from} ${to})
      list(SORT sorted)
      list(JOIN sorted "/" pair)
      list(APPEND pairs ${pair})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES pairs)
  list(SORT pairs)
  list(LENGTH pairs count)
  list(JOIN pairs ", " text)
  set(${out_count} ${count} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()
pairs_of("${floor_edges}" pair_count pair_text)
message(STATUS "folder pairs that use each other: ${pair_count} (${pair_text})")
pairs_of("${room_edges}" pair_count pair_text)
message(STATUS "platform rooms that use each other: ${pair_count} (${pair_text})")

report_breaks(floorless "objects of a folder that stands on no floor: " "${floorless_rule}" BRIEF)
report_breaks(roomless "objects of a folder of src/platform/ that is no room: " "${roomless_rule}" BRIEF)
report_breaks(floor_offenders "an object uses a symbol defined on a floor above its own" "${floor_rule}" SORTED)
report_breaks(room_offenders "an object of the platform uses a symbol defined in a room above its own" "${room_rule}"
              SORTED)
report_breaks(system_sim_users "an object of the system uses a name of the simulation (platform::sim::)"
              "The simulation's inspection sides are for the simulation, the console and the tests: the system calls \
the platform's public side only, however it declares the name." SORTED)
report_breaks(side_users "a facility of the platform uses another room's inspection side"
              "A facility uses only its own inspection side; the others are the simulation's (cmake/floors.cmake \
places each side where its names are defined)." SORTED)
report_breaks(detail_users "an object uses the internals of a room of the platform outside it"
              "A room's internals (the namespace cmake/floors.cmake lists beside the room) are its own: the system \
and the console call the platform's public side, however they declare the name; the simulation's rooms may use \
any room's, and a facility another's only where cmake/floors.cmake shares them." SORTED)
report_breaks(misplaced_internals "a name of a room's internals is defined outside the room"
              "A room's internals (the namespace cmake/floors.cmake lists beside the room) are defined by its own \
objects: what another room defines goes in that room's namespace." SORTED)
report_breaks(file_callers "an object of the system makes a file call of its own"
              "The system reaches files only through the platform, which walks from the home the run holds: no \
object of the system (a folder of src/ but the platform and the console) opens, makes, writes, renames or removes \
a file or a folder, lists a folder or walks a tree with the C or C++ library's calls itself, nor starts a shell or \
a program (popen, system, the exec and posix_spawn calls) that would." SORTED)
report_breaks(unlisted_internals "a name of the platform is declared in a namespace of internals that no room lists"
              "A namespace of the platform spelled as internals (platform::<name>_detail) is the internals of the \
room cmake/floors.cmake lists it beside, which the checks keep to that room; a public header keeps its names \
public." SORTED)
report_breaks(misplaced_sides "a name of the simulation (platform::sim::) is defined where no inspection side stands"
              "The table of inspection sides in cmake/floors.cmake says where each room's side is defined (its \
\"defined in\" column); a new place joins the table with the room whose side it defines." SORTED)
report_breaks(split_classes "a class has members defined in more than one folder" "A class keeps all its members in its own folder.")
if(floorless OR roomless OR floor_offenders OR room_offenders OR system_sim_users OR side_users OR detail_users
   OR unlisted_internals
   OR misplaced_internals OR file_callers OR misplaced_sides OR split_classes)
  message(FATAL_ERROR "the objects break the house (see above)")
endif()
message(STATUS "links ok: ${object_count} objects checked")
