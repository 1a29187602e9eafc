/*
 * Builds the password-reset request screen: one form widget used by both layouts, a desktop split
 * with the brand panel, and a narrow page with a back-arrow bar that holds either the form or an
 * "Email Sent!" view. The screen keeps the e-mail controller, the form key and the outcome of the
 * last request (m_success, m_error) across rebuilds, and buildLayout packs them into
 * ForgotPasswordArgs for whichever layout the responsive switch asks for. onSubmit validates
 * through the form key, awaits AuthProvider::forgotPassword, stores the outcome and calls refresh,
 * which also runs on every AuthProvider change. refresh either updates the live form in place or,
 * on the narrow layout after an accepted request, rebuilds so the success view replaces the form.
 */
#include "screens/auth/forgot_password_screen.h"

#include "app/app_providers.h"
#include "core/routes/navigator.h"
#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "provider/auth_provider.h"
#include "shared/widgets/app_text_field.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/responsive_switch.h"
#include "shared/widgets/theme_watch.h"

#include <QLabel>
#include <QVBoxLayout>

namespace dk {

namespace {

// Shared by both headings; the narrow and desktop forms differ only in title and mark.
const QString kSubtitle = QStringLiteral("Enter your email and we'll send you a reset link.");

// A green icon on a light green circle (the lock-reset and "Email Sent!" marks).
QWidget *makeIconCircle(const QString &icon, int diameter, QWidget *parent)
{
    // The fill is green at 12% opacity and the border transparent, so only the tinted disc shows.
    auto *circle = new RoundedCard(withOpacity(tone::color(tone::green), 0.12), Qt::transparent, -1, parent);
    circle->setFixedSize(diameter, diameter);
    QVBoxLayout *l = bareColumn(circle, 0);
    // The icon is half the circle: the 64-pixel lock-reset mark gets a 32-pixel icon, the 80-pixel
    // "Email Sent!" mark a 40-pixel one.
    l->addWidget(new IconView(icon, diameter / 2, tone::color(tone::green), circle), 0, Qt::AlignCenter);
    return circle;
}

// A banner in a box of its own, with the space under it; hidden with the box.
QWidget *makeBannerBox(StatusBanner *banner, QWidget *parent)
{
    auto *box = new QWidget(parent);
    QVBoxLayout *l = bareColumn(box, 0);
    // The banner is created without a parent and moved into the box here, so hiding the box
    // removes the banner and its 16-pixel gap together.
    banner->setParent(box);
    l->addWidget(banner);
    l->addSpacing(16);
    // Starts hidden; setOutcome decides when it shows.
    box->hide();
    return box;
}

} // namespace

// ---- the form

ForgotPasswordForm::ForgotPasswordForm(const ForgotPasswordArgs &args, bool narrow, QWidget *parent)
    : QWidget(parent), m_narrow(narrow)
{
    setObjectName(QStringLiteral("forgotPasswordForm"));
    QVBoxLayout *col = bareColumn(this, 0);
    // Narrow: "Reset Password" with the lock-reset circle above the title; desktop: "Forgot
    // Password?" with no mark.
    addFormHeading(col, this, narrow, narrow ? QStringLiteral("Reset Password") : QStringLiteral("Forgot Password?"),
                   kSubtitle, narrow ? makeIconCircle(QStringLiteral("lock_reset"), 64, this) : nullptr);

    // Only the desktop form carries a success banner, because the narrow layout swaps the whole
    // form for the success view; on narrow m_successBox stays null, which setOutcome checks.
    if (!narrow) {
        m_success = new StatusBanner(StatusBanner::Kind::Success, args.successText);
        m_successBox = makeBannerBox(m_success, this);
        col->addWidget(m_successBox);
    }
    m_error = new StatusBanner(StatusBanner::Kind::Error, QString());
    m_errorBox = makeBannerBox(m_error, this);
    col->addWidget(m_errorBox);

    if (!narrow) {
        // The field's own (empty) label line follows, so no further gap here.
        col->addWidget(new FieldLabel(QStringLiteral("EMAIL ADDRESS"), this));
    }
    // Narrow gives the field its own "Email Address" label; desktop passes an empty label because
    // the FieldLabel above already names it. The Done action runs onSubmit, so Enter submits like
    // the button.
    m_email = new AppTextField(args.email, narrow ? QStringLiteral("Email Address") : QString(),
                               narrow ? QStringLiteral("owner@yourclub.com") : QStringLiteral("Enter your registered email"),
                               QStringLiteral("mail_outline"), &Validators::email, KeyboardType::Email,
                               TextInputAction::Done, args.onSubmit, this);
    m_email->setObjectName(QStringLiteral("emailField"));
    col->addWidget(m_email);
    col->addSpacing(24);

    // The button starts with the busy flag read when the layout was built, so a rebuild during a
    // request does not show an idle button.
    m_button =
        new FilledButton(ButtonLook::primary(), QStringLiteral("SEND RESET LINK"), args.onSubmit, args.isLoading, this);
    m_button->setObjectName(QStringLiteral("sendResetButton"));
    col->addWidget(m_button);
    col->addSpacing(20);
    m_back = new TextButton(QStringLiteral("Back to Login"), TextButtonLook::link(QStringLiteral("arrow_back")),
                            args.onBackToLogin, this);
    m_back->setObjectName(QStringLiteral("backToLoginLink"));
    col->addWidget(m_back, 0, Qt::AlignHCenter);

    // The key outlives every form, so it is cleared first: the previous layout's field would
    // otherwise still be checked on submit.
    if (args.formKey) {
        args.formKey->clear();
        args.formKey->attach(m_email, [f = m_email] { return f->validate(); });
    }
    // Re-applies the last outcome, so a rebuild (crossing the layout width) keeps the banner of
    // the last request.
    setOutcome(args.success, args.error);
}

void ForgotPasswordForm::setLoading(bool loading)
{
    m_button->setLoading(loading);
}

void ForgotPasswordForm::setOutcome(bool success, const std::optional<QString> &error)
{
    if (m_successBox)
        m_successBox->setVisible(success);
    m_error->setText(error.value_or(QString()));
    // An error shows only when the request did not succeed. E.g. success=false, error="No
    // connection" shows the error; error=nullopt sets empty text and hides the box.
    m_errorBox->setVisible(error.has_value() && !success);
}

// ---- the layouts

namespace {

QWidget *makeForgotDesktop(ForgotPasswordForm *form)
{
    // Form capped at 400 pixels, 40-pixel padding, and a light theme forced on whatever the app
    // theme is.
    QWidget *panel = makeFormPanel(form, 400, QMargins(40, 40, 40, 40), true);

    auto *brand = new BrandPanel(BrandPanel::Backdrop::Picture, QStringLiteral("Recover Your Account Access"), false);
    QVBoxLayout *col = brand->column();
    col->addSpacing(32);
    col->addWidget(makeBrandPill(QStringLiteral("mail_outline"), QStringLiteral("RECOVER YOUR CLUB ACCOUNT WITH EMAIL"),
                                 0.25, brand),
                   0, Qt::AlignHCenter);
    col->addStretch(1);
    // Form panel on the left with four tenths, brand panel on the right with six.
    return makeSplit(panel, 4, brand, 6);
}

// "Email Sent!": what the narrow layout shows once a request was accepted.
QWidget *makeSuccessView(const ForgotPasswordArgs &args)
{
    // Created without a parent; makeFormPanel reparents it when it is placed in the scroll area.
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("successView"));
    QVBoxLayout *col = bareColumn(view, 0);
    col->addWidget(makeIconCircle(QStringLiteral("mark_email_read"), 80, view), 0, Qt::AlignHCenter);
    col->addSpacing(24);
    QLabel *title = makeThemedLabel(QStringLiteral("Email Sent!"), &AppTextStyles::headingOf, view);
    QLabel *text = makeThemedLabel(args.successText, &AppTextStyles::bodySmallOf, view);
    QLabel *spam = makeThemedLabel(QStringLiteral("Check your spam folder if you don't see it."), &AppTextStyles::captionOf, view);
    for (QLabel *l : {title, text, spam}) {
        l->setAlignment(Qt::AlignHCenter);
        l->setWordWrap(true);
    }
    col->addWidget(title);
    col->addSpacing(10);
    col->addWidget(text);
    col->addSpacing(10);
    col->addWidget(spam);
    col->addSpacing(28);
    auto *back = new TextButton(QStringLiteral("Back to Login"), TextButtonLook::link(QStringLiteral("arrow_back")),
                                args.onBackToLogin, view);
    back->setObjectName(QStringLiteral("backToLoginLink"));
    col->addWidget(back, 0, Qt::AlignHCenter);
    return view;
}

// body is either the form or the success view; both get the same top bar and panel.
QWidget *makeForgotMobile(QWidget *body, const std::function<void()> &onBack)
{
    auto *page = makeBackground();
    QVBoxLayout *col = bareColumn(page, 0);
    auto *bar = new QWidget(page);
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    // The icon colour starts empty; the theme watcher callback sets it from textPrimary.
    auto *arrow = new IconButton(QStringLiteral("arrow_back"), 22, QColor(), bar);
    watchTheme(arrow, [arrow] { arrow->setIconColor(themeOf(arrow).colors.textPrimary); });
    arrow->setObjectName(QStringLiteral("topBarBack"));
    arrow->setToolTip(QStringLiteral("Back"));
    QObject::connect(arrow, &QAbstractButton::clicked, arrow, [onBack] {
        // onBack may be an empty std::function, so it is checked before calling.
        if (onBack)
            onBack();
    });
    barRow->addWidget(arrow);
    barRow->addStretch(1);
    col->addWidget(bar);
    // Stretch 1 gives the panel all the height under the 56-pixel bar; it is not forced light and
    // is not centred vertically.
    col->addWidget(makeFormPanel(body, 440, QMargins(24, 8, 24, 32), false), 1);
    return page;
}

} // namespace

// ---- the screen

ForgotPasswordScreen::ForgotPasswordScreen(QWidget *parent)
    : ResponsiveScreen(QStringLiteral("forgotPasswordScreen"), parent), m_email(new TextController(this))
{
    // Creates the responsive switch, which calls buildLayout for the layout the width calls for.
    installLayouts();
    // Each AuthProvider change (such as the busy flag toggling) redraws the current form through
    // refresh.
    connect(&AppProviders::current()->auth(), &AuthProvider::changed, this, &ForgotPasswordScreen::refresh);
}

ForgotPasswordScreen::~ForgotPasswordScreen() = default;

QWidget *ForgotPasswordScreen::buildLayout(bool desktop)
{
    ForgotPasswordArgs args;
    args.formKey = &m_formKey;
    args.email = m_email;
    args.isLoading = AppProviders::current()->auth().isLoading();
    args.success = m_success;
    args.successText = kSuccessText;
    args.onSubmit = [this] { onSubmit(); };
    args.onBackToLogin = [this] { onBackToLogin(); };
    args.error = m_error;

    // Both are reset before building, so after this call exactly one of them points to the live
    // layout.
    m_form = nullptr;
    m_successView = nullptr;
    // Narrow after success: no form is built, so the key is cleared of the old form's field and
    // the success view goes in its place.
    if (!desktop && m_success) {
        m_formKey.clear();
        QWidget *view = makeSuccessView(args);
        m_successView = view;
        return makeForgotMobile(view, args.onBackToLogin);
    }
    auto *form = new ForgotPasswordForm(args, !desktop);
    m_form = form;
    return desktop ? makeForgotDesktop(form) : makeForgotMobile(form, args.onBackToLogin);
}

void ForgotPasswordScreen::refresh()
{
    // The narrow layout trades its form for the success view once a request was accepted.
    if (!isDesktopLayout() && m_success && m_form) {
        // buildLayout(false) now sees m_success and returns the success view; m_form becomes null,
        // so this rebuild happens once.
        layoutSwitch()->rebuild();
        return;
    }
    // Also the path while the narrow success view is shown: there is no form to update.
    if (!m_form)
        return;
    m_form->setLoading(AppProviders::current()->auth().isLoading());
    m_form->setOutcome(m_success, m_error);
}

QCoro::Task<> ForgotPasswordScreen::onSubmit()
{
    AuthProvider &auth = AppProviders::current()->auth();
    // One request at a time; a second Enter while one is pending does nothing.
    if (auth.isLoading()) // a request is on its way already
        co_return;
    // Stops here when the e-mail validator fails.
    if (!m_formKey.validate())
        co_return;
    clearFocusWithin(this);

    // Guards the screen across the await; isStillShown treats a deleted screen as gone.
    QPointer<ForgotPasswordScreen> self(this);
    // The answer is the back-end's own text (or the client's for a missing connection); the
    // screen adds nothing that would tell a known address from an unknown one.
    const std::optional<QString> failure = co_await auth.forgotPassword(m_email->text().trimmed());
    if (!isStillShown(self))
        co_return;
    // No failure text means the request was accepted. E.g. failure="No connection" gives
    // m_success=false and the text in the error banner.
    m_success = !failure;
    m_error = failure;
    // refresh rather than a direct update, so the narrow layout can switch to the success view.
    refresh();
}

void ForgotPasswordScreen::onBackToLogin()
{
    // Pops this page only when a navigator is found for it.
    if (Navigator *nav = Navigator::of(this))
        nav->popPage(this);
}

} // namespace dk
