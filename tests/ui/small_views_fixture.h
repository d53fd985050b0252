// Shared by the tests of the small views of the kit (the editable field, the
// vertical-only scroll view, the more-options row): the interface kit's
// fixture with a key window showing a selectable field.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/pasteboard.h"
#include "platform/widgets/widget_event.h"
#include "platform/widgets/window.h"
#include "ui/editable_ns_text_field.h"
#include "ui_fixture.h"

namespace orvane_test {

class SmallViews : public UiTest {
 protected:
  static constexpr std::uint64_t kCommand = 0x100000, kShift = 0x20000, kControl = 0x40000, kOption = 0x80000;

  // A key window showing a selectable field with "hello" all selected; the
  // window records the actions that reach it along the responder chain.
  void SetUp() override {
    UiTest::SetUp();
    window = platform::Window::create(platform::makeRect(100, 100, 300, 100),
                                      platform::WindowStyle::titled | platform::WindowStyle::closable);
    field = orvane::EditableNSTextField::labelWithString("hello");
    field->isSelectable = true;
    window->contentView()->addSubview(field);
    for (const char* action : {"undo:", "redo:"})
      window->setActionHandler(action, [this, action](platform::Object*) { reached.push_back(action); });
    window->makeKeyAndOrderFront();
    field->selectionLength = 5;
    platform::Pasteboard::general().clearContents();
  }
  void press(const std::string& key, std::uint64_t modifiers) {
    window->sendEvent(platform::WidgetEvent::key(8, key, modifiers));
  }
  std::optional<std::string> pasted() const { return platform::Pasteboard::general().stringForType(); }

  std::shared_ptr<platform::Window> window;
  std::shared_ptr<orvane::EditableNSTextField> field;
  std::vector<std::string> reached;
};

}  // namespace orvane_test
