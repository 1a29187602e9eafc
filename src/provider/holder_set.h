#pragma once
// The application's state holders as one set, as the views below the application root reach
// them (the monitoring cards and their dialogs find their holders here, not in app/). The
// root's set, AppProviders, is the implementation: it makes itself the current set, and a test
// makes its own set current the same way.
class QObject;

namespace dk {

class GameProvider;
class MemberProvider;
class PricelistProvider;
class ProductProvider;
class TableProvider;

class HolderSet
{
public:
    // Each creates its holder on first use, after every holder before it in the creation order.
    virtual TableProvider &tables() = 0;
    virtual PricelistProvider &pricelists() = 0;
    virtual MemberProvider &members() = 0;
    virtual ProductProvider &products() = 0;
    virtual GameProvider &games() = 0;

    // The current set; null before one exists and once it is gone.
    static HolderSet *current();

protected:
    ~HolderSet() = default;
    // Makes `set` the current one for as long as `lifetime` (the set's own object) lives.
    static void setCurrent(HolderSet *set, QObject *lifetime);
};

} // namespace dk
