// The VCP code vocabulary: one code per case, both directions.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "controls/ddc_command.h"

using namespace orvane;

namespace {

// Each case must add a raw code and a name not yet in the sets, and its code must parse back to
// the same case, so two cases sharing a code or a name fail here with the case named in the
// message.
TEST(DDCCommand, EveryCaseHasItsOwnCodeBothWays) {
  std::set<std::uint8_t> codes;
  std::set<std::string_view> names;
  for (DDCCommand command : allDDCCommands()) {
    EXPECT_TRUE(codes.insert(rawValue(command)).second) << caseName(command);
    EXPECT_TRUE(names.insert(caseName(command)).second) << caseName(command);
    EXPECT_EQ(ddcCommandFromRawValue(rawValue(command)), command) << caseName(command);
  }
  // Both ends of the vocabulary are in the list the loops walk.
  EXPECT_EQ(ddcCommandFromRawValue(0x00), DDCCommand::none);
  // 0x00 and 0xEB are the lowest and highest codes the table below pins, so both parse to their
  // cases.
  EXPECT_EQ(ddcCommandFromRawValue(0xEB), DDCCommand::bottomRightScreenPurity);
  EXPECT_EQ(caseName(DDCCommand::bottomRightScreenPurity), "bottomRightScreenPurity");
  // Codes outside the vocabulary have no case.
  for (int code = 0; code < 256; ++code) {
    // Every one of the 256 byte values that no case produced must parse to nullopt, so the parser
    // accepts exactly the listed codes and no others.
    if (!codes.count(static_cast<std::uint8_t>(code))) {
      EXPECT_EQ(ddcCommandFromRawValue(static_cast<std::uint8_t>(code)), std::nullopt) << code;
    }
  }
}

TEST(DDCCommand, TheCodesTheControlsUse) {
  // Pins the wire codes of the cases the controllers send, so a renumbered case fails here even if
  // the round trip above still holds.
  const std::vector<std::pair<DDCCommand, std::uint8_t>> table = {
      {DDCCommand::none, 0x00},           {DDCCommand::luminance, 0x10},
      {DDCCommand::contrast, 0x12},       {DDCCommand::audioSpeakerVolume, 0x62},
      {DDCCommand::audioMuteScreenBlank, 0x8D}, {DDCCommand::inputSelect, 0x60},
      {DDCCommand::powerMode, 0xD6},      {DDCCommand::restoreFactoryDefaults, 0x04},
      {DDCCommand::videoGainRed, 0x16},   {DDCCommand::videoBlackLevelBlue, 0x70},
      {DDCCommand::bottomRightScreenPurity, 0xEB},
  };
  for (auto [command, code] : table) EXPECT_EQ(rawValue(command), code) << caseName(command);
  EXPECT_EQ(caseName(DDCCommand::luminance), "luminance");
  // Neither 0x07 nor 0xFF belongs to any case, so both must parse to nullopt.
  EXPECT_EQ(ddcCommandFromRawValue(0x07), std::nullopt);
  EXPECT_EQ(ddcCommandFromRawValue(0xFF), std::nullopt);
}

}  // namespace
