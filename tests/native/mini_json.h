// A minimal JSON reader for checking the scanner's report in tests: enough
// to tell a well-formed document and to walk objects, arrays and scalars.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace karvo::json {

struct Value {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> members;
  // Returns a pointer into members, or null when the key is absent; a non-object has no members,
  // so it always gets null.
  const Value* Get(const std::string& key) const {
    auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
  }
};

// Recursive-descent parser over a borrowed string, with i_ as the cursor; each Parse step consumes
// its text and reports failure by returning false.
class Parser {
 public:
  // Only a reference is kept, so the string passed in must outlive the parser.
  explicit Parser(const std::string& s) : s_(s) {}
  // Nothing when the text is not exactly one JSON value (blanks around).
  std::optional<Value> Document() {
    Value v;
    if (!ParseValue(v)) return std::nullopt;
    // Trailing blanks are allowed, anything else is not: for "1 2", the value 1 is parsed, i_
    // stops at '2', and the result is nothing.
    Blanks();
    if (i_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  bool Literal(const char* word) {
    std::string w(word);
    // compare clamps its count at the end of the string, so a truncated "tru" fails without
    // reading past it.
    if (s_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }
  bool ParseString(std::string& out) {
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return true;
      // Raw control characters below 0x20 inside a string fail the parse.
      if (c < 0x20) return false;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (i_ + 4 > s_.size()) return false;
          unsigned long cp = std::strtoul(s_.substr(i_, 4).c_str(), nullptr, 16);
          i_ += 4;
          out += static_cast<char>(cp & 0xFF);  // the tests use \u00XX only
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool ParseValue(Value& v) {
    Blanks();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '{') {
      v.kind = Value::kObject;
      ++i_;
      Blanks();
      // An empty object is handled before the loop, so "{}" needs no key.
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      for (;;) {
        Blanks();
        std::string key;
        if (!ParseString(key)) return false;
        Blanks();
        if (i_ >= s_.size() || s_[i_++] != ':') return false;
        Value member;
        if (!ParseValue(member)) return false;
        // A repeated key replaces the earlier member's value.
        v.members[key] = std::move(member);
        Blanks();
        if (i_ >= s_.size()) return false;
        if (s_[i_] == ',') { ++i_; continue; }
        if (s_[i_] == '}') return ++i_, true;
        return false;
      }
    }
    if (c == '[') {
      v.kind = Value::kArray;
      ++i_;
      Blanks();
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      for (;;) {
        Value item;
        if (!ParseValue(item)) return false;
        v.items.push_back(std::move(item));
        Blanks();
        if (i_ >= s_.size()) return false;
        if (s_[i_] == ',') { ++i_; continue; }
        if (s_[i_] == ']') return ++i_, true;
        return false;
      }
    }
    if (c == '"') {
      v.kind = Value::kString;
      return ParseString(v.text);
    }
    // The comma expressions set the fields and then yield true; for false, boolean keeps its
    // default, and null keeps kind kNull.
    if (Literal("true")) return v.kind = Value::kBool, v.boolean = true, true;
    if (Literal("false")) return v.kind = Value::kBool, true;
    if (Literal("null")) return true;
    const char* start = s_.c_str() + i_;
    char* end = nullptr;
    // Any other text is tried as a number; if strtod consumes nothing, the character is not a JSON
    // start and the parse fails.
    v.number = std::strtod(start, &end);
    if (end == start) return false;
    v.kind = Value::kNumber;
    i_ += static_cast<size_t>(end - start);
    return true;
  }

  const std::string& s_;
  size_t i_ = 0;
};

}  // namespace karvo::json
