#include "platform/winapi/MprisPlayers.h"

#include "platform/winapi/Cp1250.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

const QString BusService = QStringLiteral("org.freedesktop.DBus");
const QString BusPath = QStringLiteral("/org/freedesktop/DBus");
const QString PlayerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString PlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
// The one player known to tell its stream's rates, on an interface of its own.
const QString RatesService = QStringLiteral("org.atheme.audacious");
const QString RatesPath = QStringLiteral("/org/atheme/audacious");
const QString RatesInterface = QStringLiteral("org.atheme.audacious");

// What the version query answers while a player answers at all.
constexpr LRESULT AnsweringVersion = 0x100;

int Bound() {
    return static_cast<int>(winapi::CallBound.count());
}

// Players differ in the integer type they put on the bus (int64, uint64, int32, ...); a value of
// any other type counts as missing.
bool ToInteger(const QVariant& value, qint64& out) {
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        out = value.toLongLong();
        return true;
    case QMetaType::ULongLong:
        out = static_cast<qint64>(
            std::min<qulonglong>(value.toULongLong(), std::numeric_limits<qint64>::max()));
        return true;
    default:
        return false;
    }
}

LRESULT Saturated(qint64 v) {
    return static_cast<LRESULT>(
        std::clamp<qint64>(v, std::numeric_limits<LRESULT>::min(), std::numeric_limits<LRESULT>::max()));
}

QVariant Unwrapped(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

QVariantMap ToMap(const QVariant& v) {
    QVariantMap map;
    if (v.metaType() == QMetaType::fromType<QDBusArgument>())
        v.value<QDBusArgument>() >> map;
    else
        map = v.toMap();
    return map;
}

// An artist comes as a list of names (the standard) or as one string (some players).
QString Artist(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QStringList names;
        v.value<QDBusArgument>() >> names;
        return names.join(QStringLiteral(", "));
    }
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

LRESULT PlayingState(const QString& status) {
    if (status == QLatin1String("Playing"))
        return PlayerMessage::Playing;
    if (status == QLatin1String("Paused"))
        return PlayerMessage::Paused;
    return PlayerMessage::Stopped;
}

bool OwnerGone(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"));
}

} // namespace

namespace winapi {

MprisPlayers::MprisPlayers() : bus_(QDBusConnection::sessionBus()) {}

HWND MprisPlayers::HandleFor(const QString& uniqueName) {
    auto it = std::find_if(players_.begin(), players_.end(),
                           [&](const Player& p) { return p.busName == uniqueName; });
    if (it == players_.end()) {
        players_.push_back(Player{uniqueName, false});
        it = players_.end() - 1;
    }
    if (it->gone)
        return nullptr;
    const auto index = static_cast<std::uintptr_t>(it - players_.begin()) + 1;
    return reinterpret_cast<HWND>(index);
}

MprisPlayers::Player* MprisPlayers::Find(HWND window) {
    const auto index = reinterpret_cast<std::uintptr_t>(window);
    if (index == 0 || index > players_.size())
        return nullptr;
    Player& p = players_[index - 1];
    return p.gone ? nullptr : &p;
}

QDBusMessage MprisPlayers::Call(Player& player, const QString& path, const QString& interface,
                                const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(player.busName, path, interface, method);
    call.setArguments(arguments);
    QDBusMessage reply = bus_.call(call, QDBus::Block, Bound());
    if (OwnerGone(reply))
        player.gone = true;
    return reply;
}

QVariant MprisPlayers::PlayerProperty(Player& player, const QString& name) {
    return Unwrapped(Call(player, PlayerPath, Properties, QStringLiteral("Get"), {PlayerInterface, name}));
}

QString MprisPlayers::OwnerOf(const QString& name, const QStringList& listed) {
    // Player names change hands when their owner leaves the bus, and a unique name is never given
    // twice: an owner that is still listed still holds the name, and the daemon need not be asked.
    const auto known = owners_.find(name);
    if (known != owners_.end() && listed.contains(known->second))
        return known->second;
    QDBusMessage ask =
        QDBusMessage::createMethodCall(BusService, BusPath, BusService, QStringLiteral("GetNameOwner"));
    ask.setArguments({name});
    const QDBusMessage reply = bus_.call(ask, QDBus::Block, Bound());
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        owners_.erase(name);
        return {};
    }
    return owners_[name] = reply.arguments().at(0).toString();
}

HWND MprisPlayers::FindWindowA(LPCSTR className, LPCSTR /*windowName*/) {
    if (className == nullptr || std::strcmp(className, PlayerWindowClass) != 0 || !bus_.isConnected())
        return nullptr;

    const QDBusMessage listed = bus_.call(
        QDBusMessage::createMethodCall(BusService, BusPath, BusService, QStringLiteral("ListNames")),
        QDBus::Block, Bound());
    if (listed.type() != QDBusMessage::ReplyMessage || listed.arguments().isEmpty())
        return nullptr;
    const QStringList all = listed.arguments().at(0).toStringList();

    QStringList names;
    for (const QString& name : all) {
        if (name.startsWith(PlayerPrefix))
            names << name;
    }
    names.sort();
    // One process may hold several player names; it is one player, found under its first name.
    QStringList owners;
    for (const QString& name : names) {
        const QString owner = OwnerOf(name, all);
        if (!owner.isEmpty() && !owners.contains(owner))
            owners << owner;
    }
    ratesOwner_ = all.contains(RatesService) ? OwnerOf(RatesService, all) : QString();

    if (owners.isEmpty())
        return nullptr;
    if (owners.size() == 1)
        return HandleFor(owners.front());

    // Several players: the one that plays, else the first. All are asked at once, so one that does
    // not answer costs one bound per search, not one per player; the first that plays ends the
    // search without waiting for the rest.
    std::vector<QDBusPendingCall> asked;
    asked.reserve(owners.size());
    for (const QString& owner : owners) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(owner, PlayerPath, Properties, QStringLiteral("Get"));
        call.setArguments({PlayerInterface, QStringLiteral("PlaybackStatus")});
        asked.push_back(bus_.asyncCall(call, Bound()));
    }
    for (qsizetype i = 0; i < owners.size(); ++i) {
        asked[i].waitForFinished();
        if (PlayingState(Unwrapped(asked[i].reply()).toString()) == PlayerMessage::Playing)
            return HandleFor(owners[i]);
    }
    return HandleFor(owners.front());
}

LRESULT MprisPlayers::SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Player* player = Find(window);
    if (player == nullptr || message != WM_USER)
        return 0;
    switch (lParam) {
    case PlayerMessage::Version: {
        const QDBusMessage reply = Call(*player, PlayerPath, Properties, QStringLiteral("Get"),
                                        {RootInterface, QStringLiteral("Identity")});
        return reply.type() == QDBusMessage::ReplyMessage ? AnsweringVersion : 0;
    }
    case PlayerMessage::PlayingState:
        return PlayingState(PlayerProperty(*player, QStringLiteral("PlaybackStatus")).toString());
    case PlayerMessage::OutputTime: {
        qint64 microseconds = 0;
        if (wParam == PlayerMessage::OutputTimePosition) {
            // Position changes without a signal: it is read anew every time.
            if (ToInteger(PlayerProperty(*player, QStringLiteral("Position")), microseconds))
                return Saturated(microseconds / 1000);
        } else if (wParam == PlayerMessage::OutputTimeLength) {
            const QVariantMap metadata = ToMap(PlayerProperty(*player, QStringLiteral("Metadata")));
            if (ToInteger(metadata.value(QStringLiteral("mpris:length")), microseconds))
                return Saturated(microseconds / 1000000);
        }
        return 0;
    }
    case PlayerMessage::StreamInfo:
        return StreamInfo(*player, wParam);
    default:
        return 0;
    }
}

LRESULT MprisPlayers::StreamInfo(Player& player, WPARAM selector) {
    if (selector != PlayerMessage::StreamInfoSampleRate && selector != PlayerMessage::StreamInfoBitRate)
        return 0;
    if (player.busName != ratesOwner_)
        return 0;
    // Answers bit rate (bit/s), frequency (Hz) and channels; a player without it answers an error.
    const QDBusMessage reply = Call(player, RatesPath, RatesInterface, QStringLiteral("Info"), {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return 0;
    qint64 value = 0;
    const int at = selector == PlayerMessage::StreamInfoSampleRate ? 1 : 0;
    if (!ToInteger(reply.arguments().at(at), value))
        return 0;
    return Saturated(value / 1000);
}

std::string MprisPlayers::Caption(Player& player) {
    const QVariant answer = PlayerProperty(player, QStringLiteral("Metadata"));
    if (!answer.isValid())
        return {};
    const QVariantMap metadata = ToMap(answer);

    qint64 track = 1;
    qint64 number = 0;
    bool numbered = false;
    if (ToInteger(metadata.value(QStringLiteral("xesam:trackNumber")), number)) {
        numbered = true;
    } else if (metadata.contains(QStringLiteral("xesam:tracknumber"))) {
        number = metadata.value(QStringLiteral("xesam:tracknumber")).toString().toLongLong(&numbered);
    }
    if (numbered)
        track = number;

    const QString artist = Artist(metadata.value(QStringLiteral("xesam:artist")));
    const QString title = metadata.value(QStringLiteral("xesam:title")).toString();
    QString caption = QString::number(track) + QStringLiteral(". ");
    if (!artist.isEmpty())
        caption += artist + QStringLiteral(" - ");
    caption += title + QStringLiteral(" - Winamp");
    return ToCp1250(caption.toStdString());
}

int MprisPlayers::GetWindowTextLengthA(HWND window) {
    Player* player = Find(window);
    return player ? static_cast<int>(Caption(*player).size()) : 0;
}

int MprisPlayers::GetWindowTextA(HWND window, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    Player* player = Find(window);
    const std::string caption = player ? Caption(*player) : std::string();
    const auto copied = std::min<std::size_t>(caption.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, caption.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

} // namespace winapi
