#pragma once
// The club's profile shown in the club settings and on receipts; read from the back-end,
// never stored locally.
#include <QString>
#include <optional>

namespace dk {

struct ClubSettingsModel
{
    QString clubName;
    QString username; // the owner's user name
    QString phone;
    QString email;
    QString address;
    std::optional<QString> logo; // where the back-end keeps the logo file

    // Shown before the first load.
    static ClubSettingsModel empty() { return {}; }

    bool operator==(const ClubSettingsModel &) const = default;
};

} // namespace dk
