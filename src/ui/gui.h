// The interface kit's builders, shared by the status menu and the settings
// panes: layout constants, grid rows, collapsible sections, images, menu
// items and the confirmation alert (namespace GUI).
#pragma once

#include "ui/gui_box.h"
#include "ui/gui_confirm.h"
#include "ui/gui_constants.h"
#include "ui/gui_filled_triangle.h"
#include "ui/gui_grid_rows.h"
#include "ui/gui_menu_items.h"
#include "ui/gui_sections.h"
#include "ui/gui_symbol_image.h"
