/*
 * Registers Open as the handler for both schemes on construction and unregisters it on
 * destruction.
 */
#include "Url_Catcher.h"

#include <QDesktopServices>

namespace {
const char* const Schemes[] = {"http", "https"};
}

T_Url_Catcher::T_Url_Catcher() {
    // Qt invokes the slot by this string, so renaming Open alone still compiles.
    for (const char* scheme : Schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

T_Url_Catcher::~T_Url_Catcher() {
    for (const char* scheme : Schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}
