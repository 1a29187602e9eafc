/*
 * Builds the club sign-up form and the screen that owns its data. SignUpScreen creates eight
 * TextControllers once and hands them, with its FormKey and busy flag, to each SignUpForm that
 * buildLayout makes, so a switch between the desktop and narrow layouts keeps the typed text. The
 * desktop form pairs some fields on one row, and the narrow form puts one field on each line. Both
 * register their seven fields with the screen's FormKey. signup() validates through that key,
 * clears focus, shows the busy state for kBusyMs and then clears it.
 */
#include "screens/auth/sign_up_screen.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_text_styles.h"
#include "shared/widgets/app_phone_field.h"
#include "shared/widgets/app_text_field.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/notifiers.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/responsive_switch.h"

#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <chrono>

namespace dk {

namespace {

// The placeholder in both password fields.
const QString kBullets = QStringLiteral("••••••••");

// Two fields side by side on one line (desktop).
QHBoxLayout *pairRow(QWidget *a, QWidget *b)
{
    // Both fields get stretch 1, so they split the row's width equally. AlignTop keeps each one at
    // the top of the row when their heights differ.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(a, 1, Qt::AlignTop);
    row->addWidget(b, 1, Qt::AlignTop);
    return row;
}

} // namespace

// ---- the form

SignUpForm::SignUpForm(const SignUpArgs &args, bool narrow, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signUpForm"));
    QVBoxLayout *col = bareColumn(this, 0);
    addFormHeading(col, this, narrow, QStringLiteral("Join Dorvel Kaspin"),
                   narrow ? QStringLiteral("Create your club account") : QStringLiteral("Create your club account to get started"));

    // Each field reads and writes a controller owned by the screen, so a rebuilt form shows the
    // same text.
    auto *username = new AppTextField(args.username, QStringLiteral("Username"), QStringLiteral("rkhalden"),
                                      QStringLiteral("person_outline"), &Validators::required, KeyboardType::Text,
                                      TextInputAction::Next, {}, this);
    TextController *phoneOut = args.phone;
    // The callback stores the dial code and the national number joined, e.g. "+1" and "5551234"
    // give "+15551234". The starting text comes from the phone draft, not from the saved phone.
    m_phone = new AppPhoneFormField(
        [phoneOut](const QString &, const QString &dialCode, const QString &national) {
            // Without a phone controller in the arguments the composed number is not stored
            // anywhere.
            if (phoneOut)
                phoneOut->setText(dialCode + national);
        },
        args.phoneDraft ? args.phoneDraft->text() : QString(), this);
    auto *email = new AppTextField(args.email, QStringLiteral("Email Address"), QStringLiteral("owner@yourclub.com"),
                                   QStringLiteral("mail_outline"), &Validators::email, KeyboardType::Email,
                                   TextInputAction::Next, {}, this);
    auto *password = new PasswordField(args.password, QStringLiteral("Password"), kBullets, &Validators::password,
                                       TextInputAction::Next, {}, this);
    TextController *passwordText = args.password;
    // The lambda reads the password controller each time the confirmation is validated, so a later
    // edit to the password is taken into account. Without a controller it compares against an
    // empty string.
    auto *confirm = new PasswordField(args.confirmPassword, QStringLiteral("Confirm Password"), kBullets,
                                      Validators::confirmPassword([passwordText] {
                                          return passwordText ? passwordText->text() : QString();
                                      }),
                                      TextInputAction::Next, {}, this);
    auto *clubName = new AppTextField(args.clubName, QStringLiteral("Snooker Club Name"),
                                      QStringLiteral("Green Baize Snooker Club"), QStringLiteral("house"),
                                      &Validators::required, KeyboardType::Text, TextInputAction::Next, {}, this);
    // The last field uses the Done action with args.signup, so Enter here submits the form.
    auto *clubAddress = new AppTextField(args.clubAddress, QStringLiteral("Club Address"),
                                         QStringLiteral("Street Address, City"), QStringLiteral("location_on"),
                                         &Validators::required, KeyboardType::Text, TextInputAction::Done,
                                         args.signup, this);
    // names[] must stay in the same order as m_fields, six entries each, because the loop pairs
    // them by index.
    m_fields = {username, email, password, confirm, clubName, clubAddress};
    const char *names[] = {"usernameField", "emailField", "passwordField", "confirmPasswordField", "clubNameField",
                           "clubAddressField"};
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setObjectName(QLatin1String(names[i]));
    m_phone->setObjectName(QStringLiteral("phoneField"));

    // Every keystroke is copied into the draft, so the next layout's phone field starts with it.
    if (args.phoneDraft)
        connect(m_phone->lineEdit(), &QLineEdit::textChanged, args.phoneDraft, &TextController::setText);
    // The phone input has no action key of its own: Enter moves on to the e-mail field.
    connect(m_phone->lineEdit(), &QLineEdit::returnPressed, email,
            [email] { email->lineEdit()->setFocus(Qt::TabFocusReason); });

    constexpr int kGap = 16;
    // Narrow layout: all seven widgets on their own lines, each followed by a 16-pixel gap.
    if (narrow) {
        for (QWidget *w : std::initializer_list<QWidget *>{username, m_phone, email, password, confirm, clubName,
                                                           clubAddress}) {
            col->addWidget(w);
            col->addSpacing(kGap);
        }
    } else {
        col->addLayout(pairRow(username, m_phone));
        col->addSpacing(kGap);
        col->addWidget(email);
        col->addSpacing(kGap);
        col->addLayout(pairRow(password, confirm));
        col->addSpacing(kGap);
        col->addWidget(clubName);
        col->addSpacing(kGap);
        col->addWidget(clubAddress);
        col->addSpacing(kGap);
    }
    // Together with the last 16-pixel gap this leaves 24 pixels above the button.
    col->addSpacing(8);
    // The button takes args.isBusy, so a form built while the screen is busy starts in its loading
    // state.
    m_button =
        new FilledButton(ButtonLook::primary(), QStringLiteral("CREATE MY ACCOUNT"), args.signup, args.isBusy, this);
    m_button->setObjectName(QStringLiteral("createAccountButton"));
    col->addWidget(m_button);
    col->addSpacing(28);
    col->addWidget(new AuthFooter(this));

    // The key belongs to the screen and outlives each form. Clearing it first means only the
    // fields of the form just built are checked, the six text fields and then the phone.
    if (args.formKey) {
        args.formKey->clear();
        for (LabeledTextField *f : m_fields)
            args.formKey->attach(f, [f] { return f->validate(); });
        args.formKey->attach(m_phone, [f = m_phone] { return f->validate(); });
    }
}

void SignUpForm::setBusy(bool busy)
{
    m_button->setLoading(busy);
}

// ---- the layouts

namespace {

// Brand panel and form panel split the width in equal halves. The trailing stretch keeps the brand
// heading at the top. The form is at most 480 wide, has 40-pixel padding and is always drawn
// light.
QWidget *makeSignUpDesktop(SignUpForm *form)
{
    auto *brand = new BrandPanel(BrandPanel::Backdrop::Picture, QStringLiteral("Start Your Digital Club Journey Today"), true);
    brand->column()->addStretch(1);
    QWidget *panel = makeFormPanel(form, 480, QMargins(40, 40, 40, 40), true);
    return makeSplit(brand, 1, panel, 1);
}

} // namespace

// ---- the screen

SignUpScreen::SignUpScreen(QWidget *parent)
    : ResponsiveScreen(QStringLiteral("signUpScreen"), parent)
{
    // All eight controllers are parented to the screen and exist before installLayouts, since
    // buildLayout reads them.
    for (TextController **c : {&m_username, &m_phone, &m_email, &m_password, &m_confirm, &m_clubName, &m_clubAddress,
                               &m_phoneDraft})
        *c = new TextController(this);
    installLayouts();
}

SignUpScreen::~SignUpScreen() = default;

// Called for the first layout and again on each crossing of the width threshold. The narrow form
// panel is 440 wide with 24/32 padding and follows the system theme.
QWidget *SignUpScreen::buildLayout(bool desktop)
{
    SignUpArgs args;
    args.formKey = &m_formKey;
    args.username = m_username;
    args.phone = m_phone;
    args.email = m_email;
    args.password = m_password;
    args.confirmPassword = m_confirm;
    args.clubName = m_clubName;
    args.clubAddress = m_clubAddress;
    args.isBusy = m_busy;
    args.signup = [this] { signup(); };
    args.phoneDraft = m_phoneDraft;
    auto *form = new SignUpForm(args, !desktop);
    // m_form is a QPointer, so it becomes null when this form's widget is deleted, and setBusy
    // then skips it.
    m_form = form;
    return desktop ? makeSignUpDesktop(form) : makeFormPanel(form, 440, QMargins(24, 32, 24, 32), false);
}

void SignUpScreen::setBusy(bool busy)
{
    // Kept on the screen so the next buildLayout can pass it to the new form.
    m_busy = busy;
    if (m_form)
        m_form->setBusy(busy);
}

QCoro::Task<> SignUpScreen::signup()
{
    if (m_busy) // Enter in the last field while the busy state runs does not start it again
        co_return;
    // An invalid form shows its messages and stops here before the busy state is set.
    if (!m_formKey.validate())
        co_return;
    clearFocusWithin(this);
    // Only `self` is used after the wait, because the screen can be deleted during the kBusyMs
    // (2000 ms) sleep.
    QPointer<SignUpScreen> self(this);
    setBusy(true);
    co_await QCoro::sleepFor(std::chrono::milliseconds(kBusyMs));
    if (self)
        self->setBusy(false);
}

} // namespace dk
