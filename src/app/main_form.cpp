#include "main_form.h"

#include "application_title.h"
#include "error_box.h"
#include "font_family.h"
#include "form_state_store.h"
#include "main_form_accessible.h"
#include "qt_stored_window.h"
#include "settings_file.h"
#include "vat_calculation.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <exception>
#include <utility>

namespace dorvane {

namespace {

// Seldom installed on Linux; fontconfig then puts its sans-serif face in its place.
const QString kDesignFontFamily = QStringLiteral("MS Sans Serif");
constexpr int kDesignFontPoints = 8;
const QString kMakerNotice = QStringLiteral("\u00A9 Dorvane developers");

// A fixed dialog frame with a close box and a system menu, no minimise or maximise box. Kept a
// normal top-level window (not Qt::Dialog) so that it has its own taskbar entry.
constexpr Qt::WindowFlags kMainWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowCloseButtonHint;

struct DesignRect {
    int left;
    int top;
    int width;
    int height;
};

// Before the window manager has framed the window its frame is unknown; these are on the large
// side of what common themes draw.
constexpr QMargins kAssumedFrame(4, 24, 4, 4);

constexpr DesignRect kVatRateEditRect{64, 8, 41, 21};
constexpr DesignRect kGrossEditRect{64, 32, 97, 21};
constexpr DesignRect kVATEditRect{64, 56, 97, 21};
constexpr DesignRect kNettEditRect{64, 80, 97, 21};
constexpr DesignRect kButton1Rect{8, 112, 73, 25};
constexpr DesignRect kExitBtnRect{88, 112, 73, 25};

bool isEnterKey(const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return enter && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TMainForm::TMainForm(RegionalSettings regional, SettingsLocation settings, QWidget* parent)
    : QWidget(parent, kMainWindowFlags)
    , m_settings(std::move(regional))
    , m_settingsLocation(std::move(settings)) {
    installMainFormAccessibility();
    setWindowTitle(applicationTitle());
    setFont(designFont());
    createControls();
    layOutControls();
    move(kDesignLeft, kDesignTop);
    Button1->setFocus();
    createStorage();
}

QFont TMainForm::designFont() {
    // Looked up once: the installed fonts do not change while the program runs.
    static const QString family = installedFontFamily(kDesignFontFamily);
    QFont font(family);
    font.setPointSize(kDesignFontPoints);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

TMainForm::~TMainForm() {
    for (NumericEdit* field : fields())
        field->setWindowDestroying(true);
    hide();
    if (m_events)
        runReportingErrors([this] { m_events->formDestroy(); });
    closeStorage();
}

void TMainForm::createStorage() {
    AppStor = std::make_unique<SettingsFile>(m_settingsLocation.folder);
    if (m_settingsLocation.perUser)
        AppStor->createFolderOnSave();
    m_storedWindow = std::make_unique<QtStoredWindow>(*this);
    FrmStor = std::make_unique<FormStateStore>(
        *AppStor, *m_storedWindow, "MainFrm\\", std::vector<std::string>{"VatRateEdit.Text"},
        [this](const std::string& message) { reportStoreError(QString::fromLocal8Bit(message)); });
    setWindowEventHandler(FrmStor.get());
}

void TMainForm::closeStorage() {
    setWindowEventHandler(nullptr);
    FrmStor.reset();
    m_storedWindow.reset();
    // Nobody is left to show a failure of this last write to; it goes to the log.
    const std::string error = AppStor->Close();
    if (!error.empty())
        qWarning("%s", error.c_str());
    AppStor.reset();
}

void TMainForm::createControls() {
    Panel1 = new QFrame(this);
    // A sunken outer and a raised inner bevel, one pixel each.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    Panel1->setFocusPolicy(Qt::NoFocus);

    Label1 = createLabel(QStringLiteral("Incl VAT :"));
    Label2 = createLabel(QStringLiteral("VAT Rate:"));
    Label3 = createLabel(QStringLiteral("%:"));
    Label4 = createLabel(QStringLiteral("VAT:"));
    Label5 = createLabel(QStringLiteral("Excl VAT :"));
    Label6 = new QLabel(Panel1);
    Label6->setTextFormat(Qt::PlainText);
    Label6->setText(kMakerNotice);

    Button1 = new QPushButton(QStringLiteral("Calculate"), Panel1);
    VatRateEdit = createField(NumericEdit::DisplayFormat::Float, QStringLiteral("VAT Rate"));
    GrossEdit = createField(NumericEdit::DisplayFormat::Currency, QStringLiteral("Incl VAT"));
    VATEdit = createField(NumericEdit::DisplayFormat::Currency, QStringLiteral("VAT"));
    NettEdit = createField(NumericEdit::DisplayFormat::Currency, QStringLiteral("Excl VAT"));
    ExitBtn = new QPushButton(QStringLiteral("Exit"), Panel1);
    VATEdit->setFieldReadOnly(true);
    NettEdit->setFieldReadOnly(true);

    Label2->setBuddy(VatRateEdit);
    Label1->setBuddy(GrossEdit);
    Label4->setBuddy(VATEdit);
    Label5->setBuddy(NettEdit);

    for (QPushButton* button : {Button1, ExitBtn}) {
        // Neither is a default button: Enter presses only the focused one (eventFilter).
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
    }
    connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
    connect(ExitBtn, &QPushButton::clicked, this, &TMainForm::ExitBtnClick);

    // Named as in the design, so that stored properties ("VatRateEdit.Text") can find them.
    setObjectName(QStringLiteral("MainForm"));
    const std::pair<QWidget*, const char*> names[] = {
        {Panel1, "Panel1"},       {Label1, "Label1"},   {Label2, "Label2"},
        {Label3, "Label3"},       {Label4, "Label4"},   {Label5, "Label5"},
        {Label6, "Label6"},       {Button1, "Button1"}, {VatRateEdit, "VatRateEdit"},
        {GrossEdit, "GrossEdit"}, {VATEdit, "VATEdit"}, {NettEdit, "NettEdit"},
        {ExitBtn, "ExitBtn"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    setTabOrder(Button1, VatRateEdit);
    setTabOrder(VatRateEdit, GrossEdit);
    setTabOrder(GrossEdit, VATEdit);
    setTabOrder(VATEdit, NettEdit);
    setTabOrder(NettEdit, ExitBtn);
}

QLabel* TMainForm::createLabel(const QString& text) {
    // The format before the text: a change of format lays the text out again.
    auto* label = new QLabel(Panel1);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font());
    return label;
}

NumericEdit* TMainForm::createField(NumericEdit::DisplayFormat format,
                                    const QString& accessibleName) {
    auto* field = new NumericEdit(format, m_settings, Panel1);
    field->setAccessibleName(accessibleName);
    field->setErrorHandler([](const QString& message) { showErrorBox(message); });
    return field;
}

int TMainForm::scaled(int designPixels) const {
    // Rounded to nearest, as the layout was drawn for a 13-pixel text height.
    return (designPixels * m_textHeight + kDesignTextHeight / 2) / kDesignTextHeight;
}

void TMainForm::layOutControls() {
    const QFontMetrics metrics(font());
    m_textHeight = std::max(1, metrics.height());

    setFixedSize(scaled(kDesignClientWidth), scaled(kDesignClientHeight));
    Panel1->setGeometry(0, 0, width(), height());

    const auto place = [this](QWidget* widget, const DesignRect& rect) {
        widget->setGeometry(scaled(rect.left), scaled(rect.top), scaled(rect.width),
                            scaled(rect.height));
    };
    place(VatRateEdit, kVatRateEditRect);
    place(GrossEdit, kGrossEditRect);
    place(VATEdit, kVATEditRect);
    place(NettEdit, kNettEditRect);
    place(Button1, kButton1Rect);
    place(ExitBtn, kExitBtnRect);

    // Labels take the size of their text in the font in use.
    const auto placeLabel = [this](QLabel* label, int left, int top) {
        const QFontMetrics labelMetrics(label->font());
        label->setGeometry(scaled(left), scaled(top), labelMetrics.horizontalAdvance(label->text()),
                           labelMetrics.height());
    };
    placeLabel(Label2, 8, 12);
    placeLabel(Label3, 112, 12);
    placeLabel(Label1, 8, 36);
    placeLabel(Label4, 8, 60);
    placeLabel(Label5, 8, 84);
    placeLabel(Label6, 13, 144);
}

QList<NumericEdit*> TMainForm::fields() const {
    return {VatRateEdit, GrossEdit, VATEdit, NettEdit};
}

void TMainForm::Button1Click() {
    runReportingErrors([this] {
        const VatFieldTexts results =
            calculateVat(VatRateEdit->storedText().toStdU16String(),
                         GrossEdit->storedText().toStdU16String(), m_settings);
        VATEdit->setFieldText(QString::fromStdU16String(results.vat));
        NettEdit->setFieldText(QString::fromStdU16String(results.net));
    });
}

void TMainForm::ExitBtnClick() { emit endRequested(); }

void TMainForm::showAtStart(ShowRequest request) {
    switch (request) {
    case ShowRequest::Maximised:
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    case ShowRequest::Minimised:
        setWindowState(windowState() | Qt::WindowMinimized);
        break;
    case ShowRequest::Normal:
        break;
    }
    show();
    // Showing posts each widget a request to mark itself for painting. Handled now, before the
    // window is mapped, they only add to its first paint; left in the queue, they could come after
    // the first expose and paint the whole window a second time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void TMainForm::runCloseQuery() {
    if (m_events)
        runReportingErrors([this] { m_events->formCloseQuery(); });
}

void TMainForm::saveForSession(const std::function<bool()>& mayInteract) {
    if (!FrmStor)
        return;
    try {
        FrmStor->SaveStateKeepingFlag();
    } catch (const std::exception& error) {
        const QString message = QString::fromLocal8Bit(error.what());
        // Asked only now: a request to interact makes the manager wait for our answer.
        if (!m_endUnattended && mayInteract())
            showErrorBox(message);
        else
            reportOnStandardError(message);
    }
}

void TMainForm::reportStoreError(const QString& message) {
    if (m_endUnattended)
        reportOnStandardError(message);
    else
        showErrorBox(message);
}

void TMainForm::setVisible(bool visible) {
    if (visible && isHidden()) {
        // A window mapped iconic is not on the screen yet: its show event waits until the user
        // first restores it.
        if (windowState() & Qt::WindowMinimized)
            m_showSequencePending = true;
        else
            runShowSequence();
    }
    QWidget::setVisible(visible);
}

void TMainForm::runShowSequence() {
    m_showSequencePending = false;
    if (m_events)
        runReportingErrors([this] { m_events->formShow(); });
    if (m_position == StoredWindow::Position::ScreenCenter) {
        centreOnScreen();
        m_recentrePending = !isFramed();
        m_position = StoredWindow::Position::Designed;
    }
}

bool TMainForm::isFramed() const { return frameGeometry() != geometry(); }

QMargins TMainForm::frameMargins() const {
    if (!isFramed())
        return kAssumedFrame;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void TMainForm::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    // Integer division truncates toward zero; a window larger than the screen keeps its top-left
    // corner on it.
    const int left = std::max(0, (area.width() - outer.width()) / 2);
    const int top = std::max(0, (area.height() - outer.height()) / 2);
    m_centredAt = QPoint(area.x() + left, area.y() + top);
    // Moving a maximised window would drop its state: place the normal window, then put the
    // state back.
    const Qt::WindowStates state = windowState();
    const Qt::WindowStates filling = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (state & filling) {
        setWindowState(state & ~filling);
        move(m_centredAt);
        setWindowState(state);
    } else {
        move(m_centredAt);
    }
}

void TMainForm::recentreForFrame(bool lastChance) {
    if (!m_recentrePending || !isVisible())
        return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        m_recentrePending = false;
        return;
    }
    if (isFramed()) {
        m_recentrePending = false;
        // Only while nothing else has moved the window since it was centred.
        if (pos() == m_centredAt)
            centreOnScreen();
    } else if (lastChance) {
        m_recentrePending = false;
    }
}

bool TMainForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        recentreForFrame(true);
    return handled;
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    recentreForFrame(false);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    runCloseQuery();
    event->accept();
    emit endRequested();
}

void TMainForm::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::LocaleChange:
        m_settings = regionalSettingsFromLocale("");
        for (NumericEdit* field : fields())
            field->setRegionalSettings(m_settings);
        break;
    case QEvent::FontChange:
        if (Panel1)
            layOutControls();
        break;
    case QEvent::WindowStateChange:
        if (m_showSequencePending && !(windowState() & Qt::WindowMinimized) && isVisible())
            runShowSequence();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == Button1 || watched == ExitBtn) &&
        isEnterKey(*static_cast<QKeyEvent*>(event))) {
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dorvane
