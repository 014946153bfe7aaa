// Catches what would go to the browser: every http and https address opened through
// QDesktopServices while it lives.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class T_Url_Catcher : public QObject {
    Q_OBJECT
public:
    T_Url_Catcher();
    ~T_Url_Catcher() override;

    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& url) { Opened << url; }
};
