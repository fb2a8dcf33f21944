// The embedded-pattern test: a text (a chunk of a file) names a threat when,
// for some delimiter d, the text between the first two d's is not empty and
// the bytes written in hexadecimal before the first d occur in the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/file_bytes.h"
#include "detect/delimiter_lists.h"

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

// The whole file the test searches. False for a missing, unreadable or
// oversized (kMaxHeuristicFileSize) file: such a file matches nothing.
bool ReadFileForPatternSearch(const std::string& path, Bytes& file);

// FindEmbeddedPatternIn on the file at `path`, read once for all slots.
std::string FindEmbeddedPattern(const std::string& path, std::string_view text,
                                const DelimiterList& slots);

}  // namespace karvo
