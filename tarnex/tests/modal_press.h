#pragma once
// Presses a button of a modal window through the Qt view, as a user taps it.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

// Presses a button of the modal window that comes up while fn runs; what the window shows
// then is handed to look first.
struct ModalPress {
    QString button;
    std::function<void(QWidget*)> look;
    bool pressed = false;
    void run(const std::function<void()>& fn) {
        QTimer probe;
        probe.setInterval(20);
        const auto start = std::chrono::steady_clock::now();
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget* win = QApplication::activeModalWidget();
            if (!win || pressed) {
                if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60) && win)
                    win->close();
                return;
            }
            for (QPushButton* b : win->findChildren<QPushButton*>()) {
                if (!b->isVisible() || b->text() != button) continue;
                if (look) look(win);
                pressed = true;
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        });
        probe.start();
        fn();
        probe.stop();
    }
};
