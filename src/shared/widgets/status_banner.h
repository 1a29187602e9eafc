#pragma once
#include "shared/widgets/rounded_card.h"

class QLabel;

namespace dk {

// The error banner and its green twin: corner radius 10, the colour at 8 % as fill and at 30 %
// as border, an icon and the message (plain text), which wraps to the banner's width.
class StatusBanner : public RoundedCard
{
    Q_OBJECT
public:
    enum class Kind { Error, Success };
    StatusBanner(Kind kind, const QString &text, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString text() const;
    void setText(const QString &text);

private:
    Kind m_kind;
    QLabel *m_label;
};

} // namespace dk
