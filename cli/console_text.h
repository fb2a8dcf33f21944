// The console scanner's text in and out. Text inside is UTF-8. On Windows
// the command line is read in UTF-16 (GetCommandLineW) and text goes to a
// console with WriteConsoleW, so any name shows as it is; redirected output
// gets the UTF-8 bytes. Elsewhere both pass as they are.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace karvo::cli {

// The program's arguments (without the program name), in UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// argc/argv with the arguments in UTF-8, for tools written against main's
// parameters (argv[0] stays as the system gave it).
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;  // ends with a null pointer, as argv does
};

// Writes `text` to stdout or stderr.
void WriteText(std::FILE* stream, std::string_view text);

// The folder of the running program, in UTF-8 ("." when unknown).
std::string ProgramFolder(const char* argv0);

bool IsTerminal(std::FILE* stream);

}  // namespace karvo::cli
