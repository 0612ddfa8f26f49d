#pragma once

#include <QObject>

class QEvent;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace korvane {

// A scrollable tab page: a frameless scroll area showing an inner panel (background "#f0f0f0")
// kept at its natural size in the top-left corner, with a vertical scroll bar. The wheel scrolls
// by whole notches: the integer part of -delta/120 units, a unit being a tenth of the visible
// height. Which widgets react to the wheel is chosen by the tab.
class ScrollPanel final : public QObject {
    Q_OBJECT
public:
    // Builds the scroll area into `page`, which must have no layout yet. The wheel reaches the
    // surface and the inner panel's own background only.
    explicit ScrollPanel(QWidget* page);

    QScrollArea* scroll_area() const { return scroll_area_; }
    QWidget* inner() const { return inner_; }
    // The inner panel's layout: top to bottom, no spacing of its own.
    QVBoxLayout* layout() const { return layout_; }

    // From now on every widget inside the inner panel, at any depth, scrolls the view as well.
    // Widgets added afterwards are not reached.
    void attach_wheel_to_contents();

    // Units a wheel rotation scrolls: positive down, truncated toward zero.
    static int wheel_units(int delta) { return -delta / 120; }
    // Pixels of one unit at the present size of the surface.
    int unit() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scroll_units(int units);

    QScrollArea* scroll_area_ = nullptr;
    QWidget* inner_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    bool contents_scroll_ = false;
};

} // namespace korvane
