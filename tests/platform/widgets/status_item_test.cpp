/*
 * Checks that a status item's pop-up opens its menu only when it has a menu and is visible. It
 * also checks that the simulator lists the item with its button image and counts, and that
 * removing the item and then restarting the machine clear those records.
 */
#include <gtest/gtest.h>

#include "platform/sim/widgets.h"
#include "platform/widgets/status_item.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

class StatusItems : public orvane_test::FreshMachine {};

TEST_F(StatusItems, PopUpOpensTheMenuOnlyWhenThereIsOneToShow) {
  auto item = StatusItem::create();
  item->button()->setImageName("status");
  EXPECT_FALSE(item->popUpMenu());  // no menu yet
  item->menu = std::make_shared<Menu>();
  item->isVisible = false;
  EXPECT_FALSE(item->popUpMenu());
  item->isVisible = true;
  EXPECT_TRUE(item->popUpMenu());
  // A second pop-up succeeds as well, and both are counted by the item and by its menu.
  EXPECT_TRUE(item->popUpMenu());

  auto items = sim::statusItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->button()->imageName(), "status");
  EXPECT_EQ(items[0]->popUpCount(), 2);
  EXPECT_EQ(items[0]->menu->timesOpened, 2);

  StatusItem::remove(item);
  EXPECT_TRUE(sim::statusItems().empty());
  // Removing the item takes it off the list but leaves the created count at 1; only startMachine
  // resets that count.
  EXPECT_EQ(sim::statusItemsCreated(), 1);
  startMachine();
  EXPECT_EQ(sim::statusItemsCreated(), 0);
}

}  // namespace
