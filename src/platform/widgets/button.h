// AppKit button stand-in (NSButton): push buttons, checkboxes, radio buttons,
// disclosure triangles, image buttons and the status-bar button. A click
// (performClick) changes the state as the button type says, then sends the
// action; a disabled button does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/widgets/control.h"
#include "platform/widgets/image.h"

namespace platform {

enum class ButtonType { momentaryLight, pushOnPushOff, toggle, checkbox, radio, momentaryChange, onOff, momentaryPushIn };
enum class BezelStyle { push, flexiblePush, disclosure, circular, helpButton, smallSquare, toolbar, accessoryBarAction, accessoryBar, pushDisclosure, badge, shadowlessSquare, texturedSquare, recessed, inlineStyle, roundRect, regularSquare };
enum class ControlState : std::int8_t { off = 0, on = 1, mixed = -1 };
enum class ImagePosition { noImage, imageOnly, imageLeft, imageRight, imageBelow, imageAbove, imageOverlaps, imageLeading, imageTrailing };

const char* buttonTypeText(ButtonType type);

class Button : public Control {
 public:
  using Control::Control;
  std::string kind() const override;

  // Buttons as AppKit's convenience constructors make them.
  static std::shared_ptr<Button> checkbox(std::string title, Action action = std::nullopt);
  static std::shared_ptr<Button> radio(std::string title, Action action = std::nullopt);
  static std::shared_ptr<Button> push(std::string title, Action action = std::nullopt);
  static std::shared_ptr<Button> withImage(Image image, Action action = std::nullopt);

  std::string title;
  std::string alternateTitle;
  ButtonType buttonType = ButtonType::momentaryPushIn;
  BezelStyle bezelStyle = BezelStyle::push;
  bool isBordered = true;
  ControlState state = ControlState::off;
  bool allowsMixedState = false;
  std::optional<Image> image;
  std::optional<Image> alternateImage;
  ImagePosition imagePosition = ImagePosition::noImage;
  ImageScaling imageScaling = ImageScaling::proportionallyDown;
  std::optional<SymbolConfiguration> symbolConfiguration;
  std::optional<Color> contentTintColor;
  double frameRotation = 0;  // degrees
  std::string keyEquivalent;

  // The image's name, or "" without an image.
  std::string imageName() const { return image ? image->name : std::string(); }
  void setImageName(const std::string& name) { image = name.empty() ? std::nullopt : std::optional(Image::named(name)); }

  // A click: nothing when disabled; otherwise a checkbox or on/off button
  // steps its state, a radio button turns on (its siblings with the same
  // action turn off), then the action is sent.
  void performClick();
};

}  // namespace platform
