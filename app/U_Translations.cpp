#include "U_Translations.h"

#include "U_Tr.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

// Embedded at build time by lrelease (see app/CMakeLists.txt).
const QString Own_Folder = QStringLiteral(":/i18n");
const QString Own_Name = QStringLiteral("fennatrope-agent");

std::vector<std::unique_ptr<QTranslator>> Installed;

std::string Qt_Translate(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

bool Load(const QLocale& locale, const QString& name, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    // Tries each of the locale's languages in turn (de_DE, then de), "_" between name and
    // language.
    if (!translator->load(locale, name, QStringLiteral("_"), folder))
        return false;
    QCoreApplication::installTranslator(translator.get());
    Installed.push_back(std::move(translator));
    return true;
}

} // namespace

bool Install_Translations(const QLocale& locale) {
    Remove_Translations();
    const bool own = Load(locale, Own_Name, Own_Folder);
    // Only beside our own: a dialog half in German and half in English reads worse than English.
    if (own)
        Load(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    Set_Translator(Qt_Translate);
    return own;
}

void Remove_Translations() {
    Set_Translator(nullptr);
    for (const auto& translator : Installed)
        QCoreApplication::removeTranslator(translator.get());
    Installed.clear();
}
