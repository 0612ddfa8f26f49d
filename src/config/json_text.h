#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace korvane {

// The settings file's JSON text: two-space indent, ": " after keys, "{}" and "[]" for empty
// containers, non-ASCII characters as themselves, keys in document order, no final line end.
// Real numbers are written in their shortest round-trip form and always read back as reals
// ("30.0", "1e+16", "1e-07").
std::string to_settings_text(const nlohmann::ordered_json& value);

// The shortest text that reads back as the same double, in the form above.
std::string format_real(double value);

} // namespace korvane
