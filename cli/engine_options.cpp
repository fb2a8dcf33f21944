/*
 * Splits the --engines value on commas and ORs each accepted word's engine bit into a local set.
 * `engines` is written only after every word has matched, so a bad list leaves it as it was.
 */
#include "cli/engine_options.h"

namespace karvo::cli {

bool ParseEngineList(std::string_view list, unsigned& engines, std::string& error) {
  unsigned bits = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    // An empty word, as in "patterns,,eicar" or a trailing comma, matches no name and is reported
    // as an empty engine name.
    const std::string_view word =
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    bool known = false;
    if (word == "all") {
      bits |= kAllEngines;
      known = true;
    }
    // Every word is compared against each name in kEngineOrder. "all" sets kAllEngines above, and
    // the two checks can both match.
    for (Engine e : kEngineOrder) {
      if (word == EngineName(e)) {
        bits |= e;
        known = true;
      }
    }
    if (!known) {
      error = word.empty() ? "empty engine name in \"" + std::string(list) + "\""
                           : "unknown engine \"" + std::string(word) +
                                 "\" (known: patterns, crclist, checksum, poskey, "
                                 "heuristic, eicar, all)";
      return false;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  engines = bits;
  return true;
}

}  // namespace karvo::cli
