// The window server's settling of the arrangement, after every configuration
// and hot plug, as a Mac's does: no two displays that show a picture of their
// own overlap, and each shares a stretch of edge with another, so that the
// pointer crosses from any display to any other. The displays a configuration
// placed keep their places and the others make way; a group of displays cut
// off from the main display slides, as a whole, the shortest way that joins it
// to the rest. Before that, when a display changed size, the displays beside
// it keep their side of it.
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/graphics/detail/window_server.h"

namespace platform::graphics_detail {
namespace {

// The shortest stretch of edge two displays that meet share: the pointer
// crosses there. A contact of a single point (a corner, or one row of an
// edge) is no contact.
constexpr double kSharedEdge = 2;

// Where `b` meets `a`: on which side of `a`, along how long a stretch of
// edge. No side when they share no stretch of at least kSharedEdge.
struct Contact {
  enum class Side { none, right, left, below, above } side = Side::none;
  double stretch = 0;
};

Contact contactOf(const Rect& a, const Rect& b) {
  const double rows = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
  const double columns = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
  using Side = Contact::Side;
  if (rows >= kSharedEdge && b.minX() == a.maxX()) return {Side::right, rows};
  if (rows >= kSharedEdge && b.maxX() == a.minX()) return {Side::left, rows};
  if (columns >= kSharedEdge && b.minY() == a.maxY()) return {Side::below, columns};
  if (columns >= kSharedEdge && b.maxY() == a.minY()) return {Side::above, columns};
  return {};
}

// Whether `a` and `b` meet along a stretch of edge longer than a single point.
bool shareEdge(const Rect& a, const Rect& b) { return contactOf(a, b).side != Contact::Side::none; }

// The places where `r` (of its size) shares an edge with `p`, on p's right,
// left, lower and upper side, each as near to where `r` is as that side
// allows: a place that would meet p only at a corner slides along the side
// until a stretch of edge is shared.
std::array<Point, 4> placesBeside(const Rect& r, const Rect& p) {
  auto along = [](double at, double low, double high) { return std::clamp(at, std::min(low, high), high); };
  const double y = along(r.minY(), p.minY() - r.size.height + kSharedEdge, p.maxY() - kSharedEdge);
  const double x = along(r.minX(), p.minX() - r.size.width + kSharedEdge, p.maxX() - kSharedEdge);
  return {{{p.maxX(), y}, {p.minX() - r.size.width, y}, {x, p.maxY()}, {x, p.minY() - r.size.height}}};
}

double squared(double dx, double dy) { return dx * dx + dy * dy; }

// Rectangles ordered by their left edge, so that the rectangles one overlaps
// or meets are found among the few whose left edge lies near it rather than
// among all of them: with hundreds of displays the arrangement asks this of
// every display. The rectangles stay in the caller's list; the index holds
// their numbers, all of them or a chosen few.
class RectIndex {
 public:
  struct Entry {
    double minX;
    std::size_t k;
    bool operator<(const Entry& o) const { return minX < o.minX || (minX == o.minX && k < o.k); }
  };

  explicit RectIndex(const std::vector<Rect>& rects) : rects_(rects) {}
  // Indexes every rectangle (they changed, many of them).
  void rebuild() {
    entries_.resize(rects_.size());
    for (std::size_t k = 0; k < rects_.size(); ++k) entries_[k] = {rects_[k].minX(), k};
    sortEntries();
  }
  // Indexes only the rectangles `members`.
  void rebuild(const std::vector<std::size_t>& members) {
    entries_.resize(members.size());
    for (std::size_t m = 0; m < members.size(); ++m) entries_[m] = {rects_[members[m]].minX(), members[m]};
    sortEntries();
  }
  // Rectangle `k` moved: it was at `from`. Only the entries between its old
  // and new place shift: a display that makes way moves past few others.
  void moved(std::size_t k, const Rect& from) {
    const auto old = std::lower_bound(entries_.begin(), entries_.end(), Entry{from.minX(), k});
    const Entry entry{rects_[k].minX(), k};
    const auto to = std::upper_bound(entries_.begin(), entries_.end(), entry);
    if (to > old) {
      std::rotate(old, old + 1, to);
      *(to - 1) = entry;
    } else {
      std::rotate(to, old, old + 1);
      *to = entry;
    }
    widest_ = std::max(widest_, rects_[k].size.width);
  }
  // Whether `found` holds for a rectangle that may meet or overlap `r`: one
  // whose left edge is at most as far left of r's as the widest rectangle is
  // wide, and not right of r's right edge.
  template <class Found>
  bool any(const Rect& r, Found found) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{r.minX() - widest_, 0});
    for (; it != entries_.end() && it->minX <= r.maxX(); ++it)
      if (found(it->k)) return true;
    return false;
  }
  const std::vector<Entry>& entries() const { return entries_; }
  double widest() const { return widest_; }

 private:
  void sortEntries() {
    widest_ = 0;
    for (const Entry& e : entries_) widest_ = std::max(widest_, rects_[e.k].size.width);
    std::sort(entries_.begin(), entries_.end());
  }

  const std::vector<Rect>& rects_;
  std::vector<Entry> entries_;
  double widest_ = 0;
};

// Walks the rectangles of an index nearest a rectangle `r` along x first.
// `bound` is the square of how far the next one is at least from r, left or
// right (0 when they share some x); none walked later is nearer. The index
// must not change while it walks.
class NearestFirst {
 public:
  NearestFirst(const RectIndex& index, const Rect& r)
      : r_(r), begin_(index.entries().begin()), end_(index.entries().end()), widest_(index.widest()) {
    right_ = std::lower_bound(begin_, end_, RectIndex::Entry{r.minX(), 0});
    left_ = right_;
  }
  bool done() const { return right_ == end_ && left_ == begin_; }
  // Infinite once every rectangle was walked.
  double bound() const {
    const double gap = std::min(gapRight(), gapLeft());
    return gap * gap;
  }
  std::size_t next() {
    if (gapRight() <= gapLeft()) return (right_++)->k;
    return (--left_)->k;
  }

 private:
  using Iterator = std::vector<RectIndex::Entry>::const_iterator;
  static constexpr double kFar = std::numeric_limits<double>::infinity();
  double gapRight() const { return right_ != end_ ? std::max(0.0, right_->minX - r_.maxX()) : kFar; }
  double gapLeft() const {
    return left_ != begin_ ? std::max(0.0, r_.minX() - std::prev(left_)->minX - widest_) : kFar;
  }

  Rect r_;
  Iterator begin_, end_, right_, left_;
  double widest_;
};

// A place a display (or a group of them) may move to: how far it is, squared,
// and where it stands in the order the places are thought of. The nearest
// place that is free wins; of equally near ones, the one thought of first.
struct Candidate {
  double distance;
  std::array<std::size_t, 4> order;
  std::size_t group;  // the group that slides (gaps); unused for overlaps
  Point place;        // where the display goes (overlaps), or how far the group slides (gaps)
  bool operator>(const Candidate& o) const {
    return distance > o.distance || (distance == o.distance && order > o.order);
  }
};

void pushCandidate(std::vector<Candidate>& heap, Candidate c) {
  heap.push_back(c);
  std::push_heap(heap.begin(), heap.end(), std::greater<>());
}

Candidate popCandidate(std::vector<Candidate>& heap) {
  std::pop_heap(heap.begin(), heap.end(), std::greater<>());
  const Candidate c = heap.back();
  heap.pop_back();
  return c;
}

void moveBy(SimDisplay& d, double dx, double dy) {
  d.originX += static_cast<std::int32_t>(dx);
  d.originY += static_cast<std::int32_t>(dy);
}

// One settling of the displays that show a picture of their own, in the order
// they keep their places: the main display first, then the displays the
// configuration placed (`placed` of them), then the others.
class Settling {
 public:
  Settling(WindowServer& server, std::vector<SimDisplay*> shown, std::vector<bool> snapping)
      : server_(server),
        shown_(std::move(shown)),
        snapping_(std::move(snapping)),
        rects_(shown_.size()),
        all_(rects_),
        groupOf_(shown_.size()) {
    refresh();
  }
  void separateOverlaps();
  // False when the rounds ran out before every display was joined.
  bool joinEveryGroup();

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  void refresh();
  void moveTo(std::size_t i, Point to);
  void moveAside(std::size_t i);
  void snapToNeighbour(std::size_t i);
  bool gatherGroups();
  void gather(std::size_t first, std::size_t group);
  std::optional<Candidate> nearestGroupSlide();
  bool slideIsFree(const Candidate& c) const;
  void slideRestBesideJoined();

  WindowServer& server_;
  std::vector<SimDisplay*> shown_;
  std::vector<bool> snapping_;   // the display snaps to a neighbour it was dropped apart from
  std::vector<Rect> rects_;      // where each display of `shown_` is
  RectIndex all_;                // over `rects_`
  std::vector<Candidate> candidates_;
  std::vector<std::size_t> groupOf_;            // the group of each display; 0: joined to the main display
  std::vector<std::vector<std::size_t>> groups_;  // the displays of each group
};

// The displays with a picture of their own (a mirror target shows at its
// source's place): the main display, the displays asked for in order, then
// the others nearest the main display first, and last the displaced ones.
std::vector<SimDisplay*> rankedDisplays(WindowServer& s, SimDisplay& main, const std::vector<DisplayID>& asked,
                                        const std::vector<DisplayID>& displaced, std::size_t& placed);

}  // namespace

void WindowServer::settleArrangement(const std::vector<DisplayID>& asked, const std::vector<DisplayID>& moved,
                                     const std::vector<DisplayID>& displaced) {
  normaliseMain();
  SimDisplay* main = find(mainID);
  if (!main) return;
  // Nothing overlaps and every display shares an edge with another in an
  // arrangement that settled before: whatever was asked, nothing would move.
  if (noteWhetherSettled()) return;
  ++settlings;
  std::size_t placed = 0;
  auto shown = rankedDisplays(*this, *main, asked, displaced, placed);
  std::vector<bool> snapping(shown.size(), false);
  for (std::size_t k = 1; k <= placed; ++k)
    snapping[k] = std::find(moved.begin(), moved.end(), shown[k]->id) != moved.end();
  Settling settling(*this, std::move(shown), std::move(snapping));
  settling.separateOverlaps();
  if (settling.joinEveryGroup()) rememberSettled();
}

bool WindowServer::noteWhetherSettled() {
  const Settled state = settledState();
  if (state == Settled::withNewDisplays) rememberSettled();
  return state != Settled::no;
}

WindowServer::Settled WindowServer::settledState() const {
  if (mainID == kNoDisplay || mainID != settledMain) return Settled::no;
  // The displays the last settling left must all be where it left them; a few
  // new ones may have come (a display plugged in, placed beside the others).
  constexpr std::size_t kFewNew = 4;
  std::array<Placed, kFewNew> added;
  std::size_t addedCount = 0, k = 0;
  for (auto& d : displays) {
    if (!d.enabled || d.mirrorOf) continue;
    const Rect r = bounds(d);
    if (r.isEmpty()) continue;
    if (k < settled.size() && settled[k].id == d.id) {
      if (settled[k++].bounds != r) return Settled::no;
    } else if (addedCount < kFewNew) {
      added[addedCount++] = {d.id, r};
    } else {
      return Settled::no;
    }
  }
  if (k != settled.size()) return Settled::no;
  if (addedCount == 0) return Settled::asLeft;
  // Each new display overlaps nothing and shares an edge with the others,
  // directly or through another new one: then it is settled too.
  for (std::size_t a = 0; a < addedCount; ++a) {
    for (std::size_t b = a + 1; b < addedCount; ++b)
      if (added[a].bounds.intersects(added[b].bounds)) return Settled::no;
    for (const Placed& p : settled)
      if (added[a].bounds.intersects(p.bounds)) return Settled::no;
  }
  std::array<bool, kFewNew> joined{};
  auto joinsTheOthers = [&](std::size_t a) {
    for (std::size_t b = 0; b < addedCount; ++b)
      if (joined[b] && shareEdge(added[a].bounds, added[b].bounds)) return true;
    return std::any_of(settled.begin(), settled.end(),
                       [&](const Placed& p) { return shareEdge(added[a].bounds, p.bounds); });
  };
  std::size_t joinedCount = 0;
  for (std::size_t round = 0; round < addedCount; ++round)
    for (std::size_t a = 0; a < addedCount; ++a)
      if (!joined[a] && joinsTheOthers(a)) {
        joined[a] = true;
        ++joinedCount;
      }
  return joinedCount < addedCount ? Settled::no : Settled::withNewDisplays;
}

namespace {

std::vector<SimDisplay*> rankedDisplays(WindowServer& s, SimDisplay& main, const std::vector<DisplayID>& asked,
                                        const std::vector<DisplayID>& displaced, std::size_t& placed) {
  std::unordered_map<DisplayID, std::size_t> askedAt;
  for (std::size_t a = 0; a < asked.size(); ++a) askedAt.emplace(asked[a], a);
  // A displaced display makes way even when a configuration named it.
  const std::size_t last = asked.size() + 1;
  for (DisplayID id : displaced) askedAt.insert_or_assign(id, last);
  const Rect home = s.bounds(main);
  struct Ranked {
    SimDisplay* display;
    std::pair<std::size_t, double> priority;
  };
  std::vector<Ranked> ranked;
  for (auto& d : s.displays) {
    if (&d == &main || !d.enabled || d.mirrorOf) continue;
    const Rect r = s.bounds(d);
    if (r.isEmpty()) continue;
    const auto it = askedAt.find(d.id);
    const double dx = std::max({0.0, home.minX() - r.maxX(), r.minX() - home.maxX()});
    const double dy = std::max({0.0, home.minY() - r.maxY(), r.minY() - home.maxY()});
    ranked.push_back({&d, {it == askedAt.end() ? asked.size() : it->second, dx * dx + dy * dy}});
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& a, const Ranked& b) { return a.priority < b.priority; });
  placed = static_cast<std::size_t>(std::count_if(ranked.begin(), ranked.end(), [&](const Ranked& r) {
    return r.priority.first < asked.size();
  }));
  std::vector<SimDisplay*> shown;
  shown.reserve(ranked.size() + 1);
  shown.push_back(&main);
  for (const auto& r : ranked) shown.push_back(r.display);
  return shown;
}

}  // namespace

void Settling::refresh() {
  for (std::size_t k = 0; k < shown_.size(); ++k) rects_[k] = server_.bounds(*shown_[k]);
  all_.rebuild();
}

// Overlaps first: in the order of `shown_` a display keeps its place unless it
// overlaps one before it, and then it makes way.
void Settling::separateOverlaps() {
  for (std::size_t i = 1; i < shown_.size(); ++i) {
    const Rect& r = rects_[i];
    if (all_.any(r, [&](std::size_t k) { return k < i && rects_[k].intersects(r); }))
      moveAside(i);
    else if (snapping_[i])
      snapToNeighbour(i);
  }
}

// Display `i` moves to the nearest place beside those before it that overlaps
// no display at all, so that one display making way never pushes another out
// of its place. A place beside a display is at least as far as that display
// is from this one, so the displays are walked nearest first along x, and a
// place is tried only once no display left could offer a nearer one (or one
// as near and thought of before it).
void Settling::moveAside(std::size_t i) {
  const Rect r = rects_[i];
  auto isFree = [&](const Point& p) {
    const Rect c = makeRect(p.x, p.y, r.size.width, r.size.height);
    return !all_.any(c, [&](std::size_t k) { return k != i && rects_[k].intersects(c); });
  };
  candidates_.clear();
  std::optional<Point> to;
  NearestFirst walk(all_, r);
  while (!to) {
    const double bound = walk.bound();
    while (!to && !candidates_.empty() && candidates_.front().distance < bound) {
      const Candidate c = popCandidate(candidates_);
      if (isFree(c.place)) to = c.place;
    }
    if (to || walk.done()) break;
    const std::size_t j = walk.next();
    if (j >= i) continue;
    const auto places = placesBeside(r, rects_[j]);
    for (std::size_t q = 0; q < places.size(); ++q)
      pushCandidate(candidates_, {squared(places[q].x - r.minX(), places[q].y - r.minY()), {j, q, 0, 0}, 0, places[q]});
  }
  if (!to) {
    // Right of the display that reaches furthest right, tops aligned: nothing lies beyond it.
    std::size_t right = 0;
    for (std::size_t j = 0; j < shown_.size(); ++j)
      if (j != i && rects_[j].maxX() > rects_[right].maxX()) right = j;
    to = Point{rects_[right].maxX(), rects_[right].minY()};
  }
  moveTo(i, *to);
}

void Settling::moveTo(std::size_t i, Point to) {
  const Rect from = rects_[i];
  moveBy(*shown_[i], to.x - from.minX(), to.y - from.minY());
  rects_[i] = server_.bounds(*shown_[i]);
  all_.moved(i, from);
}

// Display `i`, which the configuration moved against the main display,
// shares no edge with any display placed before it: when it faces one of them
// across a gap with nothing in between (their sides run alongside for a
// stretch), it slides the width of the narrowest such gap to meet it, unless
// that place overlaps a display. A display after it that it overlaps makes
// way for it in its turn, so that one neither stands in between nor holds the
// place. A display that meets one placed before it where it was put stays.
void Settling::snapToNeighbour(std::size_t i) {
  const Rect r = rects_[i];
  if (all_.any(r, [&](std::size_t k) { return k < i && shareEdge(r, rects_[k]); })) return;
  // Whether a display other than `i` and `j` that keeps its place lies in `area`.
  auto taken = [&](const Rect& area, std::size_t j) {
    return all_.any(area, [&](std::size_t k) {
      return k != i && k != j && rects_[k].intersects(area) && (k < i || !rects_[k].intersects(r));
    });
  };
  std::optional<Point> best;
  double narrowest = std::numeric_limits<double>::infinity();
  for (std::size_t j = 0; j < i; ++j) {
    const Rect& p = rects_[j];
    const double top = std::max(r.minY(), p.minY()), rows = std::min(r.maxY(), p.maxY()) - top;
    const double left = std::max(r.minX(), p.minX()), columns = std::min(r.maxX(), p.maxX()) - left;
    const struct {
      bool faces;
      double gap;
      Rect between;
      Point to;
    } sides[] = {
        {rows >= kSharedEdge && p.maxX() < r.minX(), r.minX() - p.maxX(),
         makeRect(p.maxX(), top, r.minX() - p.maxX(), rows), {p.maxX(), r.minY()}},
        {rows >= kSharedEdge && r.maxX() < p.minX(), p.minX() - r.maxX(),
         makeRect(r.maxX(), top, p.minX() - r.maxX(), rows), {p.minX() - r.size.width, r.minY()}},
        {columns >= kSharedEdge && p.maxY() < r.minY(), r.minY() - p.maxY(),
         makeRect(left, p.maxY(), columns, r.minY() - p.maxY()), {r.minX(), p.maxY()}},
        {columns >= kSharedEdge && r.maxY() < p.minY(), p.minY() - r.maxY(),
         makeRect(left, r.maxY(), columns, p.minY() - r.maxY()), {r.minX(), p.minY() - r.size.height}},
    };
    for (const auto& side : sides)
      if (side.faces && side.gap < narrowest && !taken(side.between, j) &&
          !taken(makeRect(side.to.x, side.to.y, r.size.width, r.size.height), j)) {
        narrowest = side.gap;
        best = side.to;
      }
  }
  if (best) moveTo(i, *best);
}

// Then the gaps, in rounds: the group of displays cut off from the main
// display that can slide the shortest way to share an edge with those joined
// to it, without overlapping any display, slides; when none can, every
// display not joined yet slides right of them. Each round joins a group.
bool Settling::joinEveryGroup() {
  for (std::size_t round = 0; round <= shown_.size(); ++round) {
    if (round > 0) refresh();
    if (gatherGroups()) return true;
    if (auto slide = nearestGroupSlide()) {
      for (std::size_t g : groups_[slide->group]) moveBy(*shown_[g], slide->place.x, slide->place.y);
    } else {
      slideRestBesideJoined();
    }
  }
  return false;
}

// Puts each display in a group with those it shares edges with, directly or
// through others: group 0 holds the main display and those joined to it, the
// others follow in the order of their first display. True when every display
// is joined.
bool Settling::gatherGroups() {
  std::fill(groupOf_.begin(), groupOf_.end(), kNone);
  groups_.clear();
  gather(0, 0);
  if (groups_[0].size() == shown_.size()) return true;
  for (std::size_t first = 1; first < shown_.size(); ++first)
    if (groupOf_[first] == kNone) gather(first, groups_.size());
  return false;
}

void Settling::gather(std::size_t first, std::size_t group) {
  groups_.emplace_back(1, first);
  groupOf_[first] = group;
  std::vector<std::size_t>& members = groups_.back();
  for (std::size_t next = 0; next < members.size(); ++next) {
    const Rect r = rects_[members[next]];
    all_.any(r, [&](std::size_t j) {
      if (groupOf_[j] == kNone && shareEdge(r, rects_[j])) {
        groupOf_[j] = group;
        members.push_back(j);
      }
      return false;
    });
  }
}

// The shortest free slide of a group that makes one of its displays share an
// edge with a joined display. Each display not joined walks the joined ones
// nearest first; the walk whose next display is nearest goes on, and a slide
// is tried only once no walk could offer a nearer one (or one as near and
// thought of before it), so that the displays far from the gap cost little.
std::optional<Candidate> Settling::nearestGroupSlide() {
  RectIndex joined(rects_);
  joined.rebuild(groups_[0]);
  struct Walker {
    double bound;
    std::size_t a;
    NearestFirst walk;
    bool operator>(const Walker& o) const { return bound > o.bound || (bound == o.bound && a > o.a); }
  };
  std::vector<Walker> walkers;
  for (std::size_t a = 0; a < shown_.size(); ++a)
    if (groupOf_[a] != 0) walkers.push_back({0, a, NearestFirst(joined, rects_[a])});
  for (Walker& w : walkers) w.bound = w.walk.bound();
  std::make_heap(walkers.begin(), walkers.end(), std::greater<>());
  candidates_.clear();
  for (;;) {
    while (!walkers.empty() && (candidates_.empty() || walkers.front().bound <= candidates_.front().distance)) {
      std::pop_heap(walkers.begin(), walkers.end(), std::greater<>());
      Walker& w = walkers.back();
      const Rect& ra = rects_[w.a];
      const std::size_t b = w.walk.next();
      const auto places = placesBeside(ra, rects_[b]);
      for (std::size_t q = 0; q < places.size(); ++q) {
        const Point shift{places[q].x - ra.minX(), places[q].y - ra.minY()};
        pushCandidate(candidates_, {squared(shift.x, shift.y), {groupOf_[w.a], w.a, b, q}, groupOf_[w.a], shift});
      }
      if (w.walk.done()) {
        walkers.pop_back();
      } else {
        w.bound = w.walk.bound();
        std::push_heap(walkers.begin(), walkers.end(), std::greater<>());
      }
    }
    if (candidates_.empty()) return std::nullopt;
    const Candidate c = popCandidate(candidates_);
    if (slideIsFree(c)) return c;
  }
}

// Whether the group, slid by the candidate's shift, overlaps no other display.
bool Settling::slideIsFree(const Candidate& c) const {
  for (std::size_t g : groups_[c.group]) {
    Rect moved = rects_[g];
    moved.origin.x += c.place.x;
    moved.origin.y += c.place.y;
    if (all_.any(moved, [&](std::size_t o) { return groupOf_[o] != c.group && rects_[o].intersects(moved); }))
      return false;
  }
  return true;
}

// Nothing slides freely: every display not joined yet slides together, so
// that the leftmost of them sits right of the joined display that reaches
// furthest right, tops aligned. Moved as one, they overlap nothing; the others
// of them join in the rounds that follow.
void Settling::slideRestBesideJoined() {
  std::size_t right = 0, left = kNone;
  for (std::size_t j = 0; j < shown_.size(); ++j) {
    if (groupOf_[j] == 0 && rects_[j].maxX() > rects_[right].maxX()) right = j;
    if (groupOf_[j] != 0 && (left == kNone || rects_[j].minX() < rects_[left].minX())) left = j;
  }
  const Point shift{rects_[right].maxX() - rects_[left].minX(), rects_[right].minY() - rects_[left].minY()};
  for (std::size_t g = 0; g < shown_.size(); ++g)
    if (groupOf_[g] != 0) moveBy(*shown_[g], shift.x, shift.y);
}

namespace {

// Where a display of `size` that met `p` as `contact` says (p at `pWas`, the
// display at `dWas`) goes now that p is at `pNow`: on the same side of p, as
// far along p's edge from p's origin as it was, so that a round trip of p's
// size brings it back. One that would then share no stretch of p's edge
// slides along it until it shares as much as it shared before, as far as
// their sizes now allow.
Point besideAsBefore(const Contact& contact, const Rect& pWas, const Rect& pNow, const Rect& dWas, const Size& size) {
  auto along = [&](double at, double edgeFrom, double edgeLength, double ownLength) {
    const double shared = std::min(edgeFrom + edgeLength, at + ownLength) - std::max(edgeFrom, at);
    if (shared >= kSharedEdge) return at;
    const double keep = std::min({contact.stretch, edgeLength, ownLength});
    return std::clamp(at, edgeFrom - ownLength + keep, edgeFrom + edgeLength - keep);
  };
  using Side = Contact::Side;
  if (contact.side == Side::right || contact.side == Side::left)
    return {contact.side == Side::right ? pNow.maxX() : pNow.minX() - size.width,
            along(pNow.minY() + dWas.minY() - pWas.minY(), pNow.minY(), pNow.size.height, size.height)};
  return {along(pNow.minX() + dWas.minX() - pWas.minX(), pNow.minX(), pNow.size.width, size.width),
          contact.side == Side::below ? pNow.maxY() : pNow.minY() - size.height};
}

}  // namespace

// From the main display outwards, each display takes its place beside the
// display through which it was first reached, on the side and as far along
// the edge as before: where nothing changed size that is where it is, and
// beyond a display that changed size every display moves with the edge it
// stood against. A display the change placed is neither moved nor passed
// through, and neither is one that showed no picture of its own before.
void WindowServer::keepSidesOfResized(const std::vector<DisplaySnapshot>& before,
                                      const std::vector<DisplayID>& placed) {
  // The display that showed a picture of its own as `b` and still does.
  auto stillShown = [&](const DisplaySnapshot& b) -> SimDisplay* {
    SimDisplay* d = find(b.id);
    const bool shown = d && b.enabled && !b.mirrorOf && !b.bounds.isEmpty() && !d->mirrorOf && !bounds(*d).isEmpty();
    return shown ? d : nullptr;
  };
  // Most changes give no display another size: they cost a look at each.
  const bool resized = std::any_of(before.begin(), before.end(), [&](const DisplaySnapshot& b) {
    const SimDisplay* d = stillShown(b);
    return d && bounds(*d).size != b.bounds.size;
  });
  if (!resized) return;
  normaliseMain();
  const std::unordered_set<DisplayID> fixed(placed.begin(), placed.end());
  std::vector<SimDisplay*> nodes;
  std::vector<Rect> wasAt;
  std::optional<std::size_t> root;
  for (const DisplaySnapshot& b : before) {
    SimDisplay* d = stillShown(b);
    if (!d || fixed.count(b.id)) continue;
    if (b.id == mainID) root = nodes.size();
    nodes.push_back(d);
    wasAt.push_back(b.bounds);
  }
  if (!root) return;
  RectIndex index(wasAt);
  index.rebuild();
  std::vector<bool> reached(nodes.size(), false);
  std::vector<std::size_t> queue{*root};
  reached[*root] = true;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const std::size_t p = queue[q];
    const Rect pNow = bounds(*nodes[p]);
    index.any(wasAt[p], [&](std::size_t k) {
      const Contact contact = contactOf(wasAt[p], wasAt[k]);
      if (reached[k] || contact.side == Contact::Side::none) return false;
      reached[k] = true;
      queue.push_back(k);
      const Rect now = bounds(*nodes[k]);
      const Point to = besideAsBefore(contact, wasAt[p], pNow, wasAt[k], now.size);
      moveBy(*nodes[k], to.x - now.minX(), to.y - now.minY());
      return false;
    });
  }
}

void WindowServer::rememberSettled() {
  settled.clear();
  settledMain = mainID;
  for (auto& d : displays) {
    if (!d.enabled || d.mirrorOf) continue;
    const Rect r = bounds(d);
    if (!r.isEmpty()) settled.push_back({d.id, r});
  }
}

}  // namespace platform::graphics_detail
