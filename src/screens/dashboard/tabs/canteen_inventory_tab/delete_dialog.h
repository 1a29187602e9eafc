#pragma once
// "Delete Product?": the confirmation before a canteen item is deleted. Answers true
// ("YES, DELETE"), false ("CANCEL"), or nothing (a tap on the barrier).
#include "screens/dashboard/tabs/records/confirm_card.h"

#include <optional>

namespace dk::canteen {

class DeleteConfirmDialog : public records::ConfirmCard
{
    Q_OBJECT
public:
    explicit DeleteConfirmDialog(QWidget *parent = nullptr);
    static DeleteConfirmDialog *show(QWidget *context, std::function<void(std::optional<bool>)> onAnswer);
};

} // namespace dk::canteen
