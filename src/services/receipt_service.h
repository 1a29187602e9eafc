#pragma once
// The receipt service has no operations yet; it only holds the REST client.
#include "core/network/api_client.h"

namespace dk {

class ReceiptService
{
public:
    static ReceiptService &instance();

private:
    ReceiptService();
};

} // namespace dk
