// Qt's own texts in Russian: the standard buttons, the file dialogs, the context menus of the boxes.
#pragma once

class QCoreApplication;
class QTranslator;

namespace velkor {

// Installs Qt's Russian translations (the qtbase catalogue of the translations package) into the
// application: the catalogue of the user's locale when it is a Russian one, the Russian one otherwise,
// since every other text of the program is Russian. Returns the translator, owned by the application, or
// nullptr when the catalogue is not installed (Qt's texts then stay as Qt has them).
QTranslator* installQtTranslations(QCoreApplication& app);

} // namespace velkor
