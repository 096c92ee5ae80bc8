#include "qt_stored_window.h"

#include "main_form.h"
#include "numeric_edit.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <stdexcept>

namespace dorvane {

namespace {

const std::string kTextProperty = "Text";

// The window system takes far smaller coordinates than the 32 bits a settings file can hold (X11
// carries 16). A stored place is saturated into this range before any rectangle is built from
// it, so that no edge of it can overflow; the range still lies outside every screen, so such a
// window is pulled into view like any other lost one.
constexpr int kFarthestPlace = 1 << 24;

int saturatedPlace(std::int32_t coordinate) {
    return std::clamp(coordinate, -kFarthestPlace, kFarthestPlace);
}

QScreen* primaryScreen() { return QGuiApplication::primaryScreen(); }

// Qt scales its coordinates by the screen's pixel ratio (2 at Xft.dpi 192); the placement is kept
// in the screen's own pixels, as the window system and the screen-size tag count them. Measured
// from the origin, where the primary screen lies.
qreal screenScale() { return primaryScreen() ? primaryScreen()->devicePixelRatio() : 1.0; }

std::int32_t toScreenPixels(int logical) { return qRound(logical * screenScale()); }

int fromScreenPixels(std::int32_t pixels) { return qRound(pixels / screenScale()); }

int clampInto(int start, int length, int areaStart, int areaLength) {
    // A window larger than the area keeps its top-left corner in it.
    const int last = std::max(areaStart, areaStart + areaLength - length);
    return std::clamp(start, areaStart, last);
}

// Minimises the form through the event loop once its window is on the screen, so that it comes
// up first and then goes to the taskbar, rather than racing the window manager's mapping.
class MinimizeWhenExposed : public QObject {
public:
    MinimizeWhenExposed(QWidget& form, QWindow& window)
        : QObject(&form)
        , m_form(form) {
        if (window.isExposed())
            post();
        else
            window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            post();
        }
        return false;
    }

private:
    void post() {
        QWidget* form = &m_form;
        QMetaObject::invokeMethod(
            form, [form] { form->setWindowState(form->windowState() | Qt::WindowMinimized); },
            Qt::QueuedConnection);
        deleteLater();
    }

    QWidget& m_form;
};

} // namespace

QRect pulledIntoView(const QRect& frame, int titleHeight, const QList<QRect>& screens,
                     const QRect& home) {
    const QRect titleBar(frame.left(), frame.top(), frame.width(), std::max(titleHeight, 1));
    for (const QRect& screen : screens) {
        if (screen.intersects(titleBar))
            return frame;
    }
    if (home.isEmpty())
        return frame;
    QRect moved = frame;
    moved.moveTo(clampInto(frame.left(), frame.width(), home.left(), home.width()),
                 clampInto(frame.top(), frame.height(), home.top(), home.height()));
    return moved;
}

QtStoredWindow::QtStoredWindow(TMainForm& form)
    : m_form(form)
    , m_placementAvailable(!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    m_form.installEventFilter(this);
    if (!m_placementAvailable)
        qWarning("dorvane: the window's place is left to the Wayland compositor: it is neither "
                 "restored nor saved");
}

namespace {
bool isNormal(const QWidget& form) {
    return !(form.windowState() &
             (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}
} // namespace

bool QtStoredWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == &m_form && isNormal(m_form) &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
        m_normalFrame = m_form.frameGeometry();
    return false;
}

std::string QtStoredWindow::FormName() const { return m_form.objectName().toStdString(); }

// The window is the first one the program creates and the only one it has.
bool QtStoredWindow::IsMainWindow() const { return true; }

// X11 keeps a minimised window's geometry; a maximised one's normal frame is the one last seen.
QRect QtStoredWindow::normalFrame() const {
    const QRect frame = m_form.frameGeometry();
    if (!(m_form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return frame;
    if (!m_normalFrame.isEmpty())
        return m_normalFrame;
    // Maximised before it was ever seen normal: Qt's normal client rectangle in the frame the
    // window has now.
    const QRect client = m_form.geometry();
    const QRect normal = m_form.normalGeometry();
    return normal.adjusted(frame.left() - client.left(), frame.top() - client.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
}

WindowPlacement QtStoredWindow::GetWindowPlacement() const {
    WindowPlacement placement;
    placement.flags = m_flags;
    if (m_form.windowState() & Qt::WindowMinimized)
        placement.showCmd = show_code::ShowMinimized;
    else if (m_form.windowState() & Qt::WindowMaximized)
        placement.showCmd = show_code::ShowMaximized;
    else
        placement.showCmd = show_code::ShowNormal;
    placement.minPosition = m_minPosition;
    placement.maxPosition = m_maxPosition;
    const QRect frame = normalFrame();
    placement.normalPosition = {toScreenPixels(frame.left()), toScreenPixels(frame.top()),
                                toScreenPixels(frame.left() + frame.width()),
                                toScreenPixels(frame.top() + frame.height())};
    return placement;
}

void QtStoredWindow::SetWindowPlacement(const WindowPlacement& placement) {
    m_flags = placement.flags;
    m_minPosition = placement.minPosition;
    m_maxPosition = placement.maxPosition;

    const WindowRect& rect = placement.normalPosition;
    const QRect current = normalFrame();
    // Placed with the frame it has or, before it is framed, with the frame that will come.
    const QMargins frame = m_form.frameMargins();
    const QRect wanted(QPoint(fromScreenPixels(saturatedPlace(rect.left)),
                              fromScreenPixels(saturatedPlace(rect.top))),
                       m_form.size().grownBy(frame));
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QRect home = primaryScreen() ? primaryScreen()->availableGeometry() : QRect();
    const QRect target = pulledIntoView(wanted, frame.top(), screens, home);
    if (target.topLeft() != current.topLeft() &&
        !(m_form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // A top-level widget's move() places its outer frame. A hidden window gets no move
        // event until it is shown, perhaps maximised: note its normal place now.
        m_form.move(target.topLeft());
        m_normalFrame = QRect(target.topLeft(), current.size());
    }

    switch (placement.showCmd) {
    case show_code::Hide:
        break;
    case show_code::ShowMinimized:
    case show_code::Minimize:
    case show_code::ShowMinNoActive:
        m_form.showMinimized();
        break;
    case show_code::ShowMaximized:
        m_form.showMaximized();
        break;
    default:
        m_form.showNormal();
        break;
    }
}

bool QtStoredWindow::IsWindowVisible() const { return m_form.isVisible(); }

// The main window is the application's only top-level window and its taskbar entry.
bool QtStoredWindow::IsApplicationMinimized() const { return m_form.isMinimized(); }

void QtStoredWindow::PostMinimizeApplication() {
    // The native window must exist for its expose events to be watched.
    m_form.winId();
    if (QWindow* window = m_form.windowHandle())
        new MinimizeWhenExposed(m_form, *window);
}

std::int32_t QtStoredWindow::ScreenWidth() const {
    return primaryScreen() ? toScreenPixels(primaryScreen()->geometry().width()) : 0;
}

std::int32_t QtStoredWindow::ScreenHeight() const {
    return primaryScreen() ? toScreenPixels(primaryScreen()->geometry().height()) : 0;
}

// Qt's logical dots per inch stay 96 where it scales; times the scale they are the screen's own
// (Xft.dpi on X11).
std::int32_t QtStoredWindow::ScreenPixelsPerInch() const {
    return primaryScreen() ? qRound(primaryScreen()->logicalDotsPerInch() * screenScale()) : 96;
}

std::int32_t QtStoredWindow::DialogFrameWidth() const {
    return m_form.isFramed() ? toScreenPixels(m_form.frameMargins().left()) : 0;
}

std::int32_t QtStoredWindow::DialogFrameHeight() const {
    return m_form.isFramed() ? toScreenPixels(m_form.frameMargins().bottom()) : 0;
}

std::int32_t QtStoredWindow::Left() const { return toScreenPixels(m_form.frameGeometry().left()); }
std::int32_t QtStoredWindow::Top() const { return toScreenPixels(m_form.frameGeometry().top()); }
std::int32_t QtStoredWindow::Width() const {
    return toScreenPixels(m_form.frameGeometry().width());
}
std::int32_t QtStoredWindow::Height() const {
    return toScreenPixels(m_form.frameGeometry().height());
}

StoredWindow::Position QtStoredWindow::GetPosition() const { return m_form.position(); }

void QtStoredWindow::SetPosition(Position position) { m_form.setPosition(position); }

StoredWindow::State QtStoredWindow::GetWindowState() const {
    if (m_form.windowState() & Qt::WindowMinimized)
        return State::Minimized;
    if (m_form.windowState() & Qt::WindowMaximized)
        return State::Maximized;
    return State::Normal;
}

void QtStoredWindow::SetWindowState(State state) {
    const Qt::WindowStates others =
        m_form.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (state) {
    case State::Normal:
        m_form.setWindowState(others);
        break;
    case State::Minimized:
        m_form.setWindowState(others | Qt::WindowMinimized);
        break;
    case State::Maximized:
        m_form.setWindowState(others | Qt::WindowMaximized);
        break;
    }
}

std::vector<std::string> QtStoredWindow::ComponentNames() const {
    std::vector<std::string> names;
    for (const QWidget* widget : m_form.findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty())
            names.push_back(widget->objectName().toStdString());
    }
    return names;
}

std::vector<std::string> QtStoredWindow::TextPropertyNames(const std::string& component) const {
    if (!fieldNamed(component))
        return {};
    return {kTextProperty};
}

NumericEdit* QtStoredWindow::fieldNamed(const std::string& name) const {
    return m_form.findChild<NumericEdit*>(QString::fromStdString(name));
}

std::string QtStoredWindow::GetTextProperty(const std::string& component,
                                            const std::string& property) const {
    NumericEdit* field = fieldNamed(component);
    if (!field || property != kTextProperty)
        throw std::invalid_argument("No property " + component + "." + property);
    return field->text().toLocal8Bit().toStdString();
}

void QtStoredWindow::SetTextProperty(const std::string& component, const std::string& property,
                                     const std::string& text) {
    NumericEdit* field = fieldNamed(component);
    if (!field || property != kTextProperty)
        throw std::invalid_argument("No property " + component + "." + property);
    field->setFieldText(QString::fromLocal8Bit(text));
}

} // namespace dorvane
