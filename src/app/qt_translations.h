#pragma once

class QGuiApplication;

namespace dorvane {

// Installs Qt's own translations for the user's language (qtbase_*.qm from Qt's translations
// folder): the captions of the fields' edit menu and of Qt's dialogs then read as in the
// desktop's other Qt programs. The window's own texts have none and stay as they are, and the
// window keeps its left-to-right layout in every language. Without translations for the
// language (or none installed) Qt's English stays; nothing is reported.
void installQtTranslations(QGuiApplication& application);

} // namespace dorvane
