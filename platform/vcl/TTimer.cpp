/*
 * Drives a child QTimer from two settings, the enabled flag and the interval; each setter stores
 * its value and lets Update decide whether the timer runs.
 */
#include "platform/vcl/TTimer.h"

#include <QTimer>
#include <QVariant>

TTimer::TTimer(QObject* parent, int interval, bool enabled)
    : QObject(parent), timer_(new QTimer(this)), enabled_(enabled) {
    // Coarse timers may fire 5 % early: a 3 s one-shot would end its text 150 ms too soon.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(interval);
    connect(timer_, &QTimer::timeout, this, [this] { emit OnTimer(); });
    Update(false);
}

TTimer* TTimer::FromResource(QObject* window, const char* name) {
    const QString prefix = QString::fromLatin1(name);
    // The properties are read once, here, so they must be set on the window beforehand.
    const QVariant interval = window->property((prefix + ".Interval").toLatin1().constData());
    const QVariant enabled = window->property((prefix + ".Enabled").toLatin1().constData());
    auto* timer = new TTimer(window, interval.isValid() ? interval.toInt() : 1000,
                             enabled.isValid() ? enabled.toBool() : true);
    timer->setObjectName(prefix);
    return timer;
}

void TTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    Update(false);
}

int TTimer::Interval() const {
    return timer_->interval();
}

void TTimer::setInterval(int ms) {
    timer_->setInterval(ms);
    Update(true);
}

void TTimer::Update(bool restart) {
    // A QTimer with interval 0 would fire on every pass of the event loop, so it is stopped;
    // enabled_ stays true, and a later positive interval starts it.
    if (!enabled_ || timer_->interval() <= 0)
        timer_->stop();
    else if (restart || !timer_->isActive())
        timer_->start();
}
