#include "detect/worm_shortcut.h"

#include <algorithm>
#include <array>

#include "core/path_text.h"

namespace karvo {
namespace {

// Commands inside one another ("cmd /c cmd /c ...") are followed this deep.
constexpr int kMaxDepth = 6;

constexpr std::array<std::string_view, 13> kScriptAndProgramEndings = {
    ".VBS", ".VBE", ".JS", ".JSE", ".WSF", ".WSH", ".BAT", ".CMD", ".EXE", ".SCR", ".PIF", ".COM",
    ".HTA"};

// cmd's own commands: they start nothing.
constexpr std::array<std::string_view, 38> kInternalCommands = {
    "EXIT",  "CD",    "CHDIR", "ECHO",  "SET",   "CLS",    "TITLE",    "PUSHD",
    "POPD",  "REM",   "PAUSE", "TYPE",  "DEL",   "ERASE",  "COPY",     "MOVE",
    "REN",   "RENAME", "MD",   "MKDIR", "RD",    "RMDIR",  "IF",       "FOR",
    "GOTO",  "SETLOCAL", "ENDLOCAL", "COLOR", "VER", "VOL", "DIR",     "PATH",
    "PROMPT", "SHIFT", "DATE", "TIME",  "ASSOC", "FTYPE"};

enum class Program { kCmd, kScriptHost, kMshta, kRundll32, kExplorer, kOther };

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view BaseName(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The program a name runs, by its file name ("cmd", "CMD.EXE",
// "%windir%\system32\cmd.exe"); %COMSPEC% is the interpreter.
Program ProgramOf(std::string_view path) {
  if (EqualsUpper(Trim(path), "%COMSPEC%")) return Program::kCmd;
  std::string base = ToUpperAscii(BaseName(path));
  if (base.size() > 4 && base.ends_with(".EXE")) base.resize(base.size() - 4);
  if (base == "CMD") return Program::kCmd;
  if (base == "WSCRIPT" || base == "CSCRIPT") return Program::kScriptHost;
  if (base == "MSHTA") return Program::kMshta;
  if (base == "RUNDLL32") return Program::kRundll32;
  if (base == "EXPLORER") return Program::kExplorer;
  return Program::kOther;
}

struct Token {
  std::string text;  // quotes and carets removed
  bool quoted = false;
  size_t end = 0;  // just past the token in its line
};

// A command line's words: spaces separate them outside quotes; quotes
// group and are dropped; a caret outside quotes takes the next character
// as it is.
std::vector<Token> Tokens(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    if (i >= line.size()) break;
    Token token;
    token.quoted = line[i] == '"';
    bool in_quotes = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        in_quotes = !in_quotes;
      } else if (!in_quotes && IsSpace(c)) {
        break;
      } else if (!in_quotes && c == '^' && i + 1 < line.size()) {
        token.text.push_back(line[++i]);
      } else {
        token.text.push_back(c);
      }
    }
    token.end = i;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// cmd's command split at "&", "&&", "|" and "||" outside quotes.
std::vector<std::string_view> Segments(std::string_view line) {
  std::vector<std::string_view> segments;
  bool in_quotes = false;
  size_t begin = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      in_quotes = !in_quotes;
    } else if (!in_quotes && c == '^') {
      ++i;
    } else if (!in_quotes && (c == '&' || c == '|')) {
      segments.push_back(line.substr(begin, i - begin));
      if (i + 1 < line.size() && line[i + 1] == c) ++i;
      begin = i + 1;
    }
  }
  if (begin <= line.size()) segments.push_back(line.substr(begin));
  return segments;
}

void AddOnce(std::vector<std::string>& list, std::string item) {
  for (const std::string& have : list) {
    if (EqualsUpper(have, item)) return;
  }
  list.push_back(std::move(item));
}

// Reads commands and collects what they start and open on one drive.
class CommandReader {
 public:
  // `root` ends in its separator; `current` is the folder relative names
  // start from (with the separator), "" when that is off the drive.
  CommandReader(std::string_view root, std::string current)
      : root_(root), separator_(root.empty() ? '\\' : root.back()), current_(std::move(current)) {}

  CommandItems& items() { return items_; }

  // The item `name` on the drive, or "" when it is elsewhere.
  std::string OnDrive(std::string_view name) const {
    std::string text;
    // %cd% is the current folder; any other variable is not known here.
    const std::string_view given = Trim(name);
    for (size_t i = 0; i < given.size(); ++i) {
      if (given[i] != '%') {
        text.push_back(given[i]);
      } else if (EqualsUpper(given.substr(i, 4), "%CD%") && !current_.empty()) {
        text.append(current_, 0, current_.size() - 1);
        i += 3;
      } else {
        return std::string();
      }
    }
    if (text.empty()) return std::string();
    std::string rest;
    if (text.size() >= root_.size() && EqualsUpper(std::string_view(text).substr(0, root_.size()), root_)) {
      rest = text.substr(root_.size());
    } else if (text.size() >= 2 && text[1] == ':') {
      // Another drive, or this one without its separator ("E:x.vbs").
      if (root_.size() < 2 || root_[1] != ':' || !EqualsUpper(text.substr(0, 1), root_.substr(0, 1)))
        return std::string();
      rest = (current_.empty() ? std::string() : current_.substr(root_.size())) + text.substr(2);
      if (!rest.empty() && IsSeparator(rest.front())) rest.erase(0, 1);
    } else if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
      return std::string();  // a network path
    } else if (IsSeparator(text[0])) {
      rest = text.substr(1);
    } else {
      if (current_.empty()) return std::string();
      rest = current_.substr(root_.size()) + text;
    }
    // "." and ".." followed inside the drive.
    std::vector<std::string> parts;
    size_t begin = 0;
    for (size_t i = 0; i <= rest.size(); ++i) {
      if (i < rest.size() && !IsSeparator(rest[i])) continue;
      const std::string part = rest.substr(begin, i - begin);
      begin = i + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (parts.empty()) return std::string();
        parts.pop_back();
        continue;
      }
      parts.push_back(part);
    }
    if (parts.empty()) return std::string();
    std::string path = root_;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) path += separator_;
      path += parts[i];
    }
    return path;
  }

  // A script or program a host runs, whatever its name.
  void Runs(std::string_view name) {
    std::string path = OnDrive(name);
    if (!path.empty()) AddOnce(items_.started, std::move(path));
  }
  // An item started by name: a script or program is started, anything
  // else is opened.
  void Starts(std::string_view name) {
    std::string path = OnDrive(name);
    if (path.empty()) return;
    std::vector<std::string>& list = IsScriptOrProgramName(path) ? items_.started : items_.opened;
    AddOnce(list, std::move(path));
  }
  void Opens(std::string_view name) {
    std::string path = OnDrive(name);
    if (!path.empty()) AddOnce(items_.opened, std::move(path));
  }

  // `program` run with the rest of `line` (from `from`) as its arguments.
  void Invoke(std::string_view program, std::string_view line, size_t from, int depth) {
    if (depth > kMaxDepth) return;
    const std::string_view rest = from < line.size() ? line.substr(from) : std::string_view();
    const std::vector<Token> args = Tokens(rest);
    switch (ProgramOf(program)) {
      case Program::kCmd:
        CmdArguments(rest, depth + 1);
        return;
      case Program::kScriptHost:
        for (const Token& arg : args) {
          if (!arg.quoted && !arg.text.empty() && arg.text[0] == '/') continue;
          Runs(arg.text);
          return;
        }
        return;
      case Program::kMshta:
        // A script given inline ("vbscript:...", a URL) is on no drive.
        if (!args.empty() && !HasScheme(args[0].text)) Runs(args[0].text);
        return;
      case Program::kRundll32:
        if (!args.empty()) Runs(std::string_view(args[0].text).substr(0, args[0].text.find(',')));
        return;
      case Program::kExplorer:
        for (const Token& arg : args) ExplorerArgument(arg.text);
        return;
      case Program::kOther:
        Starts(program);
        return;
    }
  }

  // cmd's switches up to "/c" or "/k", then its command line.
  void CmdArguments(std::string_view arguments, int depth) {
    size_t i = 0;
    bool strip_quotes = false;
    while (true) {
      while (i < arguments.size() && IsSpace(arguments[i])) ++i;
      if (i >= arguments.size() || arguments[i] != '/') return;  // no command
      const size_t begin = i;
      while (i < arguments.size() && !IsSpace(arguments[i]) && (i == begin || arguments[i] != '/')) ++i;
      const std::string word = ToUpperAscii(arguments.substr(begin, i - begin));
      if (word == "/S") strip_quotes = true;
      if (word.starts_with("/C") || word.starts_with("/K")) {
        CommandLine(arguments.substr(begin + 2), strip_quotes, depth);
        return;
      }
    }
  }

  // What cmd runs: its line, with the first and the last quote dropped
  // when it begins with one, as cmd drops them, unless the line holds just
  // two quotes around a name with spaces and without special characters
  // (and no /S was given).
  void CommandLine(std::string_view line, bool strip_quotes, int depth) {
    line = Trim(line);
    std::string stripped;
    if (!line.empty() && line.front() == '"') {
      const size_t last = line.rfind('"');
      const std::string_view inner = line.substr(1, last - 1);
      const bool keep = !strip_quotes && last > 0 &&
                        std::count(line.begin(), line.end(), '"') == 2 &&
                        inner.find_first_of("&<>()@^|") == std::string_view::npos &&
                        inner.find_first_of(" \t") != std::string_view::npos;
      if (!keep && last > 0) {
        stripped = std::string(inner) + std::string(line.substr(last + 1));
        line = stripped;
      }
    }
    for (std::string_view segment : Segments(line)) Segment(segment, depth);
  }

  void Segment(std::string_view segment, int depth) {
    segment = Trim(segment);
    while (!segment.empty() && segment.front() == '@') segment.remove_prefix(1);
    const std::vector<Token> tokens = Tokens(segment);
    if (tokens.empty()) return;
    const std::string verb = ToUpperAscii(tokens[0].text);
    if (verb == "START") {
      size_t i = 1;
      for (; i < tokens.size() && !tokens[i].quoted && tokens[i].text.starts_with('/'); ++i) {
        const std::string option = ToUpperAscii(tokens[i].text);
        if (option == "/D" || option == "/NODE" || option == "/AFFINITY") ++i;
      }
      // The first quoted argument is the window's title.
      if (i < tokens.size() && tokens[i].quoted) ++i;
      if (i < tokens.size()) Invoke(tokens[i].text, segment, tokens[i].end, depth);
      return;
    }
    if (verb == "CALL") {
      if (tokens.size() > 1) Invoke(tokens[1].text, segment, tokens[1].end, depth);
      return;
    }
    if (!tokens[0].quoted &&
        std::find(kInternalCommands.begin(), kInternalCommands.end(), verb) != kInternalCommands.end())
      return;
    Invoke(tokens[0].text, segment, tokens[0].end, depth);
  }

  // Explorer's options ("/e,", "/root,", "/select,", "/n") and the folder.
  void ExplorerArgument(std::string_view arg) {
    size_t begin = 0;
    while (begin <= arg.size()) {
      size_t comma = arg.find(',', begin);
      if (comma == std::string_view::npos) comma = arg.size();
      const std::string_view part = Trim(arg.substr(begin, comma - begin));
      if (!part.empty() && part.front() != '/') Opens(part);
      begin = comma + 1;
    }
  }

 private:
  static bool HasScheme(std::string_view text) {
    const size_t colon = text.find(':');
    return colon != std::string_view::npos && colon > 1;
  }

  std::string root_;
  char separator_;
  std::string current_;
  CommandItems items_;
};

// The folder relative names of a link start from: its working folder when
// that is on the drive, the link's own folder when it has none; "" when
// its working folder is elsewhere.
std::string CurrentFolder(const ShellLink& link, std::string_view link_folder, std::string_view root) {
  if (link_folder.size() < root.size() || !EqualsUpper(link_folder.substr(0, root.size()), root))
    return std::string();
  if (link.working_folder.empty()) return std::string(link_folder);
  CommandReader probe(root, std::string(link_folder));
  std::string folder = probe.OnDrive(link.working_folder);
  if (folder.empty()) {
    // The root itself ("E:\") has no part of its own.
    const std::string_view working = Trim(link.working_folder);
    if (EqualsUpper(working, root) || EqualsUpper(working, root.substr(0, root.size() - 1)))
      return std::string(root);
    return std::string();
  }
  return folder + root.back();
}

}  // namespace

bool IsScriptOrProgramName(std::string_view name) {
  for (std::string_view ending : kScriptAndProgramEndings) {
    if (UpperEndsWith(name, ending)) return true;
  }
  return false;
}

WormShortcutVerdict JudgeShortcut(const ShellLink& link, std::string_view link_folder,
                                  std::string_view root, DriveKind drive) {
  WormShortcutVerdict verdict;
  if (drive != DriveKind::kRemovable || root.empty()) return verdict;
  std::string target = ShellLinkTarget(link);
  if (target.empty()) return verdict;
  CommandReader reader(root, CurrentFolder(link, link_folder, root));
  const Program program = ProgramOf(target);
  if (program == Program::kCmd || program == Program::kScriptHost || program == Program::kMshta ||
      program == Program::kRundll32) {
    reader.Invoke(target, link.arguments, 0, 0);
    verdict.items = reader.items();
    verdict.worm = !verdict.items.started.empty();
    return verdict;
  }
  // A program of the drive itself, given a script or program of the drive.
  const std::string own = reader.OnDrive(target);
  if (own.empty() || !IsScriptOrProgramName(own)) return verdict;
  for (const Token& arg : Tokens(link.arguments)) {
    const std::string path = reader.OnDrive(arg.text);
    if (!path.empty() && IsScriptOrProgramName(path)) reader.Runs(path);
  }
  if (reader.items().started.empty()) return verdict;
  verdict.worm = true;
  verdict.items.started.push_back(own);
  for (std::string& path : reader.items().started) AddOnce(verdict.items.started, std::move(path));
  return verdict;
}

CommandItems AutorunNames(std::string_view text, std::string_view root) {
  CommandReader reader(root, std::string(root));
  bool in_autorun = false;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(begin, end - begin));
    begin = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      in_autorun = UpperContains(line, "[AUTORUN");
      continue;
    }
    const size_t equals = line.find('=');
    if (!in_autorun || equals == std::string_view::npos) continue;
    const std::string key = ToUpperAscii(Trim(line.substr(0, equals)));
    if (key != "OPEN" && key != "SHELLEXECUTE" &&
        !(key.starts_with("SHELL\\") && key.ends_with("\\COMMAND")))
      continue;
    const std::string_view command = Trim(line.substr(equals + 1));
    const std::vector<Token> tokens = Tokens(command);
    if (!tokens.empty()) reader.Invoke(tokens[0].text, command, tokens[0].end, 0);
  }
  return reader.items();
}

}  // namespace karvo
