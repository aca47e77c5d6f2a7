#include "platform/cport/TComPort.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

TComPort::Resolver g_resolver;

std::string DefaultResolve(const std::string& portName) {
    // "COMn": the udev link /dev/comn where one exists, else the n-th built-in UART.
    if (portName.size() > 3 && (portName.compare(0, 3, "COM") == 0 || portName.compare(0, 3, "com") == 0)) {
        const std::string digits = portName.substr(3);
        if (digits.find_first_not_of("0123456789") == std::string::npos) {
            const std::string link = "/dev/com" + digits;
            if (::access(link.c_str(), F_OK) == 0)
                return link;
            const int n = std::stoi(digits);
            if (n >= 1)
                return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    return portName;
}

bool HungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

const char* OperationText(EComPort::Operation op) {
    switch (op) {
    case EComPort::Operation::Open:
        return "megnyitása";
    case EComPort::Operation::Write:
        return "írása";
    case EComPort::Operation::Read:
        return "olvasása";
    }
    return "";
}

const char* Hint(EComPort::Cause cause) {
    switch (cause) {
    case EComPort::Cause::NoSuchDevice:
        return "Nincs ilyen eszköz: csatlakoztassa az átalakítót, vagy válassza a másik portot a "
               "Rendszer ablakban.";
    case EComPort::Cause::PermissionDenied:
        return "Nincs jogosultság: a felhasználónak a dialout csoport tagjának kell lennie "
               "(sudo usermod -aG dialout $USER, majd új bejelentkezés).";
    case EComPort::Cause::Busy:
        return "A portot egy másik program használja: zárja be azt a programot.";
    case EComPort::Cause::NotOpen:
        return "A port nincs megnyitva: a Rendszer ablak Letölt vagy Feltölt gombja megnyitja.";
    case EComPort::Cause::LineLost:
        return "A vonal megszakadt: csatlakoztassa újra az eszközt, majd a Rendszer ablak Letölt vagy "
               "Feltölt gombja megnyitja a portot.";
    case EComPort::Cause::TimedOut:
    case EComPort::Cause::Other:
        return "";
    }
    return "";
}

} // namespace

EComPort::EComPort(Operation op, Cause c, std::string portName, std::string dev, std::string why, int err)
    : std::runtime_error(Compose(op, c, portName, dev, why, err)), operation(op), cause(c),
      port(std::move(portName)), device(std::move(dev)), reason(std::move(why)), osError(err) {}

std::string EComPort::Compose(Operation op, Cause c, const std::string& portName, const std::string& dev,
                              const std::string& why, int err) {
    std::string text = "A(z) " + portName + " port " + OperationText(op) + " nem sikerült";
    if (!dev.empty())
        text += " (eszköz: " + dev + ")";
    text += ": " + why;
    if (err != 0)
        text += " (rendszerhiba " + std::to_string(err) + ")";
    text += ".";
    if (const std::string hint = Hint(c); !hint.empty())
        text += "\n" + hint;
    return text;
}

TComPort::TComPort(QObject* parent) : QObject(parent) {
    connect(&serial_, &QSerialPort::readyRead, this, &TComPort::QueueRx);
    connect(&serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // A hung-up terminal (peer closed) reads end-of-file, which Qt reports as a read error, and its
        // read notifier goes on firing until the port is closed. A read error on a live line is a
        // stale readiness (a write's wait took the bytes in first) and no reason to close.
        const bool gone = error == QSerialPort::ResourceError ||
                          (error == QSerialPort::ReadError && HungUp(static_cast<int>(serial_.handle())));
        if (gone)
            NoticeLoss();
    });
}

TComPort::~TComPort() {
    Close();
}

std::string TComPort::ResolvePortName(const std::string& portName) {
    return g_resolver ? g_resolver(portName) : DefaultResolve(portName);
}

void TComPort::SetResolver(Resolver resolver) {
    g_resolver = std::move(resolver);
}

bool TComPort::Connected() const {
    return serial_.isOpen();
}

void TComPort::setPort(const std::string& name) {
    if (name == port_)
        return;
    port_ = name;
    if (Connected()) {
        Close();
        Open();
    }
}

void TComPort::ThrowOpen(EComPort::Cause cause, const std::string& reason, int osError) {
    throw EComPort(EComPort::Operation::Open, cause, port_, device_, reason, osError);
}

void TComPort::Open() {
    if (Connected())
        return;
    device_ = ResolvePortName(port_);
    lineLost_ = false;
    lossReported_ = false;
    lossTold_ = false;

    // QSerialPort folds "no such file", "no access" and "locked by another program" into few error
    // kinds; asking the file system first tells the user which one it is.
    if (::access(device_.c_str(), F_OK) != 0) {
        const int err = errno;
        ThrowOpen(EComPort::Cause::NoSuchDevice, std::strerror(err), err);
    }
    if (::access(device_.c_str(), R_OK | W_OK) != 0) {
        const int err = errno;
        ThrowOpen(err == EACCES ? EComPort::Cause::PermissionDenied : EComPort::Cause::Other,
                  std::strerror(err), err);
    }

    serial_.setPortName(QString::fromStdString(device_));
    errno = 0;
    if (!serial_.open(QIODevice::ReadWrite)) {
        const int err = errno;
        const std::string why = serial_.errorString().toStdString();
        switch (serial_.error()) {
        case QSerialPort::DeviceNotFoundError:
            ThrowOpen(EComPort::Cause::NoSuchDevice, why, err);
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
            // The file is accessible, so the refusal is the lock (or exclusive mode) of another user.
            ThrowOpen(EComPort::Cause::Busy, "a port foglalt", err == EBUSY ? EBUSY : 0);
        default:
            ThrowOpen(EComPort::Cause::Other, why, err);
        }
    }

    const bool configured = serial_.setBaudRate(BaudRate) &&
                            serial_.setDataBits(static_cast<QSerialPort::DataBits>(DataBits)) &&
                            serial_.setParity(Parity == prNone   ? QSerialPort::NoParity
                                              : Parity == prOdd  ? QSerialPort::OddParity
                                              : Parity == prEven ? QSerialPort::EvenParity
                                              : Parity == prMark ? QSerialPort::MarkParity
                                                                 : QSerialPort::SpaceParity) &&
                            serial_.setStopBits(StopBits == sbOneStopBit    ? QSerialPort::OneStop
                                                : StopBits == sbTwoStopBits ? QSerialPort::TwoStop
                                                                            : QSerialPort::OneAndHalfStop) &&
                            serial_.setFlowControl(FlowControl.OutCTSFlow  ? QSerialPort::HardwareControl
                                                   : FlowControl.XonXoffIn ? QSerialPort::SoftwareControl
                                                                           : QSerialPort::NoFlowControl);
    if (!configured) {
        const int err = errno;
        const std::string why = serial_.errorString().toStdString();
        serial_.close();
        ThrowOpen(EComPort::Cause::Other, why, err);
    }
    // A pseudo-terminal has no modem lines and answers "unsupported" here; the line still works.
    if (FlowControl.ControlDTR != dtrHandshake)
        serial_.setDataTerminalReady(FlowControl.ControlDTR == dtrEnable);
    if (FlowControl.ControlRTS == rtsDisable || FlowControl.ControlRTS == rtsEnable)
        serial_.setRequestToSend(FlowControl.ControlRTS == rtsEnable);
    serial_.clearError();

    if (serial_.bytesAvailable() > 0)
        QueueRx();
}

void TComPort::Close() {
    rxQueued_ = false;
    if (serial_.isOpen())
        serial_.close();
}

EComPort TComPort::LineLostError() const {
    return EComPort(EComPort::Operation::Write, EComPort::Cause::LineLost, port_, device_,
                    "a port nincs megnyitva", 0);
}

void TComPort::ThrowLineLost() {
    lossReported_ = true;
    throw LineLostError();
}

std::size_t TComPort::WriteNow(const std::string& text) {
    const int fd = static_cast<int>(serial_.handle());
    ssize_t n;
    do
        n = ::write(fd, text.data(), text.size());
    while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

int TComPort::WriteText(const std::string& text) {
    // Also while the close is still on its way: the line will not come back under this handle.
    if (lineLost_)
        ThrowLineLost();
    if (!Connected())
        throw EComPort(EComPort::Operation::Write, EComPort::Cause::NotOpen, port_, device_,
                       "a port nincs megnyitva", 0);
    QDeadlineTimer deadline(Timeouts.WriteTotalConstant + static_cast<qint64>(Timeouts.WriteTotalMultiplier) *
                                                              static_cast<qint64>(text.size()));
    // Most writes are one character right after a pause, and QSerialPort would buffer it and poll the
    // line before writing it: with nothing of its own still queued, the text goes straight to the
    // device. What the device does not take at once (a full buffer, or a failure, which QSerialPort
    // then meets again and reports as it always has) goes through QSerialPort and the bounded wait.
    const std::size_t sent = serial_.bytesToWrite() == 0 ? WriteNow(text) : 0;
    if (sent < text.size()) {
        const qint64 rest = static_cast<qint64>(text.size() - sent);
        errno = 0;
        if (serial_.write(text.data() + sent, rest) != rest) {
            const int err = errno;
            throw EComPort(EComPort::Operation::Write, EComPort::Cause::Other, port_, device_,
                           serial_.errorString().toStdString(), err);
        }
    }
    while (serial_.bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !serial_.waitForBytesWritten(static_cast<int>(left))) {
            if (serial_.bytesToWrite() == 0)
                break;
            // A hung-up line shows here as whatever the wait met first (often a read of end-of-file,
            // whose text says nothing); the error handler has recognised the loss by then.
            if (lineLost_)
                ThrowLineLost();
            const int err = errno;
            const bool timedOut = deadline.hasExpired() || serial_.error() == QSerialPort::TimeoutError;
            const std::string why =
                timedOut ? "az írás nem fejeződött be időben" : serial_.errorString().toStdString();
            serial_.clear(QSerialPort::Output);
            throw EComPort(EComPort::Operation::Write,
                           timedOut ? EComPort::Cause::TimedOut : EComPort::Cause::Other, port_, device_, why,
                           timedOut ? 0 : err);
        }
    }
    emit OnTxText(text);
    return static_cast<int>(text.size());
}

int TComPort::ReadText(std::string& text, int count) {
    if (!Connected())
        throw EComPort(EComPort::Operation::Read, EComPort::Cause::NotOpen, port_, device_,
                       "a port nincs megnyitva", 0);
    const QByteArray data = serial_.read(count > 0 ? count : 0);
    text.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return static_cast<int>(data.size());
}

void TComPort::QueueRx() {
    if (rxQueued_)
        return;
    rxQueued_ = true;
    QMetaObject::invokeMethod(this, &TComPort::DeliverRx, Qt::QueuedConnection);
}

void TComPort::DeliverRx() {
    if (!rxQueued_)
        return;
    rxQueued_ = false;
    if (!Connected())
        return;
    const qint64 waiting = serial_.bytesAvailable();
    if (waiting <= 0)
        return;
    emit OnRxChar(static_cast<int>(waiting));
    // What the handler left (or what came while it ran, inside its own waits) comes in the next event.
    // A handler that reads nothing is not called again until more arrives.
    if (Connected()) {
        const qint64 left = serial_.bytesAvailable();
        if (left > 0 && left != waiting)
            QueueRx();
    }
}

void TComPort::NoticeLoss() {
    if (lineLost_)
        return;
    lineLost_ = true;
    // Not from inside QSerialPort's own call: close once the event loop is back.
    QMetaObject::invokeMethod(this, &TComPort::LineLost, Qt::QueuedConnection);
}

void TComPort::LineLost() {
    // A port opened again meanwhile is a new line; its own loss is told by its own call.
    if (!lineLost_ || lossTold_)
        return;
    lossTold_ = true;
    Close();
    emit OnLineLost(lossReported_);
}
