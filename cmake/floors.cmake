# The floors of the house, bottom up, as the design places them: one folder of
# src/ each. Read by the include check (check_fence.cmake) and the object check
# (check_links.cmake), which hold every folder to it.

set(floors platform base ui controls display virtual keyboard menu settings resources app console)
# The two pairs that lean on each other by the nature of their objects: a
# display and its controllers, a controller and its sliders.
set(allowed_pairs "controls/display" "controls/ui")

set(rank 0)
foreach(floor ${floors})
  set(floor_rank_${floor} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()

string(REPLACE ";" ", " floor_order "${floors}")
string(CONCAT floor_rule
  "The floors, bottom up: ${floor_order}. A file uses its own floor and those below; a call upward goes through "
  "an interface the lower floor owns (base/app_state.h, a callback, the action/selector mechanism). Only a "
  "display and its controllers (controls/display) and a controller and its sliders (controls/ui) lean on each "
  "other.")
string(CONCAT floorless_rule
  "Every folder of src/ is one of the floors (bottom up: ${floor_order}); a new one joins the order in "
  "cmake/floors.cmake where the design places it.")

# Sets `out` to TRUE when `folder`, reaching into `other`, reaches a floor above
# its own outside the two pairs; to FALSE otherwise (and for a folder that is no
# floor, which the checks report apart).
function(reaches_above folder other out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT DEFINED floor_rank_${folder} OR NOT DEFINED floor_rank_${other})
    return()
  endif()
  if(NOT floor_rank_${other} GREATER floor_rank_${folder})
    return()
  endif()
  set(pair ${folder} ${other})
  list(SORT pair)
  list(JOIN pair "/" pair)
  if(NOT pair IN_LIST allowed_pairs)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()
