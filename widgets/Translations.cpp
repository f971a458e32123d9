/*
 * Loads qtbase_ru from the platform's Qt translations path into a translator owned by the
 * application, deleting it if loading fails.
 */
#include "widgets/Translations.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QTranslator>

bool InstallRussianQtTranslation(QCoreApplication *app) {
    auto *translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_ru"), Platform::qtTranslationsPath())) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
