#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLatin1Char>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace korvane::lock_style {

// The dark palette shared by the lock screen and the lock warning.
inline const QString background = QStringLiteral("#1a1a2e");
inline const QString accent = QStringLiteral("#4ecca3");
inline const QString text = QStringLiteral("#ffffff");
inline const QString secondary_text = QStringLiteral("#a8a8a8");

inline QFont arial(int points, bool bold = false) {
    QFont font(QStringLiteral("Arial"), points, bold ? QFont::Bold : QFont::Normal);
    // Where Arial is missing the fallback should at least be a sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

inline QFont consolas(int points) {
    QFont font(QStringLiteral("Consolas"), points);
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Widths in characters and heights in lines, measured on the font's "0" and line spacing.
inline int chars_wide(const QFont& font, int chars) {
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars;
}
inline int lines_high(const QFont& font, int lines) {
    return QFontMetrics(font).lineSpacing() * lines;
}

// Fills `widget`'s background with `colour`.
inline void fill_background(QWidget& widget, const QString& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(colour));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

inline QString label_style(const QString& colour) {
    return QStringLiteral("QLabel { color: %1; background: transparent; }").arg(colour);
}

// A flat button: no relief, one colour, the text on it in another.
inline QString flat_button_style(const QString& text_colour, const QString& background_colour) {
    return QStringLiteral("QPushButton { color: %1; background-color: %2; border: none; padding: 0; }")
        .arg(text_colour, background_colour);
}

} // namespace korvane::lock_style
