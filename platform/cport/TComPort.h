// TComPort: the serial line to the device.
//
// Error contract: every failure is an EComPort exception, thrown from the call that failed and
// built at that moment (the operating system's reason and error number are captured right at the
// failing call, not later). Open() throws the open error; WriteText() throws the write error when the
// port is closed, the write is refused or it does not complete within WriteTotalConstant +
// WriteTotalMultiplier per character; ReadText() throws the read error on a closed port. Nothing is
// retried.
//
// Receive events: OnRxChar(Count) runs only from the event loop, never inside a write: the line's
// readiness is queued (one pending call at a time) and Count is what is waiting when that call runs,
// never 0.
//
// A line that goes away (adapter unplugged, peer closed) closes the port once and is told once, by
// OnLineLost from the event loop; nothing spins. From the moment the loss is known every write fails
// with one and the same lost-line error (LineLostError()), the write that met the loss included.
//
// Port names stay "COM1", "COM2", ...; the resolver turns them into devices: /dev/comN where such a
// link exists (a udev rule can give any adapter that name), otherwise /dev/ttyS(N-1).
#pragma once

#include <QObject>
#include <QSerialPort>

#include <functional>
#include <stdexcept>
#include <string>

class EComPort : public std::runtime_error {
public:
    enum class Operation { Open, Write, Read };
    enum class Cause { NoSuchDevice, PermissionDenied, Busy, NotOpen, TimedOut, LineLost, Other };

    EComPort(Operation operation, Cause cause, std::string port, std::string device, std::string reason,
             int osError);

    Operation operation;
    Cause cause;
    std::string port;
    std::string device;
    std::string reason;
    int osError; // 0 where the operating system gave none

private:
    static std::string Compose(Operation operation, Cause cause, const std::string& port,
                               const std::string& device, const std::string& reason, int osError);
};

enum TBaudRate { br9600 = 9600, br19200 = 19200, br38400 = 38400, br57600 = 57600, br115200 = 115200 };
enum TDataBits { dbFive = 5, dbSix = 6, dbSeven = 7, dbEight = 8 };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TDTRFlowControl { dtrDisable, dtrEnable, dtrHandshake };
enum TRTSFlowControl { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };

struct TComFlowControl {
    bool OutCTSFlow = false;
    bool OutDSRFlow = false;
    TDTRFlowControl ControlDTR = dtrDisable;
    TRTSFlowControl ControlRTS = rtsDisable;
    bool XonXoffOut = false;
    bool XonXoffIn = false;
};

struct TComTimeouts {
    int ReadInterval = -1; // reads return at once with what has arrived
    int ReadTotalMultiplier = 0;
    int ReadTotalConstant = 0;
    int WriteTotalMultiplier = 100;
    int WriteTotalConstant = 1000;
};

struct TComBuffer {
    int InputSize = 1024;
    int OutputSize = 1024;
};

class TComPort : public QObject {
    Q_OBJECT
public:
    using Resolver = std::function<std::string(const std::string& portName)>;

    explicit TComPort(QObject* parent = nullptr);
    ~TComPort() override;

    // Line settings, taken at the next Open().
    TBaudRate BaudRate = br9600;
    TDataBits DataBits = dbEight;
    TParityBits Parity = prNone;
    TStopBits StopBits = sbOneStopBit;
    TComFlowControl FlowControl;
    TComBuffer Buffer;
    TComTimeouts Timeouts;

    std::string Port() const { return port_; }
    // A name equal to the current one does nothing. Another name is stored; an open port is closed
    // and opened again under it (which may throw the open error; the port then stays closed).
    void setPort(const std::string& name);

    void Open();
    void Close();
    bool Connected() const;

    // Blocking write of the whole string; returns the count written.
    int WriteText(const std::string& text);
    // Up to `count` characters already received, in arrival order; returns at once.
    int ReadText(std::string& text, int count);

    // The error of a write on a line that went away: names the lost line and says how to reconnect.
    EComPort LineLostError() const;

    // The device that a port name reaches.
    static std::string ResolvePortName(const std::string& portName);
    // Replaces the resolver (tests point the port names at pseudo-terminals); empty restores it.
    static void SetResolver(Resolver resolver);

signals:
    void OnRxChar(int count);
    // After each completed write, with what it wrote.
    void OnTxText(const std::string& text);
    // The line went away and the port is closed. `reported`: a write has already raised
    // LineLostError() for this loss, so the user has been told.
    void OnLineLost(bool reported);

private:
    // One write(2) of the text to the device; the count it took (0 on a full buffer or a failure).
    std::size_t WriteNow(const std::string& text);
    void QueueRx();
    void DeliverRx();
    void NoticeLoss();
    [[noreturn]] void ThrowLineLost();
    void LineLost();
    [[noreturn]] void ThrowOpen(EComPort::Cause cause, const std::string& reason, int osError);

    QSerialPort serial_;
    std::string port_ = "COM1";
    std::string device_;
    bool rxQueued_ = false;
    bool lineLost_ = false;
    bool lossReported_ = false;
    bool lossTold_ = false;
};
