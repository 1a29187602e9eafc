#pragma once
// The head of the Canteen Inventory tab: title and breadcrumb, the add button, the search
// field (applied by Enter or SEARCH, never by typing alone) and, on desktop, the sync button.
#include "screens/dashboard/tabs/records/record_header.h"

namespace dk::canteen {

class InventoryHeader : public records::RecordHeader
{
    Q_OBJECT
public:
    using Args = records::RecordHeaderArgs;
    explicit InventoryHeader(Args args, QWidget *parent = nullptr);
};

} // namespace dk::canteen
