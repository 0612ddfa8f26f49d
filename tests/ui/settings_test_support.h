#pragma once

#include "support/fake_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

namespace korvane::test {

// Types text key by key; unlike QTest::keyClicks it carries any character, not only Latin-1.
inline void type_text(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces an entry's text as a user does: select all, delete, type.
inline void retype(QLineEdit* entry, const QString& text) {
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_Delete);
    type_text(entry, text);
}

// A wheel rotation over `target` at `pos`, delivered as the window system delivers it:
// spontaneous, so a widget that ignores it hands it on to its parents.
inline void wheel(QWidget* target, QPoint pos, int delta) {
    QWheelEvent event(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

// The boxes shown so far, as "kind: title / text".
inline std::vector<std::string> boxes(const FakeDialogs& dialogs) {
    std::vector<std::string> out;
    for (const FakeDialogs::Call& call : dialogs.calls)
        out.push_back((call.kind + QStringLiteral(": ") + call.title + QStringLiteral(" / ") + call.text)
                          .toStdString());
    return out;
}

} // namespace korvane::test
