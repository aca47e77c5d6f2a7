/*
 * Answers the window calls for a media player's window out of a copy of each player's state, kept
 * up to date over the session bus. Construction leads through a test greeting to the lasting
 * connection, then to signal subscriptions and a list of names; each player found becomes an entry
 * in players_. Put sends a question without waiting, Answer matches the reply to it, and Take
 * writes the reply into the entry, as the signal handlers do with changes. The window calls read
 * the copy at once and at most queue fresh questions, so a slow player does not hold up the
 * caller. Entries stay in place once added, because window handles and open questions refer to
 * them by index.
 */
#include "platform/winapi/MprisPlayers.h"

#include "platform/winapi/Caption.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// The bus daemon uses the same text for its service name and its interface, so this constant is
// passed as both.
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

// The seam's own connections, by name, apart from the one Qt shares as its session bus.
const QString GreetingConnection = QStringLiteral("tavrin-players-greeting");
const QString BusConnection = QStringLiteral("tavrin-players");
// The greeting waits for as long as the daemon takes; the bus library reads this as no time-out.
constexpr int NoTimeOut = std::numeric_limits<int>::max();

// The session bus's address as the bus library finds it: the environment's, else the user's bus
// socket in the runtime folder. Empty where the library would go on to start a bus of its own.
QString SessionBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without a runtime folder there is no socket to look for; a variable set to nothing counts
    // the same as an unset one.
    if (runtime.isEmpty())
        return {};
    const QByteArray socket = QFile::encodeName(runtime + QStringLiteral("/bus"));
    // With the error code passed in, a missing or unreadable path answers false instead of
    // throwing.
    std::error_code failed;
    if (!std::filesystem::is_socket(socket.toStdString(), failed))
        return {};
    // Bytes outside the address syntax's plain set travel %-escaped.
    return QStringLiteral("unix:path=") + QString::fromLatin1(socket.toPercentEncoding("/\\*", "~"));
}

// What the version query answers while a player answers at all.
constexpr LRESULT AnsweringVersion = 0x100;

int LateAnswerMs() {
    return static_cast<int>(winapi::LateAnswerLimit.count());
}

// Players differ in the integer type they put on the bus (int64, uint64, int32, ...); a value of
// any other type counts as missing.
bool ToInteger(const QVariant& value, qint64& out) {
    // An absent property arrives as an invalid QVariant, whose type falls to the default branch,
    // so callers need no separate check for a missing key. On false, out keeps the value it had.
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
        // An unsigned value beyond the signed range is held at the maximum: 18446744073709551615
        // becomes 9223372036854775807, where a plain cast would give -1.
        out = static_cast<qint64>(
            std::min<qulonglong>(value.toULongLong(), std::numeric_limits<qint64>::max()));
        return true;
    default:
        return false;
    }
}

// Where LRESULT is narrower than 64 bits, a plain cast would wrap a large value, perhaps to a
// negative one; here it stops at the nearest limit.
LRESULT Saturated(qint64 v) {
    return static_cast<LRESULT>(
        std::clamp<qint64>(v, std::numeric_limits<LRESULT>::min(), std::numeric_limits<LRESULT>::max()));
}

// A property's Get wraps its value in a variant. An error or an empty reply gives an invalid
// QVariant, which ToInteger then refuses, so the old position stays in use.
QVariant Unwrapped(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

// A map nested in a reply comes still packed as a QDBusArgument and has to be streamed out, while
// one already unpacked converts directly. A value of another kind gives an empty map, which reads
// as having no properties.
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
    // A list that Qt has not unpacked yet; toString on it would give an empty text and lose the
    // artist.
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QStringList names;
        v.value<QDBusArgument>() >> names;
        return names.join(QStringLiteral(", "));
    }
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

// The comparison is exact, and an empty or unknown status counts as stopped.
LRESULT PlayingState(const QString& status) {
    if (status == QLatin1String("Playing"))
        return PlayerMessage::Playing;
    if (status == QLatin1String("Paused"))
        return PlayerMessage::Paused;
    return PlayerMessage::Stopped;
}

// The errors the daemon gives for a call to a name nobody holds. Take treats them as final,
// because calls to players go to unique names, which are not given out again.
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

// An error, such as the name having lost its owner since it was listed, gives an empty string,
// which Take reads as nothing to record.
QString UniqueOwner(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().at(0).toString();
}

// A reply without arguments does not count, so callers may read argument 0 after this without
// checking again.
bool Answered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

std::int64_t Microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

// An empty map is allowed and gives the caption of a track with nothing known about it; Take uses
// that as the starting value before a player's metadata is read.
std::string CaptionOf(const QVariantMap& metadata) {
    winapi::TrackTags tags;
    qint64 number = 0;
    bool numbered = false;
    if (ToInteger(metadata.value(QStringLiteral("xesam:trackNumber")), number)) {
        numbered = true;
    } else if (metadata.contains(QStringLiteral("xesam:tracknumber"))) {
        // This spelling of the key may carry the number as text. "07" gives 7; "3/12" does not
        // parse, so numbered stays false and the track keeps the default number 1.
        number = metadata.value(QStringLiteral("xesam:tracknumber")).toString().toLongLong(&numbered);
    }
    if (numbered)
        tags.trackNumber = number;

    // toStdString yields UTF-8, which is what TrackTags expects; PlayerCaption turns the result
    // into Windows-1250.
    tags.artist = Artist(metadata.value(QStringLiteral("xesam:artist"))).toStdString();
    tags.title = metadata.value(QStringLiteral("xesam:title")).toString().toStdString();
    tags.url = metadata.value(QStringLiteral("xesam:url")).toString().toStdString();
    return winapi::PlayerCaption(tags);
}

} // namespace

namespace winapi {

// Returns before any connection exists. Until Joined has stored a live one, FindWindowA finds no
// window, which to the caller looks the same as no player running.
MprisPlayers::MprisPlayers() {
    const QString address = SessionBusAddress();
    if (address.isEmpty()) {
        // Only the bus library knows where to look: it is left to find the bus itself.
        Join();
        return;
    }
    // The address is captured by value because the work runs on another thread and may outlast
    // this constructor.
    InBackground([address] { QDBusConnection::connectToPeer(address, GreetingConnection); },
                 &MprisPlayers::Greet);
}

// Runs work on a thread of its own and then calls the given method on this object's thread.
// Nothing is handed over between them: the work leaves its connection registered under a name, and
// the method looks it up by that name.
template <typename Work> void MprisPlayers::InBackground(Work work, void (MprisPlayers::*then)()) {
    QThread* thread = QThread::create(std::move(work));
    connect(thread, &QThread::finished, this, then);
    // The thread object deletes itself after finishing, whether or not this object still exists to
    // receive its own signal.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Tests whether a daemon really answers at the address before Join makes the lasting connection. A
// socket can accept a connection while nothing behind it replies, and waiting for this reply is
// asynchronous, so the event loop keeps running meanwhile.
void MprisPlayers::Greet() {
    const QDBusConnection peer(GreetingConnection);
    if (!peer.isConnected()) {
        // Nobody listens at the address: there is no bus to be had.
        QDBusConnection::disconnectFromPeer(GreetingConnection);
        return;
    }
    // The daemon's own greeting, which every connection to a bus sends first.
    const QDBusMessage hello =
        QDBusMessage::createMethodCall(BusService, BusPath, BusService, QStringLiteral("Hello"));
    auto* watcher = new QDBusPendingCallWatcher(peer.asyncCall(hello, NoTimeOut), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const bool answered = w->reply().type() == QDBusMessage::ReplyMessage;
        // The greeting connection has served its purpose whatever the outcome; Join opens another
        // one under a different name.
        QDBusConnection::disconnectFromPeer(GreetingConnection);
        if (answered)
            Join();
    });
}

void MprisPlayers::Join() {
    InBackground([] { QDBusConnection::connectToBus(QDBusConnection::SessionBus, BusConnection); },
                 &MprisPlayers::Joined);
}

void MprisPlayers::Joined() {
    // Looked up by the name that Join's thread registered. If connecting failed, the connection
    // found is not connected, and no question is sent.
    bus_ = QDBusConnection(BusConnection);
    if (!bus_.isConnected())
        return;
    // Subscribed before anything is asked, so that no change can fall between an answer and the
    // signals that follow it.
    bus_.connect(BusService, BusPath, BusService, QStringLiteral("NameOwnerChanged"), this,
                 SLOT(NameOwnerChanged(QString, QString, QString)));
    // The empty service name lets one subscription cover all players, since they share the same
    // object path, and the argument match leaves out changes to other interfaces. The slot takes
    // the whole message because it needs the sender to tell the players apart.
    bus_.connect(QString(), PlayerPath, Properties, QStringLiteral("PropertiesChanged"), {PlayerInterface},
                 QString(), this, SLOT(PropertiesChanged(QDBusMessage)));
    bus_.connect(QString(), PlayerPath, PlayerInterface, QStringLiteral("Seeked"), this,
                 SLOT(Seeked(QDBusMessage)));
    ListPlayers();
}

// Sends one question and keeps in open_ what is needed to judge its answer later. Questions about
// Names and Owner belong to no player, so their index must not be used to look into players_,
// which may still be empty.
void MprisPlayers::Put(const QDBusMessage& call, Topic topic, std::size_t player, const QString& name) {
    const std::uint64_t id = nextQuestion_++;
    // Taken before the call goes out, so a position told in the answer is never dated earlier than
    // the question.
    const Clock::time_point sent = Clock::now();
    const std::uint64_t changes =
        topic == Topic::Names || topic == Topic::Owner ? 0 : players_[player].changes;
    Question& question =
        open_.emplace(id, Question{bus_.asyncCall(call, LateAnswerMs()), topic, player, name, changes, sent})
            .first->second;
    auto* watcher = new QDBusPendingCallWatcher(question.call, this);
    // The watcher holds only the id, so an answer whose question is no longer in open_ is simply
    // dropped.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        Answer(id);
    });
}

void MprisPlayers::Answer(std::uint64_t id) {
    const auto it = open_.find(id);
    if (it == open_.end())
        return;
    // Moved out and erased before Take runs, because Take can put new questions into the same
    // container.
    const Question question = std::move(it->second);
    open_.erase(it);
    Take(question, question.call.reply());
}

void MprisPlayers::Take(const Question& question, const QDBusMessage& reply) {
    if (question.topic == Topic::Names) {
        if (!Answered(reply)) {
            // Asked again; a connection that is gone answers at once, so not on it.
            if (bus_.isConnected())
                ListPlayers();
            return;
        }
        // The list gives well-known names only as names. Each player's owner is asked for
        // separately, since signals carry the unique name of their sender.
        for (const QString& name : reply.arguments().at(0).toStringList()) {
            if (!name.startsWith(PlayerPrefix) && name != RatesService)
                continue;
            QDBusMessage ask = QDBusMessage::createMethodCall(BusService, BusPath, BusService,
                                                              QStringLiteral("GetNameOwner"));
            ask.setArguments({name});
            Put(ask, Topic::Owner, 0, name);
        }
        return;
    }
    if (question.topic == Topic::Owner) {
        const QString owner = UniqueOwner(reply);
        if (owner.isEmpty())
            return; // left the bus in between
        if (question.name == RatesService) {
            SetRatesOwner(owner);
        } else {
            owners_[question.name] = owner;
            Meet(owner);
        }
        return;
    }

    // The question holds an index and not a pointer, because Meet may have grown players_ and
    // moved its elements while the answer was on its way. Nothing below adds a player, so this
    // reference stays valid to the end.
    const std::size_t index = question.player;
    Player& player = players_[index];
    // Cleared before the branches below, since Ask refuses a topic that still counts as asked and
    // the repeat for an outdated position would be lost.
    player.*FlagsOf(question.topic).asked = false;
    if (player.gone)
        return;
    if (OwnerGone(reply)) {
        player.gone = true;
        return;
    }
    if (RanOut(reply)) {
        MarkQuiet(player);
        return;
    }
    // A proper reply on any topic ends the quiet spell; an error reply of some other kind leaves
    // it as it was.
    if (reply.type() == QDBusMessage::ReplyMessage)
        player.quiet = false;

    switch (question.topic) {
    case Topic::Properties:
        if (!Answered(reply))
            return; // refused: no state to go by
        // GetAll tells the whole state, so everything goes back to its defaults first; otherwise a
        // property the player has stopped reporting would keep its old value.
        player.state = PlayerMessage::Stopped;
        player.position = KeptPosition{};
        player.positionAt = question.sent;
        player.caption = CaptionOf({});
        player.filled = true;
        // Where the answer includes a usable Position, Apply returns false and no second question
        // is sent.
        if (Apply(player, ToMap(reply.arguments().at(0)), question.sent))
            Ask(index, Topic::Position);
        break;
    case Topic::Position: {
        qint64 microseconds = 0;
        // If the count was 4 when the question went out and a Seeked signal has since made it 5,
        // the answer may describe the place before the seek. It is thrown away and the position
        // asked for again.
        if (question.changes != player.changes) {
            // Asked before a seek or a change of state: the position told is out of date.
            Ask(index, Topic::Position);
        } else if (ToInteger(Unwrapped(reply), microseconds)) {
            // The player took the position at some time after the question went out: the sending
            // time is the nearest known, whenever the loop got round to the answer.
            player.position.microseconds = microseconds;
            player.positionAt = question.sent;
        }
        break;
    }
    default: {
        // Answers bit rate (bit/s), frequency (Hz) and channels; a player without it answers an error.
        qint64 bitRate = 0;
        qint64 frequency = 0;
        const bool told = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= 2 &&
                          ToInteger(reply.arguments().at(0), bitRate) &&
                          ToInteger(reply.arguments().at(1), frequency);
        // Both are kept in whole thousands: 44100 gives 44 and 320000 gives 320. An error or a
        // malformed answer sets both to 0, so old rates do not linger.
        player.sampleRate = told ? Saturated(frequency / 1000) : 0;
        player.bitRate = told ? Saturated(bitRate / 1000) : 0;
        break;
    }
    }
}

void MprisPlayers::ListPlayers() {
    Put(QDBusMessage::createMethodCall(BusService, BusPath, BusService, QStringLiteral("ListNames")),
        Topic::Names);
}

// Called for every name that changes hands on the bus, so names that are neither unique, nor the
// rates service, nor a player's are passed over.
void MprisPlayers::NameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
    if (name.startsWith(QLatin1Char(':'))) {
        // A unique name is never given twice: once it has no owner, its process has left the bus.
        if (newOwner.isEmpty()) {
            // The entry is only marked, not removed: removing it would shift the later ones and
            // make handles already given out point to other players.
            if (Player* player = FindByBusName(name))
                player->gone = true;
        }
        return;
    }
    if (name == RatesService) {
        // An empty new owner is stored too; no player has an empty bus name, so rates are then
        // neither asked for nor reported.
        SetRatesOwner(newOwner);
        return;
    }
    if (!name.startsWith(PlayerPrefix))
        return;
    if (!newOwner.isEmpty()) {
        owners_[name] = newOwner;
        Meet(newOwner);
        return;
    }
    // The name is forgotten only if it is still recorded for the owner that lost it; a newer
    // owner's record is left alone.
    const auto known = owners_.find(name);
    if (known != owners_.end() && known->second == oldOwner)
        owners_.erase(known);
}

// Signals name their sender by its unique name, which is how players are kept. A sender not met
// yet is ignored, as the full question sent by Meet will bring its state.
void MprisPlayers::PropertiesChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != PlayerInterface)
        return;
    Player* player = FindByBusName(message.service());
    if (player == nullptr || player->gone)
        return;
    const std::size_t index = IndexOf(*player);
    if (Apply(*player, ToMap(arguments.at(1)), Clock::now()))
        Ask(index, Topic::Position);
    // A property announced as changed without its value is asked for again.
    if (arguments.size() > 2) {
        const QStringList dropped = arguments.at(2).toStringList();
        if (dropped.contains(QStringLiteral("PlaybackStatus")) ||
            dropped.contains(QStringLiteral("Metadata")))
            Ask(index, Topic::Properties);
    }
}

// The signal carries the new position itself, so nothing is asked. Raising changes makes Take
// discard a position answer that was already on its way.
void MprisPlayers::Seeked(const QDBusMessage& message) {
    Player* player = FindByBusName(message.service());
    qint64 microseconds = 0;
    if (player == nullptr || player->gone || message.arguments().isEmpty() ||
        !ToInteger(message.arguments().at(0), microseconds))
        return;
    player->position.microseconds = microseconds;
    player->positionAt = Clock::now();
    ++player->changes;
}

// Returns the entry for this process, adding it if it is new, so two names held by one process
// share one entry. Adding may move the whole vector, so pointers and references to players must
// not be kept across this call.
std::size_t MprisPlayers::Meet(const QString& uniqueName) {
    if (const Player* known = FindByBusName(uniqueName))
        return IndexOf(*known);
    players_.push_back(Player{});
    players_.back().busName = uniqueName;
    const std::size_t index = players_.size() - 1;
    Ask(index, Topic::Properties);
    // The owner of the rates service may become known before or after its player. This covers the
    // first order, SetRatesOwner the second.
    if (uniqueName == ratesOwner_)
        Ask(index, Topic::Rates);
    return index;
}

// Keeps at most one question per topic and player on its way, so a caller that polls faster than
// the player answers does not pile up calls.
void MprisPlayers::Ask(std::size_t index, Topic topic) {
    Player& player = players_[index];
    const auto [asked, wanted] = FlagsOf(topic);
    // Withdrawn even when the question is refused below, since one already on its way will serve
    // the same wish.
    player.*wanted = false;
    if (player.gone || player.*asked || (topic == Topic::Rates && player.busName != ratesOwner_))
        return;
    player.*asked = true;
    QDBusMessage call;
    if (topic == Topic::Rates) {
        call =
            QDBusMessage::createMethodCall(player.busName, RatesPath, RatesInterface, QStringLiteral("Info"));
    } else if (topic == Topic::Position) {
        call = QDBusMessage::createMethodCall(player.busName, PlayerPath, Properties, QStringLiteral("Get"));
        call.setArguments({PlayerInterface, QStringLiteral("Position")});
    } else {
        call =
            QDBusMessage::createMethodCall(player.busName, PlayerPath, Properties, QStringLiteral("GetAll"));
        call.setArguments({PlayerInterface});
    }
    Put(call, topic, index);
}

// Names and Owner have no flags of their own and would fall to the default branch; Take deals with
// both before it gets here.
MprisPlayers::Flags MprisPlayers::FlagsOf(Topic topic) {
    switch (topic) {
    case Topic::Position:
        return {&Player::askedPosition, &Player::wantPosition};
    case Topic::Rates:
        return {&Player::askedRates, &Player::wantRates};
    default:
        return {&Player::askedProperties, &Player::wantProperties};
    }
}

// Several wishes in one turn of the event loop share a single posted AskWanted: the flags gather
// on the players, and askPosted_ stops a second post.
void MprisPlayers::Want(Player& player, bool Player::*want) {
    player.*want = true;
    if (askPosted_)
        return;
    // The questions go out once the caller's handler, a tick say, has run to its end.
    askPosted_ = true;
    QMetaObject::invokeMethod(this, &MprisPlayers::AskWanted, Qt::QueuedConnection);
}

void MprisPlayers::AskWanted() {
    // Reset before the round, so that a wish made later posts a new one.
    askPosted_ = false;
    for (std::size_t index = 0; index < players_.size(); ++index) {
        const Player& player = players_[index];
        if (player.wantProperties)
            Ask(index, Topic::Properties);
        if (player.wantPosition)
            Ask(index, Topic::Position);
        if (player.wantRates)
            Ask(index, Topic::Rates);
    }
}

HWND MprisPlayers::HandleOf(std::size_t index) const {
    if (players_[index].gone)
        return nullptr;
    // Shifted by one so that the first player does not get the null handle: index 0 becomes handle
    // 1, and Find subtracts the one again.
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(index) + 1);
}

// Handles come back from the caller, so null, values past the end and players that have left all
// give null. As entries are not reused, an old handle cannot come to mean another player.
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

// The argument must be a reference to an element of players_ itself; for a copy the subtraction
// would be meaningless.
std::size_t MprisPlayers::IndexOf(const Player& player) const {
    return static_cast<std::size_t>(&player - players_.data());
}

void MprisPlayers::SetRatesOwner(const QString& uniqueName) {
    ratesOwner_ = uniqueName;
    if (const Player* player = FindByBusName(uniqueName))
        Ask(IndexOf(*player), Topic::Rates);
}

// The last known state is kept but hidden by Answering. After QuietRetry, FindWindowA may ask for
// the properties again.
void MprisPlayers::MarkQuiet(Player& player) {
    player.quiet = true;
    player.askAgain = Clock::now() + QuietRetry;
}

// A new player does not count until its first full answer has been stored, so callers do not see
// its default values as real ones.
bool MprisPlayers::Answering(const Player& player) {
    return !player.gone && player.filled && !player.quiet;
}

std::int64_t MprisPlayers::PositionAt(const Player& player, Clock::time_point now) {
    return PositionAfter(player.position, Microseconds(now - player.positionAt));
}

// Merges a full or partial set of properties; a key that is absent leaves its value unchanged.
// Returns true when the position has become uncertain and should be asked for. The time given
// applies only to a Position within the set.
bool MprisPlayers::Apply(Player& player, const QVariantMap& properties, Clock::time_point at) {
    bool outOfDate = false;
    // The position so far is settled at the moment of a change of state or rate, and goes on from
    // there under the new one.
    const auto settle = [&] {
        const Clock::time_point now = Clock::now();
        player.position.microseconds = PositionAt(player, now);
        player.positionAt = now;
        ++player.changes;
        outOfDate = true;
    };
    const auto status = properties.find(QStringLiteral("PlaybackStatus"));
    if (status != properties.end()) {
        const LRESULT state = PlayingState(status->toString());
        // Settling has to come before the new state is stored, because it works out the position
        // under the old one. A repeated status settles nothing and causes no question.
        if (state != player.state)
            settle();
        player.state = state;
        player.position.playing = state == PlayerMessage::Playing;
    }
    const auto rate = properties.find(QStringLiteral("Rate"));
    if (rate != properties.end() && rate->canConvert<double>() && rate->toDouble() != player.position.rate) {
        settle();
        player.position.rate = rate->toDouble();
    }
    const auto metadata = properties.find(QStringLiteral("Metadata"));
    if (metadata != properties.end()) {
        const QVariantMap track = ToMap(*metadata);
        qint64 length = 0;
        // A stream without a length gives 0, so the previous track's length does not stay behind.
        player.position.lengthMicroseconds =
            ToInteger(track.value(QStringLiteral("mpris:length")), length) ? length : 0;
        player.caption = CaptionOf(track);
        // Perhaps another track, whose position is not known yet.
        ++player.changes;
        outOfDate = true;
    }
    qint64 microseconds = 0;
    // Read last, so that a position the player tells itself replaces the settled one and cancels
    // the need to ask, even when state or track changed in the same set.
    const auto position = properties.find(QStringLiteral("Position"));
    if (position != properties.end() && ToInteger(*position, microseconds)) {
        player.position.microseconds = microseconds;
        player.positionAt = at;
        outOfDate = false;
    }
    return outOfDate;
}

// The window title is not looked at; only the class decides. The result may differ from call to
// call, as another player starts or this one falls silent.
HWND MprisPlayers::FindWindowA(LPCSTR className, LPCSTR /*windowName*/) {
    if (className == nullptr || std::strcmp(className, PlayerWindowClass) != 0 || !bus_.isConnected())
        return nullptr;
    // One process may hold several player names; it is one player, found under its first name.
    std::vector<std::size_t> found;
    for (const auto& [name, owner] : owners_) {
        const Player* player = FindByBusName(owner);
        if (player == nullptr || player->gone)
            continue;
        const std::size_t index = IndexOf(*player);
        if (std::find(found.begin(), found.end(), index) == found.end())
            found.push_back(index);
    }
    const Clock::time_point now = Clock::now();
    // A quiet player gets its next chance when someone looks for the window. The question is only
    // queued, so this call still judges it as quiet.
    for (const std::size_t index : found) {
        Player& player = players_[index];
        if (player.quiet && now >= player.askAgain && !player.askedProperties)
            Want(player, &Player::wantProperties);
    }
    // The one that plays, else the first that answers: one that does not answer would only hide
    // the others behind its zeros.
    for (const std::size_t index : found) {
        if (Answering(players_[index]) && players_[index].state == PlayerMessage::Playing)
            return HandleOf(index);
    }
    for (const std::size_t index : found) {
        if (Answering(players_[index]))
            return HandleOf(index);
    }
    return nullptr;
}

// Answers from the stored state at once, and 0 for whatever it does not know. Position and rates
// are also queued to be asked again, so the fresh values serve a later call.
LRESULT MprisPlayers::SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Player* player = Find(window);
    if (player == nullptr || message != WM_USER || !Answering(*player))
        return 0;
    switch (lParam) {
    case PlayerMessage::Version:
        return AnsweringVersion;
    case PlayerMessage::PlayingState:
        return player->state;
    case PlayerMessage::OutputTime:
        if (wParam == PlayerMessage::OutputTimePosition) {
            Want(*player, &Player::wantPosition);
            // Milliseconds, carried forward from the last known position: 83456000 microseconds
            // give 83456.
            return Saturated(PositionAt(*player, Clock::now()) / 1000);
        }
        if (wParam == PlayerMessage::OutputTimeLength)
            return Saturated(player->position.lengthMicroseconds / 1000000);
        return 0;
    case PlayerMessage::StreamInfo:
        // Rates belong only to the player whose process holds the rates service; others answer 0
        // here without a question being sent.
        if (player->busName != ratesOwner_ ||
            (wParam != PlayerMessage::StreamInfoSampleRate && wParam != PlayerMessage::StreamInfoBitRate))
            return 0;
        Want(*player, &Player::wantRates);
        return wParam == PlayerMessage::StreamInfoSampleRate ? player->sampleRate : player->bitRate;
    default:
        return 0;
    }
}

// Returns a reference into players_, or to a lasting empty string where there is no answering
// player. It is meant for use at once, since a newly met player may move the entries.
const std::string& MprisPlayers::Caption(HWND window) {
    static const std::string none;
    Player* player = Find(window);
    return player != nullptr && Answering(*player) ? player->caption : none;
}

// Counts bytes, which in Windows-1250 are also characters, without the terminating zero; a buffer
// for the whole caption needs one more.
int MprisPlayers::GetWindowTextLengthA(HWND window) {
    return static_cast<int>(Caption(window).size());
}

int MprisPlayers::GetWindowTextA(HWND window, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::string& caption = Caption(window);
    // One byte is kept for the zero: a size of 8 and a caption of 20 bytes copy 7. The check above
    // matters here, since a size of 0 would wrap to a huge limit.
    const auto copied = std::min<std::size_t>(caption.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, caption.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

} // namespace winapi
