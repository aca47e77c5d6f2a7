// TTimer: a periodic timer. Enabling a running timer does nothing (its interval does not restart);
// changing the interval of a running timer starts the interval anew; interval 0 never fires.
#pragma once

#include <QObject>

class QTimer;

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr, int interval = 1000, bool enabled = true);
    // A timer of a window, with the settings its resource gives as the window's properties
    // "<name>.Interval" and "<name>.Enabled" (the component's defaults, 1000 ms and enabled, otherwise).
    static TTimer* FromResource(QObject* window, const char* name);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int Interval() const;
    void setInterval(int ms);

signals:
    void OnTimer();

private:
    void Update(bool restart);
    QTimer* timer_;
    bool enabled_;
};
