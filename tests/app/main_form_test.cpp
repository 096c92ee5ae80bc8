// Widget tests of the calculator window on the offscreen platform, with the example regional
// settings. A watchdog closes any message box nobody expected and fails the test with its text.
#include "close_signals.h"
#include "dorvane_application.h"
#include "error_box.h"
#include "font_family.h"
#include "main_form.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

using namespace dorvane;

namespace {

// What the watchdog saw of one message box.
struct SeenBox {
    // Copied while the box is still up, because the tests compare these values after it has been
    // answered, when the box itself may be gone.
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
    bool mainWindowVisible = false;
};

// Records the window events and can throw from each of them.
class RecordingEvents : public WindowEventHandler {
public:
    // Only stores the reference; the test registers the recorder itself with
    // setFormEventHandler(), and cleanup() takes it off again. The form must be alive whenever an
    // event is recorded.
    explicit RecordingEvents(TMainForm& form)
        : m_form(form) {}

    // The order matters: the event is recorded first, then the test's hook runs, and the exception
    // comes last. A show event that fails is therefore still in the list and has done what its
    // hook asked.
    void formShow() override {
        record(QStringLiteral("show"));
        if (onShow)
            onShow();
        throwIfAsked(QStringLiteral("show"));
    }
    void formCloseQuery() override {
        record(QStringLiteral("closeQuery"));
        throwIfAsked(QStringLiteral("closeQuery"));
    }
    void formDestroy() override {
        record(QStringLiteral("destroy"));
        if (onDestroy)
            onDestroy();
        throwIfAsked(QStringLiteral("destroy"));
    }

    // The three lists grow together in record(), so the same index in each speaks of the same
    // event.
    QStringList events;
    QList<bool> visibleAt;    // whether the window was visible at each event
    QList<QPoint> positionAt; // the window's position at each event
    // Name of the event that is to fail; the empty default matches none of them.
    QString throwIn;
    std::function<void()> onShow;
    std::function<void()> onDestroy;

private:
    void record(const QString& name) {
        events << name;
        visibleAt << m_form.isVisible();
        positionAt << m_form.pos();
    }
    // For "show" the exception says "Failed in show"; the error box then shows it with a full stop
    // added, which is the text the tests compare.
    void throwIfAsked(const QString& name) {
        if (throwIn == name)
            throw std::runtime_error("Failed in " + name.toStdString());
    }

    TMainForm& m_form;
};

// Runs `onShown` once, when the watched window gets its show event: after its show sequence.
class ShownWatcher : public QObject {
public:
    explicit ShownWatcher(std::function<void()> onShown)
        : m_onShown(std::move(onShown)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_onShown) {
            watched->removeEventFilter(this);
            std::exchange(m_onShown, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> m_onShown;
};

// Puts an environment variable back as it was, set or unset, however the scope is left.
class EnvironmentVariable {
public:
    // Remembers the present state and changes nothing; the caller sets its own value afterwards.
    explicit EnvironmentVariable(const char* name)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name)) {}
    ~EnvironmentVariable() {
        if (m_wasSet)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    // Kept as a pointer, so the name must outlive the object, as a string literal does.
    const char* m_name;
    // Needed beside the value because qgetenv() gives an empty array both for an unset variable
    // and for one set to nothing, and the destructor has to restore the right one of the two.
    bool m_wasSet;
    QByteArray m_value;
};

// The design's rule for another text height: a design figure of `designPixels` at a text height of
// 13 becomes designPixels × textHeight ÷ 13 pixels, to the nearest whole pixel.
bool scalesTo(int actual, int designPixels, int textHeight) {
    // Multiplied as integers and divided by 13.0 so that the fraction survives. A width of 97 at a
    // text height of 16 gives 1552 ÷ 13 = 119.38: 119 passes with a difference of 0.38, 120 fails
    // with 0.62.
    const double exact = designPixels * textHeight / 13.0;
    return std::abs(actual - exact) <= 0.5;
}

// Compares a rectangle with the design's one at `textHeight`; says what differs.
QString scalingError(const QRect& actual, const QRect& design, int textHeight) {
    // Each of the four figures is rounded by itself. The right and bottom edges, being sums of two
    // of them, can thus lie up to a whole pixel from their exact scaled place.
    const bool ok = scalesTo(actual.x(), design.x(), textHeight) &&
                    scalesTo(actual.y(), design.y(), textHeight) &&
                    scalesTo(actual.width(), design.width(), textHeight) &&
                    scalesTo(actual.height(), design.height(), textHeight);
    if (ok)
        return {};
    return QStringLiteral("at text height %1 the design's %2,%3 %4x%5 became %6,%7 %8x%9")
        .arg(textHeight)
        .arg(design.x())
        .arg(design.y())
        .arg(design.width())
        .arg(design.height())
        .arg(actual.x())
        .arg(actual.y())
        .arg(actual.width())
        .arg(actual.height());
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void geometry_data();
    void geometry();
    void fontIsTheInstalledFaceOfTheDesignFamily_data();
    void fontIsTheInstalledFaceOfTheDesignFamily();
    void centredOnFirstShowOnly();
    void tabOrderRoundTrip();
    void firstFocusOnCalculate();
    void enterAndSpacePressFocusedButton_data();
    void enterAndSpacePressFocusedButton();
    void enterAndEscapeInFieldsPressNothing();

    void workedExamples_data();
    void workedExamples();
    void overflowReportedThenNormalPress();
    void rateBeyondDoubleReported();

    void errorBoxText_data();
    void errorBoxText();
    void errorBoxLooksRight();
    void exceptionInEventReachesErrorBox();

    void showEventRunsBeforeCentringAndMapping();
    void showEventErrorReportedBeforeWindowComesUp();
    void showEventOnEachShowCentringOnce();
    void restoredPositionIsNotCentred();
    void storedPlaceAnywhereInTheIntegerRange_data();
    void storedPlaceAnywhereInTheIntegerRange();
    void closeRequestRunsCloseQueryThenEnds();
    void closeQueryErrorStillCloses();
    void exitEndsWithoutCloseQuery();
    void logOutQueryOnlyRunsCloseQuery();
    void destroyRunsHiddenWithMembersAlive();
    void minimisedStartShowsOnFirstRestore();
    void maximisedStart();
    void localeChangeRereadsRegionalSettings();

    void applicationSettings();
    void applicationIconFromTheFirstShow();
    void terminationSignalClosesThroughRun();
    void exitThroughRun();
    void errorBeforeWindowComesUpDoesNotEndRun();

private:
    void showForm();
    void typeInto(NumericEdit* field, const QString& text);
    void expectBoxes(int count);
    void watchBoxes();

    std::unique_ptr<QTemporaryDir> m_folder; // a fresh one for every test: the settings file
    // Declared after the folder, so that where both go with the test object the form is destroyed
    // while its folder still exists.
    std::unique_ptr<TMainForm> m_form;
    QTimer m_watchdog;
    QByteArray m_localeAtStart; // LC_ALL as the process got it: every test leaves it so
    bool m_localeSetAtStart = false;
    // How many more boxes watchBoxes() may confirm. It counts down with each one, and at 0 the
    // next box is a failure.
    int m_boxesExpected = 0;
    QList<SeenBox> m_expectedBoxes;
    QStringList m_unexpectedBoxes;
};

void MainFormTest::initTestCase() {
    // Set and value are kept apart, since an unset and an empty LC_ALL read the same through
    // qgetenv().
    m_localeSetAtStart = qEnvironmentVariableIsSet("LC_ALL");
    m_localeAtStart = qgetenv("LC_ALL");
    connect(&m_watchdog, &QTimer::timeout, this, &MainFormTest::watchBoxes);
    // The timer also fires inside the nested event loop of a modal box. That is how a box gets
    // answered while the test's own code is still waiting in the call that opened it.
    m_watchdog.start(20);
}

void MainFormTest::init() {
    // A count left over from a test that ended early must not let a stray box of the next test
    // pass as expected.
    m_boxesExpected = 0;
    m_expectedBoxes.clear();
    m_unexpectedBoxes.clear();
    // The assignment deletes the previous test's folder. By then cleanup() has destroyed the form
    // that used it.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_form = std::make_unique<TMainForm>(
        exampleRegionalSettings(),
        SettingsLocation{std::filesystem::path(m_folder->path().toStdString())});
}

void MainFormTest::cleanup() {
    // The test's recorder is gone by now.
    if (m_form)
        m_form->setWindowEventHandler(nullptr);
    m_form.reset();
    QVERIFY2(m_unexpectedBoxes.isEmpty(),
             qPrintable("unexpected message box: " + m_unexpectedBoxes.join(" | ")));
    // A test that changed the locale and did not put it back would run the next ones under it.
    QVERIFY2(qEnvironmentVariableIsSet("LC_ALL") == m_localeSetAtStart &&
                 qgetenv("LC_ALL") == m_localeAtStart,
             "LC_ALL was left changed");
}

// Answers every visible message box: an expected one is recorded and confirmed with OK, any
// other is recorded as a failure and closed, so that no test hangs in a modal loop.
void MainFormTest::watchBoxes() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // Boxes that are not visible are passed over, so one that has been answered but not yet
        // deleted is not counted twice.
        if (!box || !box->isVisible())
            continue;
        if (m_boxesExpected > 0) {
            // Lowered before the click, so that a further box opened as a result of it already
            // meets the reduced count.
            --m_boxesExpected;
            // The check for a null m_form matters in destroyRunsHiddenWithMembersAlive(): reset()
            // empties the pointer before it deletes the form, so a box shown from the destroy
            // event finds no form here and is recorded with the main window not visible.
            m_expectedBoxes << SeenBox{box->windowTitle(), box->text(),
                                       box->icon(),        box->standardButtons(),
                                       box->isModal(),     m_form && m_form->isVisible()};
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        } else {
            // Only noted here, so the test's code can run on out of the modal loop; cleanup()
            // turns the entry into a failure with the box's text.
            m_unexpectedBoxes << box->text();
            box->reject();
        }
    }
}

void MainFormTest::expectBoxes(int count) {
    // Replaces the count and does not add to it. Call this right before the step that brings up
    // the box, and compare the size of m_expectedBoxes afterwards: a box that never comes is
    // noticed only by that comparison.
    m_boxesExpected = count;
    m_expectedBoxes.clear();
}

void MainFormTest::showForm() {
    // Shows the form the way the program's start does. A recorder has to be registered before this
    // call to see the first show event.
    m_form->showAtStart(ShowRequest::Normal);
    // Without an active window no widget has the keyboard focus, and the tests that use
    // QApplication::focusWidget() would have nothing to work on.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// Types as a user does: into the field with the focus, over its whole text.
void MainFormTest::typeInto(NumericEdit* field, const QString& text) {
    // The offscreen platform does not give the activation back when a message box closes.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    // With everything selected the first key replaces the old contents; otherwise "15" would be
    // inserted into the "0.00" already there.
    field->selectAll();
    // The focus stays in the field, so the caller decides when it is left and its text is taken
    // over.
    QTest::keyClicks(field, text);
}

void MainFormTest::geometry_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("design");
    QTest::addColumn<QString>("labelText"); // labels size themselves to this text

    // Places and sizes at a text height of 13, inside the panel for all controls but the panel
    // itself. For the labels only x and y are compared with the table; their width and height are
    // worked out from their text.
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 171, 164) << QString();
    QTest::newRow("Label2") << "Label2" << QRect(8, 12, 50, 13) << "VAT Rate:";
    QTest::newRow("VatRateEdit") << "VatRateEdit" << QRect(64, 8, 41, 21) << QString();
    QTest::newRow("Label3") << "Label3" << QRect(112, 12, 11, 13) << "%:";
    QTest::newRow("Label1") << "Label1" << QRect(8, 36, 47, 13) << "Incl VAT :";
    QTest::newRow("GrossEdit") << "GrossEdit" << QRect(64, 32, 97, 21) << QString();
    QTest::newRow("Label4") << "Label4" << QRect(8, 60, 24, 13) << "VAT:";
    QTest::newRow("VATEdit") << "VATEdit" << QRect(64, 56, 97, 21) << QString();
    QTest::newRow("Label5") << "Label5" << QRect(8, 84, 50, 13) << "Excl VAT :";
    QTest::newRow("NettEdit") << "NettEdit" << QRect(64, 80, 97, 21) << QString();
    QTest::newRow("Button1") << "Button1" << QRect(8, 112, 73, 25) << QString();
    QTest::newRow("ExitBtn") << "ExitBtn" << QRect(88, 112, 73, 25) << QString();
    // No text is given to compare, but the label's size must still fit whatever text it shows.
    QTest::newRow("Label6") << "Label6" << QRect(13, 144, 145, 13) << QString();
}

void MainFormTest::geometry() {
    QFETCH(QString, control);
    QFETCH(QRect, design);
    QFETCH(QString, labelText);

    TMainForm& form = *m_form;
    // A control added to the table needs an entry here too: at() throws for a name the map does
    // not hold.
    const std::map<QString, QWidget*> controls{
        {"Panel1", form.Panel1},   {"Label1", form.Label1},           {"Label2", form.Label2},
        {"Label3", form.Label3},   {"Label4", form.Label4},           {"Label5", form.Label5},
        {"Label6", form.Label6},   {"VatRateEdit", form.VatRateEdit}, {"GrossEdit", form.GrossEdit},
        {"VATEdit", form.VATEdit}, {"NettEdit", form.NettEdit},       {"Button1", form.Button1},
        {"ExitBtn", form.ExitBtn},
    };
    QWidget* widget = controls.at(control);
    // These names are also what findChild() goes by, so renaming a control breaks lookups
    // elsewhere.
    QCOMPARE(widget->objectName(), control);

    // The font in use decides the scale: its text height against the design's 13 pixels. At 13
    // the window is the design's table itself; QT_FONT_DPI gives the 144-dpi run a larger one.
    const QFontMetrics metrics(form.font());
    const int textHeight = metrics.height();
    QCOMPARE(form.textHeight(), textHeight);
    // Makes sure that the high-resolution run really tests another scale; if its font stayed at 13
    // pixels, it would only repeat the ordinary run. An unset variable reads as 0 and skips the
    // check.
    if (qgetenv("QT_FONT_DPI").toInt() > 96)
        QVERIFY2(textHeight > 13, qPrintable(QString::number(textHeight)));
    // size() leaves out the window frame, so this is the client area, which has to scale just as
    // the controls do.
    const QString clientError =
        scalingError(QRect(QPoint(0, 0), form.size()), QRect(0, 0, 171, 164), textHeight);
    QVERIFY2(clientError.isEmpty(), qPrintable("client area: " + clientError));

    const QRect actual = widget->geometry();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (!labelText.isEmpty())
            QCOMPARE(label->text(), labelText);
        // A label takes its place from the design and its size from its text.
        QCOMPARE(actual.size(), QSize(metrics.horizontalAdvance(label->text()), textHeight));
        QVERIFY(scalesTo(actual.x(), design.x(), textHeight));
        QVERIFY(scalesTo(actual.y(), design.y(), textHeight));
        // Every label ends before what stands to its right, and inside the panel's bevel.
        QVERIFY2(actual.right() < form.Panel1->width() - 2, qPrintable(label->text()));
    } else {
        // At a text height of 16, for example, the gross field's 64,32 97x21 has to become 79,39
        // 119x26.
        const QString error = scalingError(actual, design, textHeight);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // geometry() is relative to the parent, so the table's figures only hold if every control sits
    // directly on the panel.
    if (widget != form.Panel1)
        QCOMPARE(widget->parentWidget(), form.Panel1);
}

// The window asks for the face that fontconfig's fallback for the design family lands on, by its
// installed name, so that Qt takes it without a fallback search of its own.
void MainFormTest::fontIsTheInstalledFaceOfTheDesignFamily_data() {
    QTest::addColumn<QString>("family");
    QTest::newRow("design family") << QStringLiteral("MS Sans Serif");
    QTest::newRow("generic sans-serif") << QStringLiteral("sans-serif");
    QTest::newRow("unknown family") << QStringLiteral("No Such Family 4711");
}

void MainFormTest::fontIsTheInstalledFaceOfTheDesignFamily() {
    QFETCH(QString, family);
    const QString installed = installedFontFamily(family);
    // Qt takes it as it is: an uninstalled name, or one of Qt's own generic names, would come
    // back as the family of another face.
    QCOMPARE(QFontInfo(QFont(installed)).family(), installed);
    // The same face as Qt's own fallback for the name as asked.
    QFont asked(family);
    // When the family is not installed, the hint steers Qt's own search towards a sans-serif face,
    // which is the choice installedFontFamily() has to agree with.
    asked.setStyleHint(QFont::SansSerif);
    QCOMPARE(installed, QFontInfo(asked).family());
    // An installed family stands for itself.
    QCOMPARE(installedFontFamily(installed), installed);

    // Only this row concerns the window; the other two test the lookup alone. The window must both
    // ask for the installed name and be given it.
    if (family == QStringLiteral("MS Sans Serif")) {
        const QFont windowFont = m_form->font();
        QCOMPARE(windowFont.family(), installed);
        QCOMPARE(QFontInfo(windowFont).family(), installed);
    }
}

// A first start without a settings file: the window waits at its designed place, fixed in size
// and without minimise or maximise box, shows the design texts, and comes up centred.
void MainFormTest::centredOnFirstShowOnly() {
    TMainForm& form = *m_form;
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.pos(), QPoint(329, 258));
    QCOMPARE(form.position(), StoredWindow::Position::ScreenCenter);
    QCOMPARE(form.VatRateEdit->text(), QStringLiteral("0.00"));
    for (NumericEdit* field : {form.GrossEdit, form.VATEdit, form.NettEdit})
        QCOMPARE(field->text(), QStringLiteral("$0.00"));

    showForm();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = m_form->frameGeometry().size();
    const QPoint centred(screen.x() + std::max(0, (screen.width() - outer.width()) / 2),
                         screen.y() + std::max(0, (screen.height() - outer.height()) / 2));
    QCOMPARE(m_form->pos(), centred);
    QCOMPARE(m_form->position(), StoredWindow::Position::Designed);
    QCOMPARE(m_form->size(), m_form->minimumSize());
}

void MainFormTest::tabOrderRoundTrip() {
    showForm();
    TMainForm& form = *m_form;
    // The walk begins at Calculate, which has the focus after the first show. The first Tab wraps
    // round to the rate field and the sixth is back at Calculate, where the backward walk starts.
    const QList<QWidget*> forward{form.VatRateEdit, form.GrossEdit, form.VATEdit,
                                  form.NettEdit,    form.ExitBtn,   form.Button1};
    for (QWidget* next : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    const QList<QWidget*> backward{form.ExitBtn,   form.NettEdit,    form.VATEdit,
                                   form.GrossEdit, form.VatRateEdit, form.Button1};
    for (QWidget* previous : backward) {
        // Shift+Tab reaches a widget as the key Backtab with Shift held, not as Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), previous);
    }
}

void MainFormTest::firstFocusOnCalculate() {
    showForm();
    QCOMPARE(QApplication::focusWidget(), m_form->Button1);
    QVERIFY(m_form->Button1->hasFocus());
}

void MainFormTest::enterAndSpacePressFocusedButton_data() {
    QTest::addColumn<bool>("onExit");
    // Keys and modifiers travel through the table as plain int and are cast back where the key is
    // sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return on Calculate") << false << int(Qt::Key_Return) << 0;
    QTest::newRow("keypad Enter on Calculate")
        << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space on Calculate") << false << int(Qt::Key_Space) << 0;
    QTest::newRow("Return on Exit") << true << int(Qt::Key_Return) << 0;
    QTest::newRow("keypad Enter on Exit") << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space on Exit") << true << int(Qt::Key_Space) << 0;
}

void MainFormTest::enterAndSpacePressFocusedButton() {
    QFETCH(bool, onExit);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    showForm();
    TMainForm& form = *m_form;
    // VAT contained in 100 at 15 % is 100 × 15 ÷ 115 = 13.0435, shown as $13.04. A field still at
    // "$0.00" therefore proves that no calculation ran.
    typeInto(form.VatRateEdit, "15");
    typeInto(form.GrossEdit, "100");
    QPushButton* button = onExit ? form.ExitBtn : form.Button1;
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());

    // Without a running application->run() the request to end is merely counted, so pressing Exit
    // does not stop the tests.
    QSignalSpy ends(&form, &TMainForm::endRequested);
    QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ends.count(), onExit ? 1 : 0);
    // Calculate ran its calculation; Exit did not.
    QCOMPARE(form.VATEdit->text(), onExit ? QStringLiteral("$0.00") : QStringLiteral("$13.04"));
}

void MainFormTest::enterAndEscapeInFieldsPressNothing() {
    showForm();
    TMainForm& form = *m_form;
    QSignalSpy ends(&form, &TMainForm::endRequested);
    QSignalSpy calculates(form.Button1, &QPushButton::clicked);
    QSignalSpy exits(form.ExitBtn, &QPushButton::clicked);
    typeInto(form.VatRateEdit, "15");
    typeInto(form.GrossEdit, "100");
    // The two result fields are included: although read-only, they take the focus and receive
    // keys.
    for (NumericEdit* field : {form.VatRateEdit, form.GrossEdit, form.VATEdit, form.NettEdit}) {
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), field);
    }
    QTest::keyClick(form.Button1, Qt::Key_Escape);
    QCOMPARE(calculates.count(), 0);
    QCOMPARE(exits.count(), 0);
    QCOMPARE(ends.count(), 0);
    // Escape would close a dialog; this window has to stay.
    QVERIFY(form.isVisible());
    QCOMPARE(form.VATEdit->text(), QStringLiteral("$0.00"));
}

void MainFormTest::workedExamples_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<qint64>("vatHolds"); // ten-thousandths
    QTest::addColumn<QString>("vatShows");
    QTest::addColumn<qint64>("netHolds");
    QTest::addColumn<QString>("netShows");

    // 100 × 15 ÷ 115 = 13.04347…, held to four decimals as 130435. The net amount is what remains,
    // 100 − 13.0435 = 86.9565, and each is rounded to cents only for display.
    QTest::newRow("15 % of 100") << "15"
                                 << "100" << 130435LL << "$13.04" << 869565LL << "$86.96";
    QTest::newRow("17.5 % of 10") << "17.5"
                                  << "10" << 14894LL << "$1.49" << 85106LL << "$8.51";
    // The product is rounded before the division: 11.82 × 0.077 = 0.91014 becomes 0.9101, and ÷
    // 1.077 gives 0.84503, held as 0.8450. Rounding once at the end would give 0.8451. The display
    // then meets two exact halves and goes to the even cent: 0.8450 shows $0.84, 10.9750 shows
    // $10.98.
    QTest::newRow("7.7 % of 11.82, rounded twice, ties to even")
        << "7.7"
        << "11.82" << 8450LL << "$0.84" << 109750LL << "$10.98";
    // Here the first rounding goes up: 10.98 × 0.077 = 0.84546 becomes 0.8455, and ÷ 1.077 gives
    // 0.78505, held as 0.7851. A single rounding would give 0.7850.
    QTest::newRow("7.7 % of 10.98, rounded twice")
        << "7.7"
        << "10.98" << 7851LL << "$0.79" << 101949LL << "$10.19";
    // 0.03 × 0.2 ÷ 1.2 is exactly 0.005, leaving 0.025. Both are halves of a cent and go to the
    // even side, so the amounts shown add up to $0.02 and not to the gross of $0.03.
    QTest::newRow("20 % of 0.03, half a cent") << "20"
                                               << "0.03" << 50LL << "$0.00" << 250LL << "$0.02";
    QTest::newRow("100 % of 100") << "100"
                                  << "100" << 500000LL << "$50.00" << 500000LL << "$50.00";
    QTest::newRow("gross 0") << "15"
                             << "0" << 0LL << "$0.00" << 0LL << "$0.00";
    // A gross amount or a rate of zero or less gives no VAT, and the net amount equals the gross,
    // sign included. The rows with a rate of 0 and -5 hold the other half of this rule.
    QTest::newRow("gross -100") << "15"
                                << "-100" << 0LL << "$0.00" << -1000000LL << "-$100.00";
    QTest::newRow("rate 0") << "0"
                            << "100" << 0LL << "$0.00" << 1000000LL << "$100.00";
    QTest::newRow("rate -5") << "-5"
                             << "100" << 0LL << "$0.00" << 1000000LL << "$100.00";
    // The exact VAT is 130434782608.69565…; 15 significant digits leave 130434782608.696, so the
    // fourth decimal held is 0 and not 7.
    QTest::newRow("gross 10^12, VAT kept to 15 digits")
        << "15"
        << "1000000000000" << 1304347826086960LL << "$130,434,782,608.70" << 8695652173913040LL
        << "$869,565,217,391.30";
    // The rate as a factor is 10, and ten times this gross is 922337203685477.58, just under the
    // 922337203685477.5807 that a signed 64-bit count of ten-thousandths can hold. Both results
    // keep 15 significant digits: ÷ 11 gives 83848836698679.8.
    QTest::newRow("largest product that fits")
        << "1000"
        << "92233720368547.758" << 838488366986798000LL << "$83,848,836,698,679.80"
        << 83848836698679600LL << "$8,384,883,669,867.96";
}

void MainFormTest::workedExamples() {
    QFETCH(QString, rate);
    QFETCH(QString, gross);
    QFETCH(qint64, vatHolds);
    QFETCH(QString, vatShows);
    QFETCH(qint64, netHolds);
    QFETCH(QString, netShows);
    showForm();
    TMainForm& form = *m_form;
    typeInto(form.VatRateEdit, rate);
    typeInto(form.GrossEdit, gross);
    // The click takes the focus from the gross field, which stores what it shows.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.VATEdit->text(), vatShows);
    QCOMPARE(form.NettEdit->text(), netShows);
    // The text shows two decimals only; the held amount has four, so an error in the last two
    // would go unseen without this comparison.
    QCOMPARE(qint64(form.VATEdit->amountValue()), vatHolds);
    QCOMPARE(qint64(form.NettEdit->amountValue()), netHolds);
    // A second press with the same inputs gives the same results.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.VATEdit->text(), vatShows);
    QCOMPARE(form.NettEdit->text(), netShows);
}

void MainFormTest::overflowReportedThenNormalPress() {
    showForm();
    TMainForm& form = *m_form;
    typeInto(form.VatRateEdit, "15");
    typeInto(form.GrossEdit, "100");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.VATEdit->text(), QStringLiteral("$13.04"));

    // One ten-thousandth more than the largest gross whose product fits.
    typeInto(form.VatRateEdit, "1000");
    typeInto(form.GrossEdit, "92233720368547.7581");
    // Has to come before the click. The box is modal within it, and the click returns only when
    // the watchdog has answered, which is why the size can be compared at once.
    expectBoxes(1);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(m_expectedBoxes.size(), 1);
    QCOMPARE(m_expectedBoxes[0].text, QStringLiteral("Invalid floating point operation."));
    // The failed calculation has written neither field: both still show and hold the results of
    // the earlier press.
    QCOMPARE(form.VATEdit->text(), QStringLiteral("$13.04"));
    QCOMPARE(form.NettEdit->text(), QStringLiteral("$86.96"));
    QCOMPARE(form.VATEdit->amountValue(), Amount{130435});
    QCOMPARE(form.NettEdit->amountValue(), Amount{869565});
    QVERIFY(form.isVisible());

    // An ordinary calculation afterwards shows that the failure left nothing behind that blocks
    // the button.
    typeInto(form.VatRateEdit, "20");
    typeInto(form.GrossEdit, "0.03");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.VATEdit->text(), QStringLiteral("$0.00"));
    QCOMPARE(form.NettEdit->text(), QStringLiteral("$0.02"));
}

void MainFormTest::rateBeyondDoubleReported() {
    showForm();
    TMainForm& form = *m_form;
    typeInto(form.GrossEdit, "100");
    // 400 nines make a number near 10^400, while a double ends at about 1.8 × 10^308.
    typeInto(form.VatRateEdit, QString(400, '9'));
    // Leaving the field tries to show the rate: one report.
    expectBoxes(1);
    form.Button1->setFocus(Qt::TabFocusReason);
    // Waits, so that a box which comes up only after setFocus() has returned is still counted.
    QTRY_COMPARE(m_expectedBoxes.size(), 1);
    QCOMPARE(m_expectedBoxes[0].text, QStringLiteral("Floating point overflow."));
    // The press reads the rate: one more.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_VERIFY(form.Button1->hasFocus());
    // Also empties the list, so the size of 1 below counts the box of this press alone.
    expectBoxes(1);
    QTest::keyClick(form.Button1, Qt::Key_Space);
    QTRY_COMPARE(m_expectedBoxes.size(), 1);
    QCOMPARE(m_expectedBoxes[0].text, QStringLiteral("Floating point overflow."));
    QCOMPARE(form.VATEdit->text(), QStringLiteral("$0.00"));
    QCOMPARE(form.NettEdit->text(), QStringLiteral("$0.00"));
}

void MainFormTest::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The rows fit one rule: a full stop is added when the last character's code lies above that
    // of "." (0x2E). "/" is 0x2F and gets one; "-" is 0x2D and does not, nor do "!", ")" and the
    // blank, which lie lower still. A final "." is not doubled, and an empty message stays empty.
    QTest::newRow("letter") << "Invalid floating point operation"
                            << "Invalid floating point operation.";
    QTest::newRow("quote") << "'x' is not a valid integer value"
                           << "'x' is not a valid integer value.";
    QTest::newRow("slash sorts after the stop") << "a/b"
                                                << "a/b.";
    QTest::newRow("ellipsis sorts after the stop") << "Wait\u2026"
                                                   << "Wait\u2026.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("bracket") << "(see above)"
                             << "(see above)";
    QTest::newRow("blank") << "trailing "
                           << "trailing ";
    QTest::newRow("minus sorts before the stop") << "a-"
                                                 << "a-";
    QTest::newRow("empty") << ""
                           << "";
}

void MainFormTest::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The namespace must be spelled out, because inside the class the bare name means this test
    // slot.
    QCOMPARE(dorvane::errorBoxText(message), shown);
}

void MainFormTest::errorBoxLooksRight() {
    showForm();
    expectBoxes(1);
    // Returns only when the box has been closed, here by the watchdog.
    showErrorBox("Cannot open file");
    QCOMPARE(m_expectedBoxes.size(), 1);
    const SeenBox& box = m_expectedBoxes[0];
    QCOMPARE(box.caption, QStringLiteral("Dorvane"));
    QCOMPARE(box.text, QStringLiteral("Cannot open file."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box.modal);
    QVERIFY(m_form->isVisible());
}

namespace {
// Stands for any widget whose event handler fails. Qt does not carry exceptions through its event
// loop, so the application object has to catch this one on its way out of event().
class ThrowingObject : public QObject {
public:
    bool event(QEvent* event) override {
        // Only the event the test posts throws; whatever else Qt sends to the object is handled as
        // usual.
        if (event->type() == QEvent::User)
            throw std::runtime_error("Thrown from an event");
        return QObject::event(event);
    }
};
} // namespace

void MainFormTest::exceptionInEventReachesErrorBox() {
    ThrowingObject thrower;
    expectBoxes(1);
    // The queue takes ownership of the event, which therefore comes from new. It is delivered once
    // the next line runs the event loop.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE(m_expectedBoxes.size(), 1);
    QCOMPARE(m_expectedBoxes[0].text, QStringLiteral("Thrown from an event."));
}

void MainFormTest::showEventRunsBeforeCentringAndMapping() {
    RecordingEvents events(*m_form);
    m_form->setWindowEventHandler(&events);
    showForm();
    QCOMPARE(events.events, QStringList{"show"});
    QCOMPARE(events.visibleAt[0], false);
    QCOMPARE(events.positionAt[0], QPoint(329, 258));
    QVERIFY(m_form->pos() != QPoint(329, 258));
}

void MainFormTest::showEventErrorReportedBeforeWindowComesUp() {
    RecordingEvents events(*m_form);
    events.throwIn = "show";
    m_form->setWindowEventHandler(&events);
    expectBoxes(1);
    showForm();
    QCOMPARE(m_expectedBoxes.size(), 1);
    QCOMPARE(m_expectedBoxes[0].text, QStringLiteral("Failed in show."));
    QCOMPARE(m_expectedBoxes[0].mainWindowVisible, false);
    // The show went on: the window is up, centred, with Calculate focused.
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->position(), StoredWindow::Position::Designed);
    QCOMPARE(QApplication::focusWidget(), m_form->Button1);
}

void MainFormTest::showEventOnEachShowCentringOnce() {
    RecordingEvents events(*m_form);
    m_form->setWindowEventHandler(&events);
    showForm();
    m_form->move(10, 20);
    m_form->hide();
    m_form->show();
    QCOMPARE(events.events, (QStringList{"show", "show"}));
    QCOMPARE(m_form->pos(), QPoint(10, 20));
}

void MainFormTest::restoredPositionIsNotCentred() {
    RecordingEvents events(*m_form);
    events.onShow = [this] {
        m_form->setPosition(StoredWindow::Position::Designed);
        m_form->move(40, 50);
    };
    m_form->setWindowEventHandler(&events);
    showForm();
    QCOMPARE(m_form->pos(), QPoint(40, 50));
}

// A settings file may hold any 32-bit place; through the real store and placement, one far out
// comes into view on the screen with no overflow on the way, an ordinary one is kept.
void MainFormTest::storedPlaceAnywhereInTheIntegerRange_data() {
    QTest::addColumn<QString>("normPos");
    QTest::addColumn<bool>("onScreen"); // where it is stored already
    QTest::newRow("ordinary") << "100,200,0,0" << true;
    // The left edge itself fits into 32 bits, but adding the design width of 171 gives 2147483771,
    // past the largest value of 2147483647.
    QTest::newRow("near the largest") << "2147483600,0,2147483647,200" << false;
    QTest::newRow("largest") << "2147483647,2147483647,0,0" << false;
    QTest::newRow("smallest") << "-2147483648,-2147483648,0,0" << false;
    QTest::newRow("past 16 bits") << "40000,-40000,0,0" << false;
}

void MainFormTest::storedPlaceAnywhereInTheIntegerRange() {
    QFETCH(QString, normPos);
    QFETCH(bool, onScreen);
    // init() has already built the form, so the stored place takes effect only because it is read
    // when the window is shown. The file must be complete and closed before showForm().
    QFile file(m_folder->filePath("Dorvan.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[MainFrm]\r\nNormPos=" + normPos + "\r\n").toLatin1());
    file.close();
    showForm();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint place = m_form->frameGeometry().topLeft();
    if (onScreen) {
        const QStringList words = normPos.split(',');
        QCOMPARE(place, QPoint(words[0].toInt(), words[1].toInt()));
    } else {
        QVERIFY2(area.contains(place),
                 qPrintable(QStringLiteral("at %1,%2").arg(place.x()).arg(place.y())));
    }
}

void MainFormTest::closeRequestRunsCloseQueryThenEnds() {
    RecordingEvents events(*m_form);
    m_form->setWindowEventHandler(&events);
    showForm();
    QSignalSpy ends(m_form.get(), &TMainForm::endRequested);
    QVERIFY(m_form->close());
    QCOMPARE(events.events, (QStringList{"show", "closeQuery"}));
    QCOMPARE(events.visibleAt[1], true);
    QCOMPARE(ends.count(), 1);
    QVERIFY(!m_form->isVisible());
}

void MainFormTest::closeQueryErrorStillCloses() {
    RecordingEvents events(*m_form);
    events.throwIn = "closeQuery";
    m_form->setWindowEventHandler(&events);
    showForm();
    QSignalSpy ends(m_form.get(), &TMainForm::endRequested);
    expectBoxes(1);
    QVERIFY(m_form->close());
    QCOMPARE(m_expectedBoxes.size(), 1);
    QCOMPARE(m_expectedBoxes[0].text, QStringLiteral("Failed in closeQuery."));
    QCOMPARE(ends.count(), 1);
}

void MainFormTest::exitEndsWithoutCloseQuery() {
    RecordingEvents events(*m_form);
    m_form->setWindowEventHandler(&events);
    showForm();
    QSignalSpy ends(m_form.get(), &TMainForm::endRequested);
    QTest::mouseClick(m_form->ExitBtn, Qt::LeftButton);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(events.events, QStringList{"show"});
    QVERIFY(m_form->isVisible()); // the loop's end, not a close, takes it down
}

void MainFormTest::logOutQueryOnlyRunsCloseQuery() {
    RecordingEvents events(*m_form);
    m_form->setWindowEventHandler(&events);
    showForm();
    QSignalSpy ends(m_form.get(), &TMainForm::endRequested);
    m_form->runCloseQuery();
    QCOMPARE(events.events, (QStringList{"show", "closeQuery"}));
    QCOMPARE(ends.count(), 0);
    QVERIFY(m_form->isVisible());
}

void MainFormTest::destroyRunsHiddenWithMembersAlive() {
    RecordingEvents events(*m_form);
    m_form->setWindowEventHandler(&events);
    showForm();
    typeInto(m_form->VatRateEdit, "17.5");
    // The destroy event can still read the rate field; leaving it while the window goes stored
    // nothing, so it holds the text as typed.
    QString rateTextAtDestroy;
    TMainForm* form = m_form.get();
    events.onDestroy = [&] { rateTextAtDestroy = form->VatRateEdit->text(); };
    events.throwIn = "destroy";
    expectBoxes(1);
    m_form.reset();
    QCOMPARE(events.events, (QStringList{"show", "destroy"}));
    QCOMPARE(events.visibleAt[1], false);
    QCOMPARE(rateTextAtDestroy, QStringLiteral("17.5"));
    QCOMPARE(m_expectedBoxes.size(), 1);
    QCOMPARE(m_expectedBoxes[0].text, QStringLiteral("Failed in destroy."));
}

void MainFormTest::minimisedStartShowsOnFirstRestore() {
    RecordingEvents events(*m_form);
    m_form->setWindowEventHandler(&events);
    m_form->showAtStart(ShowRequest::Minimised);
    QVERIFY(m_form->windowState() & Qt::WindowMinimized);
    QCOMPARE(events.events, QStringList{});
    QCOMPARE(m_form->position(), StoredWindow::Position::ScreenCenter);

    m_form->setWindowState(Qt::WindowNoState);
    QCOMPARE(events.events, QStringList{"show"});
    QCOMPARE(m_form->position(), StoredWindow::Position::Designed);
}

void MainFormTest::maximisedStart() {
    RecordingEvents events(*m_form);
    m_form->setWindowEventHandler(&events);
    m_form->showAtStart(ShowRequest::Maximised);
    QVERIFY(m_form->windowState() & Qt::WindowMaximized);
    QCOMPARE(events.events, QStringList{"show"});
    // Centred all the same: that is where it goes when restored.
    QCOMPARE(m_form->position(), StoredWindow::Position::Designed);
    m_form->setWindowState(Qt::WindowNoState);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(m_form->pos(), QPoint((screen.width() - m_form->frameGeometry().width()) / 2,
                                   (screen.height() - m_form->frameGeometry().height()) / 2));
}

void MainFormTest::localeChangeRereadsRegionalSettings() {
    // Declared outside the block, since it is compared after LC_ALL has been put back.
    RegionalSettings german;
    {
        const EnvironmentVariable lcAll("LC_ALL");
        qputenv("LC_ALL", "de_DE.UTF-8");
        german = regionalSettingsFromLocale("");
        // scripts/deps generates the locale; without it this test cannot tell anything.
        QVERIFY2(german.decimalSeparator == u',', "the de_DE.UTF-8 locale is not generated");
        QEvent change(QEvent::LocaleChange);
        // sendEvent() delivers at once, so the form reads the locale while LC_ALL still names the
        // German one. A posted event would arrive after the block has restored the variable.
        QCoreApplication::sendEvent(m_form.get(), &change);
    }

    QCOMPARE(m_form->regionalSettings(), german);
    // The fields read with the new decimal separator.
    m_form->GrossEdit->setFieldText("2,5");
    // 2.5 held in ten-thousandths is 25000. The comma is read as the decimal separator and not as
    // one between thousands.
    QCOMPARE(m_form->GrossEdit->amountValue(), Amount{25000});
    m_form->VatRateEdit->setFieldText("7,5");
    QCOMPARE(m_form->VatRateEdit->rateValue(), 7.5);
}

void MainFormTest::applicationSettings() {
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Dorvane"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Dorvane"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.1"));
}

// The program's icon, for the window and every box, is the four PNGs of data/icons, pixel for
// pixel, in the format Qt hands to the window system without converting it.
void MainFormTest::applicationIconFromTheFirstShow() {
    showForm();
    const QIcon icon = QGuiApplication::windowIcon();
    // Equal cache keys mean that the window uses the very icon of the application, not one that
    // merely looks alike.
    QCOMPARE(m_form->windowIcon().cacheKey(), icon.cacheKey());
    const QList<QSize> sizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}};
    QCOMPARE(icon.availableSizes(), sizes);
    for (const QSize& size : sizes) {
        const QImage shown = icon.pixmap(size).toImage();
        QCOMPARE(shown.format(), QImage::Format_ARGB32);
        const QImage drawn(QStringLiteral(DORVANE_ICONS "/dorvane-%1.png").arg(size.width()));
        QCOMPARE(drawn.size(), size);
        // The file is converted first, because images in different formats do not compare as
        // equal.
        QVERIFY2(shown == drawn.convertToFormat(QImage::Format_ARGB32),
                 qPrintable(QString::number(size.width())));
    }
}

// The whole run through the application object: SIGTERM while the window is up is a close
// request (close query), and the loop ends with exit code 0.
void MainFormTest::terminationSignalClosesThroughRun() {
    auto* application = qobject_cast<DorvaneApplication*>(QCoreApplication::instance());
    QVERIFY(application);
    RecordingEvents events(*m_form);
    events.onShow = [] { std::raise(SIGTERM); };
    m_form->setWindowEventHandler(&events);
    QCOMPARE(application->run(*m_form, ShowRequest::Normal), 0);
    QCOMPARE(events.events, (QStringList{"show", "closeQuery"}));
    QVERIFY(!m_form->isVisible());
}

void MainFormTest::exitThroughRun() {
    auto* application = qobject_cast<DorvaneApplication*>(QCoreApplication::instance());
    QVERIFY(application);
    RecordingEvents events(*m_form);
    events.onShow = [this] {
        QMetaObject::invokeMethod(m_form->ExitBtn, &QPushButton::click, Qt::QueuedConnection);
    };
    m_form->setWindowEventHandler(&events);
    QCOMPARE(application->run(*m_form, ShowRequest::Normal), 0);
    QCOMPARE(events.events, QStringList{"show"});
    m_form.reset();
    QCOMPARE(events.events, (QStringList{"show", "destroy"}));
}

// An error while the window is being shown at start: the box comes first, then the window comes
// up and the loop goes on until "Exit".
void MainFormTest::errorBeforeWindowComesUpDoesNotEndRun() {
    auto* application = qobject_cast<DorvaneApplication*>(QCoreApplication::instance());
    QVERIFY(application);
    RecordingEvents events(*m_form);
    events.throwIn = "show";
    m_form->setWindowEventHandler(&events);
    bool exitPressedWhileShown = false;
    // "Exit" is pressed once the window has come up, after the box.
    ShownWatcher shown([&] {
        exitPressedWhileShown = m_form->isVisible() && m_expectedBoxes.size() == 1;
        QMetaObject::invokeMethod(m_form->ExitBtn, &QPushButton::click, Qt::QueuedConnection);
    });
    m_form->installEventFilter(&shown);
    expectBoxes(1);
    QCOMPARE(application->run(*m_form, ShowRequest::Normal), 0);
    QCOMPARE(m_expectedBoxes.size(), 1);
    QCOMPARE(m_expectedBoxes[0].text, QStringLiteral("Failed in show."));
    QCOMPARE(m_expectedBoxes[0].mainWindowVisible, false);
    QVERIFY(exitPressedWhileShown);
    QCOMPARE(events.events, QStringList{"show"});
}

// Replaces QTEST_MAIN because the tests need the program's own application class, for its error
// boxes, its signal handling and run(). It is built before the test object, as Qt requires for
// timers and widgets.
int main(int argc, char* argv[]) {
    DorvaneApplication application(argc, argv);
    MainFormTest test;
    // Qt Test's crash handler would take SIGTERM from the application's own handler.
    QStringList arguments = QCoreApplication::arguments();
    // Position 1 comes right after the program's name, so options given on the command line are
    // kept and follow it.
    arguments.insert(1, QStringLiteral("-nocrashhandler"));
    return QTest::qExec(&test, arguments);
}

#include "main_form_test.moc"
