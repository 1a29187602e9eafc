#pragma once
// The table runs of the application's state holders, for the monitoring views.
#include "provider/game_provider.h"
#include "provider/holder_set.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/table_provider.h"
#include "provider/table_run.h"

namespace dk {

inline TableRuns &appTableRuns()
{
    HolderSet *p = HolderSet::current();
    TableRuns &runs = TableRuns::of(p->games(), p->pricelists(), p->members());
    runs.setTables(&p->tables());
    return runs;
}

} // namespace dk
