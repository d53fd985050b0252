// Internal to the platform: the fields of a JSON document read one by one,
// each reading giving back its value or the reason it was refused, and each
// reason naming the field ("machines/x.json: displays[1].modes[0].width:
// expected a positive integer"). The machine description and the monitor
// description behind a display's "ddc" section are read with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/result.h"

namespace platform::core_detail {

// A true or false read from JSON. (A result holds no bare bool, whose test
// would read as the reading's success.)
struct JsonBoolean {
  bool value = false;
  explicit operator bool() const { return value; }
};

// A value of a JSON document and where it stands in it. Holds the value and
// the document's name by reference: both outlive the fields read from them.
class JsonField {
 public:
  // The root of the document named `source`: a reason starts with
  // "source: ", then the field's path and ": " (none for the root itself).
  static JsonField document(const nlohmann::json& value, const std::string& source);
  // `value` at `path`, which names the document itself: a reason starts with
  // "path: ".
  static JsonField at(const nlohmann::json& value, std::string path);

  const nlohmann::json& value() const { return *value_; }
  const std::string& path() const { return path_; }

  // Whether the value is a list, and how many elements it holds.
  bool isList() const;
  std::size_t listLength() const;
  // Whether the value is an object that has `key`; that has it as null.
  bool has(std::string_view key) const;
  bool isNull(std::string_view key) const;
  // The member `key` of an object that has it ("path.key"), and the element
  // `index` of a list that long ("path[index]").
  JsonField member(const std::string& key) const;
  JsonField element(std::size_t index) const;
  // The path of the member `key`, whether the object has it or not.
  std::string pathOf(std::string_view key) const;

  // The reason this field is refused for, and the reason its member `key`
  // is refused for (which may be missing: "missing").
  Failure<std::string> fail(std::string_view what) const;
  Failure<std::string> failAt(std::string_view key, std::string_view what) const;

  // Done when the value is an object ("expected an object"), each of whose
  // keys is one of `keys` (the first other is "unknown key").
  Result<void> object() const;
  Result<void> onlyKeys(std::initializer_list<std::string_view> keys) const;
  // Done when the object has `key`; else `why` names it.
  Result<void> required(std::string_view key, std::string_view why = "missing") const;

  // The value read as a true or false ("expected true or false"), as a text
  // ("expected a text"), as a whole number within [low, high] (`expected`
  // otherwise; `notWhole` for a value that is no whole number, when it is
  // given), and as a number within [low, high] (`expected` otherwise).
  Result<JsonBoolean> boolean() const;
  Result<std::string> text() const;
  Result<std::int64_t> integer(std::int64_t low, std::int64_t high, const std::string& expected) const;
  Result<std::int64_t> integer(std::int64_t low, std::int64_t high, const std::string& notWhole,
                               const std::string& expected) const;
  Result<double> number(double low, double high, const std::string& expected) const;

  // When the object has `key`, reads that member with `read` (a reading of
  // JsonField, or a function of one giving a Result) into `into`; done when
  // it has not, `into` left as it was.
  template <class T, class Read>
  Result<void> set(std::string_view key, T& into, Read&& read) const {
    if (!has(key)) return {};
    auto readValue = std::invoke(std::forward<Read>(read), member(std::string(key)));
    if (!readValue) return failure(std::move(readValue).error());
    into = static_cast<T>(*std::move(readValue));
    return {};
  }
  // When the object has `key`, what `read` (a function of a JsonField giving
  // a Result<void>) makes of that member; done when it has not.
  template <class Read>
  Result<void> ifGiven(std::string_view key, Read&& read) const {
    if (!has(key)) return {};
    return std::invoke(std::forward<Read>(read), member(std::string(key)));
  }
  // The same as set, where null stands for "not given".
  template <class T, class Read>
  Result<void> setUnlessNull(std::string_view key, T& into, Read&& read) const {
    if (isNull(key)) return {};
    return set(key, into, std::forward<Read>(read));
  }

  // Each element of the list, read with `read` (a function of a JsonField
  // giving a Result), or the reason of the first that is refused; `notAList`
  // names a value that is no list.
  template <class Read, class Element = std::decay_t<decltype(*std::declval<Read&>()(std::declval<JsonField>()))>>
  Result<std::vector<Element>> elements(const std::string& notAList, Read&& read) const {
    if (!isList()) return fail(notAList);
    std::vector<Element> out;
    for (std::size_t i = 0; i < listLength(); ++i) {
      auto one = read(element(i));
      if (!one) return failure(std::move(one).error());
      out.push_back(*std::move(one));
    }
    return out;
  }

 private:
  JsonField(const nlohmann::json& value, const std::string* source, std::string path)
      : value_(&value), source_(source), path_(std::move(path)) {}

  const nlohmann::json* value_;
  const std::string* source_;  // null when the path names the document
  std::string path_;
};

}  // namespace platform::core_detail
