/*
 * Implements the dialogs as local, ownerless, application-modal widgets run with exec() and
 * flagged to stay on top. The four message-box kinds share show_box, which turns the result of
 * exec() back into a standard button.
 */
#include "main_window/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace korvane {
namespace {

// Boxes have no owner of their own; the stays-on-top flag keeps them above the lock window.
QMessageBox::StandardButton show_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(Qt::ApplicationModal);
    box.raise();
    box.activateWindow();
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void QtDialogs::information(const QString& title, const QString& text) {
    show_box(QMessageBox::Information, title, text, QMessageBox::Ok);
}

void QtDialogs::warning(const QString& title, const QString& text) {
    show_box(QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void QtDialogs::error(const QString& title, const QString& text) {
    show_box(QMessageBox::Critical, title, text, QMessageBox::Ok);
}

bool QtDialogs::question(const QString& title, const QString& text) {
    // Any result other than Yes gives false.
    return show_box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::open_file(const QString& title, const QString& filter) {
    QFileDialog chooser(nullptr, title, QString(), filter);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Cancelling, or accepting with nothing selected, gives an empty text. Otherwise the first
    // selected file is returned, which in ExistingFile mode is the only one.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

} // namespace korvane
