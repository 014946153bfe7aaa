#include "U_Program_Icon.h"

#include <QString>

// Outside any namespace, as the resource macro requires.
static void Init_Icon_Resources() {
    Q_INIT_RESOURCE(icons);
}

namespace {

// The sizes of the committed set in data/icons (drawn by tools/Make_Icons.cpp).
constexpr int Icon_Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QIcon Make_Icon() {
    // The icons live in this static library's resources, which only register when asked to.
    Init_Icon_Resources();
    QIcon icon;
    for (int size : Icon_Sizes)
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/fennatrope-agent.png").arg(size),
                     QSize(size, size));
    return icon;
}

} // namespace

QIcon Program_Icon() {
    static const QIcon icon = Make_Icon();
    return icon;
}
