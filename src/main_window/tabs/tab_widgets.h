#pragma once

#include "config/config_manager.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>
#include <Qt>

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace korvane {

// Small building blocks shared by the settings tabs.

inline const QColor settings_background{0xf0, 0xf0, 0xf0};

QFont arial(int points, bool bold = false);

// Loads every font the settings window is built with (its default font and the named ones), for
// Latin and Chinese text alike. Matching a font through fontconfig and opening its faces is a good
// part of building the window; the program does it while the settings file's key is derived on
// another core and the UI thread would otherwise wait. Only a matter of time: the window loads
// whatever is not loaded yet itself.
void preload_settings_fonts();

// Widens a text entry to hold `chars` average characters of its font, plus its frame.
void set_width_in_chars(QLineEdit* entry, int chars);

// A plain label on the settings background, lines aligned left.
QLabel* plain_label(const QString& text, const QFont& font, QWidget* parent = nullptr);

// Adds a widget to a box layout with fixed space around it. The layouts of the tabs have no
// spacing of their own, so the spaces of neighbours add up.
void add_with_margins(QBoxLayout* layout, QWidget* widget, const QMargins& margins,
                      Qt::Alignment alignment = {}, int stretch = 0);

// The grid inside a labelled group: 20 pixels of inner margin plus 5 around every cell.
QGridLayout* group_grid(QGroupBox* group);

// A stored value as an entry shows it: a text as itself, any other value in its JSON form.
QString json_text(const Json& value);

} // namespace korvane
