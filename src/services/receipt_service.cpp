/*
 * Singleton whose construction only makes sure ApiClient's instance exists first.
 */
#include "services/receipt_service.h"

namespace dk {

ReceiptService &ReceiptService::instance()
{
    static ReceiptService service;
    return service;
}

ReceiptService::ReceiptService() { ApiClient::instance(); }

} // namespace dk
