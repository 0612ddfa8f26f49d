/*
 * Writes an nlohmann ordered_json value as indented settings text. write recurses through objects
 * and arrays, appending to one shared output string and indenting by depth. It hands every scalar
 * except reals to the library's compact dump. Reals go through format_real, which takes the
 * shortest round-trip scientific digits from std::to_chars and lays them out again as plain
 * decimal or exponent text. to_settings_text starts the recursion at depth zero.
 */
#include "config/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace korvane {
namespace {

void write(const nlohmann::ordered_json& value, int depth, std::string& out) {
    using value_t = nlohmann::ordered_json::value_t;
    // Two spaces per level: a member of a top-level object (depth 0) is written at level 1, so 2
    // spaces; one nested a level deeper gets 4.
    const auto indent = [&](int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); };
    switch (value.type()) {
    case value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            // The separator goes before every member but the first, so the last member has no
            // trailing comma and the closing brace sits on its own line at the parent's depth.
            if (!first)
                out += ",\n";
            first = false;
            indent(depth + 1);
            // Dumping the key as a JSON string lets the library add the quotes and escapes;
            // ensure_ascii false keeps non-ASCII characters as themselves.
            out += nlohmann::ordered_json(key).dump(-1, ' ', false);
            out += ": ";
            write(member, depth + 1, out);
        }
        out += '\n';
        indent(depth);
        out += '}';
        return;
    }
    case value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ",\n";
            first = false;
            indent(depth + 1);
            write(element, depth + 1, out);
        }
        out += '\n';
        indent(depth);
        out += ']';
        return;
    }
    // Only number_float comes here; integers fall to the default dump and so get no ".0".
    case value_t::number_float:
        out += format_real(value.get<double>());
        return;
    default:
        out += value.dump(-1, ' ', false);
        return;
    }
}

} // namespace

std::string format_real(double value) {
    // JSON has no NaN or infinity; null keeps the file readable.
    if (!std::isfinite(value))
        return "null";
    // Shortest round-trip digits from to_chars, laid out the way JSON readers and people expect:
    // plain decimal for exponents -4..15, scientific outside, a ".0" on whole numbers.
    char buffer[64];
    // Scientific format with no precision gives the shortest digits that round-trip, e.g. 30.0
    // gives "3e+01".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e_pos = sci.find('e');
    std::string_view mantissa = sci.substr(0, e_pos);
    // The exponent text after 'e' keeps its sign, e.g. "+01" parses to 1.
    const int exponent = std::stoi(std::string(sci.substr(e_pos + 1)));
    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    // The point is dropped, so a mantissa of "1.25" becomes the digits "125".
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    // Outside -4..15 the exponent form is kept, with at least two exponent digits: 1e16 gives
    // "1e+16" and 1e-7 gives "1e-07".
    if (exponent < -4 || exponent >= 16) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp;
    }
    // Worked cases: "3e+01" gives point 2 and digits "3", so "30.0"; "1.25e-02" gives point -1, so
    // "0.0125"; "1.25e+00" gives point 1, so "1.25".
    const int point = exponent + 1; // digits before the decimal point
    std::string out;
    if (point <= 0) {
        out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
    } else {
        out = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    }
    return sign + out;
}

std::string to_settings_text(const nlohmann::ordered_json& value) {
    std::string out;
    write(value, 0, out);
    return out;
}

} // namespace korvane
