// The numeric field under real key, mouse, focus and clipboard events, in a small window with the
// rate field, an amount field, a read-only amount field and a button to move the focus to.
#include "field_edit_menu.h"
#include "numeric_edit.h"
#include "regional_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

using dorvane::Amount;
using dorvane::exampleRegionalSettings;
using dorvane::fieldEditMenuEntry;
using dorvane::NumericEdit;
using dorvane::RegionalSettings;

namespace {

// Links reportErrorsInBoxes(), which gives its box this name, to ModalWatchdog, which looks for
// it. A modal widget under another name is written down as unexpected and makes cleanup() fail the
// test.
constexpr auto kErrorBoxName = "errorBox";

// The fields as the calculator window holds them, and a push button after them in the tab order.
class FieldWindow : public QWidget {
public:
    // The order of creation matters: Qt puts child widgets in the tab order as they are
    // constructed, so Tab goes rate, gross, result, other and then round to rate again. tabInto()
    // relies on this chain to find the widget before its target.
    explicit FieldWindow(const RegionalSettings& settings) {
        auto* layout = new QVBoxLayout(this);
        rate = new NumericEdit(NumericEdit::DisplayFormat::Float, settings, this);
        gross = new NumericEdit(NumericEdit::DisplayFormat::Currency, settings, this);
        result = new NumericEdit(NumericEdit::DisplayFormat::Currency, settings, this);
        // Read-only to edits but still a tab stop: tabInto(result) gets the focus into it, and its
        // text can be selected and copied.
        result->setFieldReadOnly(true);
        other = new QPushButton(QStringLiteral("Other"), this);
        for (QWidget* w : {static_cast<QWidget*>(rate), static_cast<QWidget*>(gross),
                           static_cast<QWidget*>(result), static_cast<QWidget*>(other)})
            layout->addWidget(w);
        resize(200, 160);
    }

    NumericEdit* rate;
    NumericEdit* gross;
    NumericEdit* result;
    QPushButton* other;
    // Keys that arrived at the window itself because the focused child left them unhandled. The
    // Escape test looks in here to prove that a field used the key.
    QList<int> keysReachingWindow;

protected:
    // Qt passes a key event on to the parent when the focused widget ignores it, so a key recorded
    // here is one that the child did not take.
    void keyPressEvent(QKeyEvent* event) override { keysReachingWindow << event->key(); }
};

// Closes every modal box: the field's own error boxes silently, any other one as a failure
// reported with its text, so that a test never hangs on a box.
class ModalWatchdog : public QObject {
public:
    // Polls every 20 ms instead of waiting for an event. A box shown with exec() blocks the test
    // code that raised it, but its nested event loop still runs timers, so this one can close the
    // box and let exec() return.
    ModalWatchdog() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // The text is taken down before the box is closed, because a box that lives on the
            // stack of its handler is gone soon after exec() returns. A modal widget that is no
            // message box is reported by its window title.
            if (modal->objectName() != QLatin1String(kErrorBoxName)) {
                const auto* box = qobject_cast<QMessageBox*>(modal);
                unexpected << (box ? box->text() : modal->windowTitle());
            }
            // reject() ends a dialog's exec() as a cancel would. A modal widget that is no dialog
            // has no result to return and is simply closed.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start(20);
    }
    // Read by cleanup() after the window is gone; a single entry fails the test that has just run.
    QStringList unexpected;

private:
    QTimer m_timer;
};

QWidget* focused() { return QApplication::focusWidget(); }
// The caret's horizontal place in the field's own coordinates, as an input method would be told
// it. Unlike cursorPosition(), which counts characters, it shows on which side of other text the
// caret is drawn.
int caretX(NumericEdit* field) {
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
}

// Types `keys` into the focused widget. Braced names stand for keys without text: {Home}, {End},
// {Backspace}, {ShiftLeft}, {SelectAll}.
void typeKeys(const QString& keys) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys.at(i) != QLatin1Char('{')) {
            // focused() is asked again for each key, so the keys follow the focus if one of them
            // moves it. A key is passed as a Latin-1 character, which limits `keys` to that range.
            QTest::keyClick(focused(), keys.at(i).toLatin1());
            continue;
        }
        // With "12{ShiftLeft}" the brace stands at i = 2 and the closing one at end = 12, so the
        // name is the 9 characters from index 3. Setting i to end lets the loop's own increment
        // step past the closing brace.
        const qsizetype end = keys.indexOf(QLatin1Char('}'), i);
        const QString name = keys.mid(i + 1, end - i - 1);
        i = end;
        if (name == QLatin1String("Home"))
            QTest::keyClick(focused(), Qt::Key_Home);
        else if (name == QLatin1String("End"))
            QTest::keyClick(focused(), Qt::Key_End);
        else if (name == QLatin1String("Backspace"))
            QTest::keyClick(focused(), Qt::Key_Backspace);
        else if (name == QLatin1String("ShiftLeft"))
            QTest::keyClick(focused(), Qt::Key_Left, Qt::ShiftModifier);
        else if (name == QLatin1String("SelectAll"))
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        else
            QFAIL(qPrintable(QStringLiteral("unknown key name ") + name));
    }
}

void pressTab() { QTest::keyClick(focused(), Qt::Key_Tab); }

QPoint centreOf(QWidget* w) { return w->rect().center(); }

// Brings both kinds of field to one unit, so that a data row can hold a single expected number. An
// amount of 12340050 becomes 1234.005; a rate is returned as it is.
double valueOf(NumericEdit* field) {
    if (field->displayFormat() == NumericEdit::DisplayFormat::Float)
        return field->rateValue();
    // An amount counts ten-thousandths; the program's own scale constant would only restate it.
    return static_cast<double>(field->amountValue()) / 10000.0;
}

} // namespace

// Each test function, and each data row of one, runs between its own init() and cleanup() and
// opens its own window, so no field text, undo history or focus carries over. The helpers drive
// the fields by real events, and the tests then read shown text, stored text, committed text and
// value separately, since these differ while a field is being edited.
class NumericEditTest : public QObject {
    Q_OBJECT

private:
    // Null until a test calls openWindow(). The helpers that use it therefore need that call
    // first.
    std::unique_ptr<FieldWindow> m_window;
    // Lives longer than the window: made in init() before a window exists and destroyed in
    // cleanup() after it, so that a box raised while the window closes is still dealt with.
    std::unique_ptr<ModalWatchdog> m_watchdog;
    // Messages given to the error handlers. It is a member and not a local of the test because the
    // handlers stay installed until cleanup() destroys the window, when the test function has
    // already returned.
    QStringList m_reported;

    // Waits until the window is really active, because QApplication::focusWidget() and the focus
    // events that the fields react to depend on it. Keys sent earlier could find no focused
    // widget. A test with its own separators or currency layout passes its settings here.
    void openWindow(const RegionalSettings& settings = exampleRegionalSettings()) {
        m_window = std::make_unique<FieldWindow>(settings);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Knows just two names: whatever is not "rate" gives the amount field. A data row that means
    // the read-only field has to be handled by the caller, as menuEntries() does.
    NumericEdit* field(const QString& name) const {
        return name == QLatin1String("rate") ? m_window->rate : m_window->gross;
    }

    // Moves the focus into `target` with the Tab key from the widget before it.
    void tabInto(NumericEdit* target) {
        // For rate the widget before it is the button, since Tab wraps round at the end of the
        // chain; a target that is neither rate nor gross is taken to be the read-only field. Going
        // through a real Tab key matters, because the field selects its whole text when entered
        // that way and not when clicked.
        QWidget* before = target == m_window->rate    ? static_cast<QWidget*>(m_window->other)
                          : target == m_window->gross ? static_cast<QWidget*>(m_window->rate)
                                                      : static_cast<QWidget*>(m_window->gross);
        before->setFocus(Qt::OtherFocusReason);
        pressTab();
        QCOMPARE(focused(), target);
    }

    // Enters by the mouse, which leaves the text unselected, the opposite of tabInto(). It checks
    // the focus straight away, so it does not suit a click that raises an error box; that case
    // uses mouseClick() and afterErrorBox() instead.
    void clickInto(QWidget* target) {
        QTest::mouseClick(target, Qt::LeftButton, {}, centreOf(target));
        QCOMPARE(focused(), target);
    }

    // This thread's processor time: what a step costs, little moved by a busy machine.
    static double processorSeconds() {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    // The field's edit menu now open, or null (another popup, or none).
    static QMenu* fieldEditMenu() {
        // The object name tells the field's menu from other popups. The result is null when
        // nothing is open, so callers verify it before they look up an entry.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->objectName() == QLatin1String(dorvane::kFieldEditMenuName) ? menu
                                                                                        : nullptr;
    }

    // A right click as the window system delivers it, so that it also raises the context menu.
    QMenu* rightClick(QWidget* target) {
        // The click goes to the native window and not to the widget, because only that path makes
        // Qt derive a context menu request from it. The window handle knows no child widgets,
        // hence the mapping of the target's centre into window coordinates.
        QTest::mouseClick(m_window->windowHandle(), Qt::RightButton, {},
                          target->mapTo(m_window.get(), centreOf(target)));
        return fieldEditMenu();
    }

    // The menu key, as the window system turns it into a context menu request for the focus.
    void pressMenuKey() {
        QWidget* target = focused();
        // Sent straight to the focused widget, without a mouse press, so the caret and selection
        // that a test has just set up are still there when the menu works out which entries to
        // enable.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, centreOf(target),
                                  target->mapToGlobal(centreOf(target)));
        QCoreApplication::sendEvent(target, &request);
    }

    // Waits for the watchdog to close the error box, then gives the window back its activation
    // as a window manager does (the offscreen platform does not).
    void afterErrorBox() {
        // Passes at once if the box is already gone; otherwise it keeps the event loop running so
        // that the watchdog's timer can fire. Only after that can the window be activated, since a
        // modal box would still block it.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Shows each error as the calculator window does: a modal box, here closed by the watchdog.
    void reportErrorsInBoxes(NumericEdit* target) {
        // The message is recorded before the box opens, so the count is right even while exec() is
        // still running. The box takes the activation from the window in the middle of the field's
        // own focus or paste handling, and its nested loop delivers further focus events there.
        // That is the situation in which a field could report the same error twice.
        target->setErrorHandler([this](const QString& message) {
            m_reported << message;
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Dorvane"), message,
                            QMessageBox::Ok, m_window.get());
            box.setObjectName(QLatin1String(kErrorBoxName));
            box.exec();
        });
    }

private slots:
    // A flash time of zero stops the caret from blinking. The tests that compare grabbed images
    // would otherwise depend on the moment at which each picture was taken.
    void initTestCase() { QGuiApplication::styleHints()->setCursorFlashTime(0); }

    // The clipboard belongs to the whole process, so text left by one test would reach the next
    // one's paste. No window is opened here, because some tests need settings of their own.
    void init() {
        m_reported.clear();
        m_watchdog = std::make_unique<ModalWatchdog>();
        QGuiApplication::clipboard()->clear();
    }

    // The order counts. An open menu goes first, as several tests end with one showing; then the
    // window, whose closing may still raise a box; then the list is copied and the watchdog
    // destroyed. The check comes last because QVERIFY2 returns on failure and would skip whatever
    // followed it.
    void cleanup() {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        m_window.reset();
        const QStringList unexpected = m_watchdog->unexpected;
        m_watchdog.reset();
        QVERIFY2(unexpected.isEmpty(),
                 qPrintable(QStringLiteral("unexpected modal box: ") + unexpected.join(" | ")));
    }

    void startsShowingZeroRightAligned() {
        openWindow();
        QCOMPARE(m_window->rate->text(), QStringLiteral("0.00"));
        QCOMPARE(m_window->gross->text(), QStringLiteral("$0.00"));
        QCOMPARE(m_window->result->text(), QStringLiteral("$0.00"));
        for (NumericEdit* f : {m_window->rate, m_window->gross, m_window->result}) {
            // The stored text of a new field is "0", not the "0.00" or "$0.00" on display. The two
            // first come together when the field is entered and left.
            QCOMPARE(f->storedText(), QStringLiteral("0"));
            QCOMPARE(f->committedText(), QStringLiteral("0"));
            QVERIFY(!f->isEdited());
            QVERIFY(f->alignment() & Qt::AlignRight);
            QCOMPARE(f->creationSeparator(), u'.');
        }
    }

    void setTextAndSetValueStoreShowAndCommit() {
        openWindow();
        NumericEdit* gross = m_window->gross;
        // Text set by the program is filtered on its way in: the symbol and the thousands
        // separator go, the decimals stay as given. 1234.50 then counts as 1234.50 * 10000 =
        // 12345000 ten-thousandths.
        gross->setFieldText(QStringLiteral("$1,234.50"));
        QCOMPARE(gross->storedText(), QStringLiteral("1234.50"));
        QCOMPARE(gross->committedText(), QStringLiteral("1234.50"));
        QCOMPARE(gross->text(), QStringLiteral("$1,234.50"));
        QCOMPARE(gross->amountValue(), Amount{12345000});

        // 148936 ten-thousandths are 14.8936. The display has room for two decimals and shows
        // $14.89, while the stored text keeps all four, so reading the amount back gives exactly
        // what was set.
        m_window->result->setAmountValue(148936);
        QCOMPARE(m_window->result->storedText(), QStringLiteral("14.8936"));
        QCOMPARE(m_window->result->text(), QStringLiteral("$14.89"));
        QCOMPARE(m_window->result->amountValue(), Amount{148936});
        QVERIFY(!m_window->result->isEdited());
    }

    // `typed` is the raw text while the field is still being edited, the two `Shown` columns are
    // the display after leaving it, and `value` is what it then counts as. One row serves both
    // fields, since the character rule is the same for them.
    void typing_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("rateShown");
        QTest::addColumn<QString>("grossShown");
        QTest::addColumn<double>("value");
        // Each row starts by tabbing into a field showing zero, so its text is selected.
        QTest::newRow("1e3 loses the e") << "1e3"
                                         << "13"
                                         << "13.00"
                                         << "$13.00" << 13.0;
        QTest::newRow("letters refused") << "x5yE"
                                         << "5"
                                         << "5.00"
                                         << "$5.00" << 5.0;
        QTest::newRow("blank refused") << "1 2"
                                       << "12"
                                       << "12.00"
                                       << "$12.00" << 12.0;
        QTest::newRow("currency symbol refused") << "$5"
                                                 << "5"
                                                 << "5.00"
                                                 << "$5.00" << 5.0;
        // The separator that the field itself puts on display cannot be typed: the comma is
        // refused, 1234 is stored, and the comma in 1,234.00 comes from formatting on leaving.
        QTest::newRow("thousands separator refused") << "1,234"
                                                     << "1234"
                                                     << "1,234.00"
                                                     << "$1,234.00" << 1234.0;
        // Typing checks characters, not whether they form a number. The second point is therefore
        // accepted, and the text only turns into zero when the field is left.
        QTest::newRow("1.2.3 typeable, reads zero") << "1.2.3"
                                                    << "1.2.3"
                                                    << "0.00"
                                                    << "$0.00" << 0.0;
        QTest::newRow("minus over the selection") << "-5"
                                                  << "-5"
                                                  << "-5.00"
                                                  << "-$5.00" << -5.0;
        QTest::newRow("minus after a digit") << "5-"
                                             << "5"
                                             << "5.00"
                                             << "$5.00" << 5.0;
        QTest::newRow("second minus") << "--5"
                                      << "-5"
                                      << "-5.00"
                                      << "-$5.00" << -5.0;
        QTest::newRow("minus alone reads zero") << "-"
                                                << "-"
                                                << "0.00"
                                                << "$0.00" << 0.0;
        QTest::newRow("minus at the start") << "5{Home}-"
                                            << "-5"
                                            << "-5.00"
                                            << "-$5.00" << -5.0;
        QTest::newRow("minus at the start, one there") << "-5{Home}-"
                                                       << "-5"
                                                       << "-5.00"
                                                       << "-$5.00" << -5.0;
        // Shift+Left selects the 5, so the new minus would land at position 1, behind the one
        // already there. It is refused and the selected 5 is kept, not deleted.
        QTest::newRow("minus over a selection not at the start") << "-5{End}{ShiftLeft}-"
                                                                 << "-5"
                                                                 << "-5.00"
                                                                 << "-$5.00" << -5.0;
        // Here the old minus lies inside the selection and goes with it, so the new one stands at
        // the start as the only one.
        QTest::newRow("minus over the whole text, one there") << "-5{SelectAll}-9"
                                                              << "-9"
                                                              << "-9.00"
                                                              << "-$9.00" << -9.0;
        // A leading plus can be typed, but it puts the caret at position 1, where a minus is
        // refused. The plus stays in the text until leaving and is absent from the display.
        QTest::newRow("plus then minus") << "+-5"
                                         << "+5"
                                         << "5.00"
                                         << "$5.00" << 5.0;
        // Tabbing in selected the whole text, so one Backspace empties the field. Empty text stays
        // empty while edited and reads as zero afterwards.
        QTest::newRow("everything deleted") << "{Backspace}"
                                            << ""
                                            << "0.00"
                                            << "$0.00" << 0.0;
    }

    void typing() {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, rateShown);
        QFETCH(QString, grossShown);
        QFETCH(double, value);
        openWindow();
        // Both fields are tried in one window. Tabbing into each first selects its zero, so the
        // first key replaces it; without that the keys would be inserted into "0.00" or "$0.00".
        for (NumericEdit* f : {m_window->rate, m_window->gross}) {
            tabInto(f);
            typeKeys(keys);
            QCOMPARE(f->text(), typed);
            QCOMPARE(f->storedText(), typed); // unfiltered while edited
            QVERIFY(f->isEdited());
            pressTab();
            QCOMPARE(f->text(), f == m_window->rate ? rateShown : grossShown);
            QVERIFY(!f->isEdited());
            QCOMPARE(valueOf(f), value);
        }
    }

    // Editing starts from what is shown, not from the stored text. The display is $1,234.00, so a
    // 5 at the end makes $1,234.005, which is stored as it stands, symbol and comma included,
    // until the field is left. Only then is it filtered to 1234.005, worth 12340050
    // ten-thousandths, and shown as $1,234.00 again.
    void typingGoesIntoTheFormattedDisplay() {
        openWindow();
        NumericEdit* gross = m_window->gross;
        gross->setFieldText(QStringLiteral("1234"));
        tabInto(gross);
        typeKeys(QStringLiteral("{End}5"));
        QCOMPARE(gross->text(), QStringLiteral("$1,234.005"));
        QCOMPARE(gross->storedText(), QStringLiteral("$1,234.005"));
        pressTab();
        QCOMPARE(gross->storedText(), QStringLiteral("1234.005"));
        QCOMPARE(gross->text(), QStringLiteral("$1,234.00"));
        QCOMPARE(gross->amountValue(), Amount{12340050});
    }

    void keepsItsValueUntilLeftTwice_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("afterFirstLeave");
        QTest::addColumn<double>("afterSecondLeave");
        QTest::newRow("rate 17.555") << "rate"
                                     << "17.555"
                                     << "17.55" << 17.555 << 17.55;
        QTest::newRow("gross 100.005") << "gross"
                                       << "100.005"
                                       << "$100.00" << 100.005 << 100.0;
    }

    // The first leaving reads what was typed, so 17.555 keeps its third decimal although 17.55 is
    // shown. Tabbing in again selects the shown text, and leaving without a key reads that text
    // back, which makes the value 17.55. Merely passing through a field can therefore change its
    // value, and totals computed from it may move.
    void keepsItsValueUntilLeftTwice() {
        QFETCH(QString, fieldName);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(double, afterFirstLeave);
        QFETCH(double, afterSecondLeave);
        openWindow();
        NumericEdit* f = field(fieldName);
        tabInto(f);
        typeKeys(keys);
        pressTab();
        QCOMPARE(f->text(), shown);
        QCOMPARE(valueOf(f), afterFirstLeave);
        tabInto(f);
        QCOMPARE(f->selectedText(), shown);
        pressTab();
        QCOMPARE(f->text(), shown);
        QCOMPARE(valueOf(f), afterSecondLeave);
    }

    // The way the focus arrives decides: Tab selects everything, ready to be typed over, while a
    // click sets the caret and leaves nothing selected, even though the text had been selected on
    // the visit before.
    void clickPlacesTheCaretTabSelectsAll() {
        openWindow();
        NumericEdit* gross = m_window->gross;
        gross->setFieldText(QStringLiteral("1234"));
        tabInto(gross);
        QCOMPARE(gross->selectedText(), QStringLiteral("$1,234.00"));
        m_window->other->setFocus();
        QVERIFY(!gross->hasSelectedText()); // hidden while elsewhere
        clickInto(gross);
        QVERIFY(!gross->hasSelectedText());
    }

    void selectionHiddenWhileAnotherWindowIsActive() {
        openWindow();
        NumericEdit* gross = m_window->gross;
        tabInto(gross);
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(!m_window->isActiveWindow());
        // Unlike a move of the focus within the window, losing the activation keeps the selection
        // itself; only its painting stops. The test grabs the field with the selection, removes it
        // and grabs again: equal pictures mean that no highlight was drawn.
        QVERIFY(gross->hasSelectedText());
        const QImage withSelection = gross->grab().toImage();
        gross->deselect();
        QCOMPARE(withSelection, gross->grab().toImage());
    }

    // `keysBefore` sets the caret or selection that the paste meets; when it is empty, the whole
    // text is still selected from tabbing in.
    void paste_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<QString>("keysBefore");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("gross, shortcut, whole text") << "gross" << false << ""
                                                     << "1,234.56"
                                                     << "1234.56"
                                                     << "$1,234.56";
        QTest::newRow("gross, menu, whole text") << "gross" << true << ""
                                                 << "1,234.56"
                                                 << "1234.56"
                                                 << "$1,234.56";
        // The 2 is selected and "$9" pasted over it. The symbol is dropped by the filter, which
        // leaves 19.
        QTest::newRow("gross, shortcut, part of the text") << "gross" << false << "12{ShiftLeft}"
                                                           << "$9"
                                                           << "19"
                                                           << "$19.00";
        // The only digit that is not zero comes last, at position 40001, while QLineEdit cuts text
        // at 32767 characters by default. A cut would leave nothing but zeros and show $0.00, so
        // $1.00 proves that the end arrived.
        QTest::newRow("gross, shortcut, longer than QLineEdit's default limit")
            << "gross" << false << "" << QString(40000, QLatin1Char('0')) + QLatin1Char('1')
            << QString(40000, QLatin1Char('0')) + QLatin1Char('1') << "$1.00";
        QTest::newRow("rate, shortcut, symbol dropped") << "rate" << false << ""
                                                        << "12.5 %"
                                                        << "12.5"
                                                        << "12.50";
    }

    // A paste is completed on the spot: stored, committed and formatted, with the focus still in
    // the field and nothing left marked as edited. Typing, in contrast, waits for the field to be
    // left.
    void paste() {
        QFETCH(QString, fieldName);
        QFETCH(bool, byMenu);
        QFETCH(QString, keysBefore);
        QFETCH(QString, clipboard);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        openWindow();
        NumericEdit* f = field(fieldName);
        QGuiApplication::clipboard()->setText(clipboard);
        tabInto(f);
        typeKeys(keysBefore);
        // The right click must keep the selection that Tab made, or the clipboard text would go
        // into the middle of the old text and the expected result would not come out. trigger()
        // runs the entry without closing the popup, hence the close() after it.
        if (byMenu) {
            QMenu* menu = rightClick(f);
            QVERIFY(menu);
            fieldEditMenuEntry(*menu, "paste")->trigger();
            menu->close();
        } else {
            QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(f->storedText(), stored);
        QCOMPARE(f->committedText(), stored);
        QCOMPARE(f->text(), shown);
        QVERIFY(!f->isEdited());
        QCOMPARE(focused(), f);
    }

    // Ten megabytes of digits, as a user may paste by mistake: the paste stores what a paste of
    // any size stores, and leaving the field goes on from there. The one time bound here guards
    // the window against freezing: a paste through the line edit's own paste, an undo step per
    // character, took five seconds and more. Measured in the thread's processor time, steadier
    // than the clock on a busy machine.
    void pasteOfTenMegabytesAnswers_data() {
        QTest::addColumn<QString>("keysBefore");
        QTest::addColumn<QString>("storedBeforeLeaving");
        const QString digits = QStringLiteral("1234567890").repeated(1024 * 1024);
        QTest::newRow("over the whole text") << "" << digits;
        // End drops the selection, four Backspaces turn $0.00 into a bare $, and the 7 gives $7.
        // The paste is added at the caret, and filtering takes the symbol off, so 7 and the digits
        // are stored.
        QTest::newRow("after typed digits") << "{End}{Backspace}{Backspace}{Backspace}{Backspace}7"
                                            << "7" + digits;
    }

    void pasteOfTenMegabytesAnswers() {
        QFETCH(QString, keysBefore);
        QFETCH(QString, storedBeforeLeaving);
#ifdef DORVANE_SANITIZED
        // An unoptimised build under AddressSanitizer takes several times longer; this bound
        // still fails a paste whose time grows with the square of its length.
        constexpr double boundSeconds = 15;
#else
        constexpr double boundSeconds = 1.5;
#endif
        openWindow();
        NumericEdit* gross = m_window->gross;
        QGuiApplication::clipboard()->setText(QStringLiteral("1234567890").repeated(1024 * 1024));
        tabInto(gross);
        typeKeys(keysBefore);
        // Only the paste itself is timed, not the typing before it or the leaving after it. The
        // bound is checked at the very end, so a wrong result is reported ahead of a slow one.
        const double start = processorSeconds();
        QTest::keyClick(gross, Qt::Key_V, Qt::ControlModifier);
        const double paste = processorSeconds() - start;
        // Beyond the largest amount: reads as zero, as any text that forms no amount.
        QCOMPARE(gross->storedText(), storedBeforeLeaving);
        QCOMPARE(gross->text(), QStringLiteral("$0.00"));
        QVERIFY(!gross->isEdited());
        // Leaving reads the display as usual, and the display is $0.00, so the ten million stored
        // digits give way to 0.00.
        pressTab();
        QCOMPARE(gross->storedText(), QStringLiteral("0.00"));
        QVERIFY2(paste < boundSeconds, qPrintable(QString::number(paste)));
    }

    // Ten megabytes of digits pasted into the rate field form a number beyond a double: the field
    // keeps the pasted text shown. Each step, also those that change the text or the selection,
    // completes and keeps the text, the caret and what is stored.
    void rateShowingTenMegabytesKeepsEverything() {
        openWindow();
        NumericEdit* rate = m_window->rate;
        // This handler just records, without a box, so no step is interrupted by a nested event
        // loop or loses the window's activation.
        rate->setErrorHandler([this](const QString& message) { m_reported << message; });
        const QString digits = QStringLiteral("1234567890").repeated(1024 * 1024);
        const QString typed = QStringLiteral("7") + digits;
        QGuiApplication::clipboard()->setText(digits);
        tabInto(rate);

        // One action and the state expected after it. The steps build on each other: the 7 typed
        // after Home stays in front of the digits for the rest of the list, and the caret left by
        // Shift+Left has to survive repainting and leaving.
        struct Step {
            const char* name;
            std::function<void()> act;
            QString shown;
            qsizetype caret;
        };
        const Step steps[] = {
            {"paste over the whole text",
             [] { QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier); }, digits,
             digits.size()},
            {"Home", [] { QTest::keyClick(focused(), Qt::Key_Home); }, digits, 0},
            {"typing a digit", [] { QTest::keyClick(focused(), '7'); }, typed, 1},
            {"End", [] { QTest::keyClick(focused(), Qt::Key_End); }, typed, typed.size()},
            {"Shift+Left", [] { QTest::keyClick(focused(), Qt::Key_Left, Qt::ShiftModifier); },
             typed, typed.size() - 1},
            {"repaint with a selection", [rate] { rate->repaint(); }, typed, typed.size() - 1},
            {"leaving", pressTab, typed, typed.size() - 1},
            {"repaint without the focus", [rate] { rate->repaint(); }, typed, typed.size() - 1},
        };
        // Plain comparisons with the step's name as the message: a failure then says which step
        // went wrong instead of printing from texts of ten million characters.
        for (const Step& step : steps) {
            step.act();
            QVERIFY2(rate->text() == step.shown, step.name);
            QVERIFY2(rate->cursorPosition() == step.caret, step.name);
            QVERIFY2(rate->storedText() == step.shown, step.name);
        }
        QCOMPARE(focused(), m_window->gross);
        // The field is left, but a value that cannot be formed is not committed, so the field
        // still counts as edited. Of all the steps, just the paste and the leaving try to read the
        // number, which makes two reports.
        QVERIFY(rate->isEdited());
        QCOMPARE(m_reported, QStringList(2, QStringLiteral("Floating point overflow")));
    }

    // A paste whose value cannot be shown stays as pasted, whatever its characters: one that
    // ends in a Hebrew word still runs in the window's direction, its digits first from the left.
    void unshowablePasteRunsLeftToRight() {
        openWindow();
        NumericEdit* rate = m_window->rate;
        reportErrorsInBoxes(rate);
        const QString pasted = QStringLiteral("1") + QString(400, QLatin1Char('0')) +
                               QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
        QGuiApplication::clipboard()->setText(pasted);
        tabInto(rate);
        QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
        afterErrorBox();
        QCOMPARE(rate->text(), pasted);
        // Position 0 is before the first digit; size - 2 is the middle of the four-letter word at
        // the end. Running left to right, the word is drawn to the right of the digits, so its
        // caret has the larger x. Laid out from right to left, the digits would start on the right
        // and the comparison would turn round.
        rate->setCursorPosition(0);
        const int beforeDigits = caretX(rate);
        rate->setCursorPosition(static_cast<int>(pasted.size()) - 2);
        QVERIFY(caretX(rate) > beforeDigits);
    }

    // Pasted into the middle of a selection-less field, the text goes in at the caret, which
    // then stands after it, as after any paste.
    void pasteAtTheCaret() {
        openWindow();
        NumericEdit* rate = m_window->rate;
        // The paste goes into the display 1.50, not into the stored 1.5, and so gives 12.50 with
        // both decimals. A click is used to enter because Tab would select the text and the paste
        // would replace it.
        rate->setFieldText(QStringLiteral("1.5"));
        clickInto(rate);
        rate->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(QStringLiteral("2"));
        QTest::keyClick(rate, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(rate->storedText(), QStringLiteral("12.50"));
        QCOMPARE(rate->text(), QStringLiteral("12.50"));
        QCOMPARE(rate->cursorPosition(), 2);
    }

    void escapeBringsBackTheStoredTextAllSelected() {
        openWindow();
        // A window shortcut on Escape must not take the key from a field.
        QShortcut windowEscape(QKeySequence(Qt::Key_Escape), m_window.get());
        // Qt offers a key to the focused widget before it tries the shortcuts, and a widget may
        // claim it then. The spy stays at zero only if the fields do so for Escape.
        QSignalSpy escapesTaken(&windowEscape, &QShortcut::activated);
        for (NumericEdit* f : {m_window->rate, m_window->gross}) {
            f->setFieldText(QStringLiteral("100"));
            const QString shown = f->text();
            tabInto(f);
            // Read after entering and before typing: this is the text that Escape has to bring
            // back. The 55 makes the stored text differ from it, so the comparison below cannot
            // pass by accident.
            const QString committed = f->committedText();
            typeKeys(QStringLiteral("{End}55"));
            QVERIFY(f->isEdited());
            QTest::keyClick(f, Qt::Key_Escape);
            QCOMPARE(f->text(), shown);
            QCOMPARE(f->storedText(), committed);
            QCOMPARE(f->selectedText(), shown);
            QVERIFY(!f->isEdited());
        }
        clickInto(m_window->result);
        QTest::keyClick(m_window->result, Qt::Key_Escape);
        QCOMPARE(m_window->result->selectedText(), QStringLiteral("$0.00"));
        // Escape must get through by neither route: not as an ignored key handed up to the window,
        // and not through the window's shortcut. The read-only field is held to this as well.
        QVERIFY(!m_window->keysReachingWindow.contains(Qt::Key_Escape));
        QCOMPARE(escapesTaken.count(), 0);
    }

    void negativeAmountStaysNegativeThroughTab_data() {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<QString>("shown");
        const char* layouts[] = {"($100.00)", "-$100.00",  "$-100.00",   "$100.00-",
                                 "(100.00$)", "-100.00$",  "100.00-$",   "100.00$-",
                                 "-100.00 $", "-$ 100.00", "100.00 $-",  "$ 100.00-",
                                 "$ -100.00", "100.00- $", "($ 100.00)", "(100.00 $)"};
        // The position in the array is the number of the layout, so the entries have to keep their
        // order. The 16 rows cover brackets, a minus before or after the number or the symbol, and
        // the symbol on either side with and without a blank.
        for (int pattern = 0; pattern < 16; ++pattern)
            QTest::addRow("negative layout %d", pattern)
                << pattern << QString::fromLatin1(layouts[pattern]);
    }

    void negativeAmountStaysNegativeThroughTab() {
        QFETCH(int, pattern);
        QFETCH(QString, shown);
        RegionalSettings settings = exampleRegionalSettings();
        settings.negativeCurrencyFormat = pattern;
        openWindow(settings);
        NumericEdit* gross = m_window->gross;
        gross->setFieldText(QStringLiteral("-100"));
        QCOMPARE(gross->text(), shown);
        // Each round reads the amount back from its own display, where the sign may be a pair of
        // brackets or a trailing minus. The second round begins with what the first one wrote, so
        // a sign lost on the way would show as a positive amount. -100.00 is -1000000
        // ten-thousandths.
        for (int round = 0; round < 2; ++round) {
            tabInto(gross);
            pressTab();
            QCOMPARE(gross->text(), shown);
            QCOMPARE(gross->storedText(), QStringLiteral("-100.00"));
            QCOMPARE(gross->amountValue(), Amount{-1000000});
        }
    }

    void readOnlyFieldRefusesChanges_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("storedAfter");
        // What is stored has four decimals and what is shown has two, so the stored text reveals
        // whether a key made the field read its display again.
        const QString kept = QStringLiteral("14.8936");
        const QString asShown = QStringLiteral("14.89"); // a paste stores what is shown
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("digit") << int(Qt::Key_5) << 0 << kept;
        QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << kept;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << kept;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << kept;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << kept;
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << kept;
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << kept;
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << (ctrl | shift) << kept;
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << kept;
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << kept;
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl << kept;
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << kept;
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << kept;
        // The clipboard's 999 is not taken, but the paste still stores the display, so 14.8936
        // becomes 14.89. The shown text is the same before and after.
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << asShown;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << shift << asShown;
    }

    void readOnlyFieldRefusesChanges() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, storedAfter);
        openWindow();
        NumericEdit* result = m_window->result;
        result->setAmountValue(148936);
        QGuiApplication::clipboard()->setText(QStringLiteral("999"));
        clickInto(result);
        // With everything selected, a key that deletes, cuts or replaces would have something to
        // act on; with a bare caret some of the rows would pass without testing anything.
        QTest::keyClick(result, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(result->selectedText(), QStringLiteral("$14.89"));
        QTest::keyClick(result, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(result->text(), QStringLiteral("$14.89"));
        QCOMPARE(result->storedText(), storedAfter);
        QVERIFY(!result->isEdited());
        // Cutting from a read-only field must not even copy: Ctrl+X leaves the clipboard as it
        // was, although text is selected.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("999"));
    }

    void readOnlyFieldSelectsAndCopies() {
        openWindow();
        NumericEdit* result = m_window->result;
        result->setAmountValue(148936);
        tabInto(result); // a tab stop
        QCOMPARE(result->selectedText(), QStringLiteral("$14.89"));
        QTest::keyClick(result, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("$14.89"));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(result, Qt::Key_End);
        // Selects the last word, and how far that reaches is up to QLineEdit. The test therefore
        // compares the clipboard with the selection itself and then makes sure that it was not
        // empty. Clearing the clipboard first keeps the earlier copy from passing for this one.
        QTest::keyClick(result, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
        QMenu* menu = rightClick(result);
        QVERIFY(menu);
        fieldEditMenuEntry(*menu, "copy")->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(), result->selectedText());
        QVERIFY(!result->selectedText().isEmpty());
    }

    // Same text, same size: a read-only field must look like an editable one, caret included.
    void readOnlyLooksLikeEditable() {
        openWindow();
        m_window->gross->setFieldText(QStringLiteral("14.89"));
        m_window->result->setFieldText(QStringLiteral("14.89"));
        // Pictures of different sizes would never be equal, so the sizes are checked first, to
        // give a clearer failure.
        QCOMPARE(m_window->gross->size(), m_window->result->size());
        m_window->other->setFocus();
        QCOMPARE(m_window->result->grab().toImage(), m_window->gross->grab().toImage());
        QImage focusedLook[2];
        int i = 0;
        for (NumericEdit* f : {m_window->gross, m_window->result}) {
            // Clicking leaves no selection and End puts the caret at the same spot in both fields,
            // so the caret is all that the focus adds at that place.
            clickInto(f);
            QTest::keyClick(f, Qt::Key_End);
            focusedLook[i++] = f->grab().toImage();
        }
        QCOMPARE(focusedLook[1], focusedLook[0]);
        m_window->other->setFocus();
        // Without this check, the comparison of the focused fields would also pass if neither of
        // them drew a caret.
        QVERIFY(m_window->result->grab().toImage() != focusedLook[1]); // the caret shows
    }

    void menuEntries_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("keys");
        // undo, cut, copy, paste, delete, select all
        QTest::addColumn<QString>("enabled");
        // One mark per entry in the order given above, with a dash for a disabled one. "---P-A"
        // means that only Paste and Select All can be used: nothing is selected to cut, copy or
        // delete, and nothing has been typed to undo.
        QTest::newRow("editable, caret only") << "gross"
                                              << "{End}"
                                              << "---P-A";
        // Select All is disabled once everything is selected, and Undo stays off because selecting
        // is no edit.
        QTest::newRow("editable, all selected") << "gross"
                                                << "{SelectAll}"
                                                << "-XCPD-";
        QTest::newRow("editable, part selected after typing") << "gross"
                                                              << "12{ShiftLeft}"
                                                              << "UXCPDA";
        QTest::newRow("editable, typed, caret only") << "rate"
                                                     << "12"
                                                     << "U--P-A";
        QTest::newRow("read-only, caret only") << "result"
                                               << "{End}"
                                               << "-----A";
        QTest::newRow("read-only, all selected") << "result"
                                                 << "{SelectAll}"
                                                 << "--C---";
        QTest::newRow("read-only, part selected") << "result"
                                                  << "{End}{ShiftLeft}"
                                                  << "--C--A";
    }

    void menuEntries() {
        QFETCH(QString, fieldName);
        QFETCH(QString, keys);
        QFETCH(QString, enabled);
        openWindow();
        NumericEdit* f = fieldName == QLatin1String("result") ? m_window->result : field(fieldName);
        // The focus is sent elsewhere first, so that the check after the right click shows the
        // click itself brought it in. That first menu is then closed, as the keys have to reach
        // the field, and the menu key opens a new one whose entries reflect the caret and
        // selection of that moment.
        m_window->other->setFocus();
        QMenu* menu = rightClick(f);
        QVERIFY(menu);
        QCOMPARE(focused(), f); // the right click gave the focus first
        menu->close();
        typeKeys(keys);
        pressMenuKey();
        menu = fieldEditMenu();
        QVERIFY(menu);
        QString state;
        const char* names[] = {"undo", "cut", "copy", "paste", "delete", "selectAll"};
        const char* marks = "UXCPDA";
        for (int i = 0; i < 6; ++i)
            state += fieldEditMenuEntry(*menu, names[i])->isEnabled() ? QLatin1Char(marks[i])
                                                                      : QLatin1Char('-');
        QCOMPARE(state, enabled);
    }

    // Compares texts, mnemonics, separators and order in one list, so an entry added by the line
    // edit's standard menu would be noticed too.
    void menuHasExactlyTheEditEntries() {
        openWindow();
        QMenu* menu = rightClick(m_window->gross);
        QVERIFY(menu);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
        QCOMPARE(entries, (QStringList{"&Undo", "|", "Cu&t", "&Copy", "&Paste", "&Delete", "|",
                                       "Select &All"}));
    }

    // One field goes through a chain of commands, each starting from the state the one before
    // left. Cut, delete and undo count as editing: the text is stored raw and the field stays
    // marked as edited, unlike after a paste.
    void menuCommandsEditTheText() {
        openWindow();
        NumericEdit* gross = m_window->gross;
        tabInto(gross);
        typeKeys(QStringLiteral("1234{ShiftLeft}{ShiftLeft}"));
        QMenu* menu = rightClick(gross);
        QVERIFY(menu);
        fieldEditMenuEntry(*menu, "cut")->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("34"));
        QCOMPARE(gross->storedText(), QStringLiteral("12"));
        QVERIFY(gross->isEdited());

        typeKeys(QStringLiteral("{ShiftLeft}"));
        menu = rightClick(gross);
        fieldEditMenuEntry(*menu, "delete")->trigger();
        menu->close();
        QCOMPARE(gross->storedText(), QStringLiteral("1"));

        // Undo takes back the deletion of the 2 alone and gives 12, not the 1234 from before the
        // cut.
        menu = rightClick(gross);
        fieldEditMenuEntry(*menu, "undo")->trigger();
        menu->close();
        QCOMPARE(gross->storedText(), QStringLiteral("12"));
        QVERIFY(gross->isEdited());

        menu = rightClick(gross);
        fieldEditMenuEntry(*menu, "selectAll")->trigger();
        menu->close();
        QCOMPARE(gross->selectedText(), QStringLiteral("12"));
    }

    void separatorChangeKeepsTheOldOneTypeable() {
        openWindow();
        NumericEdit* rate = m_window->rate;
        RegionalSettings changed = exampleRegionalSettings();
        changed.decimalSeparator = u',';
        changed.thousandsSeparator = u'.';
        rate->setRegionalSettings(changed);
        tabInto(rate);
        // The field was created with the full stop as its decimal separator and still lets it be
        // typed, more than once. Of the two commas, the new decimal separator, the second is
        // refused. On leaving, the full stops count as thousands separators and drop out, so
        // 1.5.5,34 reads as 155.34.
        typeKeys(QStringLiteral("1.5.5,3,4"));
        QCOMPARE(rate->text(), QStringLiteral("1.5.5,34"));
        pressTab();
        QCOMPARE(rate->rateValue(), 155.34); // the full stops are not read
        QCOMPARE(rate->text(), QStringLiteral("155,34"));
        QCOMPARE(rate->creationSeparator(), u'.');
    }

    void leavingStoresNothingWhileTheWindowIsDestroyed() {
        openWindow();
        NumericEdit* gross = m_window->gross;
        tabInto(gross);
        typeKeys(QStringLiteral("5"));
        // With this flag set, losing the focus changes nothing: the typed 5 is neither formatted
        // nor committed, and the field remains edited.
        gross->setWindowDestroying(true);
        pressTab();
        QCOMPARE(gross->text(), QStringLiteral("5"));
        QCOMPARE(gross->committedText(), QStringLiteral("0"));
        QVERIFY(gross->isEdited());
    }

    // Entering and leaving a rate beyond a double each report once, however the error box moves
    // the focus; the field keeps what it shows and the window stays usable.
    void overflowingRateReportedOncePerAttempt() {
        openWindow();
        NumericEdit* rate = m_window->rate;
        reportErrorsInBoxes(rate);
        m_window->other->setFocus();
        const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
        // When the program sets the text, the overflow is thrown to the caller and the handler is
        // not called: the exact comparison with `once` further down would otherwise find an extra
        // message. The display stays at 0.00, yet entering the field next reports the overflow.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, rate->setFieldText(huge));
        QCOMPARE(rate->text(), QStringLiteral("0.00"));

        const QStringList once{QStringLiteral("Floating point overflow")};
        m_window->other->setFocus();
        pressTab();
        afterErrorBox();
        QCOMPARE(focused(), rate);
        QCOMPARE(m_reported, once);
        // Leaving tries the number again and reports it a second time, but the focus still moves
        // on to gross; an error does not hold the user in the field.
        pressTab();
        afterErrorBox();
        QCOMPARE(focused(), m_window->gross);
        QCOMPARE(m_reported, once + once);
        // Not clickInto(), since the click raises a box and the focus is only settled once the
        // window is active again. This third entry shows that the mouse reports just as Tab does.
        QTest::mouseClick(rate, Qt::LeftButton, {}, centreOf(rate));
        afterErrorBox();
        QCOMPARE(focused(), rate);
        QCOMPARE(m_reported, once + once + once);
        QCOMPARE(rate->text(), QStringLiteral("0.00"));

        // A click selects nothing, so the text has to be selected before 16 can replace it.
        // Leaving then finds a number that fits, and the count stays at the three earlier reports.
        typeKeys(QStringLiteral("{SelectAll}16"));
        pressTab();
        // Anything the leaving set off is delivered before the count.
        QCoreApplication::processEvents();
        QCOMPARE(m_reported.size(), 3);
        QCOMPARE(rate->rateValue(), 16.0);
        QCOMPARE(rate->text(), QStringLiteral("16.00"));
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc file is
// included below because a class with Q_OBJECT that is defined in a source file needs its
// generated code in that same file.
QTEST_MAIN(NumericEditTest)
#include "numeric_edit_test.moc"
