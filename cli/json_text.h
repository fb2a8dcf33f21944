// JSON string literals for the scanner's report.
#pragma once

#include <string>
#include <string_view>

namespace karvo::cli {

// `text` as a quoted JSON string. Quotes, backslashes and control
// characters are escaped; well-formed UTF-8 passes as it is. Paths are
// bytes, not always UTF-8 (Windows code pages, Linux names): every byte that
// is not part of a well-formed UTF-8 sequence is written as \u00XX (read as
// Latin-1), so the document stays valid JSON.
std::string JsonQuote(std::string_view text);

}  // namespace karvo::cli
