// The floor bench/run.sh measures Korvane against: the least a Qt Widgets program with the same
// shape costs — a hidden window with six empty tabs and a tray icon, then idle. It prints
// "floor ready" once built, as Korvane logs "主窗口初始化完成".
// Usage: korvane_floor ICON [--shown]
//   --shown: the window full-screen with a clock label that changes every second, as the lock's does
#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    auto* tabs = new QTabWidget(&window);
    // Korvane's own tab titles: Chinese text makes Qt load a CJK font, for the floor as for us.
    for (const char* title : {"时间设置", "密码设置", "使用统计", "白名单应用", "系统设置", "关于我"})
        tabs->addTab(new QWidget, QString::fromUtf8(title));
    (new QVBoxLayout(&window))->addWidget(tabs);
    window.resize(900, 700);

    // The same icon file Korvane reads, so both pay for the same image decoding.
    QSystemTrayIcon tray(QIcon(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString()));
    tray.setToolTip(QStringLiteral("floor"));
    tray.show();

    if (argc > 2 && std::strcmp(argv[2], "--shown") == 0) {
        auto* clock = new QLabel(&window);
        QFont font = clock->font();
        font.setPointSize(48);
        clock->setFont(font);
        clock->setAlignment(Qt::AlignCenter);
        static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, clock);
        auto* tick = new QTimer(&window);
        QObject::connect(tick, &QTimer::timeout, clock, [clock] {
            clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        });
        tick->start(1000);
        window.showFullScreen();
    }

    std::printf("floor ready\n");
    std::fflush(stdout);
    return app.exec();
}
