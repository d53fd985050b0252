#pragma once
// core's internals in core's namespace and in one inside it, after names of
// other namespaces given ahead: nothing wrong.
namespace platform {
class Window;
struct Layer;  // widgets/layer.h
}

namespace platform::sim {
enum class FileStep;
}

namespace platform::core_detail {
namespace {
}  // namespace
int fixtureHook();
}  // namespace platform::core_detail

namespace platform::core_detail::plistio {
int fixtureRead();
}  // namespace platform::core_detail::plistio
