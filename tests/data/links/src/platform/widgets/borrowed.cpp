// Deliberately wrong: the widget kit defines a name in core's internals,
// which every room would then take for core's.
namespace platform::core_detail {
int fixtureBorrowedHook() { return 11; }
}  // namespace platform::core_detail
