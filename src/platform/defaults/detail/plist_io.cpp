#include "platform/defaults/detail/plist_io.h"

#include <plist/plist.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform::plistio {
namespace {

plist_t toNode(const Value& v) {
  struct V {
    plist_t operator()(bool b) const { return plist_new_bool(b ? 1 : 0); }
    plist_t operator()(std::int64_t i) const { return plist_new_uint(static_cast<std::uint64_t>(i)); }
    plist_t operator()(double d) const { return plist_new_real(d); }
    plist_t operator()(const std::string& s) const { return plist_new_string(s.c_str()); }
    plist_t operator()(const Data& d) const {
      return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    plist_t operator()(const Date& d) const {
      double sec = std::floor(d.seconds);
      auto usec = static_cast<int32_t>(std::llround((d.seconds - sec) * 1e6));
      return plist_new_date(static_cast<int32_t>(sec), usec);
    }
    plist_t operator()(const Array& a) const {
      plist_t node = plist_new_array();
      for (auto& item : a) plist_array_append_item(node, toNode(item));
      return node;
    }
    plist_t operator()(const Dictionary& dict) const {
      plist_t node = plist_new_dict();
      for (auto& [k, item] : dict) plist_dict_set_item(node, k.c_str(), toNode(item));
      return node;
    }
  };
  return std::visit(V{}, v.storage());
}

std::optional<Value> fromNode(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      uint64_t len = 0;
      const char* p = plist_get_string_ptr(node, &len);
      return Value(std::string(p ? p : "", len));
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      return Value(Data(reinterpret_cast<const std::uint8_t*>(p), reinterpret_cast<const std::uint8_t*>(p) + len));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return Value(Date{sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
      Array a;
      uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i)
        if (auto item = fromNode(plist_array_get_item(node, i))) a.push_back(std::move(*item));
      return Value(std::move(a));
    }
    case PLIST_DICT: {
      Dictionary dict;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      while (true) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          free(key);
          break;
        }
        if (auto v = fromNode(item)) dict.emplace(key ? key : "", std::move(*v));
        free(key);
      }
      free(it);
      return Value(std::move(dict));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string toBinary(const Dictionary& dict) {
  plist_t root = toNode(Value(dict));
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(root, &bin, &len);
  std::string out(bin ? bin : "", len);
  plist_to_bin_free(bin);
  plist_free(root);
  return out;
}

std::optional<Dictionary> fromBytes(const std::string& bytes, std::string& error) {
  if (bytes.empty()) {
    error = "empty file";
    return std::nullopt;
  }
  plist_t root = nullptr;
  if (plist_is_binary(bytes.data(), static_cast<uint32_t>(bytes.size())))
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  else if (bytes.find("<plist") != std::string::npos)
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) {
    error = "not a property list";
    return std::nullopt;
  }
  std::optional<Dictionary> out;
  if (plist_get_node_type(root) == PLIST_DICT) {
    if (auto v = fromNode(root)) out = *v->asDictionary();
  } else {
    error = "the root is not a dictionary";
  }
  plist_free(root);
  return out;
}

std::optional<Dictionary> readDictionary(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return fromBytes(ss.str(), error);
}

bool writeDictionary(const std::string& path, const Dictionary& dict, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::string bytes = toBinary(dict);
  std::string tmp = path + ".tmp." + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + tmp;
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      error = "cannot write " + tmp;
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    error = "cannot replace " + path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace platform::plistio
