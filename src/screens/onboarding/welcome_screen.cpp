/*
 * Builds the welcome screen's two layouts: buildLayout overrides ResponsiveScreen's and makes one
 * layout for a given desktop flag. Each layout gets its own login button, whose click calls
 * openLogin with the flag the layout was built for. loginButton finds that button in whichever
 * layout the switch currently shows. The desktop split fixes its colours from the light scheme and
 * is scoped to the light theme. The narrow page creates its texts and pills unstyled and colours
 * them in a theme-watch callback from the page's theme.
 */
#include "screens/onboarding/welcome_screen.h"

#include "core/routes/navigator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "screens/auth/sign_in_parts.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/theme_watch.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk {

namespace {

const QString kName = QStringLiteral("Dorvel Kaspin");
const QString kTagline = QStringLiteral("Management System for Modern Snooker Clubs");
const QString kButton = QStringLiteral("Login to Dashboard");
const QString kFooter = QStringLiteral("Authorized Personnel Only.");

// A rounded box on the brand panel: a 32-pixel icon tile, the title and the subtitle.
QWidget *makeFeatureCard(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *card = new RoundedCard(withOpacity(tone::color(tone::white), 0.12), withOpacity(tone::color(tone::white), 0.20), 14, parent);
    QVBoxLayout *col = bareColumn(card, 0);
    col->setContentsMargins(16, 16, 16, 16);
    auto *tile = new RoundedCard(withOpacity(tone::color(tone::white), 0.20), Qt::transparent, 8, card);
    tile->setFixedSize(32, 32);
    QVBoxLayout *tl = bareColumn(tile, 0);
    tl->addWidget(new IconView(icon, 18, tone::color(tone::white), tile), 0, Qt::AlignCenter);
    col->addWidget(tile);
    col->addSpacing(12);
    col->addWidget(makeLabel(title, {interFont(14, 600), tone::color(tone::white)}, card));
    col->addSpacing(4);
    QLabel *sub = makeLabel(subtitle, {interFont(12, 400), withOpacity(tone::color(tone::white), 0.75)}, card);
    // Word wrap lets the subtitle break within the card's share of the row instead of widening it.
    sub->setWordWrap(true);
    col->addWidget(sub);
    col->addStretch(1);
    return card;
}

QWidget *makeWelcomeBrand()
{
    auto *brand = new BrandPanel(BrandPanel::Backdrop::DotGrid, QStringLiteral("Management System for Modern Clubs"), true);
    QVBoxLayout *col = brand->column();
    // The leading stretch pushes the feature cards to the bottom of the brand panel's column.
    col->addStretch(1);
    auto *cards = new QHBoxLayout;
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    const std::array<std::array<const char *, 3>, 3> features{{{"table_restaurant", "Live Monitoring", "Track all tables in real time"},
                                                              {"receipt_long", "Auto Billing", "Smart per-minute billing"},
                                                              {"people", "Member Khata", "Track credit & history"}}};
    // Each card gets stretch 1, so the three share the row's width equally.
    for (const auto &[icon, title, subtitle] : features)
        cards->addWidget(makeFeatureCard(QLatin1String(icon), QString::fromUtf8(title), QString::fromUtf8(subtitle), brand), 1);
    col->addLayout(cards);
    return brand;
}

QLabel *makeName(const QColor &color, QWidget *parent)
{
    return makeLabel(kName, {interFont(32, 700, -0.5), color}, parent);
}

} // namespace

WelcomeScreen::WelcomeScreen(QWidget *parent)
    : ResponsiveScreen(QStringLiteral("welcomeScreen"), parent)
{
    installLayouts();
}

WelcomeScreen::~WelcomeScreen() = default;

FilledButton *WelcomeScreen::loginButton() const
{
    // Null while no layout is shown. Otherwise this is the first FilledButton under the current
    // layout, which finds the button buildLayout made for it.
    QWidget *current = layoutSwitch() ? layoutSwitch()->current() : nullptr;
    return current ? current->findChild<FilledButton *>() : nullptr;
}

void WelcomeScreen::openLogin(bool desktop)
{
    Navigator *nav = Navigator::of(this);
    // A screen that is not under a Navigator ignores the click.
    if (!nav)
        return;
    if (desktop)
        nav->replaceNamed(QStringLiteral("/login")); // the login screen takes this one's place
    else
        nav->pushNamed(QStringLiteral("/login")); // this screen stays beneath it
}

QWidget *WelcomeScreen::buildLayout(bool desktop)
{
    // The button is made before the branch and reparented into the chosen layout. Capturing
    // desktop ties each layout's button to the navigation it was built for.
    auto *button = new FilledButton(ButtonLook::primary(50, QStringLiteral("arrow_forward")), kButton,
                                    [this, desktop] { openLogin(desktop); });
    button->setObjectName(QStringLiteral("welcomeLoginButton"));

    if (desktop) {
        const AppColorScheme &light = AppColorScheme::light();
        // A radius of 0 gives a plain rectangle. The 1-pixel edge added first, in the border
        // colour, separates it from the brand panel.
        auto *side = new RoundedCard(light.surface, Qt::transparent, 0);
        auto *sideRow = bareRow(side, 0);
        auto *edge = new RoundedCard(light.border, Qt::transparent, 0, side);
        edge->setFixedWidth(1);
        sideRow->addWidget(edge);
        auto *content = new QWidget(side);
        QVBoxLayout *col = bareColumn(content, 0);
        col->setContentsMargins(56, 48, 56, 48);
        col->addStretch(1);
        col->addWidget(makeLogo(64, content));
        col->addSpacing(28);
        col->addWidget(makeName(light.textPrimary, content));
        col->addSpacing(8);
        QLabel *tagline = makeLabel(kTagline, {interFont(14, 400), light.textSecondary}, content);
        tagline->setWordWrap(true);
        col->addWidget(tagline);
        col->addSpacing(40);
        button->setParent(content);
        // A fixed width of 260 keeps the button from spanning the padded column.
        button->setFixedWidth(260);
        col->addWidget(button);
        col->addSpacing(56);
        auto *footer = new AuthFooter(content);
        footer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        col->addWidget(footer);
        col->addStretch(1);
        sideRow->addWidget(content, 1);

        QWidget *split = makeSplit(makeWelcomeBrand(), 6, side, 4);
        // Scoping the split to the light theme matches the light colours fixed above, whatever the
        // system theme is.
        setThemeScope(split, Brightness::Light);
        return split;
    }

    RoundedCard *page = makeBackground();
    QVBoxLayout *col = bareColumn(page, 0);
    col->setContentsMargins(24, 24, 24, 24);
    col->addStretch(1);
    col->addWidget(makeLogo(80, page), 0, Qt::AlignHCenter);
    col->addSpacing(24);
    // The colour is invalid for now; the theme callback below sets the name's real style.
    QLabel *name = makeName(QColor(), page);
    name->setAlignment(Qt::AlignHCenter);
    col->addWidget(name);
    col->addSpacing(10);
    auto *tagline = new QLabel(page);
    tagline->setTextFormat(Qt::RichText);
    tagline->setAlignment(Qt::AlignHCenter);
    tagline->setWordWrap(true);
    col->addWidget(tagline);
    col->addSpacing(24);
    auto *pills = new QWidget(page);
    auto *wrap = new WrapLayout(8, pills);
    QList<QLabel *> pillLabels;
    QList<RoundedCard *> pillBoxes;
    // The lists keep each pill and its label so the theme callback can restyle them.
    for (const char *text : {"📊 Live Monitoring", "💳 Auto Billing", "👥 Member Khata", "📈 Reports"}) {
        auto *pill = new RoundedCard(QColor(), QColor(), -1, pills);
        auto *pl = new QHBoxLayout(pill);
        pl->setContentsMargins(14, 7, 14, 7);
        QLabel *label = makeLabel(QString::fromUtf8(text), {}, pill);
        pl->addWidget(label);
        wrap->addWidget(pill);
        pillLabels << label;
        pillBoxes << pill;
    }
    col->addWidget(pills);
    col->addStretch(1);
    button->setParent(page);
    col->addWidget(button);
    col->addSpacing(16);
    QLabel *footer = makeLabel(kFooter, {}, page);
    footer->setAlignment(Qt::AlignHCenter);
    col->addWidget(footer);

    // [=] copies the widget pointers and both lists. Each time the callback runs, it restyles
    // every text and pill from the page's current theme.
    watchTheme(page, [=] {
        const AppColorScheme &c = themeOf(page).colors;
        applyTextStyle(name, {interFont(32, 700, -0.5), c.textPrimary});
        // Line height 1.6 needs rich text; the tagline is fixed text.
        tagline->setFont(interFont(14, 400));
        // %1 takes the colour's hex name inside the div, and the escaped tagline is its content.
        tagline->setText(QStringLiteral("<div style=\"line-height:160%; color:%1\">%2</div>")
                             .arg(c.textSecondary.name(), kTagline.toHtmlEscaped()));
        for (RoundedCard *box : pillBoxes)
            box->setColors(c.surface, c.border);
        for (QLabel *label : pillLabels)
            applyTextStyle(label, {interFont(12, 500), c.textPrimary});
        applyTextStyle(footer, {interFont(11, 400), c.textSecondary});
    });
    return page;
}

} // namespace dk
