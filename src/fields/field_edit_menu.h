#pragma once

#include <QMenu>

namespace dorvane {

class NumericEdit;

// The edit menu of a numeric field: Undo; Cut, Copy, Paste, Delete; Select All, each enabled
// only where the field allows it. Qt's standard line-edit menu has more entries (Redo, emoji,
// input methods), so the fields build this one instead.
class FieldEditMenu : public QMenu {
    Q_OBJECT
public:
    explicit FieldEditMenu(NumericEdit* field);

    // The entries' object names, for finding them: "undo", "cut", "copy", "paste", "delete",
    // "selectAll".
    QAction* entry(const char* name) const;
};

} // namespace dorvane
