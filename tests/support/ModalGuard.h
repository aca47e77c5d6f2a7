// A bound on a modal showing in a test: a window that its own close left up is closed after a while,
// so that the test fails instead of hanging.
#pragma once

#include "platform/vcl/TForm.h"

#include <QTimer>

class TrapGuard {
public:
    explicit TrapGuard(TForm* window, int ms = 3000) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, window, [this, window] {
            trapped_ = true;
            window->Close();
        });
        timer_.start(ms);
    }
    bool Trapped() const { return trapped_; }

private:
    QTimer timer_;
    bool trapped_ = false;
};
