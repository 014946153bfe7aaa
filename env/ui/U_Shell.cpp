/*
 * Parses UTF-8 text as a URL and opens it if valid.
 */
#include "U_Shell.h"

#include <QDesktopServices>
#include <QUrl>

void Shell_Open(const std::string& address) {
    if (address.empty())
        return;
    // Tolerant mode repairs slips such as a stray "%".
    QUrl url(QString::fromUtf8(address), QUrl::TolerantMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
