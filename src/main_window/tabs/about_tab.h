#pragma once

#include <QObject>

class QTabWidget;

namespace korvane {

class ScrollPanel;

// The tab "关于我": fixed information about the product. Reads and changes no setting.
class AboutTab final : public QObject {
    Q_OBJECT
public:
    // Builds the tab and adds it to `tabs`.
    explicit AboutTab(QTabWidget* tabs);

    ScrollPanel& scroll_panel() const { return *scroll_panel_; }

private:
    void setup_about_tab(QTabWidget* tabs);

    ScrollPanel* scroll_panel_ = nullptr;
};

} // namespace korvane
