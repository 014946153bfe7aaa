#include "U_Failure_Text.h"

QString Failure_Text(const T_Failure_Reason& failure) {
    switch (failure.Kind) {
    case T_Failure_Kind::None:
        return {};
    case T_Failure_Kind::Timed_Out:
        return QStringLiteral("timed out");
    case T_Failure_Kind::Refused:
        return QStringLiteral("connection refused");
    case T_Failure_Kind::Not_Resolved:
        return QStringLiteral("host not found");
    case T_Failure_Kind::Certificate:
        return QStringLiteral("certificate not accepted");
    case T_Failure_Kind::Tls:
        return QStringLiteral("secure connection failed");
    case T_Failure_Kind::Broken:
        return QStringLiteral("connection broken");
    case T_Failure_Kind::Too_Large:
        return QStringLiteral("reply too large");
    case T_Failure_Kind::Http_Status:
        return QStringLiteral("HTTP %1").arg(failure.Status);
    case T_Failure_Kind::Not_A_Feed:
        return QStringLiteral("not a feed");
    case T_Failure_Kind::Bad_Reply:
        return QStringLiteral("unreadable reply");
    case T_Failure_Kind::Unwritable:
        return QStringLiteral("data folder not writable");
    case T_Failure_Kind::Other:
        break;
    }
    return QStringLiteral("failed");
}

QString Sign_In_Failure_Text(const T_Failure_Reason& failure) {
    // The configuration's own message names the file that could not be written.
    if (failure.Kind == T_Failure_Kind::Unwritable)
        return QString::fromUtf8(failure.Detail) +
               QStringLiteral(": the sign-in cannot be kept. Free the space or fix the "
                              "folder's permissions, then press Login again.");
    if (!failure)
        return QStringLiteral("The site cannot be reached.");
    if (failure.Kind == T_Failure_Kind::Http_Status)
        return QStringLiteral("The site could not sign you in (%1).").arg(Failure_Text(failure));
    return QStringLiteral("The site cannot be reached (%1).").arg(Failure_Text(failure));
}
