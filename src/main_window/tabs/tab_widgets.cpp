/*
 * Shared helpers the settings tabs use to build uniform widgets: Arial fonts, entries sized in
 * characters, labels on the settings background, widgets wrapped in fixed margins, grids inside
 * groups, and stored JSON shown as text. Each helper creates or adjusts one Qt object for the
 * caller to place.
 */
#include "main_window/tabs/tab_widgets.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace korvane {

QFont arial(int points, bool bold) {
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

void preload_settings_fonts() {
    const QFont fonts[] = {QApplication::font(),
                           arial(8),
                           arial(9),
                           arial(11),
                           arial(12),
                           arial(16, true),
                           arial(18, true),
                           QFont(QStringLiteral("Consolas"), 10)};
    // Measuring one sample with Latin letters, Chinese characters and digits makes each font
    // resolve its faces for both scripts. The width itself is thrown away.
    for (const QFont& font : fonts)
        QFontMetrics(font).horizontalAdvance(QStringLiteral("时间设置 Orlisk 0123"));
}

void set_width_in_chars(QLineEdit* entry, int chars) {
    const QFontMetrics metrics(entry->font());
    const QMargins margins = entry->textMargins();
    // 2 pixels each side is the line edit's own inner text margin.
    const int text_width =
        metrics.horizontalAdvance(QLatin1Char('0')) * chars + margins.left() + margins.right() + 4;
    QStyleOptionFrame option;
    option.initFrom(entry);
    // The frame width goes into the option so that sizeFromContents adds the style's frame around
    // the text width.
    option.lineWidth = entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, entry);
    const QSize size = entry->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                        QSize(text_width, metrics.height()), entry);
    // Only the width is fixed; the height stays under the layout's control.
    entry->setFixedWidth(size.width());
}

QLabel* plain_label(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, settings_background);
    label->setPalette(palette);
    return label;
}

void add_with_margins(QBoxLayout* layout, QWidget* widget, const QMargins& margins, Qt::Alignment alignment,
                      int stretch) {
    // A holder layout per widget carries the margins, and the stretch is set on both the widget
    // and the holder so the extra space reaches the widget.
    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(margins);
    holder->setSpacing(0);
    holder->addWidget(widget, stretch, alignment);
    layout->addLayout(holder, stretch);
}

QString json_text(const Json& value) {
    // Strings are taken as they are because dump would wrap them in quotes. Other values use their
    // JSON text, for example 5 becomes "5" and true becomes "true".
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

QGridLayout* group_grid(QGroupBox* group) {
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(25, 25, 25, 25);
    grid->setSpacing(10);
    // Column 2 stays empty and takes all spare width, so columns 0 and 1 keep their natural widths
    // at the left.
    grid->setColumnStretch(2, 1);
    return grid;
}

} // namespace korvane
