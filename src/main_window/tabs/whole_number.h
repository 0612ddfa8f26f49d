#pragma once

#include <QString>
#include <optional>

namespace korvane {

// Reads a whole decimal number the way the settings entries accept one: Unicode white space
// around it, one leading sign, any Unicode decimal digits with single underscores between them.
// Nothing for any other text, and for a number outside the range of int.
std::optional<int> parse_whole_number(const QString& text);

} // namespace korvane
