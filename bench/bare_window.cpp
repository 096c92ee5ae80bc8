// The yardstick for start-up: a plain Qt window with Dorvane's layout (panel, six labels, four
// line edits, two buttons) and nothing else: no locale reads, no settings file, no font choice.
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {

struct Place {
    int left;
    int top;
    int width;
    int height;
};

void place(QWidget* widget, Place p) { widget->setGeometry(p.left, p.top, p.width, p.height); }

// At its place and, as Dorvane's labels are, of its text's size in the font in use; fixed sizes
// would cut the last characters off four of them.
QLabel* addLabel(QWidget* parent, const char* text, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* addEdit(QWidget* parent, const char* text, Place p, bool readOnly) {
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setAlignment(Qt::AlignRight);
    edit->setReadOnly(readOnly);
    place(edit, p);
    return edit;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Dorvane"));
    window.setFixedSize(171, 164);

    // Dorvane's panel: a sunken outer and a raised inner bevel, one pixel each.
    auto* panel = new QFrame(&window);
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    place(panel, {0, 0, 171, 164});

    addLabel(panel, "VAT Rate:", 8, 12);
    addLabel(panel, "%:", 112, 12);
    addLabel(panel, "Incl VAT :", 8, 36);
    addLabel(panel, "VAT:", 8, 60);
    addLabel(panel, "Excl VAT :", 8, 84);
    // Dorvane's own texts, down to the notice, and all of each: both windows draw the same texts.
    addLabel(panel, "\u00A9 Dorvane developers", 13, 144);

    auto* calculate = new QPushButton(QStringLiteral("Calculate"), panel);
    place(calculate, {8, 112, 73, 25});
    addEdit(panel, "0.00", {64, 8, 41, 21}, false);
    addEdit(panel, "$0.00", {64, 32, 97, 21}, false);
    addEdit(panel, "$0.00", {64, 56, 97, 21}, true);
    addEdit(panel, "$0.00", {64, 80, 97, 21}, true);
    auto* exit = new QPushButton(QStringLiteral("Exit"), panel);
    place(exit, {88, 112, 73, 25});
    QObject::connect(exit, &QPushButton::clicked, &app, &QApplication::quit);

    // In the middle of the screen, where Dorvane puts itself at its first start and so stays:
    // the two windows then lie alike under the pointer, wherever a session keeps it (XWayland
    // keeps it in the middle of its screen).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->geometry().center() - window.rect().center());
    calculate->setFocus();
    window.show();
    return app.exec();
}
