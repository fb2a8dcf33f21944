// The embedded-pattern test: a text (a chunk of a file) names a threat when,
// for some delimiter d, the text between the first two d's is not empty and
// the bytes written in hexadecimal before the first d occur in the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "detect/delimiter_lists.h"
#include "detect/file_content.h"

namespace karvo {

// The slot's name: the text between the first and second occurrence of
// `delimiter` (empty when it occurs fewer than two times), provided the
// prefix before the first occurrence, converted from hexadecimal, occurs in
// `file` (an empty prefix always does). Otherwise, and for an empty
// delimiter, the empty text.
std::string EmbeddedNameForSlot(std::span<const uint8_t> file, std::string_view text,
                                std::string_view delimiter);

// The name of the first slot of `slots` that yields one, or the empty text.
std::string FindEmbeddedPatternIn(std::span<const uint8_t> file, std::string_view text,
                                  const DelimiterList& slots);

// The content checks' form of the test. The plain test takes whatever text
// comes before the delimiter: an empty prefix always occurs, and letters
// read as zero bytes, which most binary files hold, so it names nearly every
// file that is not plain text (random bytes, programs' data, test files one
// byte off a signature). Here a slot counts only when its prefix is written
// as a hexadecimal byte run - nothing but hexadecimal digits, an even number
// of them, at least kMinEmbeddedPatternBytes bytes - that the file holds;
// the name is still the text between the first two delimiters.
inline constexpr size_t kMinEmbeddedPatternBytes = 2;

// True when the text is such a byte run.
bool IsHexByteRun(std::string_view text);

// Whether any slot of any list can give the text a byte run: only when the
// text starts with at least 2 * kMinEmbeddedPatternBytes hexadecimal
// digits (a prefix is the text before a delimiter). Most texts do not, and
// their delimiter lists need not be made.
bool MayHoldHexByteRun(std::string_view text);

// The name of the first slot of `slots` that yields one, or the empty text.
// The file is read only when a slot's prefix is a byte run (most texts have
// none); a missing, unreadable or oversized file matches nothing.
std::string FindEmbeddedHexPattern(const std::string& path, std::string_view text,
                                   const DelimiterList& slots);
// The same over the file in memory.
std::string FindEmbeddedHexPatternIn(std::span<const uint8_t> file, std::string_view text,
                                     const DelimiterList& slots);
// The same over the bytes a file's one read holds: a file not held whole
// (missing, unreadable, over kMaxHeuristicFileSize) matches nothing.
std::string FindEmbeddedHexPatternIn(const FileContent& file, std::string_view text,
                                     const DelimiterList& slots);
// Whether some slot's prefix is a byte run, so that the test must search
// the whole file.
bool HasEmbeddedHexCandidate(std::string_view text, const DelimiterList& slots);

// FindEmbeddedPatternIn on the file at `path`, read once for all slots.
std::string FindEmbeddedPattern(const std::string& path, std::string_view text,
                                const DelimiterList& slots);
// The same over the bytes a file's one read holds; a file not held whole
// matches nothing.
std::string FindEmbeddedPatternIn(const FileContent& file, std::string_view text,
                                  const DelimiterList& slots);

}  // namespace karvo
