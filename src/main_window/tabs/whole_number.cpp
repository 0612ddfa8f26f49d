/*
 * Parses the whole numbers typed in the settings entries by walking code points. It trims Unicode
 * white space, takes at most one sign, then adds up decimal digits that may have single
 * underscores between them, and rejects any other character.
 */
#include "main_window/tabs/whole_number.h"

#include <QChar>
#include <QList>
#include <limits>

namespace korvane {
namespace {

// Category Nd only: digitValue alone also answers for superscripts and other numerals.
bool is_decimal_digit(char32_t c) {
    return QChar::isDigit(c) && QChar::digitValue(c) >= 0;
}

} // namespace

std::optional<int> parse_whole_number(const QString& text) {
    // Converting to UCS-4 makes every code point one element, so digits outside the basic plane
    // are checked and valued as single characters.
    const QList<uint> points = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = points.size();
    while (begin < end && QChar::isSpace(char32_t(points[begin])))
        ++begin;
    while (end > begin && QChar::isSpace(char32_t(points[end - 1])))
        --end;

    bool negative = false;
    if (begin < end && (points[begin] == u'+' || points[begin] == u'-')) {
        negative = points[begin] == u'-';
        ++begin;
    }

    // The limit is INT_MAX + 1 so that "-2147483648" still fits; the check after negation rejects
    // "+2147483648".
    constexpr long long limit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long value = 0;
    bool after_digit = false;
    for (qsizetype i = begin; i < end; ++i) {
        const char32_t c = points[i];
        // "1_000" is accepted. "_1" and "1__0" fail here, because no digit comes right before the
        // underscore.
        if (c == u'_') {
            if (!after_digit)
                return std::nullopt;
            after_digit = false;
            continue;
        }
        if (!is_decimal_digit(c))
            return std::nullopt;
        value = value * 10 + QChar::digitValue(c);
        // Stopping as soon as the limit is passed keeps a long run of digits from overflowing the
        // long long.
        if (value > limit)
            return std::nullopt;
        after_digit = true;
    }
    if (!after_digit) // empty, a sign alone, or a trailing underscore
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace korvane
