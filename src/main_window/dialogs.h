#pragma once

#include <QString>

class QWidget;

namespace korvane {

// The standard message boxes and the file chooser. The real one keeps every box above the
// top-most lock window; tests record the calls and answer from a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void information(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    // A yes/no question; true for yes.
    virtual bool question(const QString& title, const QString& text) = 0;
    // An open-file chooser; the chosen path, or an empty text when cancelled.
    virtual QString open_file(const QString& title, const QString& filter) = 0;
};

class QtDialogs final : public Dialogs {
public:
    void information(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    bool question(const QString& title, const QString& text) override;
    QString open_file(const QString& title, const QString& filter) override;
};

} // namespace korvane
