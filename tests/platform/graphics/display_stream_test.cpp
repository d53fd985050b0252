// Display streams: made only for an online display and an output of some
// size, recording what they were made with; a frame when they start, frames
// the simulation delivers, a last stopped call after a stop or when the
// display goes, and surfaces a layer shows as they came.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/core/dispatch.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/display_stream.h"
#include "platform/graphics/detail/display_picture.h"
#include "platform/graphics/gamma.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/input.h"
#include "platform/sim/machine.h"
#include "platform/sim/pictures.h"
#include "platform/widgets/layer.h"
#include "platform/widgets/recording_context.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "support/results.h"
#include "support/row_names.h"

using namespace platform;
using Status = DisplayStreamFrameStatus;
using State = sim::DisplayStreamRecord::State;

namespace {

constexpr DisplayID kPanel = 1, kWide = 2, kSquare = 3;

// One handler call as the handler saw it.
struct Call {
  Status status;
  std::shared_ptr<Surface> surface;
  bool hasUpdate = false;
  std::uint64_t time = 0;
  std::string queue;
};

class DisplayStreams : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile("three_displays.json");
  }
  // A stream whose handler notes every call in `calls`.
  std::shared_ptr<DisplayStream> make(DisplayID display, std::vector<Call>& calls, std::size_t width = 1920,
                                      std::size_t height = 1080, const Dictionary& properties = {},
                                      Queue queue = mainQueue()) {
    return DisplayStream::create(display, width, height, kPixelFormatBGRA, properties, queue,
                                 [&calls](Status status, std::uint64_t time, const std::shared_ptr<Surface>& surface,
                                          const DisplayStreamUpdate* update) {
                                   calls.push_back({status, surface, update != nullptr, time, currentQueueLabel()});
                                 });
  }
  static std::vector<Status> statuses(const std::vector<Call>& calls) {
    std::vector<Status> out;
    for (auto& c : calls) out.push_back(c.status);
    return out;
  }
};

TEST_F(DisplayStreams, MadeOnlyForAnOnlineDisplayWithAnOutputAndRecordedAsAsked) {
  std::vector<Call> calls;
  ConfigurationRef c;
  beginConfiguration(c);
  configureDisplayEnabled(c, kSquare, false);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::forSession), GraphicsStatus::success);
  struct Refusal {
    const char* why;
    DisplayID display;
    std::size_t width, height;
    bool refused;
  };
  const Refusal refusals[] = {{"unknown display", 99, 1920, 1080, false},
                              {"disabled display", kSquare, 1920, 1080, false},
                              {"no width", kWide, 0, 1080, false},
                              {"no height", kWide, 1920, 0, false},
                              {"refused by the window server", kWide, 1920, 1080, true}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.why);
    sim::setDisplayStreamsRefused(r.refused);
    EXPECT_FALSE(make(r.display, calls, r.width, r.height));
  }
  sim::setDisplayStreamsRefused(false);
  EXPECT_TRUE(sim::displayStreams().empty());

  const Rect crop = makeRect(480, 270, 960, 540);
  EXPECT_EQ(rectFromDictionary(rectDictionary(crop)), crop);
  EXPECT_FALSE(rectFromDictionary({{"X", Value(1.0)}, {"Y", Value(2.0)}, {"Width", Value("wide")}, {"Height", Value(4.0)}}));
  const Dictionary properties{{DisplayStreamProperty::showCursor, Value(false)},
                              {DisplayStreamProperty::sourceRect, Value(rectDictionary(crop))}};
  auto cropped = make(kWide, calls, 960, 540, properties, makeSerialQueue("com.example.pip"));
  auto plain = make(kPanel, calls);
  ASSERT_TRUE(cropped && plain);
  const auto records = sim::displayStreams();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, cropped->streamID());
  EXPECT_EQ(records[0].display, kWide);
  EXPECT_EQ(sim::pixelFormatName(records[0].pixelFormat), "BGRA");
  EXPECT_EQ(records[0].outputWidth, 960u);
  EXPECT_EQ(records[0].outputHeight, 540u);
  EXPECT_FALSE(records[0].showCursor);
  EXPECT_EQ(records[0].sourceRect, crop);
  EXPECT_EQ(records[0].queueLabel, "com.example.pip");
  EXPECT_EQ(records[0].state, State::created);
  EXPECT_TRUE(records[1].showCursor) << "absent: shown";
  EXPECT_FALSE(records[1].sourceRect);
}

TEST_F(DisplayStreams, FramesComeOnlyWhileRunningAndNothingFollowsTheStoppedCall) {
  std::vector<Call> calls;
  const Rect crop = makeRect(0, 0, 960, 540);
  auto stream = make(kWide, calls, 960, 540, {{DisplayStreamProperty::sourceRect, Value(rectDictionary(crop))}},
                     makeSerialQueue("com.example.frames"));
  ASSERT_TRUE(stream);
  EXPECT_FALSE(sim::deliverStreamFrame(stream->streamID())) << "not started";
  ASSERT_EQ(stream->start(), GraphicsStatus::success);
  EXPECT_EQ(sim::runningStreamCount(kWide), 1);

  EXPECT_TRUE(calls.empty()) << "on the stream's queue";
  advance(0);
  ASSERT_EQ(statuses(calls), std::vector<Status>{Status::frameComplete}) << "the picture it starts with";
  calls.clear();
  ASSERT_TRUE(sim::deliverStreamFrame(stream->streamID()));
  advance(0.5);
  ASSERT_TRUE(sim::deliverStreamFrame(stream->streamID(), Status::frameIdle));
  ASSERT_TRUE(sim::deliverStreamFrame(stream->streamID(), Status::frameBlank));
  ASSERT_TRUE(sim::deliverStreamFrame(stream->streamID(), Status::frameComplete, Size{100, 50}));
  EXPECT_FALSE(sim::deliverStreamFrame(stream->streamID(), Status::stopped)) << "only a stop makes that";
  advance(0);
  ASSERT_EQ(statuses(calls), (std::vector<Status>{Status::frameComplete, Status::frameIdle, Status::frameBlank,
                                                  Status::frameComplete}));
  ASSERT_TRUE(calls[0].surface);
  EXPECT_EQ(calls[0].queue, "com.example.frames");
  EXPECT_EQ(calls[0].surface->width(), 960u) << "the output size";
  EXPECT_EQ(calls[0].surface->height(), 540u);
  EXPECT_EQ(calls[0].surface->sourceDisplay(), kWide);
  EXPECT_EQ(calls[0].surface->sourceRect(), crop);
  EXPECT_FALSE(calls[1].surface);
  EXPECT_FALSE(calls[2].surface);
  EXPECT_EQ(calls[3].surface->width(), 100u);
  EXPECT_NE(calls[3].surface->surfaceID(), calls[0].surface->surfaceID());
  EXPECT_NEAR(static_cast<double>(calls[1].time - calls[0].time), 0.5e9, 1e3) << "display time in nanoseconds";
  for (auto& c : calls) EXPECT_TRUE(c.hasUpdate);

  ASSERT_EQ(stream->stop(), GraphicsStatus::success);
  EXPECT_FALSE(sim::deliverStreamFrame(stream->streamID()));
  EXPECT_EQ(sim::deliverDisplayFrame(kWide), 0);
  EXPECT_EQ(stream->stop(), GraphicsStatus::success);
  advance(1);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[4].status, Status::stopped);
  EXPECT_FALSE(calls[4].surface);
  EXPECT_FALSE(calls[4].hasUpdate);
  EXPECT_EQ(stream->start(), GraphicsStatus::failure) << "a stopped stream does not run again";
  const auto record = sim::displayStream(stream->streamID());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, State::stopped);
  ASSERT_EQ(record->frames.size(), 6u) << "the start frame too";
  EXPECT_EQ(record->frames[1].surfaceID, calls[0].surface->surfaceID());
  EXPECT_EQ(record->frames[5].status, Status::stopped);
  EXPECT_EQ(sim::runningStreamCount(kWide), 0);
}

TEST_F(DisplayStreams, UnpluggingTheSourceSendsTheStoppedCallAndTheStreamStaysRunningUntilStopped) {
  std::vector<Call> calls, others;
  auto stream = make(kWide, calls);
  auto idle = make(kWide, others);
  auto elsewhere = make(kPanel, others);
  ASSERT_TRUE(stream && idle && elsewhere);
  ASSERT_EQ(stream->start(), GraphicsStatus::success);
  ASSERT_EQ(elsewhere->start(), GraphicsStatus::success);
  EXPECT_EQ(sim::deliverDisplayFrame(kWide), 1) << "only the running stream of the display";
  advance(0);
  EXPECT_EQ(others.size(), 1u) << "only the frame the other display's stream started with";

  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(kWide)));
  advance(0);
  EXPECT_EQ(statuses(calls), (std::vector<Status>{Status::frameComplete, Status::frameComplete, Status::stopped}));
  EXPECT_FALSE(orvane_test::lastRecorded(calls, "the stream's frame calls").surface);
  EXPECT_EQ(sim::runningStreamCount(kWide), 1);
  EXPECT_TRUE(orvane_test::required(platform::sim::displayStream(stream->streamID()), "display stream", {})->sourceGone);
  EXPECT_FALSE(sim::deliverStreamFrame(stream->streamID()));
  EXPECT_EQ(idle->start(), GraphicsStatus::failure) << "its display is gone";

  ASSERT_EQ(stream->stop(), GraphicsStatus::success);
  advance(0);
  EXPECT_EQ(calls.size(), 3u) << "no second stopped call";
  EXPECT_EQ(sim::runningStreamCount(kWide), 0);

  // A stream its owner lets go of while running stays listed as running.
  const auto id = elsewhere->streamID();
  elsewhere.reset();
  EXPECT_EQ(sim::runningStreamCount(kPanel), 1);
  EXPECT_TRUE(orvane_test::required(platform::sim::displayStream(id), "display stream", {})->released);
  EXPECT_FALSE(sim::deliverStreamFrame(id));
}

TEST_F(DisplayStreams, ALayerShowsTheVerySurfaceTheFrameCarried) {
  auto view = std::make_shared<View>(makeRect(10, 20, 720, 405));
  view->setWantsLayer(true);
  std::shared_ptr<Surface> carried;
  auto stream = DisplayStream::create(kWide, 1920, 1080, kPixelFormatBGRA, {}, mainQueue(),
                                      [&](Status, std::uint64_t, const std::shared_ptr<Surface>& surface,
                                          const DisplayStreamUpdate*) {
                                        if (!surface) return;
                                        carried = surface;
                                        view->layer()->contents = surface;
                                      });
  ASSERT_TRUE(stream && stream->start() == GraphicsStatus::success);
  ASSERT_TRUE(sim::deliverStreamFrame(stream->streamID()));
  advance(0);
  ASSERT_TRUE(carried);
  EXPECT_EQ(view->layer()->contents.get(), carried.get());
  EXPECT_EQ(view->layer()->contents->surfaceID(),
            orvane_test::lastRecorded(
                orvane_test::required(platform::sim::displayStream(stream->streamID()), "display stream", {})->frames,
                "the stream's frames")
                .surfaceID);
  stream->stop();
  advance(0);
  EXPECT_EQ(view->layer()->contents.get(), carried.get()) << "the last picture stays";
}

// The window server's own frames, on the default machine (laptop 1 at 0,0
// 1536x960 and main; 27" monitor 2 at 1536,0 1920x1080; television 4 at
// 0,-1080): one when a capture starts, then one when the captured display's
// picture changes, no sooner than a refresh interval of the display after the
// last, and none while nothing changes.
constexpr DisplayID kLaptop = 1, kMonitor = 2, kTelevision = 4;

// A started capture of the display whose complete frames are counted in
// `frames`; `shown` is given each frame's surface.
std::shared_ptr<DisplayStream> capture(DisplayID display, int& frames, bool cursorShown = true,
                                       std::function<void(const std::shared_ptr<Surface>&)> shown = {}) {
  auto stream = DisplayStream::create(
      display, 1920, 1080, kPixelFormatBGRA, {{DisplayStreamProperty::showCursor, Value(cursorShown)}}, mainQueue(),
      [&frames, shown](Status status, std::uint64_t, const std::shared_ptr<Surface>& surface,
                       const DisplayStreamUpdate*) {
        if (status != Status::frameComplete) return;
        ++frames;
        if (shown) shown(surface);
      });
  EXPECT_TRUE(stream && stream->start() == GraphicsStatus::success);
  return stream;
}

// The colour the windows of these tests fill with.
constexpr Color kWindowFill{0.2, 0.4, 0.6, 1};

// A window shown over `global` (in the coordinates of the displays' bounds;
// the laptop, 960 points high, is main).
std::shared_ptr<Window> windowOver(Rect global, std::uint64_t style = WindowStyle::borderless) {
  auto window =
      Window::create(makeRect(global.minX(), 960 - global.maxY(), global.size.width, global.size.height), style);
  window->backgroundColor = kWindowFill;
  window->orderFrontRegardless();
  return window;
}

void gammaTables(DisplayID display, float peak) {
  const std::vector<float> ramp{0.0f, peak};
  ASSERT_EQ(setDisplayTransferTables(display, 2, ramp, ramp, ramp), GraphicsStatus::success);
}

// The pointer at a point of the displays' coordinates.
void pointerAt(double x, double y) { sim::setMouseLocation({x, 960 - y}); }

class StreamFrames : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  }
};

struct PictureChangeRow {
  const char* name;
  std::function<void()> change;
  int framesShowingTheCursor, framesHidingIt;
};

void PrintTo(const PictureChangeRow& row, std::ostream* out) { *out << row.name; }

class PictureChanges : public StreamFrames, public ::testing::WithParamInterface<PictureChangeRow> {};

const PictureChangeRow kPictureChangeRows[] = {
    {"its mode", [] {
       ConfigurationRef c;
       beginConfiguration(c);
       configureDisplayMode(c, kMonitor, 2);
       ASSERT_EQ(completeConfiguration(c, ConfigureOption::forSession), GraphicsStatus::success);
     }, 1, 1},
    {"its rotation", [] { ASSERT_EQ(setDisplayRotation(kMonitor, 90), GraphicsStatus::success); }, 1, 1},
    {"its gamma tables", [] { gammaTables(kMonitor, 0.5f); }, 1, 1},
    {"the gamma tables it has", [] { gammaTables(kMonitor, 1.0f); }, 0, 0},
    {"its gamma tables changed and changed back", [] {
       gammaTables(kMonitor, 0.5f);
       gammaTables(kMonitor, 1.0f);
     }, 0, 0},
    {"another display's gamma tables", [] { gammaTables(kLaptop, 0.5f); }, 0, 0},
    {"a window shown on it", [] { windowOver(makeRect(2000, 100, 400, 300)); }, 1, 1},
    {"a window shown across it and the laptop", [] { windowOver(makeRect(1400, 100, 400, 300)); }, 1, 1},
    {"a window shown on another display", [] { windowOver(makeRect(100, 100, 400, 300)); }, 0, 0},
    {"the pointer moved onto it", [] { pointerAt(2000, 500); }, 1, 0},
    {"the pointer moved across it", [] { pointerAt(2000, 500); pointerAt(2100, 600); }, 1, 0},
    {"the pointer moved across it and back", [] { pointerAt(2000, 500); pointerAt(300, 200); }, 0, 0},
    {"the pointer moved on another display", [] { pointerAt(300, 200); }, 0, 0},
};

TEST_P(PictureChanges, GiveTheCapturesOfTheDisplayOneFrame) {
  const PictureChangeRow& row = GetParam();
  int shownCursor = 0, hiddenCursor = 0;
  auto withCursor = capture(kMonitor, shownCursor);
  auto withoutCursor = capture(kMonitor, hiddenCursor, /*cursorShown=*/false);
  advance(1);
  EXPECT_EQ(shownCursor, 1) << "the frame a capture starts with";
  EXPECT_EQ(hiddenCursor, 1);
  shownCursor = hiddenCursor = 0;
  row.change();
  advance(1);
  EXPECT_EQ(shownCursor, row.framesShowingTheCursor);
  EXPECT_EQ(hiddenCursor, row.framesHidingIt);
}

INSTANTIATE_TEST_SUITE_P(Rows, PictureChanges, ::testing::ValuesIn(kPictureChangeRows), orvane_test::RowName());

// A capture that shows the cursor takes the pointer on its display into the
// pictures of its frames; one that hides it never does, whatever else changes.
TEST_F(StreamFrames, OnlyACaptureThatShowsTheCursorTakesThePointerIntoItsFrames) {
  pointerAt(2000, 500);
  std::shared_ptr<Surface> shownLast, hiddenLast;
  int shownFrames = 0, hiddenFrames = 0;
  auto withCursor =
      capture(kMonitor, shownFrames, true, [&shownLast](const std::shared_ptr<Surface>& s) { shownLast = s; });
  auto withoutCursor =
      capture(kMonitor, hiddenFrames, false, [&hiddenLast](const std::shared_ptr<Surface>& s) { hiddenLast = s; });
  advance(1);
  ASSERT_TRUE(shownLast && hiddenLast);
  EXPECT_EQ(shownLast->picture()->pointer, (Point{2000, 500}));
  EXPECT_FALSE(hiddenLast->picture()->pointer.has_value());

  pointerAt(2100, 600);
  auto window = windowOver(makeRect(2000, 100, 400, 300));
  advance(1);
  ASSERT_EQ(hiddenFrames, 2) << "the window is a change for both";
  EXPECT_EQ(shownLast->picture()->pointer, (Point{2100, 600}));
  EXPECT_FALSE(hiddenLast->picture()->pointer.has_value());
}

// A window over the whole monitor that takes no mouse (a dimming overlay)
// dims it by what it covers: its alpha and its content view's, times the
// colour it fills with, its content layer's when that has one, else its
// background's.
TEST_F(StreamFrames, AnOverlayDimsByItsAlphaTimesTheColourItFillsWith) {
  struct Row {
    const char* what;
    std::optional<Color> layer;
    Color background;
    double viewAlpha;
    double light;
  };
  const Row rows[] = {
      {"a half-transparent black layer", Color{0, 0, 0, 0.5}, Color::clear(), 1, 0.5},
      {"a half-transparent layer over an opaque background", Color{0, 0, 0, 0.5}, Color::black(), 1, 0.5},
      {"a black layer in a view at 0.4", Color::black(), Color::clear(), 0.4, 0.6},
      {"a quarter-transparent layer in a view at 0.4", Color{0, 0, 0, 0.75}, Color::clear(), 0.4, 0.7},
      {"no layer colour: the background's", std::nullopt, Color{0, 0, 0, 0.25}, 1, 0.75},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto overlay = windowOver(makeRect(1536, 0, 1920, 1080));
    overlay->ignoresMouseEvents = true;
    overlay->isOpaque = false;
    overlay->backgroundColor = row.background;
    auto& content = overlay->contentView();
    content->setWantsLayer(true);
    content->setAlphaValue(row.viewAlpha);
    content->layer()->backgroundColor = row.layer;
    EXPECT_NEAR(sim::effectiveLightLevel(kMonitor), row.light, 1e-9);
    overlay->close();
  }
}

TEST_F(StreamFrames, ChangesWithinARefreshMakeOneFrameAndNothingComesWhileNothingChanges) {
  // The television at its 30 Hz mode (3840 x 2160): a frame every 1/30 s at most.
  ConfigurationRef c;
  beginConfiguration(c);
  configureDisplayMode(c, kTelevision, 4);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::forSession), GraphicsStatus::success);
  int frames = 0;
  auto stream = capture(kTelevision, frames);
  advance(1);
  ASSERT_EQ(frames, 1);

  gammaTables(kTelevision, 0.9f);
  advance(0);
  EXPECT_EQ(frames, 2) << "the last frame is older than a refresh: at once";
  gammaTables(kTelevision, 0.8f);
  gammaTables(kTelevision, 0.7f);
  advance(1.0 / 30 - 0.001);
  EXPECT_EQ(frames, 2) << "not before the next refresh";
  advance(0.002);
  EXPECT_EQ(frames, 3) << "both changes in one frame";
  advance(600);
  EXPECT_EQ(frames, 3) << "nothing changed";
  EXPECT_EQ(orvane_test::required(sim::displayStream(stream->streamID()), "display stream", {})->frames.size(), 3u);
}

// What a view whose layer, `size` points, shows `surface` draws.
std::vector<DrawOp> drawn(const std::shared_ptr<Surface>& surface, Size size) {
  auto view = std::make_shared<View>(Rect{{0, 0}, size});
  view->setWantsLayer(true);
  view->layer()->contents = surface;
  RecordingContext cx;
  sim::drawViewTree(*view, cx);
  return cx.ops();
}

bool sameColour(Color c, double red, double green, double blue) {
  return std::abs(c.red - red) < 1e-9 && std::abs(c.green - green) < 1e-9 && std::abs(c.blue - blue) < 1e-9;
}

// Where a display's desktop at `light` was drawn: the renderer fills it with
// a grey of 0.92 times the light.
std::vector<Rect> desktopsAt(const std::vector<DrawOp>& ops, double light) {
  std::vector<Rect> out;
  const double grey = 0.92 * light;
  for (const auto& op : ops)
    if (op.kind == DrawOp::Kind::fillRect && sameColour(op.color, grey, grey, std::min(1.0, grey * 1.02)))
      out.push_back(op.rect);
  return out;
}

// How many frames were drawn without a picture (the renderer's dark box).
std::size_t darkFrames(const std::vector<DrawOp>& ops) {
  return static_cast<std::size_t>(std::count_if(ops.begin(), ops.end(), [](const DrawOp& op) {
    return op.kind == DrawOp::Kind::fillRect && sameColour(op.color, 0.1, 0.1, 0.12);
  }));
}

using OpTest = std::function<bool(const DrawOp&)>;
OpTest fillOf(Color colour) {
  return [colour](const DrawOp& op) { return op.kind == DrawOp::Kind::fillRect && op.color == colour; };
}
OpTest textOf(std::string text) {
  return [text](const DrawOp& op) { return op.kind == DrawOp::Kind::text && op.text == text; };
}
// Where the first operation that passes `test` is among `ops` (their count when none does).
std::ptrdiff_t firstOp(const std::vector<DrawOp>& ops, const OpTest& test) {
  return std::find_if(ops.begin(), ops.end(), test) - ops.begin();
}

// Where windows were drawn as the screen shows them: filled opaque with their colour.
std::vector<Rect> windowsFilled(const std::vector<DrawOp>& ops) {
  std::vector<Rect> out;
  for (const auto& op : ops)
    if (op.kind == DrawOp::Kind::fillRect && op.color == kWindowFill) out.push_back(op.rect);
  return out;
}

// A window over `global` whose content is one view showing, in its layer,
// the frames of a capture of `display`; it stops the capture and closes when it goes.
struct StreamWindow {
  std::shared_ptr<Window> window;
  std::shared_ptr<View> picture;
  std::shared_ptr<DisplayStream> stream;
  int frames = 0;
  StreamWindow(Rect global, DisplayID display) : window(windowOver(global)) {
    picture = std::make_shared<View>(makeRect(0, 0, global.size.width, global.size.height));
    picture->setWantsLayer(true);
    window->contentView()->addSubview(picture);
    stream = capture(display, frames, true, [view = picture](const std::shared_ptr<Surface>& surface) {
      view->layer()->contents = surface;
    });
  }
  ~StreamWindow() {
    stream->stop();
    window->close();
  }
  const std::shared_ptr<Surface>& shown() const { return picture->layer()->contents; }
};

// A frame keeps what its display showed when it was made: drawn after the
// display changed (dimmed, a window on it), it draws the same; the next frame
// shows the change. A surface nobody filled shows dark.
TEST_F(StreamFrames, AFrameKeepsWhatItsDisplayShowedWhenItWasMade) {
  std::vector<std::shared_ptr<Surface>> surfaces;
  int frames = 0;
  auto stream = capture(kMonitor, frames, true, [&surfaces](const std::shared_ptr<Surface>& s) { surfaces.push_back(s); });
  advance(1);
  ASSERT_EQ(surfaces.size(), 1u);
  const Size layer{640, 360};
  const auto first = drawn(surfaces[0], layer);
  EXPECT_EQ(desktopsAt(first, 1.0).size(), 1u) << "the monitor at full light";
  EXPECT_TRUE(windowsFilled(first).empty());

  gammaTables(kMonitor, 0.5f);
  auto window = windowOver(makeRect(2000, 100, 400, 300));
  advance(1);
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_EQ(drawn(surfaces[0], layer), first) << "the first frame still shows its moment";
  const auto second = drawn(surfaces[1], layer);
  EXPECT_EQ(desktopsAt(second, 0.5).size(), 1u);
  EXPECT_EQ(windowsFilled(second).size(), 1u);

  const auto unfilled = drawn(std::make_shared<Surface>(99, 1920, 1080, kPixelFormatBGRA, kMonitor,
                                                        makeRect(0, 0, 1920, 1080)),
                              layer);
  EXPECT_EQ(darkFrames(unfilled), 1u);
  EXPECT_TRUE(desktopsAt(unfilled, 0.5).empty());
}

// A window in a frame is drawn as the screen shows it: opaque over the
// display's texts (they lie on its desktop, under the windows), with its
// title bar and title, and no outline.
TEST_F(StreamFrames, AWindowInAFrameIsDrawnAsTheScreenShowsIt) {
  auto window = windowOver(makeRect(2000, 100, 400, 300), WindowStyle::titled);
  window->title = "Notes";
  std::shared_ptr<Surface> surface;
  int frames = 0;
  auto stream = capture(kMonitor, frames, true, [&surface](const std::shared_ptr<Surface>& s) { surface = s; });
  advance(1);
  ASSERT_TRUE(surface);
  // The monitor's 1920 x 1080 points at one point a point of the layer.
  const auto ops = drawn(surface, {1920, 1080});
  const auto filled = windowsFilled(ops);
  ASSERT_EQ(filled.size(), 1u) << "filled opaque";
  // Its frame, the title bar above its content, in the layer's points (y up).
  EXPECT_EQ(filled[0], makeRect(2000 - 1536, 1080 - 100 - 300, 400, 300 + Window::kTitleBarHeight));
  const auto fill = firstOp(ops, fillOf(kWindowFill));
  const auto number = firstOp(ops, textOf("#2"));
  const auto title = firstOp(ops, textOf("Notes"));
  ASSERT_LT(number, std::ssize(ops));
  EXPECT_LT(number, fill) << "the display's texts under the window";
  ASSERT_LT(title, std::ssize(ops));
  EXPECT_GT(title, fill) << "the title in the title bar";
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(), fillOf({0.85, 0.85, 0.86, 1})), 1) << "one title bar";
  EXPECT_TRUE(std::none_of(ops.begin(), ops.end(), [&](const DrawOp& op) {
    return op.kind == DrawOp::Kind::strokeRect && op.rect == filled[0];
  })) << "no outline";

  // Windows stack as on the screen: the one brought forward last is drawn
  // over the other, whichever was made first.
  const Color otherFill{0.6, 0.4, 0.2, 1};
  auto other = windowOver(makeRect(2100, 150, 400, 300));
  other->backgroundColor = otherFill;
  window->orderFrontRegardless();
  advance(1);
  const auto stacked = drawn(surface, {1920, 1080});
  ASSERT_LT(firstOp(stacked, fillOf(otherFill)), std::ssize(stacked));
  EXPECT_LT(firstOp(stacked, fillOf(otherFill)), firstOp(stacked, fillOf(kWindowFill)))
      << "the window brought forward on top";
}

// A frame of the laptop draws a window on it that shows the monitor's stream
// with the picture that window shows (the monitor's dimmed desktop, in the
// window's place), not as a dark box.
TEST_F(StreamFrames, AStreamWindowSeenInAnotherStreamShowsItsPicture) {
  gammaTables(kMonitor, 0.5f);
  StreamWindow monitor(makeRect(100, 100, 640, 360), kMonitor);
  advance(1);
  ASSERT_TRUE(monitor.shown());
  std::shared_ptr<Surface> laptop;
  int frames = 0;
  auto stream = capture(kLaptop, frames, true, [&laptop](const std::shared_ptr<Surface>& s) { laptop = s; });
  advance(1);
  ASSERT_TRUE(laptop);
  // The laptop's 1536 x 960 points at one point a point of the layer (y up).
  const auto ops = drawn(laptop, {1536, 960});
  EXPECT_EQ(desktopsAt(ops, sim::effectiveLightLevel(kLaptop)).size(), 1u);
  const auto inside = desktopsAt(ops, 0.5);
  ASSERT_EQ(inside.size(), 1u) << "the monitor's picture in the window";
  const Rect expected = makeRect(100, 960 - 100 - 360, 640, 360);
  EXPECT_NEAR(inside[0].minX(), expected.minX(), 1e-9);
  EXPECT_NEAR(inside[0].minY(), expected.minY(), 1e-9);
  EXPECT_NEAR(inside[0].size.width, expected.size.width, 1e-9);
  EXPECT_NEAR(inside[0].size.height, expected.size.height, 1e-9);
  EXPECT_EQ(darkFrames(ops), 0u);
}

// The pictures a frame holds, the frame's own and those of the frames shown
// in the windows it saw, each counted once.
std::size_t picturesHeld(const std::shared_ptr<Surface>& surface) {
  std::set<const graphics_detail::DisplayPicture*> seen;
  std::vector<const graphics_detail::DisplayPicture*> todo{surface->picture().get()};
  while (!todo.empty()) {
    const auto* p = todo.back();
    todo.pop_back();
    if (!p || !seen.insert(p).second) continue;
    for (const auto& w : p->windows)
      for (const auto& f : w.frames) todo.push_back(f.picture.get());
  }
  return seen.size();
}

// Stream windows whose frames feed each other: a window on the monitor
// showing the monitor's own frames, or one on the monitor showing the
// laptop's and one on the laptop showing the monitor's.
struct FeedingWindows {
  const char* what;
  std::vector<std::pair<Rect, DisplayID>> windows;
  std::vector<std::unique_ptr<StreamWindow>> open() const {
    std::vector<std::unique_ptr<StreamWindow>> out;
    for (const auto& [where, display] : windows) out.push_back(std::make_unique<StreamWindow>(where, display));
    return out;
  }
};
const FeedingWindows kFeedingWindows[] = {
    {"its own display", {{makeRect(2000, 100, 640, 360), kMonitor}}},
    {"each other's display", {{makeRect(2000, 100, 640, 360), kLaptop}, {makeRect(100, 100, 640, 360), kMonitor}}},
};

// A window on the monitor showing the monitor's own frames: each frame shows
// the window with the frame before it, pictures in pictures, only so deep, so
// a thousand frames hold no more than ten. The same for two windows that show
// each other's display.
TEST_F(StreamFrames, StreamWindowsFeedingEachOtherHoldPicturesOnlySoDeep) {
  const std::size_t deepest = graphics_detail::kMaxNesting + 1;
  for (const auto& feeding : kFeedingWindows) {
    SCOPED_TRACE(feeding.what);
    auto windows = feeding.open();
    advance(1);
    const StreamWindow& watched = *windows.front();
    std::size_t afterTen = 0;
    for (int i = 0; i < 1000; ++i) {
      // Both displays change, so both captures take frames.
      gammaTables(kMonitor, i % 2 ? 1.0f : 0.9f);
      gammaTables(kLaptop, i % 2 ? 1.0f : 0.9f);
      advance(0.1);
      if (i == 9) afterTen = picturesHeld(watched.shown());
    }
    EXPECT_GE(watched.frames, 1000);
    EXPECT_EQ(afterTen, deepest);
    EXPECT_EQ(picturesHeld(watched.shown()), afterTen);
    const auto ops = drawn(watched.shown(), {640, 360});
    EXPECT_EQ(darkFrames(ops), 1u) << "the frame below the deepest picture";
    windows.clear();
    advance(1);
  }
}

// A stream window's new frame is a change of the display it sits on: the
// monitor dimmed, the laptop's capture gets a frame within a refresh, and it
// shows the monitor's window with the dimmed picture.
TEST_F(StreamFrames, AStreamWindowsNewFrameIsAChangeOfTheDisplayItSitsOn) {
  StreamWindow monitor(makeRect(100, 100, 640, 360), kMonitor);
  std::shared_ptr<Surface> laptop;
  int frames = 0;
  auto stream = capture(kLaptop, frames, true, [&laptop](const std::shared_ptr<Surface>& s) { laptop = s; });
  advance(600);
  const int settled = frames;
  const int monitorFrames = monitor.frames;

  gammaTables(kMonitor, 0.5f);
  advance(1.0 / 60);
  EXPECT_EQ(monitor.frames, monitorFrames + 1);
  EXPECT_EQ(frames, settled + 1);
  ASSERT_TRUE(laptop);
  EXPECT_EQ(desktopsAt(drawn(laptop, {1536, 960}), 0.5).size(), 1u) << "the dimmed monitor in its window";
  advance(600);
  EXPECT_EQ(frames, settled + 1);
}

// A window showing its own display's frames, or two showing each other's,
// settle: each frame shows the one before it, pictures in pictures, until
// they are as deep as pictures keep them; the next picture then shows what
// the last one did, which is no change. A change on the display starts a
// few frames more, and they settle again.
TEST_F(StreamFrames, StreamWindowsShowingTheirOwnOrEachOthersDisplaySettle) {
  const int few = graphics_detail::kMaxNesting + 2;
  for (const auto& feeding : kFeedingWindows) {
    SCOPED_TRACE(feeding.what);
    auto windows = feeding.open();
    const auto counts = [&windows] {
      std::vector<int> out;
      for (const auto& w : windows) out.push_back(w->frames);
      return out;
    };
    advance(600);
    const auto settled = counts();
    for (int n : settled) EXPECT_LE(n, few);
    advance(600);
    EXPECT_EQ(counts(), settled);

    windows.front()->window->setFrameOrigin({2100, 960 - 560});
    advance(600);
    const auto moved = counts();
    for (std::size_t i = 0; i < moved.size(); ++i) {
      EXPECT_GT(moved[i], settled[i]);
      EXPECT_LE(moved[i], settled[i] + few);
    }
    advance(600);
    EXPECT_EQ(counts(), moved);
    windows.clear();
    advance(1);
  }
}

}  // namespace

// A capture left running keeps counting its frames but holds only the last of
// them; one its owner let go of, unstopped, gets nothing more.
TEST_F(StreamFrames, ALongCaptureKeepsItsCountAndTheLastFramesOnly) {
  int frames = 0;
  auto stream = capture(kMonitor, frames);
  advance(1);
  const std::uint64_t id = stream->streamID();
  const std::size_t kept = sim::DisplayStreamRecord::kKeptFrames;
  for (std::size_t i = 0; i < kept + 4; ++i) ASSERT_TRUE(sim::deliverStreamFrame(id, DisplayStreamFrameStatus::frameIdle));
  advance(0);
  auto record = orvane_test::required(sim::displayStream(id), "display stream", {});
  EXPECT_EQ(record->frameCount, kept + 5) << "the start frame too";
  ASSERT_EQ(record->frames.size(), kept);
  EXPECT_EQ(record->frames.front().status, DisplayStreamFrameStatus::frameIdle) << "the start frame is gone";

  stream.reset();
  gammaTables(kMonitor, 0.5f);
  advance(1);
  EXPECT_EQ(orvane_test::required(sim::displayStream(id), "display stream", {})->frameCount, kept + 5);
}
