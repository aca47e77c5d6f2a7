/*
 * Puts a player on the private bus whose properties are fixed when it is made. The constructor
 * builds the property map, gives it to an answerer on a second thread, and only then connects,
 * registers the object and takes the bus name, so whoever sees the name finds the object already
 * there. The destructor leaves the bus first and ends the thread last.
 */
#include "tests/support/UrlOnlyPlayer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <QVariantMap>

namespace {

const QString PlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Answers the player's properties, read one by one or all at once; refuses everything else.
class PropertyAnswerer : public QDBusVirtualObject {
public:
    explicit PropertyAnswerer(QVariantMap properties) : properties_(std::move(properties)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // False tells Qt that the message was not handled here. Each method call below gets a
        // reply, if only an error, so that the caller need not wait for its timeout.
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QVariantList arguments = message.arguments();
        // Get and GetAll both name the interface asked about in their first argument; the test for
        // an empty list keeps at(0) within bounds.
        const bool ofThePlayer = message.path() == PlayerPath && message.interface() == Properties &&
                                 !arguments.isEmpty() && arguments.at(0).toString() == PlayerInterface;
        if (ofThePlayer && message.member() == QLatin1String("GetAll")) {
            connection.send(message.createReply(QVariant::fromValue(properties_)));
            return true;
        }
        if (ofThePlayer && message.member() == QLatin1String("Get") && arguments.size() > 1 &&
            properties_.contains(arguments.at(1).toString())) {
            const QVariant value = properties_.value(arguments.at(1).toString());
            // Get must answer with a D-Bus variant, hence the wrapping; in the map sent for GetAll
            // the values go out as variants anyway.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                 QStringLiteral("not offered")));
        return true;
    }

private:
    QVariantMap properties_;
};

} // namespace

struct UrlOnlyPlayer::Service {
    // Qt keeps its connections by name, and a second connectToBus with this name would get the
    // first connection back, so only one such player may live at a time.
    QString connectionName = QStringLiteral("tests-url-only-player");
    QThread thread;
    std::unique_ptr<PropertyAnswerer> answerer;
};

UrlOnlyPlayer::UrlOnlyPlayer(const PrivateBus& bus, const std::string& url, int lengthSeconds)
    : bus_(bus), service_(std::make_unique<Service>()) {
    QVariantMap metadata;
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/tests/track/1"))));
    metadata.insert(QStringLiteral("xesam:url"), QString::fromStdString(url));
    // The length is in microseconds: 185 s become 185000000. It is widened before the
    // multiplication, since a 32-bit int would overflow from 2148 s on.
    metadata.insert(QStringLiteral("mpris:length"), qlonglong{lengthSeconds} * 1000000);
    QVariantMap properties;
    properties.insert(QStringLiteral("PlaybackStatus"), QStringLiteral("Playing"));
    properties.insert(QStringLiteral("Rate"), 1.0);
    properties.insert(QStringLiteral("Position"), qlonglong{0});
    properties.insert(QStringLiteral("Metadata"), metadata);

    service_->answerer = std::make_unique<PropertyAnswerer>(properties);
    service_->thread.start();
    // An object can only be pushed to another thread from the one it lives in, so this is done
    // here, before any call can reach it.
    service_->answerer->moveToThread(&service_->thread);
    QDBusConnection own =
        QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), service_->connectionName);
    ok_ = own.isConnected() &&
          own.registerVirtualObject(PlayerPath, service_->answerer.get(), QDBusConnection::SingleNode) &&
          own.registerService(QString::fromStdString(BusName));
}

UrlOnlyPlayer::~UrlOnlyPlayer() {
    QDBusConnection::disconnectFromBus(service_->connectionName);
    bus_.WaitForNameGone(BusName);
    // The thread must have ended before the members go: destroying a running QThread aborts the
    // program, and the answerer could still be in the middle of a call.
    service_->thread.quit();
    service_->thread.wait();
}
