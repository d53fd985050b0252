#include "platform/core/detail/xml_plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/core/unicode_text.h"
#include "platform/core/detail/binary_plist.h"

namespace platform::core_detail::plistio {
namespace {

constexpr const char* kRepeatedKey = "a key that the dictionary holds already";
constexpr const char* kKeyWithNul = "a key holding U+0000, which XML has no form for";
constexpr const char* kKeyWithSurrogate = "a key holding a reference to a surrogate, which is no character";
constexpr const char* kKeyInList = "a key, which a list does not hold";
constexpr const char* kKeyWithoutValue = "a key without a value";

// The dates an XML file holds: years 1000 to 9999, written with four digits.
constexpr double kEarliestXmlDate = -31588531200.0;  // 1000-01-01T00:00:00Z
constexpr double kLatestXmlDate = 252423993599.0;    // 9999-12-31T23:59:59Z

// `v` as an XML file keeps it: text up to a U+0000 (XML has no such
// character), and a date within the years XML holds (not a number is the
// reference date).
Value forXml(const Value& v) {
  auto cut = [](const std::string& text) { return text.substr(0, text.find('\0')); };
  if (const auto* text = v.asString()) return Value(cut(*text));
  if (const auto date = v.asDate())
    return Value(Date{std::isnan(date->seconds) ? 0.0 : std::clamp(date->seconds, kEarliestXmlDate, kLatestXmlDate)});
  if (const auto* list = v.asArray()) {
    Array out;
    out.reserve(list->size());
    for (const auto& item : *list) out.push_back(forXml(item));
    return Value(std::move(out));
  }
  if (const auto* dict = v.asDictionary()) {
    Dictionary out;
    for (const auto& [key, item] : *dict) out.emplace(cut(key), forXml(item));
    return Value(std::move(out));
  }
  return v;
}

// The markup of an XML text that starts at a '<': a tag with its name, or
// other markup (a comment, CDATA, a declaration) with none. `end` is just
// past it; npos when it does not end. `unclear` marks markup that the parser
// may end elsewhere than at its first '>' (a quoted '>', a processing
// instruction that '?>' does not end there, a document type with a subset
// of its own) or that holds a '<' or a U+0000: what the scan takes for the
// elements after it need not be what the parser reads, so the file is
// refused.
struct XmlTag {
  std::string_view name;
  bool closing = false, selfClosing = false, unclear = false;
  std::size_t end = std::string::npos;
};

XmlTag tagAt(std::string_view text, std::size_t at) {
  XmlTag tag;
  auto through = [&](std::string_view close) {
    const std::size_t found = text.find(close, at);
    if (found != std::string::npos) tag.end = found + close.size();
    return tag;
  };
  if (text.substr(at, 4) == "<!--") return through("-->");
  if (text.substr(at, 9) == "<![CDATA[") return through("]]>");
  const std::size_t close = text.find('>', at);
  if (close == std::string::npos) return tag;
  tag.end = close + 1;
  std::size_t name = at + 1;
  const std::string_view inside = text.substr(name, close - name);
  // Any markup: a '"' that none closes before the first '>', or a U+0000
  // (the parser reads names and texts as C strings, which end there).
  const bool unclear =
      std::count(inside.begin(), inside.end(), '"') % 2 != 0 || inside.find('\0') != std::string_view::npos;
  if (inside.starts_with('?')) {
    tag.unclear = unclear || inside.size() < 2 || !inside.ends_with('?');
    return tag;
  }
  tag.unclear = unclear || inside.find('<') != std::string_view::npos;
  if (inside.starts_with('!')) {
    tag.unclear = tag.unclear || inside.find('[') != std::string_view::npos;
    return tag;
  }
  if (name < close && text[name] == '/') {
    tag.closing = true;
    ++name;
  }
  std::size_t nameEnd = name;
  while (nameEnd < close && text[nameEnd] != '/' && !std::isspace(static_cast<unsigned char>(text[nameEnd]))) ++nameEnd;
  tag.name = text.substr(name, nameEnd - name);
  tag.selfClosing = text[close - 1] == '/';
  return tag;
}

bool isContainerTag(const XmlTag& tag) { return tag.name == "array" || tag.name == "dict"; }

// The end of the element whose opening tag `open` ends at `from`: where its
// contents end (the closing tag named `name` starts) and where that tag
// ends. None when another element comes first (comments and CDATA are
// contents), unclear markup does, or it does not close.
struct Closing {
  std::size_t contentsEnd = 0, end = 0;
};
std::optional<Closing> closingOf(std::string_view text, std::size_t from, std::string_view name) {
  for (std::size_t i = text.find('<', from); i != std::string_view::npos; i = text.find('<', i)) {
    const XmlTag tag = tagAt(text, i);
    if (tag.end == std::string_view::npos || tag.unclear) return std::nullopt;
    if (tag.closing && tag.name == name) return Closing{i, tag.end};
    if (!tag.name.empty()) return std::nullopt;
    i = tag.end;
  }
  return std::nullopt;
}

// The text an element holds: comments dropped, CDATA as it is, character
// references (named or by number) read. A U+0000 is kept, to be judged. A
// reference to a surrogate (U+D800 to U+DFFF, a half of a character that
// UTF-16 writes in two units) refers to no character, alone or in a pair:
// it is written as U+FFFD and noted, to be judged too.
struct XmlContents {
  std::string text;
  bool surrogate = false;  // the text holds a reference to a surrogate
};

XmlContents xmlContents(std::string_view raw) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  XmlContents contents;
  std::string& out = contents.text;
  for (std::size_t i = 0; i < raw.size();) {
    const std::string_view rest = raw.substr(i);
    if (rest.starts_with("<!--") || rest.starts_with("<![CDATA[")) {
      const bool comment = rest.starts_with("<!--");
      const std::size_t close = rest.find(comment ? "-->" : "]]>");
      if (!comment) out += rest.substr(9, close == std::string_view::npos ? std::string_view::npos : close - 9);
      i = close == std::string_view::npos ? raw.size() : i + close + 3;
      continue;
    }
    const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                    [&](const auto& entry) { return rest.starts_with(entry.first); });
    if (named != std::end(kNamed)) {
      out += named->second;
      i += named->first.size();
      continue;
    }
    const std::size_t semicolon = rest.find(';');
    if (rest.starts_with("&#") && semicolon != std::string_view::npos) {
      const bool hex = rest.size() > 2 && (rest[2] == 'x' || rest[2] == 'X');
      const std::string_view digits = rest.substr(hex ? 3 : 2, semicolon - (hex ? 3 : 2));
      std::uint32_t c = 0;
      const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), c, hex ? 16 : 10);
      if (fault == std::errc() && end == digits.data() + digits.size() && !digits.empty() && c <= 0x10FFFF) {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        contents.surrogate = contents.surrogate || surrogate;
        platform::appendUtf8(out, surrogate ? char32_t{0xFFFD} : static_cast<char32_t>(c));
        i += semicolon + 1;
        continue;
      }
    }
    out += raw[i++];
  }
  return contents;
}

// What an XML file writes a value as means what the format's own rules and
// another tool's reader (libplist, as plistutil runs it) agree it means:
// what that reader writes, and reads back as it wrote it. The reader itself
// takes the longest start of a text that it can make something of and drops
// the rest ("2.5e3x" is 2500, "abc" is 0), rolls a date past the end of its
// month on (February 30 is March 1), skips what is no base64 and cuts text
// at a U+0000, all without a word. So a value is read only when it is well
// formed, and any other is left out and named, never read as something else:
// - integer: a whole number, decimal or hexadecimal after "0x", within 64
//   bits, signed or not;
// - real: a decimal number ("-1.5", ".5", "2e3") or the name of one that has
//   no decimal form ("nan", "inf", "+infinity", in any case), within the
//   range of a double;
// - date: YYYY-MM-DDTHH:MM:SSZ, a year of four digits, a day the month has
//   and a time of the day (seconds 00 to 59), in whole seconds as the
//   format writes it;
// - data: base64, padded to a whole number of groups of four with at most
//   two "=" at its end, blanks anywhere;
// - true and false: nothing but blanks (the reader takes any text in them
//   for the value their name says);
// - text (a string or a key): anything but U+0000, which XML has no form
//   for, and a reference to a surrogate, which is no character (the reader
//   drops one alone and joins a pair into the character it stands for).
// Blanks around an integer, a real or a date are passed over, as the reader
// does. A value well formed is given to the parser in a plain form it reads
// exactly.
struct XmlValue {
  std::optional<std::string> plain;  // the element's text for the parser; none: the file's own
  const char* why = nullptr;         // why it is not well formed
};

constexpr const char* kTextWithNul = "text holding U+0000, which XML has no form for";
constexpr const char* kTextWithSurrogate = "text holding a reference to a surrogate, which is no character";
constexpr const char* kBooleanWithText = "a Boolean holding text";

std::string_view trimmedXml(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  return first == std::string_view::npos ? std::string_view{}
                                         : text.substr(first, text.find_last_not_of(kSpace) + 1 - first);
}

XmlValue readXmlInteger(std::string_view text) {
  text = trimmedXml(text);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  const unsigned base = hex ? 16 : 10;
  auto digit = [hex](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.empty() || !std::all_of(text.begin(), text.end(), [&](char c) { return digit(c) >= 0; }))
    return {std::nullopt, "an integer that is not a whole number"};
  constexpr const char* kBeyond = "an integer beyond 64 bits";
  std::uint64_t magnitude = 0;
  for (char c : text) {
    const auto d = static_cast<std::uint64_t>(digit(c));
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / base) return {std::nullopt, kBeyond};
    magnitude = magnitude * base + d;
  }
  if (negative && magnitude > std::uint64_t{1} << 63) return {std::nullopt, kBeyond};
  return {(negative && magnitude != 0 ? "-" : "") + std::to_string(magnitude), nullptr};
}

XmlValue readXmlReal(std::string_view text) {
  text = trimmedXml(text);
  // A sign before a number or a name: "+" is the reader's own ("+infinity").
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault == std::errc::result_out_of_range) return {std::nullopt, "a real number beyond the range of a double"};
  if (fault != std::errc() || end != text.data() + text.size()) return {std::nullopt, "a real number that is not a number"};
  char plain[64];
  const auto written = std::to_chars(plain, plain + sizeof plain, value);
  return {std::string(plain, written.ptr), nullptr};
}

XmlValue readXmlDate(std::string_view text) {
  text = trimmedXml(text);
  // YYYY-MM-DDTHH:MM:SSZ: digits where the pattern has a 9, its own character elsewhere.
  constexpr std::string_view kPattern = "9999-99-99T99:99:99Z";
  const bool shaped = text.size() == kPattern.size() &&
                      std::equal(text.begin(), text.end(), kPattern.begin(), [](char c, char p) {
                        return p == '9' ? c >= '0' && c <= '9' : c == p;
                      });
  if (!shaped) return {std::nullopt, "a date that is not written YYYY-MM-DDTHH:MM:SSZ"};
  auto number = [text](std::size_t at, std::size_t digits) {
    int n = 0;
    for (std::size_t i = at; i < at + digits; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] + (month == 2 && leap) || number(11, 2) > 23 ||
      number(14, 2) > 59 || number(17, 2) > 59)
    return {std::nullopt, "a date that is no day and time of the calendar"};
  return {std::string(text), nullptr};
}

XmlValue readXmlData(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=';
    if (!base64) return {std::nullopt, "data that is not base64"};
    plain += c;
  }
  // "=" only ends the last group, once or twice.
  const std::size_t padding = plain.find('=');
  const std::size_t padded = padding == std::string::npos ? 0 : plain.size() - padding;
  if (plain.size() % 4 != 0 || padded > 2 || (padded > 0 && plain.find_first_not_of('=', padding) != std::string::npos))
    return {std::nullopt, "data that is not base64"};
  return {std::move(plain), nullptr};
}

// Whether an element of this name holds a value that is checked.
bool isCheckedValue(std::string_view name) {
  return name == "integer" || name == "real" || name == "date" || name == "data" || name == "string" ||
         name == "true" || name == "false";
}

// The value of an element named `name` holding `contents`: well formed, or not and why.
XmlValue readXmlValue(std::string_view name, const XmlContents& contents) {
  const std::string_view text = contents.text;
  if (name == "integer") return readXmlInteger(text);
  if (name == "real") return readXmlReal(text);
  if (name == "date") return readXmlDate(text);
  if (name == "data") return readXmlData(text);
  if (name == "true" || name == "false") return {std::nullopt, trimmedXml(text).empty() ? nullptr : kBooleanWithText};
  if (text.find('\0') != std::string_view::npos) return {std::nullopt, kTextWithNul};
  if (contents.surrogate) return {std::nullopt, kTextWithSurrogate};
  return {};
}

// What the scan of an XML property list gives the parser, and the entries
// of its root dictionary as the file writes them.
struct XmlScan {
  std::string text;  // for the parser: what is left out cut, every value checked in a plain form
  struct Entry {
    std::string key;
    std::size_t from = 0, to = 0;  // from its <key> through its value: one element
    bool valueRead = false;        // the scan is past that element
    bool leftOut = false;          // it holds what is left out
    bool partlyRead = true;        // the parser reads what is left of its value
    bool keyAlone = false;         // a key that its dictionary's end follows: no value at all
  };
  std::vector<Entry> entries;
};

// Scans an XML property list as decodeXmlPlist says, noting what is cut in
// `leftOut`: the parser recurses once per level, and would run out of stack
// on a deep enough file. Walks the markup once, without recursion.
class XmlScanner {
 public:
  XmlScanner(const std::string& text, std::size_t limit, std::vector<LeftOut>& leftOut)
      : text_(text), limit_(limit), leftOut_(leftOut) {}

  // None when a list or dictionary that is cut does not close, a
  // dictionary holds a value without a key, or markup is unclear (XmlTag).
  std::optional<XmlScan> scan() && {
    for (std::size_t i = text_.find('<'); i != std::string::npos; i = text_.find('<', i)) {
      const XmlTag tag = tagAt(text_, i);
      if (tag.unclear) return std::nullopt;
      if (tag.end == std::string::npos) break;  // the parser refuses what does not end
      std::optional<std::size_t> next;
      if (tag.closing || tag.name.empty() || tag.name == "plist")
        next = other(tag);
      else if (tag.name == "key")
        next = key(tag, i);
      else
        next = element(tag, i);
      if (!next) return std::nullopt;
      i = *next;
    }
    scan_.text.append(text_, copied_);
    return std::move(scan_);
  }

 private:
  struct Level {
    bool dictionary = false;
    std::string key;                        // the key of the dictionary's entry now read
    std::size_t keyAt = std::string::npos;  // where that key starts
    std::size_t keyEnd = 0;                 // and where it ends
    std::uint64_t items = 0;                // the list's items so far
    bool keyRead = false;                   // a key waits for its value
    std::unordered_set<std::string> keys;   // the dictionary's keys so far
    // Why the entry now read is cut with its value (its key repeats one, or
    // holds U+0000); none when it is read.
    const char* cutWhy = nullptr;
    // The root's entry whose key the entry now read repeats: left out too
    // once a value comes, or the dictionary ends.
    std::optional<std::size_t> repeats;
  };

  // A closing tag, or markup that is no element; where the scan goes on. A
  // key that the end of its dictionary follows is cut and named (the parser
  // would drop it without a word); at the root, its entry is kept as it is.
  std::size_t other(const XmlTag& tag) {
    if (tag.closing && isContainerTag(tag) && !levels_.empty()) {
      if (Level& level = levels_.back(); level.dictionary && std::exchange(level.keyRead, false)) {
        if (entry_ && levels_.size() == 1) scan_.entries[*entry_].keyAlone = true;
        // A key that repeats one leaves the entries of that key before it out as well.
        if (const auto repeated = std::exchange(level.repeats, std::nullopt)) scan_.entries[*repeated].leftOut = true;
        cut(level.keyAt, level.keyEnd, kKeyWithoutValue);
      }
      levels_.pop_back();
      // What follows the root is no entry of it (the parser reads no further).
      if (levels_.empty()) {
        rootClosed_ = true;
        entry_.reset();
      }
    }
    if (!tag.name.empty()) valueEnds(tag.end, tag.closing);
    return tag.end;
  }

  // A key at `at`: at the root, an entry begins there. A key that repeats
  // one of its dictionary is cut with its value (the parser would keep the
  // last of the two and drop the first); at the root, the entries of that
  // key before it are left out as well, so that none of them is read.
  // None when the key does not close before another element, or follows
  // another key of its dictionary that has no value: the parser refuses both,
  // and a value cut after it would hide that from the parser alone. A key in
  // a list is no item of it (the parser would read it as a string): it is
  // cut, an item of its own.
  std::optional<std::size_t> key(const XmlTag& tag, std::size_t at) {
    if (!levels_.empty() && !levels_.back().dictionary) {
      ++levels_.back().items;
      const auto end = elementEnd(tag);
      if (end) cut(at, *end, kKeyInList);
      return end;
    }
    const auto close = tag.selfClosing ? std::nullopt : closingOf(text_, tag.end, "key");
    const bool inDictionary = !levels_.empty() && levels_.back().dictionary;
    if (inDictionary && (!close || levels_.back().keyRead)) return std::nullopt;
    const XmlContents contents =
        close ? xmlContents(std::string_view(text_).substr(tag.end, close->contentsEnd - tag.end)) : XmlContents{};
    const std::string& key = contents.text;
    const bool atRoot = levels_.size() == 1 && levels_.front().dictionary && !rootClosed_;
    if (atRoot) {
      entry_ = scan_.entries.size();
      scan_.entries.push_back({key, at, close ? close->end : tag.end});
    }
    if (!levels_.empty() && levels_.back().dictionary) {
      Level& level = levels_.back();
      level.key = key;
      level.keyAt = at;
      level.keyEnd = close ? close->end : tag.end;
      level.keyRead = true;
      level.cutWhy = nullptr;
      level.repeats.reset();
      if (key.find('\0') != std::string::npos) {
        level.cutWhy = kKeyWithNul;
      } else if (contents.surrogate) {
        level.cutWhy = kKeyWithSurrogate;
      } else if (!level.keys.insert(key).second) {
        level.cutWhy = kRepeatedKey;
        if (atRoot) level.repeats = firstRootEntry_.at(key);
      } else if (atRoot) {
        firstRootEntry_.emplace(key, *entry_);
      }
    }
    return close ? close->end : tag.end;
  }

  // An element at `at`; none when one cut does not close, or when it is a
  // dictionary's value without a key. The parser refuses such a value too,
  // unless what is around it is broken as well: then it may read another
  // dictionary than the one scanned, whose entries the scan did not judge.
  std::optional<std::size_t> element(const XmlTag& tag, std::size_t at) {
    if (!levels_.empty() && !levels_.back().dictionary) ++levels_.back().items;
    if (!levels_.empty() && levels_.back().dictionary) {
      Level& level = levels_.back();
      if (!std::exchange(level.keyRead, false)) return std::nullopt;
      if (const auto repeated = std::exchange(level.repeats, std::nullopt)) scan_.entries[*repeated].leftOut = true;
    }
    if (const char* why = levels_.empty() ? nullptr : std::exchange(levels_.back().cutWhy, nullptr)) {
      const auto end = elementEnd(tag);
      if (!end && isContainerTag(tag)) return std::nullopt;
      if (end) {
        cut(at, *end, why);
        valueEnds(*end, true);
        return *end;
      }
    }
    if (isCheckedValue(tag.name)) return checked(tag, at);
    if (!isContainerTag(tag) || tag.selfClosing) {
      valueEnds(tag.end, tag.selfClosing);
      return tag.end;
    }
    if (levels_.size() < limit_) {
      levels_.push_back({tag.name == "dict", {}, std::string::npos, 0, 0, false, {}, nullptr, std::nullopt});
      return tag.end;
    }
    // Too deep: cut through the tag that closes it.
    const auto end = elementEnd(tag);
    if (!end) return std::nullopt;
    cut(at, *end, "nested more than " + std::to_string(limit_) + " levels deep");
    return *end;
  }

  // Where the element whose opening tag is `tag` ends (past the tag that
  // closes it); none when it does not close, unclear markup comes first,
  // or (not a list or a dictionary) another element does.
  std::optional<std::size_t> elementEnd(const XmlTag& tag) const {
    if (tag.selfClosing) return tag.end;
    if (!isContainerTag(tag)) {
      const auto close = closingOf(text_, tag.end, tag.name);
      return close ? std::optional(close->end) : std::nullopt;
    }
    std::size_t open = 1, j = tag.end;
    while (open > 0) {
      j = text_.find('<', j);
      if (j == std::string::npos) return std::nullopt;
      const XmlTag inner = tagAt(text_, j);
      if (inner.end == std::string::npos || inner.unclear) return std::nullopt;
      if (isContainerTag(inner) && inner.closing)
        --open;
      else if (isContainerTag(inner) && !inner.selfClosing)
        ++open;
      j = inner.end;
    }
    return j;
  }

  // A value at `at` that is checked: cut when it is not well formed, else
  // given to the parser in its plain form (a string as the file writes it).
  std::size_t checked(const XmlTag& tag, std::size_t at) {
    const auto close =
        tag.selfClosing ? std::optional<Closing>(Closing{tag.end, tag.end}) : closingOf(text_, tag.end, tag.name);
    if (!close) {  // the parser judges what does not close
      valueEnds(tag.end, false);
      return tag.end;
    }
    const XmlValue value =
        readXmlValue(tag.name, xmlContents(std::string_view(text_).substr(tag.end, close->contentsEnd - tag.end)));
    if (value.why) {
      cut(at, close->end, value.why);
    } else if (value.plain) {
      scan_.text.append(text_, copied_, at - copied_);
      scan_.text += "<" + std::string(tag.name) + ">" + *value.plain + "</" + std::string(tag.name) + ">";
      copied_ = close->end;
    }
    valueEnds(close->end, true);
    return close->end;
  }

  // Cuts the element from `at` to `end` (with its key, in a dictionary) for `why`.
  void cut(std::size_t at, std::size_t end, std::string why) {
    std::vector<EntryPath> path(levels_.size() + 1);
    for (std::size_t k = 0; k < levels_.size(); ++k) {
      const Level& level = levels_[k];
      path[k + 1] = level.dictionary ? EntryPath{&path[k], std::string_view(level.key), 0}
                                     : EntryPath{&path[k], std::nullopt, level.items};
    }
    leftOut_.push_back({path.back().words(), std::move(why)});
    // An integer outside every list and dictionary is cut alone (the root is then no dictionary).
    const Level* parent = levels_.empty() ? nullptr : &levels_.back();
    const std::size_t from =
        parent && parent->dictionary && parent->keyAt != std::string::npos && parent->keyAt >= copied_ ? parent->keyAt : at;
    scan_.text.append(text_, copied_, from - copied_);
    copied_ = end;
    // Of the root's entry now read while its value is (an element after
    // that is none of it).
    if (!entry_ || scan_.entries[*entry_].valueRead) return;
    scan_.entries[*entry_].leftOut = true;
    if (levels_.size() == 1) scan_.entries[*entry_].partlyRead = false;
  }

  // The root's entry now read ends at `end` when its value does (`whole`:
  // the value's element ends there); an element at the root after that is
  // none of it.
  void valueEnds(std::size_t end, bool whole) {
    if (!entry_ || levels_.size() != 1 || scan_.entries[*entry_].valueRead) return;
    scan_.entries[*entry_].to = end;
    scan_.entries[*entry_].valueRead = whole;
  }

  const std::string& text_;
  const std::size_t limit_;
  std::vector<LeftOut>& leftOut_;
  std::vector<Level> levels_;  // the root dictionary is the first
  XmlScan scan_;
  std::optional<std::size_t> entry_;  // the root's entry now read
  std::unordered_map<std::string, std::size_t> firstRootEntry_;  // by key, the root's first entry of it
  bool rootClosed_ = false;
  std::size_t copied_ = 0;  // the text before this is in `scan_.text`
};

std::optional<XmlScan> scanXml(const std::string& text, std::size_t limit, std::vector<LeftOut>& leftOut) {
  return XmlScanner(text, limit, leftOut).scan();
}

// Whether `entry`, the text of an entry of a root dictionary, reads alone as
// one entry of a dictionary: then it reads so again wherever it is written.
bool readsAloneAsEntry(const std::string& entry) {
  std::vector<LeftOut> ignored;
  const auto scan = scanXml("<plist version=\"1.0\"><dict>" + entry + "</dict></plist>", kMaxNestingDepth, ignored);
  if (!scan || scan->entries.size() != 1 || !(scan->entries.front().valueRead || scan->entries.front().keyAlone))
    return false;
  plist_t root = nullptr;
  plist_from_xml(scan->text.data(), static_cast<uint32_t>(scan->text.size()), &root);
  const bool read = root && plist_get_node_type(root) == PLIST_DICT && plist_dict_get_size(root) <= 1;
  plist_free(root);
  return read;
}

// The entries of the root of `text` (scanned as `scan`) that hold what was
// left out, the scan's and those the parsed list left out in part
// (`parsed`, by key), as the file's text, in the file's order. Each is kept
// only as an entry that reads alone, its value whole; false when one does
// not (the parser made something of it only where it stood): the file is
// then malformed.
bool keptEntries(const std::string& text, XmlScan& scan, const KeptEntries& parsed, KeptEntries& out) {
  if (!parsed.empty()) {
    std::unordered_map<std::string, std::vector<std::size_t>> entriesOf;
    for (std::size_t i = 0; i < scan.entries.size(); ++i) entriesOf[scan.entries[i].key].push_back(i);
    for (const KeptEntry& entry : parsed) {
      const auto it = entry.key ? entriesOf.find(*entry.key) : entriesOf.end();
      if (it == entriesOf.end()) continue;
      for (const std::size_t i : it->second) {
        scan.entries[i].leftOut = true;
        scan.entries[i].partlyRead = scan.entries[i].partlyRead && entry.partlyRead;
      }
    }
  }
  for (const XmlScan::Entry& e : scan.entries) {
    if (!e.leftOut) continue;
    std::string entry = text.substr(e.from, e.to - e.from);
    if (!readsAloneAsEntry(entry)) return false;
    out.push_back({e.key, nullptr, 0, 0, std::move(entry), e.partlyRead, false, e.keyAlone});
  }
  return true;
}

// A file that keeps entries left out is written back as XML. Of its values
// read whole (those of `kept` aside), each that XML would not write back as
// it was read (a date before the year 1000, which XML writes at the year
// 1000) is kept as the file's text as well, which stands for it while it is
// unchanged, so that a save writes back what it can as it was read and the
// rest as the file held it. False when such an entry's text does not read
// alone as that value: the file is then malformed.
bool keepWhatXmlWouldNotWriteBack(const std::string& text, const XmlScan& scan, const Dictionary& dict,
                                  KeptEntries& kept) {
  Dictionary whole = dict;
  removePartlyRead(whole, kept);
  const auto again = decodeXmlPlist(encodeXmlPlist(whole), {});
  if (!again) return false;
  std::vector<std::string> notBack = keysNotReadBack(again->dictionary, whole);
  std::erase_if(notBack, [&whole](const std::string& key) { return !whole.contains(key); });
  if (notBack.empty()) return true;
  std::unordered_map<std::string_view, const XmlScan::Entry*> entryOf;
  for (const XmlScan::Entry& e : scan.entries)
    if (!e.leftOut) entryOf.emplace(e.key, &e);
  for (const std::string& key : notBack) {
    const auto it = entryOf.find(key);
    if (it == entryOf.end()) return false;
    std::string entry = text.substr(it->second->from, it->second->to - it->second->from);
    const auto alone = decodeXmlPlist("<plist version=\"1.0\"><dict>" + entry + "</dict></plist>", {});
    if (!alone) return false;
    const Dictionary& read = alone->dictionary;
    if (read.size() != 1 || !read.contains(key) || !readsBackAs(read.at(key), whole.at(key))) return false;
    kept.push_back({key, nullptr, 0, 0, std::move(entry), false, true});
  }
  return true;
}

}  // namespace

Result<Reading> decodeXmlPlist(const std::string& bytes, const ReadLimits& limits, Keep keep) {
  // Text is UTF-8; a malformed stretch is U+FFFD before the parser sees it.
  const std::string text = platform::validUtf8(bytes);
  std::vector<LeftOut> found;
  auto scan = scanXml(text, kMaxNestingDepth, found);
  plist_t root = nullptr;
  if (scan) plist_from_xml(scan->text.data(), static_cast<uint32_t>(scan->text.size()), &root);
  if (!root) return failure("not a property list");
  if (plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    return failure("the root is not a dictionary");
  }
  // The parser keeps a number and a date whole, but gives them only in
  // narrower forms (an unsigned number as a signed one, a date in 32-bit
  // seconds): the parsed list is read through the binary format instead,
  // which holds both exactly.
  char* binary = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &binary, &length);
  plist_free(root);
  const std::string converted(binary ? binary : "", binary ? length : 0);
  plist_to_bin_free(binary);
  auto read = decodeBinaryPlist(converted, limits, keep);
  if (!read) return read;
  // What the scan cut comes before what the binary reader left out.
  read->leftOut.insert(read->leftOut.begin(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
  if (keep == Keep::none) return read;
  const KeptEntries beyondBounds = std::move(read->kept);
  read->kept.clear();
  if (!keptEntries(text, *scan, beyondBounds, read->kept))
    return failure("not a property list: an entry holding what is left out does not read on its own");
  if (!read->kept.empty() && !keepWhatXmlWouldNotWriteBack(text, *scan, read->dictionary, read->kept))
    return failure("not a property list: a value XML would not write back as it was read does not read on its own");
  return read;
}

std::string encodeXmlPlist(const Dictionary& dict, const KeptEntries& kept) {
  // A value kept as the file's text is written as that text, in its place;
  // one whose key `dict` no longer holds, not at all.
  const auto standsFor = [&dict](const KeptEntry& e) { return e.readWhole && e.key && dict.contains(*e.key); };
  Dictionary values;
  const bool inPlace = std::any_of(kept.begin(), kept.end(), standsFor);
  if (inPlace) {
    values = dict;
    for (const KeptEntry& entry : kept)
      if (standsFor(entry)) values.erase(*entry.key);
  }
  // Through the binary format, which gives the parser a number above the
  // signed range and a date beyond 32-bit seconds as they are.
  const Value forFile = forXml(Value(inPlace ? values : dict));
  const std::string binary = encodeBinaryPlist(*forFile.asDictionary());
  plist_t root = nullptr;
  plist_from_bin(binary.data(), static_cast<uint32_t>(binary.size()), &root);
  char* xml = nullptr;
  uint32_t len = 0;
  if (root) plist_to_xml(root, &xml, &len);
  std::string out(xml ? xml : "", xml ? len : 0);
  plist_to_xml_free(xml);
  plist_free(root);
  // A key without a value is written last: a value after it would be its.
  std::string entries, keyAlone;
  for (const KeptEntry& entry : kept)
    if (!entry.xml.empty() && (!entry.readWhole || standsFor(entry)))
      (entry.keyAlone ? keyAlone : entries) += "\t" + entry.xml + "\n";
  entries += keyAlone;
  if (entries.empty()) return out;
  // Before the root's end: the last "</dict>", or its "<dict/>" when it is empty.
  const std::size_t close = out.rfind("</dict>"), empty = out.rfind("<dict/>");
  if (empty != std::string::npos && (close == std::string::npos || empty > close))
    out.replace(empty, 7, "<dict>\n" + entries + "</dict>");
  else if (close != std::string::npos)
    out.insert(close, entries);
  return out;
}

}  // namespace platform::core_detail::plistio
