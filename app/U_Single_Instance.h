// One copy of the agent per user session: a lock file held with an advisory lock, and a local
// socket over which a second copy wakes the first.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QSocketNotifier;

// Where the lock and its socket lie, without a trailing "/": $XDG_RUNTIME_DIR when it is a
// private folder of this user's, else a folder of the agent's in the user's cache folder, created
// and kept private. Empty, with why set, when there is no such folder.
std::string Lock_Folder(std::string& why);

// The named lock. The system drops it when the process ends, however it ends, so a crash never
// leaves a stale lock behind.
class T_Instance_Lock {
public:
    // In Lock_Folder.
    T_Instance_Lock();
    explicit T_Instance_Lock(const std::string& folder);
    ~T_Instance_Lock();
    T_Instance_Lock(const T_Instance_Lock&) = delete;
    T_Instance_Lock& operator=(const T_Instance_Lock&) = delete;

    // True when this process now owns the lock. False with Problem empty when another copy holds
    // it; false with Problem set when the lock itself cannot be had.
    bool Acquire();
    void Release();
    const std::string& Problem() const { return Why; }
    const std::string& Lock_Path() const { return Path; }
    // Where the first copy listens for the activation message: beside the lock, or, where that
    // path would be too long for a local socket, through a descriptor of the folder that this
    // object holds, so the path is good while this object lives.
    const std::string& Socket_Path() const { return Socket; }

private:
    std::string Path;
    std::string Socket;
    std::string Why;
    int Fd = -1;
    int Folder_Fd = -1;

    void Place_In(const std::string& folder);
};

// The activation message, as a second copy sends it.
inline constexpr int Activation_Message = 1035;

// An xdg-activation token as the desktop hands it to a program it starts: the permission to
// bring a window to the front on Wayland. Opaque; this is what the message can carry: 1 to 255
// printable ASCII characters, no space.
bool Is_Activation_Token(const std::string& text);

// The token this process was started with ($XDG_ACTIVATION_TOKEN), removed from the
// environment so that no program started later inherits it; empty when there is none that
// Is_Activation_Token accepts.
std::string Take_Activation_Token();

// Second copy: sends the activation message to the first one without waiting for it to be
// handled, with the second copy's activation token when it has one. False, silently, when
// nobody answers.
bool Send_Activation(const std::string& socket_path, const std::string& token = {});

// Runs activate (which asks for the window's activation) with token where Qt's Wayland plugin
// looks for the token of an activation request: the environment, from which Qt removes a token
// it used. One it did not use is removed afterwards, so it reaches no later request and no
// program the agent starts. Other platforms ignore the token.
void Run_With_Activation_Token(const QString& token, const std::function<void()>& activate);

// First copy: listens on the socket and emits Activated for each activation message.
class T_Activation_Listener : public QObject {
    Q_OBJECT
public:
    explicit T_Activation_Listener(QObject* parent = nullptr);
    ~T_Activation_Listener() override;
    // Only the lock's owner may call this: it replaces a socket left behind by a crashed copy.
    bool Listen(const std::string& socket_path);

signals:
    // token: the second copy's activation token, or empty.
    void Activated(const QString& token);

private:
    void Accept();

    int Fd = -1;
    std::string Path;
    QSocketNotifier* Notifier = nullptr;
};
