#include "U_Logging.h"

#include "U_Log.h"

#include <QString>

// Warnings only by default: a tray program that runs all day must not fill the journal.
Q_LOGGING_CATEGORY(Log_Http, "fennatrope.http", QtWarningMsg)
Q_LOGGING_CATEGORY(Log_Api, "fennatrope.api", QtWarningMsg)
Q_LOGGING_CATEGORY(Log_Feed, "fennatrope.feed", QtWarningMsg)
Q_LOGGING_CATEGORY(Log_App, "fennatrope.app", QtWarningMsg)

namespace {

const QLoggingCategory& Category(T_Log_Category category) {
    switch (category) {
    case T_Log_Category::Http:
        return Log_Http();
    case T_Log_Category::Api:
        return Log_Api();
    case T_Log_Category::Feed:
        return Log_Feed();
    case T_Log_Category::App:
        break;
    }
    return Log_App();
}

bool Filter(T_Log_Category category, T_Log_Level level) {
    const QLoggingCategory& c = Category(category);
    return level == T_Log_Level::Debug ? c.isDebugEnabled() : c.isWarningEnabled();
}

void Sink(T_Log_Category category, T_Log_Level level, std::string_view message) {
    const QLoggingCategory& c = Category(category);
    const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    QMessageLogger logger;
    if (level == T_Log_Level::Debug)
        logger.debug(c).noquote() << text;
    else
        logger.warning(c).noquote() << text;
}

} // namespace

void Install_Logging(bool verbose) {
    if (verbose) {
        // Rules set here rank below QT_LOGGING_RULES and the logging configuration files'
        // environment variable, so the user's own rules keep the last word.
        QLoggingCategory::setFilterRules(QStringLiteral("fennatrope.*=true"));
        // The time tells which step of a refresh was slow; the category tells which layer spoke.
        // QT_MESSAGE_PATTERN, when set, still replaces this.
        qSetMessagePattern(QStringLiteral(
            "%{time hh:mm:ss.zzz} %{if-category}%{category}: %{endif}%{if-warning}warning: "
            "%{endif}%{if-critical}critical: %{endif}%{message}"));
    }
    Set_Log_Sink(Filter, Sink);
    qCDebug(Log_App) << "verbose diagnostics on; QT_LOGGING_RULES:"
                     << qEnvironmentVariable("QT_LOGGING_RULES");
}
