#include "core/ULanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The catalogues are compiled into the core library, whose linker would drop them unnamed.
static void RegisterCatalogues() { Q_INIT_RESOURCE(vistello_translations); }

QString UseLanguage(const QString& chosen) {
  static const bool registered = (RegisterCatalogues(), true);
  Q_UNUSED(registered);
  // One of each for the program's life: a new choice replaces the texts of the one before.
  static QTranslator own;
  static QTranslator qt;
  QCoreApplication::removeTranslator(&own);
  QCoreApplication::removeTranslator(&qt);

  const QString code = chosen.trimmed();
  // An unknown code gives the C locale, which has no catalogue: English.
  const QLocale locale = code.isEmpty() ? QLocale::system() : QLocale(code);
  if (!own.load(locale, QStringLiteral("vistello"), QStringLiteral("_"), QStringLiteral(":/translations")))
    return QStringLiteral("en");
  QCoreApplication::installTranslator(&own);
  // Qt's standard buttons and file dialogs; without Debian's qt6-translations-l10n they stay English.
  if (qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&qt);
  return own.language().section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
}
