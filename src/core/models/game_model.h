#pragma once
// One game on one club table (a row of `games`, and a game object of the back-end), and the
// canteen lines sold into it.
#include "core/constants/record_texts.h"
#include "core/utils/ordered_map.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace dk {

class FieldSource;

struct GameProduct
{
    qint64 productId = 0;
    QString name;
    qint64 quantity = 0;
    double unitCost = 0;
    double totalCost = 0;

    static GameProduct fromJson(const QVariantMap &map);
    OrderedMap toJson() const;
    bool operator==(const GameProduct &) const = default;
};

struct GameModel
{
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 tableId = 0;
    qint64 snookerClubId = 0;
    std::optional<QString> memberIdsRaw; // compact JSON list of local member ids
    std::optional<QString> productsRaw;  // compact JSON list of GameProduct objects
    QString gameType;
    QString playerMode;                  // "Single" or "Double"
    std::optional<QString> startTime;    // "yyyy-MM-dd HH:mm:ss"
    std::optional<QString> endTime;      // absent while the game runs
    double pricePerMinute = 0;
    std::optional<double> totalPrice;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    qint64 isSynced = 0;
    QString status = GameStatus::unpaid;
    std::optional<QString> paymentMode;  // PaymentModeText::cash or ::khata
    std::optional<qint64> ticketId;

    // The fields copyWith replaces; one left out keeps the old value. Each starts empty ({}),
    // so that a designated initialiser names only the fields it changes.
    struct Changes
    {
        std::optional<qint64> id{};
        std::optional<QString> memberIdsRaw{};
        std::optional<QString> productsRaw{};
        std::optional<QString> startTime{};
        std::optional<QString> endTime{};
        std::optional<double> totalPrice{};
        std::optional<QString> createdAt{};
        std::optional<QString> updatedAt{};
        std::optional<qint64> isSynced{};
        std::optional<QString> status{};
    };

    static GameModel fromJson(const QVariantMap &map);
    // The same from a map or from a database row.
    static GameModel fromFields(const FieldSource &fields);
    OrderedMap toJson() const;
    GameModel copyWith(const Changes &changes) const;

    bool isRunning() const { return !endTime.has_value(); }
    bool isPaid() const { return status == GameStatus::paid; }

    // Read from the stored texts on every call; unreadable text gives an empty list.
    QList<GameProduct> productsList() const;
    QList<qint64> memberIdsList() const;
    // The stored form of a list of member ids: compact JSON ("[]" when empty).
    static QString memberIdsText(const QList<qint64> &ids);
    // A table, member or product that a game names but that is not known here is kept as
    // the negative of the back-end's id (see GameRefs): the id to show for a reference, and
    // whether it names such a record.
    static qint64 shownId(qint64 ref) { return ref < 0 ? -ref : ref; }
    static bool namesUnknown(qint64 ref) { return ref < 0; }
    bool hasProducts() const { return !productsList().isEmpty(); }
    bool hasMembers() const { return !memberIdsList().isEmpty(); }

    // End minus start in milliseconds (negative when the end lies before the start);
    // absent when either time is absent or unreadable.
    std::optional<qint64> duration() const;
    // "1h 5m", "1m 5s", "59s", or "--" without a duration.
    QString durationDisplay() const;

    bool operator==(const GameModel &) const = default;
};

} // namespace dk
