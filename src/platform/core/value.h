// Property-list values: what the user-defaults store, notification user info and
// the registry's dictionaries hold.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using Data = std::vector<std::uint8_t>;

// A point in time, in seconds since the reference date.
struct Date {
  double seconds = 0;
  bool operator==(const Date&) const = default;
};

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;

class Value {
 public:
  // An integer is held as a signed 64-bit number, or as an unsigned one when
  // it is above that range (2^63 to 2^64-1, as a property list may hold it):
  // never both ways for one number.
  using Storage = std::variant<bool, std::int64_t, std::uint64_t, double, std::string, Data, Date, Array, Dictionary>;

  Value() : v_(false) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
  Value(unsigned long long i) {
    if (i > static_cast<unsigned long long>(INT64_MAX))
      v_ = static_cast<std::uint64_t>(i);
    else
      v_ = static_cast<std::int64_t>(i);
  }
  Value(float d) : v_(static_cast<double>(d)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Data d) : v_(std::move(d)) {}
  Value(Date d) : v_(d) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Dictionary d) : v_(std::move(d)) {}

  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isInteger() const { return std::holds_alternative<std::int64_t>(v_) || std::holds_alternative<std::uint64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isNumber() const { return isBool() || isInteger() || isReal(); }
  bool isString() const { return std::holds_alternative<std::string>(v_); }
  bool isData() const { return std::holds_alternative<Data>(v_); }
  bool isDate() const { return std::holds_alternative<Date>(v_); }
  bool isArray() const { return std::holds_alternative<Array>(v_); }
  bool isDictionary() const { return std::holds_alternative<Dictionary>(v_); }

  // Exact-type access; empty when the value holds another type.
  std::optional<bool> asBool() const { return get<bool>(); }
  // An integer within the signed 64-bit range.
  std::optional<std::int64_t> asInteger() const { return get<std::int64_t>(); }
  // An integer that is not negative, whichever way it is held.
  std::optional<std::uint64_t> asUnsigned() const;
  std::optional<double> asReal() const { return get<double>(); }
  const std::string* asString() const { return std::get_if<std::string>(&v_); }
  const Data* asData() const { return std::get_if<Data>(&v_); }
  std::optional<Date> asDate() const { return get<Date>(); }
  const Array* asArray() const { return std::get_if<Array>(&v_); }
  const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&v_); }
  Array* asArray() { return std::get_if<Array>(&v_); }
  Dictionary* asDictionary() { return std::get_if<Dictionary>(&v_); }

  // Numeric views as Foundation's number objects give them (bool is 0 or 1;
  // an integer above the signed range is the largest signed one).
  std::optional<double> numberAsDouble() const;
  std::optional<std::int64_t> numberAsInteger() const;

  // A readable form for logs and the console ("YES", "42", "0.5", "text", "<0a1b>", "(a, b)", "{k = v}").
  std::string description() const;

  const Storage& storage() const { return v_; }
  bool operator==(const Value& o) const { return v_ == o.v_; }

 private:
  template <class T>
  std::optional<T> get() const {
    if (auto* p = std::get_if<T>(&v_)) return *p;
    return std::nullopt;
  }
  Storage v_;
};

}  // namespace platform
