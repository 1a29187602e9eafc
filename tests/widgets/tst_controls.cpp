/*
 * Widget tests for the shared controls: the dropdown, phone fields, buttons and labels, form
 * fields and dialog frame. Each test class shows a fresh window from makeWindow in init and drops
 * it in cleanup, adds the control under test to that window's layout, and drives it with QTest
 * clicks and keystrokes. Callbacks capture into local lists or counters to record what a control
 * reports to its owner, since several controls only ask and leave the owner to set the value. The
 * checks read state through accessors the controls expose, such as shownText, menuCard,
 * isDotsAnimating and refused, and through widget geometry.
 */
#include "support/test_registry.h"
#include "widget_test_support.h"

#include "core/theme/theme_controller.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/buttons/outlined_button.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_phone_field.h"
#include "shared/widgets/app_shimmer.h"
#include "shared/widgets/app_text_field.h"
#include "shared/widgets/checkbox_custom.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/input_frame.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/notifiers.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace dk;
using namespace dk::test;

// The dropdown opens a menu card on a separate layer over the window and reports picks through its
// callback without changing its own value.
class DropdownTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;
    // Every value the dropdown has reported, in order; init clears it so each test starts with
    // none.
    QList<QString> picked;

    // The fixed width of 300 gives the geometry checks a known field width to compare the menu
    // card with.
    AppDropdown<QString> *make(std::optional<QString> value, QList<QString> items, QList<QString> disabled = {})
    {
        auto *d = new AppDropdown<QString>(value, items, [this](const QString &s) { picked << s; },
                                           "Select game type", "sports", disabled);
        d->setFixedWidth(300);
        win->layout()->addWidget(d);
        return d;
    }

private slots:
    void init()
    {
        picked.clear();
        // A new window per test keeps dropdowns from earlier tests out of the layout.
        win = makeWindow();
        QVERIFY(showWindow(win.get()));
    }
    void cleanup() { win.reset(); }

    void hintAndForeignValue()
    {
        // With no value the hint is shown and no row is selected.
        auto *none = make(std::nullopt, {"Century", "Frame"});
        QVERIFY(none->showsHint());
        QCOMPARE(none->shownText(), QString("Select game type"));
        QCOMPARE(none->selectedRow(), -1);
        // A value missing from the items is still shown as text, but no row is selected and the
        // menu holds only the two item rows.
        auto *foreign = make(QString("Snooker 6-Red"), {"Century", "Frame"});
        QCOMPARE(foreign->shownText(), QString("Snooker 6-Red"));
        QCOMPARE(foreign->selectedRow(), -1);
        foreign->open();
        QVERIFY(foreign->menuRow(0) && foreign->menuRow(1));
        QCOMPARE(foreign->menuRow(2), nullptr);
    }

    void opensBelowTheFieldAndCloses()
    {
        auto *d = make(QString("Frame"), {"Century", "Frame", "Per Minute"});
        // One short wait lets pending events run before the field's centre is taken for the tap.
        QTest::qWait(1);
        tapAt(win.get(), centreIn(win.get(), d));
        QVERIFY(d->isOpen());
        const QRect card = d->menuCard()->geometry();
        const QPoint fieldTopLeft = d->mapTo(win.get(), QPoint(0, 0));
        QCOMPARE(card.left(), fieldTopLeft.x());
        // The card opens 4 px below the field's bottom edge, level with its left side; a field at
        // y 20 with height 48 puts the card top at 72.
        QCOMPARE(card.top(), fieldTopLeft.y() + d->height() + 4);
        QCOMPARE(card.width(), d->width());
        // "Frame" is the second item, so row 1 is marked as selected.
        QCOMPARE(d->selectedRow(), 1);
        // A second tap on the field lands on the layer and closes the menu.
        tapAt(win.get(), centreIn(win.get(), d));
        QVERIFY(!d->isOpen());
        QVERIFY(picked.isEmpty());
    }

    // A disabled row reports nothing and leaves the menu open, while an enabled row reports its
    // item and closes it.
    void disabledRowDoesNothing()
    {
        auto *d = make(std::nullopt, {"Century", "Frame"}, {"Century"});
        d->open();
        QVERIFY(d->isRowDisabled(0));
        tapAt(win.get(), centreIn(win.get(), d->menuRow(0)));
        QVERIFY(d->isOpen());
        QVERIFY(picked.isEmpty());
        tapAt(win.get(), centreIn(win.get(), d->menuRow(1)));
        QVERIFY(!d->isOpen());
        QCOMPARE(picked, QList<QString>{"Frame"});
        QCOMPARE(d->shownText(), QString("Select game type")); // the owner sets the value
    }

    void outsideTapClosesWithoutAnswer()
    {
        auto *d = make(QString("Frame"), {"Century", "Frame"});
        d->open();
        // QPointer becomes null when the layer is deleted, so the test can watch the layer go
        // away.
        QPointer<QWidget> layer = d->menuLayer();
        tapAt(win.get(), QPoint(win->width() - 10, win->height() - 10));
        QVERIFY(!d->isOpen());
        QVERIFY(picked.isEmpty());
        // The layer may only be removed once the event loop runs, so QTRY polls for it.
        QTRY_VERIFY(layer.isNull());
    }

    // Tapping the item that is already selected still reports it to the owner.
    void repickingTheSelectedItemAnswers()
    {
        auto *d = make(QString("Frame"), {"Century", "Frame"});
        d->open();
        tapAt(win.get(), centreIn(win.get(), d->menuRow(1)));
        QCOMPARE(picked, QList<QString>{"Frame"});
    }

    void longAndEmptyLists()
    {
        QList<QString> twenty;
        for (int i = 1; i <= 20; ++i)
            twenty << QString("Item %1").arg(i);
        auto *d = make(std::nullopt, twenty);
        d->open();
        // Twenty items cap the card at 260 in height, and the rest scroll, which the scroll bar's
        // non-zero maximum confirms.
        QCOMPARE(d->menuCard()->height(), 260);
        auto *scroll = d->menuCard()->findChild<QScrollArea *>();
        QVERIFY(scroll && scroll->verticalScrollBar()->maximum() > 0);
        d->close();

        auto *empty = make(std::nullopt, {});
        empty->open();
        // An empty list still opens a card, with a height above 0 and no more than 16.
        QVERIFY(empty->menuCard()->height() > 0 && empty->menuCard()->height() <= 16);
    }

    void removingTheControlRemovesTheMenu()
    {
        auto *d = make(std::nullopt, {"Century"});
        d->open();
        QPointer<QWidget> layer = d->menuLayer();
        QVERIFY(layer);
        // Deleting the control must remove its layer at once, since the check right after it does
        // not wait.
        delete d;
        QVERIFY(layer.isNull());
    }

    void typedItemsAndValueUpdates()
    {
        int got = -1;
        // The template works with int items too; the initial value 30 is shown as the text "30".
        auto *d = new AppDropdown<int>(30, {15, 30, 60}, [&](const int &v) { got = v; }, "Minutes");
        win->layout()->addWidget(d);
        QCOMPARE(d->shownText(), QString("30"));
        d->open();
        tapAt(win.get(), centreIn(win.get(), d->menuRow(2)));
        QCOMPARE(got, 60);
        // setValue moves the selection to 60's row, index 2.
        d->setValue(60);
        QCOMPARE(d->selectedRow(), 2);
    }
};

// The phone field pairs a country button with a number edit and reports both the national number
// and the full number with its dial code.
class PhoneFieldTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;

private slots:
    void init()
    {
        win = makeWindow();
        QVERIFY(showWindow(win.get()));
    }
    void cleanup() { win.reset(); }

    void startsOnPakistanAndLimitsLength()
    {
        QStringList calls;
        // The first callback gets the national number and the second the full number, each tagged
        // in calls so their order can be checked.
        auto *f = new AppPhoneField(QString(), QString(), [&](const QString &n) { calls << "n:" + n; },
                                    [&](const QString &full) { calls << "f:" + full; });
        win->layout()->addWidget(f);
        QCOMPARE(f->country().isoCode, QString("PK"));
        QCOMPARE(f->countryButton()->country().dialWithPlus(), QString("+92"));
        QCOMPARE(f->lineEdit()->placeholderText(), QString("3XX XXXXXXX"));
        f->lineEdit()->setFocus();
        // Eleven digits are typed, but Pakistan's national number stops at ten, and the last two
        // reports are the national and full forms of those ten.
        QTest::keyClicks(f->lineEdit(), "30012345678");
        QCOMPARE(f->nationalNumber(), QString("3001234567"));
        QCOMPARE(calls.mid(calls.size() - 2), (QStringList{"n:3001234567", "f:+923001234567"}));
    }

    void errorTextTurnsTheFieldRed()
    {
        auto *f = new AppPhoneField("300", QString(), {}, {});
        win->layout()->addWidget(f);
        QVERIFY(!f->showsError());
        QVERIFY(!f->frame()->hasError());
        f->setErrorText("Enter a valid phone");
        QVERIFY(f->showsError());
        QVERIFY(f->frame()->hasError());
        // The error fill is compared as an ARGB value.
        QCOMPARE(f->frame()->frameStyle().errorFill.rgba(), 0xFFFEF2F2u);
        auto *label = f->findChild<QLabel *>();
        // The error label is plain text, so error strings are never read as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        f->setErrorText(QString());
        QVERIFY(!f->showsError());
    }

    void countrySwitchChangesCodeAndLength()
    {
        QString full;
        auto *f = new AppPhoneField(QString(), QString(), {}, [&](const QString &s) { full = s; });
        win->layout()->addWidget(f);
        f->lineEdit()->setFocus();
        QTest::keyClicks(f->lineEdit(), "5012345678");
        QCOMPARE(full, QString("+925012345678"));

        // The picker opens as the top modal route over the window, and the route's content is cast
        // to reach the picker.
        f->openPicker();
        ModalRoute *route = ModalHost::top(win.get());
        QVERIFY(route);
        auto *picker = qobject_cast<CountryPicker *>(route->content());
        QVERIFY(picker);
        QCOMPARE(picker->searchEdit()->placeholderText(), QString("Search country"));
        // Before any search the home country, Pakistan, is listed first.
        QCOMPARE(picker->shownIsoCodes().first(), QString("PK"));
        QTest::keyClicks(picker->searchEdit(), "United Arab");
        QVERIFY(picker->shownIsoCodes().contains("AE"));
        QVERIFY(!picker->shownIsoCodes().contains("PK"));
        const int row = picker->shownIsoCodes().indexOf("AE");
        const QRect itemRect = picker->list()->visualItemRect(picker->list()->item(row));
        // The click lands on the row's centre in the list viewport, which closes the picker route.
        QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, Qt::NoModifier, itemRect.center());
        QVERIFY(ModalHost::top(win.get()) == nullptr);

        QCOMPARE(f->country().isoCode, QString("AE"));
        QCOMPARE(f->maxLength(), 9);
        // The caller hears the new code at once; the number is not cut to the new length but
        // refused as too long for the country.
        QCOMPARE(f->nationalNumber(), QString("5012345678"));
        QCOMPARE(full, QString("+9715012345678"));
        QCOMPARE(f->refused(), std::optional<QString>("Phone number is too long for United Arab Emirates (9 digits at most)"));
        // One backspace brings the ten digits down to nine, within the limit, so the refusal
        // clears and the shorter full number is reported.
        QTest::keyClick(f->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(full, QString("+971501234567"));
        QCOMPARE(f->refused(), std::nullopt);
    }

    // The form variant checks as the user types and hands the country code, dial code and number
    // to its save callback.
    void formVariantValidates()
    {
        QStringList saved;
        auto *f = new AppPhoneFormField([&](const QString &iso, const QString &dial, const QString &n) {
            saved = {iso, dial, n};
        });
        win->layout()->addWidget(f);
        f->lineEdit()->setFocus();
        QTest::keyClicks(f->lineEdit(), "300123456");
        // Nine digits give the exact-length message while typing.
        QCOMPARE(f->errorText(), QString("Phone number must be exactly 10 digits")); // shown while typing
        QTest::keyClick(f->lineEdit(), Qt::Key_Home);
        // Adding a leading space to the nine digits changes the message to the too-short form.
        QTest::keyClicks(f->lineEdit(), " ");
        QCOMPARE(f->errorText(), QString("Phone number is too short (10 digits required)"));
        f->lineEdit()->selectAll();
        // Clearing the whole field gives the required message.
        QTest::keyClick(f->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(f->errorText(), QString("Phone number is required"));
        QTest::keyClicks(f->lineEdit(), "3001234567");
        QVERIFY(f->validate());
        QCOMPARE(f->errorText(), QString());
        // save passes the ISO code, the dial code with its plus, and the national number, in that
        // order.
        f->save();
        QCOMPARE(saved, (QStringList{"PK", "+92", "3001234567"}));
    }
};

// Buttons, labels and shimmer placeholders, mostly checked through their animation state.
class ButtonsAndLabelsTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;

private slots:
    void init()
    {
        win = makeWindow();
        QVERIFY(showWindow(win.get()));
    }
    void cleanup() { win.reset(); }

    void loadingIgnoresTaps()
    {
        int presses = 0;
        // The last argument starts the button loading: it is disabled, shows dots instead of its
        // label, and ignores clicks.
        auto *b = new FilledButton(ButtonLook::primary(), "Sign In", [&] { ++presses; }, true);
        win->layout()->addWidget(b);
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->contentKey(), QString("__loading__"));
        QTRY_VERIFY(b->isDotsAnimating());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(presses, 0);
        // Ending the load stops the dots at once and cross-fades back to the label; clicks count
        // again only after the fade has finished.
        b->setLoading(false);
        QVERIFY(b->isCrossFading());
        QCOMPARE(b->contentKey(), QString("Sign In"));
        QVERIFY(!b->isDotsAnimating());
        QTRY_VERIFY(!b->isCrossFading());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(presses, 1);
        b->setLabel("Continue"); // a new label cross-fades too
        QVERIFY(b->isCrossFading());
    }

    void noActionIsDisabled()
    {
        // A button with no action is disabled, and primary(46) sets its height to 46.
        auto *b = new FilledButton(ButtonLook::primary(46), "Save", {});
        win->layout()->addWidget(b);
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->contentKey(), QString("Save"));
        QCOMPARE(b->height(), 46);
    }

    void fillsItsContainer()
    {
        auto *box = new QWidget;
        box->setFixedWidth(260);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        auto *b = new FilledButton(ButtonLook::primary(), "Save", [] {});
        l->addWidget(b);
        win->layout()->addWidget(box);
        // The button stretches to the 260 px container once the layout has settled, so QTRY waits
        // for it.
        QTRY_COMPARE(b->width(), 260);
    }

    void dotsNeverAllUpAtOnce()
    {
        // A small phase step compares each dot's lift just before and after a phase, showing which
        // way it is moving.
        const qreal e = 0.005;
        // At phase 0.3 the first dot is falling, the second rising and the third at rest, so the
        // three are never all lifted at the same time.
        QVERIFY(FilledButton::dotLift(0, 0.3 + e) < FilledButton::dotLift(0, 0.3)); // falling
        QVERIFY(FilledButton::dotLift(1, 0.3 + e) > FilledButton::dotLift(1, 0.3)); // rising
        QCOMPARE(FilledButton::dotLift(2, 0.3), 0.0);                                 // at rest
        // At phase 0.225 the first dot has a lift of 7.0, and by 0.95 it is back at rest.
        QCOMPARE(FilledButton::dotLift(0, 0.225), 7.0);
        QCOMPARE(FilledButton::dotLift(0, 0.95), 0.0);
    }

    void hiddenLoadingButtonStopsItsAnimation()
    {
        auto *b = new FilledButton(ButtonLook::primary(), "Go", [] {}, true);
        win->layout()->addWidget(b);
        QTRY_VERIFY(b->isDotsAnimating());
        b->hide();
        // Hiding a loading button stops its dot animation at once, not just on the next frame.
        QVERIFY(!b->isDotsAnimating());
    }

    void fieldLabelKeepsText()
    {
        FieldLabel lower("product name <b>x</b>");
        QCOMPARE(lower.text(), QString("product name <b>x</b>"));
        // Plain text shows "<b>" literally instead of as bold markup.
        QCOMPARE(lower.textFormat(), Qt::PlainText);
        QCOMPARE(lower.font().pixelSize(), 11);
        // The text colour is compared as an ARGB value.
        QCOMPARE(lower.palette().color(QPalette::WindowText).rgba(), 0xFF94A3B8u);
        AuthFooter footer;
        QCOMPARE(footer.text(), QString("Authorized Personnel Only."));
    }

    void shimmerSweepsWhileShown()
    {
        // The sweep runs from -2 at phase 0 through 0 at the midpoint to 2 at phase 1.
        QCOMPARE(AppShimmer::sweepPosition(0), -2.0);
        QCOMPARE(AppShimmer::sweepPosition(1), 2.0);
        QCOMPARE(AppShimmer::sweepPosition(0.5), 0.0);
        auto *row = new ShimmerTableRow;
        win->layout()->addWidget(row);
        QTRY_VERIFY(row->isAnimating());
        row->hide();
        QVERIFY(!row->isAnimating());
    }

    void skeletonRowShares()
    {
        auto *row = new ShimmerTableRow;
        row->setFixedWidth(760);
        win->layout()->addWidget(row);
        QTRY_VERIFY(row->isVisible());
        QList<ShimmerBox *> boxes = row->findChildren<ShimmerBox *>();
        // The row builds six boxes: box 0 is 32x32 and boxes 2 and 5 have fixed sizes, while boxes
        // 1, 3 and 4 share the remaining width.
        QCOMPARE(boxes.size(), 6);
        QCOMPARE(boxes[0]->size(), QSize(32, 32));
        QCOMPARE(boxes[2]->size(), QSize(100, 11));
        QCOMPARE(boxes[5]->size(), QSize(80, 13));
        // 760 - 40 padding - 4 × 12 gaps - 32 - 80 = 560 for 3 : 2 : 2.
        QVERIFY(qAbs(boxes[1]->width() - 240) <= 1);
        QVERIFY(qAbs(boxes[3]->width() - 160) <= 1);
        QVERIFY(qAbs(boxes[4]->width() - 160) <= 1);
    }
};

// Text, password, checkbox and remember-me controls, each tied to a controller or notifier that
// its owner also holds.
class FormControlsTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;

private slots:
    void init()
    {
        win = makeWindow();
        QVERIFY(showWindow(win.get()));
    }
    void cleanup() { win.reset(); }

    void textFieldShowsItsRuleMessage()
    {
        // The controller and the field share their text both ways: typing updates email, and
        // email.setText updates the field.
        TextController email;
        auto *f = new AppTextField(&email, "Email", "you@club.com", "email", &Validators::email, KeyboardType::Email);
        win->layout()->addWidget(f);
        // An empty field fails validation and shows the rule's message.
        QVERIFY(!f->validate());
        QCOMPARE(f->errorText(), QString("Email is required"));
        QTest::keyClicks(f->lineEdit(), "owner@club.pk");
        QCOMPARE(email.text(), QString("owner@club.pk"));
        QCOMPARE(f->errorText(), QString("Email is required")); // stays until the next try
        QVERIFY(f->validate());
        QCOMPARE(f->errorText(), QString());
        email.setText("x");
        QCOMPARE(f->text(), QString("x"));
    }

    void emptyLabelKeepsItsLine()
    {
        TextController c;
        auto *f = new AppTextField(&c, "", "hint", "person", &Validators::required);
        win->layout()->addWidget(f);
        // Even with an empty label, the frame sits a label's height plus 6 below the top, so
        // fields line up whether or not they are labelled.
        QTRY_VERIFY(f->frame()->y() > 6);
        auto *label = f->findChild<QLabel *>();
        QCOMPARE(f->frame()->y(), label->height() + 6);
    }

    void enterRunsSubmit()
    {
        TextController c;
        int submits = 0;
        auto *f = new AppTextField(&c, "Name", "", "person", &Validators::required, KeyboardType::Text,
                                   TextInputAction::Done, [&] { ++submits; });
        win->layout()->addWidget(f);
        f->lineEdit()->setFocus();
        QTest::keyClick(f->lineEdit(), Qt::Key_Return);
        QCOMPARE(submits, 1);
    }

    void passwordEyeToggles()
    {
        TextController c;
        auto *f = new PasswordField(&c, "Password", QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"),
                                    &Validators::password);
        win->layout()->addWidget(f);
        QVERIFY(f->isObscured());
        QCOMPARE(f->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(f->toggleButton()->toolTip(), QString("Show password"));
        // Each click on the eye toggles both the echo mode and the tooltip, which names the action
        // the next click will take.
        QTest::mouseClick(f->toggleButton(), Qt::LeftButton);
        QVERIFY(!f->isObscured());
        QCOMPARE(f->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(f->toggleButton()->toolTip(), QString("Hide password"));
        QTest::mouseClick(f->toggleButton(), Qt::LeftButton);
        QVERIFY(f->isObscured());
        QCOMPARE(f->toggleButton()->toolTip(), QString("Show password"));
    }

    void checkboxOnlyAsks()
    {
        QList<bool> asked;
        // A click reports the value the box wants to change to but leaves its own value alone.
        auto *box = new CheckboxCustom(false, [&](bool v) { asked << v; });
        win->layout()->addWidget(box);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(asked, QList<bool>{true});
        QVERIFY(!box->value()); // changes only when the owner passes it back
        box->setValue(true);
        // After setValue(true) the check mark animates until its progress reaches 1.0.
        QTRY_COMPARE(box->progress(), 1.0);
    }

    void rememberMeRow()
    {
        // The flag is shared with the row: a click on the label or the box toggles it, and a
        // change from outside shows in the box.
        BoolNotifier flag(false);
        auto *row = new RememberMeRow(&flag);
        win->layout()->addWidget(row);
        QCOMPARE(row->textLabel()->text(), QString("Keep me logged in"));
        QTest::mouseClick(row->textLabel(), Qt::LeftButton);
        QVERIFY(flag.value());
        QVERIFY(row->checkbox()->value());
        QTest::mouseClick(row->checkbox(), Qt::LeftButton);
        QVERIFY(!flag.value());
        QVERIFY(!row->checkbox()->value());
        flag.setValue(true); // another reader changes it
        QVERIFY(row->checkbox()->value());
    }
};

// The 900x500 window is short enough that a forty-line body cannot fit inside it.
class DialogFrameTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> win;

private slots:
    void init()
    {
        win = makeWindow(900, 500);
        QVERIFY(showWindow(win.get()));
    }
    void cleanup() { win.reset(); }

    void optionalParts()
    {
        // An empty subtitle, no actions and no close callback leave those parts as null pointers,
        // not hidden widgets.
        DialogFrame bare("Confirm Amount", QString(), new QLabel("body"), {}, {}, 420);
        QCOMPARE(bare.subtitleLabel(), nullptr);
        QCOMPARE(bare.closeButton(), nullptr);
        QCOMPARE(bare.actionRow(), nullptr);
        QCOMPARE(bare.titleLabel()->textFormat(), Qt::PlainText);
        int closes = 0;
        DialogFrame full(
            "Assign Member", "Select a member for this session", new QLabel("body"),
            {new OutlinedButton(ButtonLook::dialogSecondary(), "Cancel", [] {}),
             new FilledButton(ButtonLook::dialogPrimary(), "Assign", [] {})},
            [&] { ++closes; }, 440);
        QVERIFY(full.subtitleLabel() && full.closeButton() && full.actionRow());
        // The close button is 32x32, and clicking it runs the close callback once.
        QCOMPARE(full.closeButton()->size(), QSize(32, 32));
        full.closeButton()->click();
        QCOMPARE(closes, 1);
    }

    void longBodyScrollsInsideTheWindow()
    {
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        for (int i = 0; i < 40; ++i)
            l->addWidget(new QLabel(QString("Line %1").arg(i)));
        auto *dialog = new DialogFrame("Canteen Inventory", "Add items consumed during this session", body,
                                       {new FilledButton(ButtonLook::dialogPrimary(), "Add to Bill", [] {})}, [] {}, 460);
        // ModalHost::show places the dialog over the window at the width it was given.
        ModalHost::show(win.get(), dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->width(), 460);
        // The dialog is held to the window's height less 64, which is 436 here, so the body
        // scrolls while the action row stays visible.
        QVERIFY(dialog->height() <= win->height() - 64);
        QTRY_VERIFY(dialog->bodyArea()->verticalScrollBar()->maximum() > 0);
        QVERIFY(dialog->actionRow()->isVisible());
        // The dialog is closed through the host that showed it.
        ModalHost::close(dialog);
    }

    void loadingPrimaryIgnoresPresses()
    {
        int presses = 0;
        // The dialog's primary button follows the same loading rule as the filled button above and
        // is at least 42 tall.
        auto *b = new FilledButton(ButtonLook::dialogPrimary(), "Add Table", [&] { ++presses; }, true);
        win->layout()->addWidget(b);
        QVERIFY(!b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(presses, 0);
        b->setLoading(false);
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(presses, 1);
        QVERIFY(b->height() >= 42);
    }
};

// Each test class is registered so the shared test runner picks it up.
DK_REGISTER_TEST(DropdownTest)
DK_REGISTER_TEST(PhoneFieldTest)
DK_REGISTER_TEST(ButtonsAndLabelsTest)
DK_REGISTER_TEST(FormControlsTest)
DK_REGISTER_TEST(DialogFrameTest)

#include "tst_controls.moc"
