#pragma once

#include <QMenu>

namespace dorvane {

class NumericEdit;

// The edit menu of a numeric field: Undo; Cut, Copy, Paste, Delete; Select All, each enabled
// only where the field allows it. Qt's standard line-edit menu has more entries (Redo, emoji,
// input methods), so the fields build this one instead. A plain QMenu, child of `field`, named
// kFieldEditMenuName: it overrides nothing, and a class of its own would only add to every
// start the binding of its table of virtual functions.
inline constexpr char kFieldEditMenuName[] = "fieldEditMenu";
QMenu* createFieldEditMenu(NumericEdit* field);

// The entry of such a menu named "undo", "cut", "copy", "paste", "delete" or "selectAll"; null
// for any other name.
QAction* fieldEditMenuEntry(const QMenu& menu, const char* name);

} // namespace dorvane
