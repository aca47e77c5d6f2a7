#include "platform/winapi/MprisPlayers.h"

#include "platform/winapi/Caption.h"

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

// No answer within the bound, or none to be had over the connection.
bool RanOut(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::InvalidMessage ||
           (reply.type() == QDBusMessage::ErrorMessage &&
            (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
             reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
             reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Disconnected")));
}

QString UniqueOwner(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().at(0).toString();
}

std::string CaptionOf(const QVariantMap& metadata) {
    winapi::TrackTags tags;
    qint64 number = 0;
    bool numbered = false;
    if (ToInteger(metadata.value(QStringLiteral("xesam:trackNumber")), number)) {
        numbered = true;
    } else if (metadata.contains(QStringLiteral("xesam:tracknumber"))) {
        number = metadata.value(QStringLiteral("xesam:tracknumber")).toString().toLongLong(&numbered);
    }
    if (numbered)
        tags.trackNumber = number;

    tags.artist = Artist(metadata.value(QStringLiteral("xesam:artist"))).toStdString();
    tags.title = metadata.value(QStringLiteral("xesam:title")).toString().toStdString();
    tags.url = metadata.value(QStringLiteral("xesam:url")).toString().toStdString();
    return winapi::PlayerCaption(tags);
}

} // namespace

namespace winapi {

MprisPlayers::MprisPlayers() : bus_(QDBusConnection::sessionBus()) {
    if (!bus_.isConnected())
        return;
    // Subscribed before anything is asked, so that no change can fall between an answer and the
    // signals that follow it.
    bus_.connect(BusService, BusPath, BusService, QStringLiteral("NameOwnerChanged"), this,
                 SLOT(NameOwnerChanged(QString, QString, QString)));
    bus_.connect(QString(), PlayerPath, Properties, QStringLiteral("PropertiesChanged"), {PlayerInterface},
                 QString(), this, SLOT(PropertiesChanged(QDBusMessage)));
}

bool MprisPlayers::ListPlayers() {
    const QDBusMessage listed = bus_.call(
        QDBusMessage::createMethodCall(BusService, BusPath, BusService, QStringLiteral("ListNames")),
        QDBus::Block, Bound());
    if (listed.type() != QDBusMessage::ReplyMessage || listed.arguments().isEmpty())
        return false;

    std::vector<std::pair<QString, QDBusPendingCall>> asked;
    for (const QString& name : listed.arguments().at(0).toStringList()) {
        if (!name.startsWith(PlayerPrefix) && name != RatesService)
            continue;
        QDBusMessage ask =
            QDBusMessage::createMethodCall(BusService, BusPath, BusService, QStringLiteral("GetNameOwner"));
        ask.setArguments({name});
        asked.emplace_back(name, bus_.asyncCall(ask, Bound()));
    }
    for (auto& [name, call] : asked) {
        call.waitForFinished();
        const QString owner = UniqueOwner(call.reply());
        if (owner.isEmpty())
            continue; // left the bus in between
        if (name == RatesService)
            ratesOwner_ = owner;
        else
            owners_[name] = owner;
    }
    listed_ = true;
    return true;
}

void MprisPlayers::NameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
    if (name.startsWith(QLatin1Char(':'))) {
        // A unique name is never given twice: once it has no owner, its process has left the bus.
        if (newOwner.isEmpty()) {
            if (Player* player = FindByBusName(name))
                player->gone = true;
        }
        return;
    }
    if (name == RatesService) {
        ratesOwner_ = newOwner;
        return;
    }
    if (!name.startsWith(PlayerPrefix))
        return;
    if (!newOwner.isEmpty()) {
        owners_[name] = newOwner;
        return;
    }
    const auto known = owners_.find(name);
    if (known != owners_.end() && known->second == oldOwner)
        owners_.erase(known);
}

void MprisPlayers::PropertiesChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != PlayerInterface)
        return;
    Player* player = FindByBusName(message.service());
    if (player == nullptr || player->gone)
        return;
    // A GetAll that answered before this signal was sent holds older values: it goes in first.
    Settle(*player, false);
    Apply(*player, ToMap(arguments.at(1)));
    // A property announced as changed without its value is asked for again by the next search.
    if (arguments.size() > 2) {
        const QStringList dropped = arguments.at(2).toStringList();
        if (dropped.contains(QStringLiteral("PlaybackStatus")) ||
            dropped.contains(QStringLiteral("Metadata")))
            player->filled = false;
    }
}

std::size_t MprisPlayers::PlayerOf(const QString& uniqueName) {
    const auto it = std::find_if(players_.begin(), players_.end(),
                                 [&](const Player& p) { return p.busName == uniqueName; });
    if (it != players_.end())
        return static_cast<std::size_t>(it - players_.begin());
    players_.push_back(Player{});
    players_.back().busName = uniqueName;
    return players_.size() - 1;
}

HWND MprisPlayers::HandleOf(std::size_t index) const {
    if (players_[index].gone)
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(index) + 1);
}

MprisPlayers::Player* MprisPlayers::Find(HWND window) {
    const auto index = reinterpret_cast<std::uintptr_t>(window);
    if (index == 0 || index > players_.size())
        return nullptr;
    Player& p = players_[index - 1];
    return p.gone ? nullptr : &p;
}

MprisPlayers::Player* MprisPlayers::FindByBusName(const QString& uniqueName) {
    const auto it = std::find_if(players_.begin(), players_.end(),
                                 [&](const Player& p) { return p.busName == uniqueName; });
    return it == players_.end() ? nullptr : &*it;
}

void MprisPlayers::Ask(Player& player) {
    if (player.gone || player.asked || (player.filled && !player.quiet))
        return;
    if (player.quiet && Clock::now() < player.askAgain)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(player.busName, PlayerPath, Properties, QStringLiteral("GetAll"));
    call.setArguments({PlayerInterface});
    player.asked = bus_.asyncCall(call, Bound());
}

void MprisPlayers::Settle(Player& player, bool wait) {
    if (!player.asked)
        return;
    if (wait)
        player.asked->waitForFinished();
    if (!player.asked->isFinished())
        return;
    const QDBusMessage reply = player.asked->reply();
    player.asked.reset();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        player.state = PlayerMessage::Stopped;
        player.hasLength = false;
        player.caption = CaptionOf({});
        Apply(player, ToMap(reply.arguments().at(0)));
        player.filled = true;
        player.quiet = false;
    } else if (OwnerGone(reply)) {
        player.gone = true;
    } else {
        // Run out, or refused: either way no state to go by.
        MarkQuiet(player);
    }
}

void MprisPlayers::MarkQuiet(Player& player) {
    player.quiet = true;
    player.askAgain = Clock::now() + QuietRetry;
}

bool MprisPlayers::Answering(const Player& player) {
    return !player.gone && player.filled && !player.quiet;
}

void MprisPlayers::Apply(Player& player, const QVariantMap& properties) {
    const auto status = properties.find(QStringLiteral("PlaybackStatus"));
    if (status != properties.end())
        player.state = PlayingState(status->toString());
    const auto metadata = properties.find(QStringLiteral("Metadata"));
    if (metadata != properties.end()) {
        const QVariantMap track = ToMap(*metadata);
        qint64 length = 0;
        player.hasLength = ToInteger(track.value(QStringLiteral("mpris:length")), length);
        player.lengthMicroseconds = length;
        player.caption = CaptionOf(track);
    }
}

QDBusMessage MprisPlayers::Call(Player& player, const QString& path, const QString& interface,
                                const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(player.busName, path, interface, method);
    call.setArguments(arguments);
    QDBusMessage reply = bus_.call(call, QDBus::Block, Bound());
    if (OwnerGone(reply))
        player.gone = true;
    else if (RanOut(reply))
        MarkQuiet(player);
    return reply;
}

HWND MprisPlayers::FindWindowA(LPCSTR className, LPCSTR /*windowName*/) {
    if (className == nullptr || std::strcmp(className, PlayerWindowClass) != 0 || !bus_.isConnected())
        return nullptr;
    if (!listed_ && !ListPlayers())
        return nullptr;

    // One process may hold several player names; it is one player, found under its first name.
    std::vector<std::size_t> found;
    for (const auto& [name, owner] : owners_) {
        const std::size_t index = PlayerOf(owner);
        if (!players_[index].gone && std::find(found.begin(), found.end(), index) == found.end())
            found.push_back(index);
    }
    // Players not known yet are all asked at once, so that one that does not answer costs one bound
    // per search, not one per player.
    for (const std::size_t index : found)
        Ask(players_[index]);
    // The one that plays, else the first. The answers are waited for in turn, and the first player
    // that plays ends the search without waiting for the rest.
    for (const std::size_t index : found) {
        Settle(players_[index], true);
        if (Answering(players_[index]) && players_[index].state == PlayerMessage::Playing)
            return HandleOf(index);
    }
    for (const std::size_t index : found) {
        if (!players_[index].gone)
            return HandleOf(index);
    }
    return nullptr;
}

LRESULT MprisPlayers::SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Player* player = Find(window);
    if (player == nullptr || message != WM_USER)
        return 0;
    Settle(*player, false);
    if (!Answering(*player))
        return 0;
    switch (lParam) {
    case PlayerMessage::Version:
        return AnsweringVersion;
    case PlayerMessage::PlayingState:
        return player->state;
    case PlayerMessage::OutputTime: {
        qint64 microseconds = 0;
        if (wParam == PlayerMessage::OutputTimePosition) {
            // The position changes without a signal: it is asked for every time.
            const QDBusMessage reply = Call(*player, PlayerPath, Properties, QStringLiteral("Get"),
                                            {PlayerInterface, QStringLiteral("Position")});
            if (ToInteger(Unwrapped(reply), microseconds))
                return Saturated(microseconds / 1000);
        } else if (wParam == PlayerMessage::OutputTimeLength && player->hasLength) {
            return Saturated(player->lengthMicroseconds / 1000000);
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

const std::string& MprisPlayers::Caption(HWND window) {
    static const std::string none;
    Player* player = Find(window);
    if (player == nullptr)
        return none;
    Settle(*player, false);
    return Answering(*player) ? player->caption : none;
}

int MprisPlayers::GetWindowTextLengthA(HWND window) {
    return static_cast<int>(Caption(window).size());
}

int MprisPlayers::GetWindowTextA(HWND window, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::string& caption = Caption(window);
    const auto copied = std::min<std::size_t>(caption.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, caption.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

} // namespace winapi
