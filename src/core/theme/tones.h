#pragma once
// The fixed colours the screens draw with beside the two palettes of the theme: a light
// surface that stays light in both themes, a chip's tint, the dark monitoring screen.
// Each has one name here; where a palette holds the same colour, the comment says which.
// Two colours that differ have two names, even where they look alike.
#include <QColor>

namespace dk::tone {

inline constexpr QRgb green = 0xFF10B981; // the brand green (the palettes' primary and success)
inline constexpr QRgb greenPressed = 0xFF0EA572; // the brand green pressed (the palettes' primaryDark)
inline constexpr QRgb greenDeep = 0xFF059669; // text on a pale green chip
inline constexpr QRgb greenDeeper = 0xFF047857; // the pull-to-refresh arrow once far enough
inline constexpr QRgb greenNight = 0xFF064E3B; // a green fill on dark surfaces
inline constexpr QRgb greenInk = 0xFF166534; // text of the synced badge
inline constexpr QRgb felt = 0xFF0D3B10; // the table picture's felt behind a card
inline constexpr QRgb syncedGreen = 0xFF22C55E; // the sync button with nothing pending
inline constexpr QRgb glowGreen = 0xFF4ADE80; // the running card's pulsing dot
inline constexpr QRgb okGreen = 0xFF4CAF50; // the confirm button of the settings alerts
inline constexpr QRgb greenPale = 0xFFECFDF5; // a pale green fill (selected rows, green chips)
inline constexpr QRgb greenWash = 0xFFF0FDF4; // the ledger's light balance box
inline constexpr QRgb greenTint = 0xFFD1FAE5; // the pale green of active badges
inline constexpr QRgb syncedTint = 0xFFDCFCE7; // the synced badge's fill
inline constexpr QRgb red = 0xFFEF4444; // failures, errors and deletions (the palettes' error)
inline constexpr QRgb redDeep = 0xFFDC2626; // the stronger red of the table cards' stop and of form failures
inline constexpr QRgb redPale = 0xFFFEF2F2; // a pale red fill (error boxes, delete tiles)
inline constexpr QRgb redTint = 0xFFFEE2E2; // the pale red of delete badges
inline constexpr QRgb redEdge = 0xFFFECACA; // the border of a pale red banner
inline constexpr QRgb roseWash = 0xFFFFF1F2; // the expenses figure's fill on the overview
inline constexpr QRgb amber = 0xFFF59E0B; // pending and warnings (the palettes' warning)
inline constexpr QRgb amberDeep = 0xFFB45309; // text of dues and khata
inline constexpr QRgb amberInk = 0xFF92400E; // text on a pale amber fill
inline constexpr QRgb amberTint = 0xFFFEF3C7; // a pale amber fill
inline constexpr QRgb amberPale = 0xFFFFFBEB; // the palest amber fill
inline constexpr QRgb amberEdge = 0xFFFDE68A; // the border of a pale amber ring
inline constexpr QRgb yellowTint = 0xFFFEF9C3; // the pending badge's fill
inline constexpr QRgb orangePale = 0xFFFFF7ED; // a pale orange fill (notices, third place)
inline constexpr QRgb orangeEdge = 0xFFFDBA74; // the border of a pale orange notice
inline constexpr QRgb orange = 0xFFF97316; // the icon of an orange notice
inline constexpr QRgb orangeInk = 0xFF9A3412; // text of an orange notice
inline constexpr QRgb bronze = 0xFFCD7F32; // the third place on the overview
inline constexpr QRgb blue = 0xFF3B82F6; // information and double play (the palettes' info)
inline constexpr QRgb bluePale = 0xFFEFF6FF; // a pale blue fill
inline constexpr QRgb blueTint = 0xFFDBEAFE; // the pale blue of edit badges
inline constexpr QRgb indigo = 0xFF6366F1; // the monitoring bar's register button, smoking items
inline constexpr QRgb violet = 0xFF8B5CF6; // accessories
inline constexpr QRgb inkDeep = 0xFF0F172A; // the darkest text, and the dark dialogs' inner cards
inline constexpr QRgb ink = 0xFF1E293B; // main text on light surfaces (the light palette's textPrimary)
inline constexpr QRgb inkSoft = 0xFF334155; // body text and labels on light surfaces
inline constexpr QRgb mutedDeep = 0xFF475569; // darker secondary text
inline constexpr QRgb muted = 0xFF64748B; // secondary text (the light palette's textSecondary)
inline constexpr QRgb faint = 0xFF94A3B8; // captions and idle icons
inline constexpr QRgb hintGrey = 0xFFCBD5E1; // empty-state icons (the light palette's hint)
inline constexpr QRgb line = 0xFFE2E8F0; // borders and dividers on light surfaces (the light palette's border)
inline constexpr QRgb shimmerBase = 0xFFE8EDF2; // the loading placeholders' base
inline constexpr QRgb inertFill = 0xFFE5E7EB; // a disabled choice's fill
inline constexpr QRgb greyInk = 0xFF374151; // entry text and the idle card's grey
inline constexpr QRgb softFill = 0xFFF1F5F9; // a soft grey fill (icon tiles, idle chips)
inline constexpr QRgb page = 0xFFF8FAFC; // the light page (the light palette's background)
inline constexpr QRgb white = 0xFFFFFFFF; // white
inline constexpr QRgb nightPanel = 0xFF0D1321; // the monitoring screen's bars and dark panels
inline constexpr QRgb night = 0xFF0B0F1A; // the monitoring screen's background (the dark palette's background)
inline constexpr QRgb receiptInk = 0xFF1A1A1A; // the receipt preview's print
inline constexpr QRgb receiptSoftInk = 0xFF555555; // the receipt preview's lighter print
inline constexpr QRgb receiptPaper = 0xFFFAF9F6; // the receipt preview's paper

// The dark monitoring screen: its own tones, and white, black and a few colours laid over the
// night colours at an alpha (of 255), named by colour and alpha.
inline constexpr QRgb black = 0xFF000000; // black
inline constexpr QRgb timeUpRed = 0xFFFF1744; // a table card's clock once its time is up
inline constexpr QRgb amberLine = 0xFFFCD34D; // the border of the bill's pale amber member notice
inline constexpr QRgb white10 = 0x0AFFFFFF; // a tile's resting fill, a ticket line's box
inline constexpr QRgb white12 = 0x0CFFFFFF; // a history row's fill
inline constexpr QRgb white13 = 0x0DFFFFFF; // a ticket detail's box
inline constexpr QRgb white15 = 0x0FFFFFFF; // the monitoring screen's dividers, a quiet button's fill
inline constexpr QRgb white18 = 0x12FFFFFF; // the create-table dialog's inert pill
inline constexpr QRgb white20 = 0x14FFFFFF; // faint outlines
inline constexpr QRgb white25 = 0x19FFFFFF; // a table tile's resting outline
inline constexpr QRgb white30 = 0x1EFFFFFF; // a disabled green button's fill, a quiet button's outline
inline constexpr QRgb white40 = 0x28FFFFFF; // translucent pills, the bar's outlines
inline constexpr QRgb white70 = 0x46FFFFFF; // the create-table dialog's resting accent
inline constexpr QRgb white90 = 0x5AFFFFFF; // disabled labels, the create-table card's caption
inline constexpr QRgb white110 = 0x6EFFFFFF; // an unticked check box's edge
inline constexpr QRgb white128 = 0x80FFFFFF; // dim text
inline constexpr QRgb white150 = 0x96FFFFFF; // quiet text
inline constexpr QRgb white170 = 0xAAFFFFFF; // the create-table dialog's hints
inline constexpr QRgb white179 = 0xB3FFFFFF; // the shortcut help's texts and close sign
inline constexpr QRgb white180 = 0xB4FFFFFF; // the table choice's "Cancel"
inline constexpr QRgb white200 = 0xC8FFFFFF; // the create-table dialog's resting labels
inline constexpr QRgb black28 = 0x1C000000; // a table card's shadow
inline constexpr QRgb black60 = 0x3C000000; // a dark scroll groove, the receipt preview's shadow
inline constexpr QRgb black90 = 0x5A000000; // the shade over a card's top, a dark pill
inline constexpr QRgb black150 = 0x96000000; // the shade over a card's middle
inline constexpr QRgb black225 = 0xE1000000; // the shade over a card's foot
inline constexpr QRgb green14 = 0x0E10B981; // a green choice's resting fill
inline constexpr QRgb green40 = 0x2810B981; // a green choice's fill once chosen
inline constexpr QRgb amber51 = 0x33F59E0B; // the receipt preview's debug tag
inline constexpr QRgb amber128 = 0x80F59E0B; // ... its border

// See-through shades of the dashboard: the dim over it behind the narrow window's menu, the
// soft shadow under a PIN key, and the outline of the settings switch's knob.
inline constexpr QRgb drawerScrim = 0x8A000000;
inline constexpr QRgb pinKeyShadow = 0x0A0F172A;
inline constexpr QRgb switchKnobEdge = 0x1E000000;

// More see-through shades, on the scale above (the number is the alpha, of 255).
inline constexpr QRgb white160 = 0xA0FFFFFF; // the sync button's focus line
inline constexpr QRgb black10 = 0x0A000000; // one step of a floating bar's shadow
inline constexpr QRgb black40 = 0x28000000; // the record dialogs' shadow
inline constexpr QRgb black51 = 0x33000000; // the deep shadow of banded and settings dialogs
inline constexpr QRgb inkShadowStep = 0x050F172A; // tone::inkDeep at 5 of 255: one step of a dropdown menu's shadow

// The colour of a tone, for calls that take a QColor.
inline QColor color(QRgb tone) { return QColor::fromRgba(tone); }

} // namespace dk::tone
