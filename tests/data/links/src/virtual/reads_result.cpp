// Deliberately wrong: virtual/ calls into a namespace of core/ spelled as
// internals, declared by hand.
namespace platform::result_detail {
int fixtureReadReason();
}  // namespace platform::result_detail

namespace orvane {
int fixtureReason() { return platform::result_detail::fixtureReadReason(); }
}  // namespace orvane
