#include "field_edit_menu.h"

#include "numeric_edit.h"

#include <QCoreApplication>

namespace dorvane {

namespace {

// Qt's own caption of a line-edit command in the running language, or ours where Qt has no
// translation loaded (its English captions lack our accelerators for Delete and Select All).
QString editCaption(const char* qtSourceText, const char* ownCaption) {
    // translate returns its source text when it finds no translation, so an equal result selects
    // our caption: "Delete" then becomes "&Delete".
    const QString translated = QCoreApplication::translate("QLineEdit", qtSourceText);
    if (translated != QLatin1String(qtSourceText))
        return translated;
    return QString::fromLatin1(ownCaption);
}

} // namespace

QMenu* createFieldEditMenu(NumericEdit* field) {
    auto* menu = new QMenu(field);
    menu->setObjectName(QLatin1String(kFieldEditMenuName));
    // The captions run in their language's direction, as in other Qt programs, though the
    // window keeps its left-to-right design.
    if (QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION") == u"RTL")
        menu->setLayoutDirection(Qt::RightToLeft);
    const auto add = [menu](const char* name, const QString& caption, bool enabled, auto command) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, command);
    };
    // The line edit's own commands, run only where the field allows them.
    add("undo", editCaption("&Undo", "&Undo"), field->canUndoEdit(), [field] {
        if (field->canUndoEdit())
            field->undo();
    });
    menu->addSeparator();
    add("cut", editCaption("Cu&t", "Cu&t"), field->canCut(), [field] {
        if (field->canCut())
            field->cut();
    });
    add("copy", editCaption("&Copy", "&Copy"), field->canCopy(), [field] { field->copy(); });
    add("paste", editCaption("&Paste", "&Paste"), field->canPaste(),
        [field] { field->pasteFrom(QClipboard::Clipboard); });
    add("delete", editCaption("Delete", "&Delete"), field->canDelete(), [field] {
        if (field->canDelete())
            field->del();
    });
    menu->addSeparator();
    add("selectAll", editCaption("Select All", "Select &All"), field->canSelectAll(),
        [field] { field->selectAll(); });
    return menu;
}

QAction* fieldEditMenuEntry(const QMenu& menu, const char* name) {
    for (QAction* action : menu.actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

} // namespace dorvane
