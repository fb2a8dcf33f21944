// The console scanner's own text: the --engines option and the JSON
// string writer of its report.
#include <gtest/gtest.h>

#include <string>

#include "cli/engine_options.h"
#include "cli/json_text.h"

namespace karvo::cli {
namespace {

// Engine names must match exactly and in lower case, so "Patterns" and "pattern" are refused. An
// empty list and a trailing comma are refused as well.
TEST(EngineOptionTest, ParsesNamesAndRefusesUnknownOnes) {
  struct Case {
    const char* list;
    bool ok;
    unsigned engines;
  } cases[] = {
      {"all", true, kAllEngines},
      {"patterns,crclist", true, kEnginePatterns | kEngineCrcList},
      {"eicar", true, kEngineEicar},
      {"heuristic,checksum,poskey", true, kEngineHeuristic | kEngineChecksum | kEnginePosKey},
      {"patterns,", false, 0},
      {"", false, 0},
      {"pattern", false, 0},
      {"Patterns", false, 0},
  };
  for (const Case& c : cases) {
    // The 12345 shows that a refused list leaves the mask untouched, while the error text must
    // still be set.
    unsigned engines = 12345;
    std::string error;
    EXPECT_EQ(ParseEngineList(c.list, engines, error), c.ok) << c.list;
    if (c.ok) {
      EXPECT_EQ(engines, c.engines) << c.list;
    } else {
      EXPECT_EQ(engines, 12345u) << c.list;
      EXPECT_FALSE(error.empty()) << c.list;
    }
  }
}

TEST(JsonQuoteTest, EscapesWhatJsonRequires) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain/path.exe", "\"plain/path.exe\""},
      {"C:\\Windows\\a \"b\".exe", "\"C:\\\\Windows\\\\a \\\"b\\\".exe\""},
      {"tab\tnew\nline\rbell\x07", "\"tab\\tnew\\nline\\rbell\\u0007\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},                    // UTF-8 passes
      {"caf\xE9", "\"caf\\u00e9\""},                         // a code-page byte
      {"\xC3", "\"\\u00c3\""},                               // cut-short sequence
      {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},         // a surrogate
      {"\xC0\xAF", "\"\\u00c0\\u00af\""},                    // overlong
  };
  for (const Case& c : cases) EXPECT_EQ(JsonQuote(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace karvo::cli
