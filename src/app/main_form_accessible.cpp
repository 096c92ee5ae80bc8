#include "main_form_accessible.h"

#include "main_form.h"

#include <QAccessibleWidget>
#include <QFrame>

namespace dorvane {

namespace {

// Qt calls this with each class name of an object, most derived first.
QAccessibleInterface* mainFormFactory(const QString& key, QObject* object) {
    if (key == QLatin1String(TMainForm::staticMetaObject.className())) {
        if (auto* form = qobject_cast<TMainForm*>(object))
            // A top-level window's name is its title.
            return new QAccessibleWidget(form, QAccessible::Window);
        return nullptr;
    }
    // Qt shows any QFrame as a frame; the window's panel only groups its controls.
    if (key == QLatin1String(QFrame::staticMetaObject.className())) {
        const auto* form = qobject_cast<TMainForm*>(object->parent());
        if (form && object == form->Panel1)
            return new QAccessibleWidget(form->Panel1, QAccessible::Pane);
    }
    return nullptr;
}

} // namespace

void installMainFormAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(mainFormFactory);
        return true;
    }();
    (void)installed;
}

} // namespace dorvane
