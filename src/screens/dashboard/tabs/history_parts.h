#pragma once
// Small pieces shared by the owner's dashboard tabs: the fixed colours of the dashboard,
// white cards, plain-text labels, chips and icon tiles.
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <initializer_list>

namespace dk::history_parts {

inline const QColor kAccent = QColor::fromRgba(0xFF10B981);
inline const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
inline const QColor kRed = QColor::fromRgba(0xFFEF4444);
inline const QColor kBlue = QColor::fromRgba(0xFF3B82F6);
inline const QColor kPage = QColor::fromRgba(0xFFF8FAFC);
inline const QColor kBorder = QColor::fromRgba(0xFFE2E8F0);
inline const QColor kText = QColor::fromRgba(0xFF1E293B);
inline const QColor kMuted = QColor::fromRgba(0xFF64748B);
inline const QColor kFaint = QColor::fromRgba(0xFF94A3B8);
inline const QColor kChipGrey = QColor::fromRgba(0xFFF1F5F9);
inline const QColor kGreenBg = QColor::fromRgba(0xFFECFDF5);
inline const QColor kAmberBg = QColor::fromRgba(0xFFFFFBEB);

QString css(const QColor &c);
void fillBackground(QWidget *w, const QColor &c);
// A white card with a light grey border and rounded corners.
QFrame *card(int radius = 12, QWidget *parent = nullptr);
// A plain-text label in Inter.
QLabel *text(const QString &s, qreal pixelSize, int weight, const QColor &color, QWidget *parent = nullptr,
             qreal letterSpacing = 0);
// A small rounded pill with coloured text.
QLabel *pill(const QString &s, const QColor &fg, const QColor &bg, qreal pixelSize = 10, int weight = 700,
             int radius = 6);
// The items side by side without margins; a null item is a stretch.
QWidget *hbox(std::initializer_list<QWidget *> items, int spacing = 8);
// One named icon.
QLabel *icon(const QString &name, int pixelSize, const QColor &color);
// An icon centred in a tinted rounded square.
QLabel *iconTile(const QString &name, int pixelSize, const QColor &fg, const QColor &bg, int side, int radius = 8);

} // namespace dk::history_parts
