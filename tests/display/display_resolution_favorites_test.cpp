// Resolution favourites (their stored texts and how they match the mode table
// again) and the resolution slider's stops.
#include <gtest/gtest.h>

#include "display/mode_fixture.h"
#include "display/resolution_order.h"

using namespace orvane;
using platform::Dictionary;
using platform::Value;

namespace {

// Fixture whose static helpers flatten a display's favourites and slider stops into short strings,
// so each test compares whole vectors; the state they read lives in prefs() and in the displays
// each test launches.
class Favorites : public orvane_test::ModeTest {
 protected:
  // Builds one stored favourite with every field as text, the shape that saveResolutionFavorites
  // writes and loadResolutionFavorites reads back; the save test compares the written value
  // against two of these.
  static Dictionary favorite(const char* number, const char* width, const char* height, const char* bits,
                             const char* rate, const char* hiDPI, const char* text) {
    return Dictionary{{"displayModeNumber", number}, {"width", width},   {"height", height},
                      {"bitsPerSample", bits},       {"refreshRate", rate}, {"hiDPI", hiDPI},
                      {"refreshString", text}};
  }
  // Replaces whatever the display's favourites key held; nothing changes in memory until
  // loadResolutionFavorites is called.
  static void store(const Display& d, Value value) { prefs().set(d.prefsKey(PrefKey::resolutionFavorites), value); }
  // "number:actionable:perfect" per favourite ("-" for no mode).
  static std::vector<std::string> matches(const Display& d) {
    std::vector<std::string> out;
    // The map iterates by favourite number, so the output order is the numeric key order, not the
    // stored order; a missing perfectMatch counts as imperfect.
    for (const auto& [n, f] : d.resolutionFavorites)
      out.push_back(std::to_string(n) + ":" +
                    (f.actionableDisplayNumber ? std::to_string(*f.actionableDisplayNumber) : std::string("-")) + ":" +
                    (f.perfectMatch.value_or(false) ? "perfect" : "imperfect"));
    return out;
  }
  // "1920x1080h Current/C" per stop, "*" marking the current index.
  static std::vector<std::string> stops(const Display& d) {
    // The second value is an index into the list, compared with i to place the "*".
    auto [list, current] = d.resolutionSliderEntries();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& s = list[i];
      std::string line = std::to_string(s.resolution.width) + "x" + std::to_string(s.resolution.height) +
                         (s.resolution.hiDPI ? "h" : "");
      // Stops without a text show only their size; a text with no letter shows "?".
      if (s.text) line += " " + *s.text + "/" + s.letter.value_or("?");
      if (i == current) line += " *";
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(Favorites, StoredModesMatchTheModeTableAgain) {
  const char* hiDPI1080 = R"({"width": 1920, "height": 1080, "hiDPI": true)";
  launchDisplays("[" +
                 monitor(2, std::string(hiDPI1080) + R"(, "number": 17, "default": true})") + "," +
                 monitor(3, std::string(hiDPI1080) + R"(, "number": 23, "default": true})") + "," +
                 monitor(4, std::string(hiDPI1080) + R"(, "number": 30, "depth": 10, "default": true})") + "," +
                 monitor(5, std::string(hiDPI1080) + R"(, "number": 17, "refresh": 50, "default": true})") + "]");
  const Dictionary saved{{"1", favorite("17", "1920", "1080", "8", "60", "1", "60Hz")}};
  // The mode number alone does not decide. Display 3 has the same size at mode 23 and still
  // matches perfectly. Display 4 differs only in depth (10 against 8), so it matches mode 30
  // imperfectly. Display 5 differs in refresh (50 against 60) and gets no actionable mode.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {2, "1:17:perfect"}, {3, "1:23:perfect"}, {4, "1:30:imperfect"}, {5, "1:-:imperfect"}};
  for (const auto& [id, expected] : cases) {
    auto d = display(id);
    store(*d, saved);
    d->loadResolutionFavorites();
    EXPECT_EQ(matches(*d), std::vector<std::string>{expected}) << id;
  }
  // Every mode-list rebuild matches them again.
  auto d = display(3);
  // Rebuilding the mode list redoes the match, so display 3 keeps favourite 1 on mode 23.
  d->updateResolutions();
  EXPECT_EQ(matches(*d), std::vector<std::string>{"1:23:perfect"});
}

TEST_F(Favorites, BadKeysAndValuesAreSkippedOrReadAsZero) {
  launchDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "default": true, "native": true})") + "]");
  auto d = display(2);
  Dictionary noHiDPI = favorite("1", "1920", "1080", "8", "60", "1", "60Hz");
  noHiDPI.erase("hiDPI");
  // Keys "0", "-1" and "x" are skipped. "2" lacks hiDPI and "3" has "yes", and both read as not
  // HiDPI, so each matches the LoDPI mode 1 perfectly. "4" has width "-5", which reads as 0 and
  // matches no mode.
  store(*d, Dictionary{{"0", favorite("1", "1920", "1080", "8", "60", "0", "60Hz")},
                       {"-1", favorite("1", "1920", "1080", "8", "60", "0", "60Hz")},
                       {"x", favorite("1", "1920", "1080", "8", "60", "0", "60Hz")},
                       {"2", noHiDPI},
                       {"3", favorite("1", "1920", "1080", "8", "60", "yes", "60Hz")},
                       {"4", favorite("1", "-5", "1080", "8", "60", "0", "60Hz")}});
  d->loadResolutionFavorites();
  EXPECT_EQ(matches(*d), (std::vector<std::string>{"2:1:perfect", "3:1:perfect", "4:-:imperfect"}));
  EXPECT_FALSE(orvane_test::entryAt(d->resolutionFavorites, 2, "favourite").resolution.hiDPI);
  EXPECT_EQ(orvane_test::entryAt(d->resolutionFavorites, 4, "favourite").resolution.width, 0u);

  // A value of the wrong shape gives no favourites.
  store(*d, Dictionary{{"1", Dictionary{{"width", 1920}}}});
  // An entry holding only an integer width, and a bare string in place of a dictionary, both leave
  // the favourites empty rather than partly filled.
  d->loadResolutionFavorites();
  EXPECT_TRUE(d->resolutionFavorites.empty());
  store(*d, Value("1920x1080"));
  d->loadResolutionFavorites();
  EXPECT_TRUE(d->resolutionFavorites.empty());
}

TEST_F(Favorites, SaveWritesTheSevenTextsUnderTheDisplaysKey) {
  launchDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "hiDPI": true, "default": true, "number": 17},
      {"width": 3840, "height": 2160, "refresh": 59.94, "native": true, "number": 4})") + "]");
  auto d = display(2);
  d->resolutionFavorites[1] = {orvane_test::entryAt(d->resolutions, 17, "mode"), true, 17};
  d->resolutionFavorites[12] = {orvane_test::entryAt(d->resolutions, 4, "mode"), true, 4};
  d->saveResolutionFavorites();
  // The key is the literal "resolutionFavorites" followed by prefsId(), the same key prefsKey
  // gives for this preference.
  const auto written = prefs().object("resolutionFavorites" + d->prefsId());
  // The numeric refreshRate of the 59.94 Hz mode is written as "60", while refreshString keeps
  // "59.94Hz"; bitsPerSample is "8" for modes that set no depth.
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, Value(Dictionary{{"1", favorite("17", "1920", "1080", "8", "60", "1", "60Hz")},
                                       {"12", favorite("4", "3840", "2160", "8", "60", "0", "59.94Hz")}}));
}

// Current 1920x1080 HiDPI on a 2560x1440 panel.
const char* kHiDPIPanel = R"({"width": 1920, "height": 1080, "hiDPI": true},
    {"width": 1280, "height": 720, "hiDPI": true, "default": true},
    {"width": 2560, "height": 1440, "native": true},
    {"width": 1600, "height": 900},
    {"width": 1280, "height": 1024, "hiDPI": true},
    {"width": 1920, "height": 1080, "hiDPI": true, "refresh": 50},
    {"width": 1920, "height": 1080, "hiDPI": true, "depth": 10},
    {"width": 1024, "height": 576, "hiDPI": true},
    {"width": 1080, "height": 1920, "hiDPI": true},
    {"width": 2560, "height": 1440, "hiDPI": true, "usable": false},
    {"width": 1280, "height": 720, "hiDPI": true})";

TEST_F(Favorites, SliderEligibilityRulesInOrder) {
  launchDisplays("[" + monitor(2, kHiDPIPanel) + "]");
  auto d = display(2);
  auto eligible = [&] {
    std::string out;
    for (const auto& [n, mode] : d->resolutions) out += d->isSliderResolution(mode) ? "y" : ".";
    return out;
  };
  // current; HiDPI; native size (exempt from density); LoDPI; aspect; refresh; depth; below 720; portrait;
  // unsafe; HiDPI again.
  EXPECT_EQ(eligible(), "yyy.....y.y");
  // Only the eighth mode, 1024x576 HiDPI, changes: sizes below 720 lines become eligible.
  setAppSetting(PrefKey::enableLessThan720p, true);
  EXPECT_EQ(eligible(), "yyy....yy.y");
  // Lifting the native restriction admits 1280x1024 HiDPI (the aspect rule), but 1600x900 stays
  // out because it is LoDPI.
  setAppSetting(PrefKey::doNotRestrictResolutionToNativeInSlider, true);
  EXPECT_EQ(eligible(), "yyy.y..yy.y");
  // The filter keeps all seven eligible modes, both 1280x720 HiDPI modes included; merging equal
  // sizes happens later, when the stops are built.
  EXPECT_EQ(d->filterSliderResolutions(resolutionList(d->resolutions)).size(), 7u);
}

// The aspect test keeps a size within 0.0015 of the native ratio, upright or
// turned: 1366x768 is 0.0009 off 16:9 and stays, 1364x768 is 0.0017 off and goes.
TEST_F(Favorites, SliderSizesWithinTheAspectTolerance) {
  launchDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "hiDPI": true, "default": true},
      {"width": 2560, "height": 1440, "native": true},
      {"width": 1366, "height": 768, "hiDPI": true}, {"width": 1364, "height": 768, "hiDPI": true},
      {"width": 768, "height": 1366, "hiDPI": true}, {"width": 768, "height": 1364, "hiDPI": true})") + "]");
  auto d = display(2);
  std::string eligible;
  for (const auto& [n, mode] : d->resolutions) eligible += d->isSliderResolution(mode) ? "y" : ".";
  // The turned sizes 768x1366 and 768x1364 get the same verdicts as their upright twins, so the
  // ratio is checked in either orientation.
  EXPECT_EQ(eligible, "yyy.y.");
}

TEST_F(Favorites, SliderStopsWithLabelsLimitsAndTheCurrentIndex) {
  launchDisplays("[" + monitor(2, kHiDPIPanel) + "]");
  auto d = display(2);
  // Two 1280x720 HiDPI modes give one stop.
  EXPECT_EQ(stops(*d), (std::vector<std::string>{"1080x1920h", "1280x720h Default/D", "1920x1080h Current/C *",
                                                 "2560x1440 Native/N"}));
  // A favourite at the current size carries its number instead of "Current".
  d->resolutionFavorites[3] = {orvane_test::entryAt(d->resolutions, 1, "mode"), true, 1};
  // The favourite sits on mode 1, the current 1920x1080 HiDPI, so that stop reads "Favorite 3"
  // with the letter "3".
  EXPECT_EQ(orvane_test::entryAt(stops(*d), 2, "slider stop"), "1920x1080h Favorite 3/3 *");
  d->resolutionFavorites.clear();

  // A width limit drops stops, never the current one.
  prefs().set(d->prefsKey(PrefKey::isResolutionScaleLimit), true);
  // A maximum width of 1600 drops the 2560x1440 native stop; the limit also needs
  // isResolutionScaleLimit set.
  prefs().set(d->prefsKey(PrefKey::resolutionScaleMaxWidth), 1600);
  EXPECT_EQ(stops(*d), (std::vector<std::string>{"1080x1920h", "1280x720h Default/D", "1920x1080h Current/C *"}));
  // A limit keeps the stops of exactly its size, across and down.
  struct Limit {
    PrefKey key;
    std::int64_t value;
    std::vector<std::string> stops;
  };
  // Each bound is inclusive and the current stop survives all of them. A minimum width of 1280
  // drops 1080x1920, while a minimum height of 1440 keeps it (1920 high) and drops 1280x720.
  const Limit limits[] = {
      {PrefKey::resolutionScaleMinWidth, 1280, {"1280x720h Default/D", "1920x1080h Current/C *", "2560x1440 Native/N"}},
      {PrefKey::resolutionScaleMaxWidth, 1280, {"1080x1920h", "1280x720h Default/D", "1920x1080h Current/C *"}},
      {PrefKey::resolutionScaleMinHeight, 1440, {"1080x1920h", "1920x1080h Current/C *", "2560x1440 Native/N"}},
      {PrefKey::resolutionScaleMaxHeight, 720, {"1280x720h Default/D", "1920x1080h Current/C *"}},
  };
  const PrefKey limitKeys[] = {PrefKey::resolutionScaleMinWidth, PrefKey::resolutionScaleMaxWidth,
                               PrefKey::resolutionScaleMinHeight, PrefKey::resolutionScaleMaxHeight};
  for (const Limit& limit : limits) {
    // Every bound is reset to 0 before each case, and a 0 bound excludes nothing, so only the one
    // limit under test applies.
    for (PrefKey key : limitKeys) prefs().set(d->prefsKey(key), 0);
    prefs().set(d->prefsKey(limit.key), limit.value);
    EXPECT_EQ(stops(*d), limit.stops) << rawValue(limit.key) << " " << limit.value;
  }
  for (PrefKey key : limitKeys) prefs().set(d->prefsKey(key), 0);
  prefs().set(d->prefsKey(PrefKey::resolutionScaleMinWidth), -5);
  prefs().set(d->prefsKey(PrefKey::resolutionScaleMaxWidth), -1);  // a negative maximum excludes everything
  EXPECT_EQ(stops(*d), (std::vector<std::string>{"1920x1080h Current/C *"}));

  // A virtual display of the app's own: no "Default" and no "Native".
  auto dummy =
      std::make_shared<Display>(2, std::nullopt, "dummy", 0xF0F0, 1, 9, IsVirtual::no, IsDummy::yes, std::nullopt);
  // With the same mode table, the dummy display also shows 1280x1024 HiDPI, which the aspect rule
  // drops on display 2, and its 2560x1440 stop carries no label.
  EXPECT_EQ(stops(*dummy), (std::vector<std::string>{"1080x1920h", "1280x720h", "1280x1024h", "1920x1080h Current/C *",
                                                     "2560x1440"}));
}

TEST_F(Favorites, AtTheNativeSizeInLowResolutionTheHiDPIStopsAndBothNativeModesShow) {
  launchDisplays("[" + monitor(2, R"({"width": 2560, "height": 1440, "native": true, "default": true},
      {"width": 2560, "height": 1440, "hiDPI": true}, {"width": 1280, "height": 720, "hiDPI": true},
      {"width": 1920, "height": 1080, "hiDPI": true}, {"width": 1920, "height": 1080})") + "]");
  // Native here is the current LoDPI 2560x1440, so both 2560x1440 modes are labelled Current,
  // while "Native" goes to the HiDPI stop with that pixel size.
  auto d = display(2);
  ASSERT_TRUE(d->hasHiDPI);
  // The HiDPI twin of the current size comes first and stays; the current mode follows it.
  // 1280x720 HiDPI has the native pixel size.
  EXPECT_EQ(stops(*d), (std::vector<std::string>{"1280x720h Native/N", "1920x1080h", "2560x1440h Current/C",
                                                 "2560x1440 Current/C *"}));
}

}  // namespace
