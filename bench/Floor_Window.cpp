// fennatrope-floor-window: the least a Qt Widgets tray program can cost, the floor of the
// footprint measurement. One empty window of the agent's size and one tray icon; nothing else.
//
//   fennatrope-floor-window [--text]
//
// --text adds one line of text, so the fonts are loaded as in any window that shows words. Built
// a second time as fennatrope-floor-window-curl, which also loads and initialises libcurl as the
// agent does; the steps between the floor and the agent are then measured, not guessed.

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

#if defined(FLOOR_WITH_CURL)
#include <curl/curl.h>
#endif

int main(int argc, char** argv) {
#if defined(FLOOR_WITH_CURL)
    // As the agent's HTTP layer starts: the library, one easy handle and one multi handle.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
#endif
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    app.setApplicationName("fennatrope-floor-window");
    QPixmap picture(22, 22);
    picture.fill(Qt::darkCyan);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setToolTip("floor");
    tray.show();
    QWidget window;
    window.setObjectName("Floor_Window");
    window.setWindowTitle("floor");
    window.resize(578, 439);
    if (text) {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QLabel("Online (60 sec. refresh) 12:00:00"), 0, Qt::AlignBottom);
    }
    window.show();
    int status = app.exec();
#if defined(FLOOR_WITH_CURL)
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
#endif
    return status;
}
