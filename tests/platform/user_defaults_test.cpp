#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/defaults/user_defaults.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

class Defaults : public orvane_test::FreshMachine {};

struct ReadCase {
  const char* name;
  std::optional<Value> stored;
  bool asBool;
  std::int64_t asInteger;
  double asDouble;
  std::optional<std::string> asString;
};

TEST_F(Defaults, TypedReadsConvertAsTheRealStoreDoes) {
  const std::vector<ReadCase> cases = {
      {"missing", std::nullopt, false, 0, 0.0, std::nullopt},
      {"true", Value(true), true, 1, 1.0, "1"},
      {"false", Value(false), false, 0, 0.0, "0"},
      {"int 7", Value(7), true, 7, 7.0, "7"},
      {"int 0", Value(0), false, 0, 0.0, "0"},
      {"int -3", Value(-3), true, -3, -3.0, "-3"},
      {"real 0.5", Value(0.5), true, 0, 0.5, "0.5"},
      {"real 2.75", Value(2.75), true, 2, 2.75, "2.75"},
      {"string YES", Value("YES"), true, 0, 0.0, "YES"},
      {"string yes", Value("yes"), true, 0, 0.0, "yes"},
      {"string true", Value("True"), true, 0, 0.0, "True"},
      {"string 1", Value("1"), true, 1, 1.0, "1"},
      {"string NO", Value("NO"), false, 0, 0.0, "NO"},
      {"string false", Value("false"), false, 0, 0.0, "false"},
      {"string 0", Value("0"), false, 0, 0.0, "0"},
      {"string 42", Value("42"), true, 42, 42.0, "42"},
      {"string 0.25", Value("0.25"), true, 0, 0.25, "0.25"},
      {"string text", Value("hello"), false, 0, 0.0, "hello"},
      {"data", Value(Data{1, 2}), false, 0, 0.0, std::nullopt},
      {"array", Value(Array{Value(1)}), false, 0, 0.0, std::nullopt},
      {"dictionary", Value(Dictionary{{"a", Value(1)}}), false, 0, 0.0, std::nullopt},
  };
  auto& d = UserDefaults::standard();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored)
      d.set("k", *c.stored);
    else
      d.remove("k");
    EXPECT_EQ(d.objectExists("k"), c.stored.has_value());
    EXPECT_EQ(d.boolForKey("k"), c.asBool);
    EXPECT_EQ(d.integerForKey("k"), c.asInteger);
    EXPECT_DOUBLE_EQ(d.doubleForKey("k"), c.asDouble);
    EXPECT_FLOAT_EQ(d.floatForKey("k"), static_cast<float>(c.asDouble));
    EXPECT_EQ(d.stringForKey("k"), c.asString);
  }
}

TEST_F(Defaults, ValuesSurviveARestartThroughARealFile) {
  auto& d = UserDefaults::standard();
  Dictionary nested{{"inner", Value(Array{Value("x"), Value(2.5), Value(Data{0xde, 0xad})})}};
  d.set("bool", Value(true));
  d.set("int", Value(-1234567890123LL));
  d.set("double", Value(0.1));
  d.set("string", Value("Generic Display"));
  d.set("data", Value(Data{0, 1, 255}));
  d.set("date", Value(Date{819504000.5}));
  d.set("dict", Value(nested));
  const auto before = d.dictionaryRepresentation();

  d.reload();  // a new process reading the same file
  EXPECT_EQ(d.dictionaryRepresentation(), before);
  EXPECT_TRUE(std::filesystem::exists(d.filePath()));
  EXPECT_EQ(std::filesystem::path(d.filePath()).filename(), "app.orvane.Orvane.plist");

  // The file is a real binary property list that the standard tool reads.
  if (std::system("command -v plistutil >/dev/null 2>&1") == 0) {
    std::string cmd = "plistutil -i '" + d.filePath() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    EXPECT_NE(out.find("<key>string</key>"), std::string::npos) << out;
    EXPECT_NE(out.find("Generic Display"), std::string::npos) << out;
  }
}

TEST_F(Defaults, GlobalDomainHasItsOwnFile) {
  UserDefaults::global().set("InitialKeyRepeat", Value(15));
  EXPECT_EQ(std::filesystem::path(UserDefaults::global().filePath()).filename(), ".GlobalPreferences.plist");
  EXPECT_FALSE(UserDefaults::standard().dictionaryRepresentation().count("InitialKeyRepeat"));
  UserDefaults::global().reload();
  EXPECT_EQ(UserDefaults::global().integerForKey("InitialKeyRepeat"), 15);
}

// The standard defaults search the global domain after the app's own, as the
// search list does; what the app writes stays in its own domain.
TEST_F(Defaults, StandardDefaultsReadThroughToTheGlobalDomain) {
  auto& app = UserDefaults::standard();
  auto& global = UserDefaults::global();
  global.set("InitialKeyRepeat", 25);
  EXPECT_EQ(app.doubleForKey("InitialKeyRepeat"), 25.0);
  EXPECT_EQ(app.integerForKey("InitialKeyRepeat"), 25);
  EXPECT_TRUE(app.objectExists("InitialKeyRepeat"));
  EXPECT_EQ(app.dictionaryRepresentation().count("InitialKeyRepeat"), 0u);  // not the app's own

  app.set("InitialKeyRepeat", 68);
  EXPECT_EQ(app.integerForKey("InitialKeyRepeat"), 68);
  EXPECT_EQ(global.integerForKey("InitialKeyRepeat"), 25);
  app.remove("InitialKeyRepeat");
  EXPECT_EQ(app.integerForKey("InitialKeyRepeat"), 25);
  app.remove("InitialKeyRepeat");  // removing what only the global domain holds leaves it there
  EXPECT_EQ(global.integerForKey("InitialKeyRepeat"), 25);
  EXPECT_FALSE(global.objectExists("onlyTheApp"));
  app.set("onlyTheApp", true);
  EXPECT_FALSE(global.objectExists("onlyTheApp"));
}

TEST_F(Defaults, CorruptFileIsKeptAsideAndTheDomainStartsEmpty) {
  auto& d = UserDefaults::standard();
  d.set("kept", Value(1));
  const std::string path = d.filePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "bplist00 this is not a property list";
  }
  d.reload();
  EXPECT_FALSE(d.objectExists("kept"));
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt")) << "the unreadable file is not lost";
  EXPECT_TRUE(loggedContains("could not be read"));
  d.set("fresh", Value(2));
  d.reload();
  EXPECT_EQ(d.integerForKey("fresh"), 2);
}

TEST_F(Defaults, RemovePersistentDomainRemovesEverything) {
  auto& d = UserDefaults::standard();
  d.set("a", Value(1));
  d.set("b", Value("x"));
  d.removePersistentDomain();
  EXPECT_TRUE(d.keys().empty());
  EXPECT_FALSE(std::filesystem::exists(d.filePath()));
  d.reload();
  EXPECT_TRUE(d.keys().empty());
}

TEST_F(Defaults, ConcurrentReadersAndWritersLoseNothing) {
  startMachine(false);
  auto& d = UserDefaults::standard();
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        d.set("t" + std::to_string(t) + "k" + std::to_string(i), Value(i));
        (void)d.integerForKey("t0k0");
        (void)d.keys();
      }
    });
  for (auto& th : threads) th.join();
  d.reload();
  EXPECT_EQ(d.keys().size(), 240u);
  EXPECT_EQ(d.integerForKey("t5k39"), 39);
}

}  // namespace
