/*
 * Turns a failure reason into translated wording at two lengths: a short phrase chosen by the
 * failure's kind, and a full sentence for a failed sign-in that usually wraps that phrase in
 * parentheses.
 */
#include "U_Failure_Text.h"

#include <QCoreApplication>

// The translation is looked up on each call, under one context shared with the login texts;
// changing a literal here also changes the key its translations are found by.
QString Failure_Text(const T_Failure_Reason& failure) {
    switch (failure.Kind) {
    case T_Failure_Kind::None:
        // No failure gives an empty text, so a caller that puts the phrase inside a sentence has
        // to handle this case first.
        return {};
    case T_Failure_Kind::Timed_Out:
        return QCoreApplication::translate("Failure_Text", "timed out");
    case T_Failure_Kind::Refused:
        return QCoreApplication::translate("Failure_Text", "connection refused");
    case T_Failure_Kind::Not_Resolved:
        return QCoreApplication::translate("Failure_Text", "host not found");
    case T_Failure_Kind::Certificate:
        return QCoreApplication::translate("Failure_Text", "certificate not accepted");
    case T_Failure_Kind::Tls:
        return QCoreApplication::translate("Failure_Text", "secure connection failed");
    case T_Failure_Kind::Broken:
        return QCoreApplication::translate("Failure_Text", "connection broken");
    case T_Failure_Kind::Too_Large:
        return QCoreApplication::translate("Failure_Text", "reply too large");
    case T_Failure_Kind::Http_Status:
        return QCoreApplication::translate("Failure_Text", "HTTP %1").arg(failure.Status);
    case T_Failure_Kind::Not_A_Feed:
        return QCoreApplication::translate("Failure_Text", "not a feed");
    case T_Failure_Kind::Bad_Reply:
        return QCoreApplication::translate("Failure_Text", "unreadable reply");
    case T_Failure_Kind::Unwritable:
        return QCoreApplication::translate("Failure_Text", "data folder not writable");
    case T_Failure_Kind::Other:
        break;
    }
    // Reached by Other and by a value that no case lists, so a failure never comes out blank.
    return QCoreApplication::translate("Failure_Text", "failed");
}

QString Login_Failure_Text(const T_Failure_Reason& failure) {
    // The configuration's own message names the file that could not be written.
    if (failure.Kind == T_Failure_Kind::Unwritable)
        return QCoreApplication::translate("Failure_Text",
                                           "%1: the sign-in cannot be kept. Free the space or fix "
                                           "the folder's permissions, then press Login again.")
            .arg(QString::fromUtf8(failure.Detail));
    // Tested before the phrase is used, since an empty one would leave bare parentheses.
    if (!failure)
        return QCoreApplication::translate("Failure_Text", "The site cannot be reached.");
    // A status means the site did answer, so the sentence doesn't call it unreachable: 500 gives
    // "The site could not sign you in (HTTP 500)."
    if (failure.Kind == T_Failure_Kind::Http_Status)
        return QCoreApplication::translate("Failure_Text", "The site could not sign you in (%1).")
            .arg(Failure_Text(failure));
    return QCoreApplication::translate("Failure_Text", "The site cannot be reached (%1).")
        .arg(Failure_Text(failure));
}
