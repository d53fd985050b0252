/*
 * Implements the numeric views and the readable text of a property-list value. The numeric views
 * try the held alternatives in a fixed order and clamp what will not fit into a signed 64-bit
 * integer. The description visits the variant and recurses through arrays and dictionaries using
 * each element's own description.
 */
#include "platform/core/value.h"

#include <cmath>
#include <cstdio>

namespace platform {

std::optional<std::uint64_t> Value::asUnsigned() const {
  // A negative signed integer falls through to the unsigned alternative, which is empty for it, so
  // -1 gives no value.
  if (auto i = asInteger(); i && *i >= 0) return static_cast<std::uint64_t>(*i);
  return get<std::uint64_t>();
}

std::optional<double> Value::numberAsDouble() const {
  if (auto b = asBool()) return *b ? 1.0 : 0.0;
  if (auto i = asInteger()) return static_cast<double>(*i);
  if (auto u = get<std::uint64_t>()) return static_cast<double>(*u);
  if (auto d = asReal()) return *d;
  return std::nullopt;
}

std::optional<std::int64_t> Value::numberAsInteger() const {
  if (auto b = asBool()) return *b ? 1 : 0;
  if (auto i = asInteger()) return *i;
  // The constructor stores a number as unsigned only above INT64_MAX, so any such value clamps to
  // the top.
  if (get<std::uint64_t>()) return INT64_MAX;
  if (auto d = asReal()) {
    // NaN and infinities give 0, and ±9.2e18 stays below 2^63 (about 9.22e18), so the cast cannot
    // overflow: 1e19 gives INT64_MAX.
    if (!std::isfinite(*d)) return 0;
    if (*d >= 9.2e18) return INT64_MAX;
    if (*d <= -9.2e18) return INT64_MIN;
    return static_cast<std::int64_t>(*d);
  }
  return std::nullopt;
}

std::string Value::description() const {
  struct V {
    std::string operator()(bool b) const { return b ? "1" : "0"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(std::uint64_t u) const { return std::to_string(u); }
    std::string operator()(double d) const {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", d);
      // Shortest text that reads back as the same double.
      for (int p = 1; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, d);
        if (std::strtod(buf, nullptr) == d) break;
      }
      return buf;
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Data& d) const {
      static const char* hex = "0123456789abcdef";
      std::string out = "<";
      for (std::size_t i = 0; i < d.size(); ++i) {
        // A space separates every four bytes: five bytes 1 to 5 give "<01020304 05>".
        if (i && i % 4 == 0) out += ' ';
        out += hex[d[i] >> 4];
        out += hex[d[i] & 15];
      }
      return out + ">";
    }
    std::string operator()(const Date& d) const { return "date:" + (*this)(d.seconds); }
    std::string operator()(const Array& a) const {
      std::string out = "(";
      for (std::size_t i = 0; i < a.size(); ++i) out += (i ? ", " : "") + a[i].description();
      return out + ")";
    }
    std::string operator()(const Dictionary& d) const {
      std::string out = "{";
      bool first = true;
      // The dictionary is a std::map, so keys appear in sorted order.
      for (auto& [k, v] : d) {
        out += (first ? "" : "; ") + k + " = " + v.description();
        first = false;
      }
      return out + "}";
    }
  };
  return std::visit(V{}, v_);
}

}  // namespace platform
