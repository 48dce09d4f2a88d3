// Qt's own texts in Russian: the standard buttons, the file dialogs, the context menus of the boxes.
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace velkor {

QTranslator* installQtTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString catalogue = QStringLiteral("qtbase");
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale user = QLocale::system();
    auto* translator = new QTranslator(&app);
    const bool loaded = (user.language() == QLocale::Russian &&
                         translator->load(user, catalogue, QStringLiteral("_"), folder)) ||
                        translator->load(russian, catalogue, QStringLiteral("_"), folder);
    if (!loaded || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace velkor
