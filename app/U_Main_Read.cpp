// What the user has read: a notification until its row is opened, a product until the user has
// looked at the Products tab, both until Mark all as read. The marks live in files of the agent's
// own (U_Read_Marks.h), so that a restart keeps them; the rows show them in bold, the tray icon
// and its tooltip count the unread notifications.

#include "U_Main.h"

#include "U_List_Models.h"
#include "U_Logging.h"
#include "U_Online_Mode.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace {

// A failure is told once, not at every click that tries again.
template <class T_Key> void Save_Telling_Once(T_Read_Marks<T_Key>& marks) {
    const std::string told = marks.Save_Failure();
    if (!marks.Save() && marks.Save_Failure() != told)
        qCWarning(Log_App).noquote()
            << "what was read is not kept:" << QString::fromStdString(marks.Save_Failure());
}

template <class T_Key> void Load_Telling(T_Read_Marks<T_Key>& marks) {
    if (marks.Load() == rf_Unreadable)
        qCWarning(Log_App).noquote() << QString::fromStdString(marks.Path())
                                     << "cannot be read: everything listed now counts as read";
}

} // namespace

void TFennatropeAgentMain_Form::Take_Notifications_Read(const T_Notification_Array& list) {
    const std::string login = API_Module->Get_Login();
    if (Marks_Login != login) {
        // The previous user's marks are kept before another user's are read.
        Save_Read_Marks();
        Notification_Marks = T_Notification_Read_Marks(Read_Marks_File_Name(login));
        Load_Telling(Notification_Marks);
        Marks_Login = login;
    }
    std::vector<std::int32_t> ids;
    ids.reserve(list.size());
    for (const T_Notification_Record& r : list)
        ids.push_back(r.Id);
    Notification_Marks.Take_List(std::move(ids));
    Notifications_Read_Changed();
}

void TFennatropeAgentMain_Form::Take_Products_Read(const T_RSS_Array& list) {
    std::vector<std::uint64_t> keys;
    keys.reserve(list.size());
    for (const T_RSS_Record& r : list)
        keys.push_back(Product_Read_Key(r.link, r.pubDate));
    Product_Marks.Take_List(std::move(keys));
    Products_Read_Changed();
}

std::size_t TFennatropeAgentMain_Form::Unread_Notifications() const {
    // Signed out, the marks still hold the last user's: nobody's to count.
    return Shows_Signed_In() && Marks_Login == API_Module->Get_Login()
               ? Notification_Marks.Unread_Count()
               : 0;
}

void TFennatropeAgentMain_Form::Mark_Notifications_Read() {
    if (Unread_Notifications() > 0 && Notification_Marks.Mark_All_Read())
        Notifications_Read_Changed();
}

void TFennatropeAgentMain_Form::Mark_All_Read_AExecute() {
    if (PageControl1->currentWidget() != Products_Feed_TS)
        Mark_Notifications_Read();
    else if (Product_Marks.Mark_All_Read())
        Products_Read_Changed();
}

void TFennatropeAgentMain_Form::Notifications_Read_Changed() {
    Notifications_Model->Unread_Changed();
    Update_Tray_Status();
    Update_Read_Actions();
    if (Notification_Marks.Unsaved())
        Read_Save_Timer->start();
}

void TFennatropeAgentMain_Form::Products_Read_Changed() {
    RSS_Model->Unread_Changed();
    Update_Read_Actions();
    if (Product_Marks.Unsaved())
        Read_Save_Timer->start();
}

void TFennatropeAgentMain_Form::Update_Read_Actions() {
    const std::size_t notifications = Unread_Notifications();
    MarkAllReadA1->setEnabled(notifications > 0);
    Mark_All_Read_A->setEnabled(PageControl1->currentWidget() == Products_Feed_TS
                                    ? Product_Marks.Unread_Count() > 0
                                    : notifications > 0);
}

void TFennatropeAgentMain_Form::Update_Products_Look() {
    const bool looking = !Exiting && isVisible() && !isMinimized() && !Minimized_Unseen &&
                         PageControl1->currentWidget() == Products_Feed_TS;
    if (looking == std::exchange(Looking_At_Products, looking) || looking)
        return;
    // What the tab showed has been looked at; it stays bold while it shows, so that the user
    // sees what is new.
    if (Product_Marks.Mark_All_Read())
        Products_Read_Changed();
}

void TFennatropeAgentMain_Form::Open_Product_Marks() {
    Product_Marks = T_Product_Read_Marks(Product_Read_Marks_File_Name());
    Load_Telling(Product_Marks);
}

void TFennatropeAgentMain_Form::Keep_Read_Marks() {
    // The window goes while the Products tab shows: the user has looked at it.
    if (std::exchange(Looking_At_Products, false))
        Product_Marks.Mark_All_Read();
    Save_Read_Marks();
}

void TFennatropeAgentMain_Form::Save_Read_Marks() {
    Read_Save_Timer->stop();
    Save_Telling_Once(Notification_Marks);
    Save_Telling_Once(Product_Marks);
}
