#include "main_window/tabs/scroll_panel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace korvane {

ScrollPanel::ScrollPanel(QWidget* page) : QObject(page) {
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);

    scroll_area_ = new QScrollArea(page);
    scroll_area_->setFrameShape(QFrame::NoFrame);
    scroll_area_->setFocusPolicy(Qt::NoFocus);
    scroll_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The panel keeps its natural size; the scroll area then tracks its bounding box itself
    // each time rows are added or removed.
    scroll_area_->setWidgetResizable(false);
    scroll_area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    page_layout->addWidget(scroll_area_);

    inner_ = new QWidget;
    inner_->setAutoFillBackground(true);
    QPalette palette = inner_->palette();
    palette.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    inner_->setPalette(palette);
    layout_ = new QVBoxLayout(inner_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    scroll_area_->setWidget(inner_);

    scroll_area_->viewport()->installEventFilter(this);
    inner_->installEventFilter(this);
}

void ScrollPanel::attach_wheel_to_contents() {
    contents_scroll_ = true;
    for (QWidget* child : inner_->findChildren<QWidget*>())
        child->installEventFilter(this);
}

int ScrollPanel::unit() const {
    return std::max(1, scroll_area_->viewport()->height() / 10);
}

void ScrollPanel::scroll_units(int units) {
    QScrollBar* bar = scroll_area_->verticalScrollBar();
    bar->setValue(bar->value() + units * unit());
}

bool ScrollPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // A wheel event that a child ignored climbs to the panel; unless the contents take part,
    // only the panel's own background scrolls, and nothing above it sees the event.
    wheel->accept();
    if (watched == inner_ && !contents_scroll_ && inner_->childAt(wheel->position().toPoint()) != nullptr)
        return true;
    scroll_units(wheel_units(wheel->angleDelta().y()));
    return true;
}

} // namespace korvane
