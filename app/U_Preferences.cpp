/*
 * Builds a form of spin boxes and check boxes, fills it from the ini options and two menu actions,
 * and on OK passes on only what the user changed. Load takes one snapshot into Shown and sets the
 * widgets from it; accept compares the widgets with that same snapshot. Ini options are collected
 * and written in a single call, and only then are the two actions triggered, so a failed write
 * leaves both untouched and the dialog open.
 */
#include "U_Preferences.h"

#include "U_Ini.h"
#include "U_Msg_Box.h"
#include "U_Online_Mode.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// The range comes from the option's own Min and Max, so the box offers no value outside them. It
// must be set before Load calls setValue, because a spin box clamps to the range it has at that
// moment. The suffix is translated in the dialog's context, as a free function has no tr of its
// own.
QSpinBox* Make_Seconds(const char* name, const T_Ini_Option& option, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(option.Min, option.Max);
    box->setSuffix(T_Preferences_Dialog::tr(" s"));
    box->setAccelerated(true);
    return box;
}

QCheckBox* Make_Check(const char* name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// Both actions are borrowed, not owned: they must not be null and must outlive the dialog, since
// Load reads their state and accept may trigger them.
T_Preferences_Dialog::T_Preferences_Dialog(QAction* autostart, QAction* keyring, QWidget* parent)
    : QDialog(parent), Autostart(autostart), Keyring(keyring) {
    setObjectName("T_Preferences_Dialog");
    setWindowTitle(tr("Preferences"));
    auto* column = new QVBoxLayout(this);

    auto* refresh = new QGroupBox(tr("Refresh interval"), this);
    auto* refresh_form = new QFormLayout(refresh);
    Refresh_Interval_E = Make_Seconds("Refresh_Interval_E", Ini_Options[io_Refresh_Interval], this);
    // The visible label makes sense only under the group's title; a screen reader gets the whole
    // meaning from this name.
    Refresh_Interval_E->setAccessibleName(tr("Refresh interval while online"));
    refresh_form->addRow(tr("While &online:"), Refresh_Interval_E);
    Offline_Interval_E = Make_Seconds("Offline_Interval_E", Ini_Options[io_Offline_Interval], this);
    Offline_Interval_E->setAccessibleName(tr("Refresh interval while offline"));
    refresh_form->addRow(tr("While o&ffline:"), Offline_Interval_E);
    column->addWidget(refresh);

    auto* announce = new QGroupBox(tr("Desktop notifications"), this);
    auto* announce_form = new QFormLayout(announce);
    Announce_Notifications_C =
        Make_Check("Announce_Notifications_C", tr("&New notification!"), this);
    Announce_Products_C = Make_Check("Announce_Products_C", tr("New &data!"), this);
    Announce_Online_C = Make_Check("Announce_Online_C", tr("Onl&ine"), this);
    Announce_Offline_C = Make_Check("Announce_Offline_C", tr("Offlin&e"), this);
    for (QCheckBox* c :
         {Announce_Notifications_C, Announce_Products_C, Announce_Online_C, Announce_Offline_C})
        announce_form->addRow(c);
    Notification_Time_E =
        Make_Seconds("Notification_Time_E", Ini_Options[io_Notification_Time], this);
    // The least value, 0, stands for no time at all.
    Notification_Time_E->setSpecialValueText(tr("until dismissed"));
    Notification_Time_E->setAccessibleName(tr("How long a notification stays"));
    announce_form->addRow(tr("&Stay for:"), Notification_Time_E);
    column->addWidget(announce);

    auto* start = new QGroupBox(tr("Start"), this);
    auto* start_column = new QVBoxLayout(start);
    Autostart_C = Make_Check("Autostart_C", tr("Start at &login"), this);
    Keyring_C = Make_Check("Keyring_C", tr("Keep the password in the desktop &keyring"), this);
    Start_Hidden_C =
        Make_Check("Start_Hidden_C", tr("Always start &hidden in the notification area"), this);
    for (QCheckBox* c : {Autostart_C, Keyring_C, Start_Hidden_C})
        start_column->addWidget(c);
    column->addWidget(start);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("Buttons");
    connect(buttons, &QDialogButtonBox::accepted, this, &T_Preferences_Dialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &T_Preferences_Dialog::reject);
    column->addWidget(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Last, because Load sets every input widget made above.
    Load();
}

// Fills Shown first and the widgets from it, so a widget nobody touches compares equal in accept.
void T_Preferences_Dialog::Load() {
    // The intervals come in milliseconds and are shown in whole seconds: 90000 becomes 90. They
    // are the ones in effect, so an option left unset still shows a real value.
    Shown.Refresh_Interval = Refresh_Interval_For(true) / 1000;
    Shown.Offline_Interval = Refresh_Interval_For(false) / 1000;
    Shown.Announce_Notifications = Ini_Read_Option(io_Announce_Notifications) != 0;
    Shown.Announce_Products = Ini_Read_Option(io_Announce_Products) != 0;
    Shown.Announce_Online = Ini_Read_Option(io_Announce_Online) != 0;
    Shown.Announce_Offline = Ini_Read_Option(io_Announce_Offline) != 0;
    Shown.Notification_Time = Ini_Read_Option(io_Notification_Time);
    Shown.Autostart = Autostart->isChecked();
    Shown.Keyring = Keyring->isChecked();
    Shown.Start_Hidden = Ini_Read_Option(io_Start_Hidden) != 0;

    Refresh_Interval_E->setValue(Shown.Refresh_Interval);
    Offline_Interval_E->setValue(Shown.Offline_Interval);
    Announce_Notifications_C->setChecked(Shown.Announce_Notifications);
    Announce_Products_C->setChecked(Shown.Announce_Products);
    Announce_Online_C->setChecked(Shown.Announce_Online);
    Announce_Offline_C->setChecked(Shown.Announce_Offline);
    Notification_Time_E->setValue(Shown.Notification_Time);
    Autostart_C->setChecked(Shown.Autostart);
    Keyring_C->setChecked(Shown.Keyring);
    Start_Hidden_C->setChecked(Shown.Start_Hidden);
}

void T_Preferences_Dialog::accept() {
    // Values the user left alone stay as they are in the file, unset ones included: an interval
    // left unset keeps following the mode's own.
    std::vector<std::pair<T_Ini_Option_Index, int>> changed;
    // Compares with what was shown, not with the file. If 60 was shown and the box holds 90, the
    // pair (index, 90) is added; a box turned to 90 and back to 60 adds nothing.
    auto number = [&changed](T_Ini_Option_Index index, int shown, const QSpinBox* box) {
        if (box->value() != shown)
            changed.emplace_back(index, box->value());
    };
    // Flags are stored as 1 or 0, which Load reads back as non-zero or zero.
    auto flag = [&changed](T_Ini_Option_Index index, bool shown, const QCheckBox* box) {
        if (box->isChecked() != shown)
            changed.emplace_back(index, box->isChecked() ? 1 : 0);
    };
    number(io_Refresh_Interval, Shown.Refresh_Interval, Refresh_Interval_E);
    number(io_Offline_Interval, Shown.Offline_Interval, Offline_Interval_E);
    flag(io_Announce_Notifications, Shown.Announce_Notifications, Announce_Notifications_C);
    flag(io_Announce_Products, Shown.Announce_Products, Announce_Products_C);
    flag(io_Announce_Online, Shown.Announce_Online, Announce_Online_C);
    flag(io_Announce_Offline, Shown.Announce_Offline, Announce_Offline_C);
    number(io_Notification_Time, Shown.Notification_Time, Notification_Time_E);
    flag(io_Start_Hidden, Shown.Start_Hidden, Start_Hidden_C);
    if (!changed.empty()) {
        try {
            // All changes go in one call. Shown is not updated on failure, so the next OK finds
            // the same differences again.
            Ini_Write_Options(changed);
        } catch (const E_Ini_Write& e) {
            // Nothing was written; the dialog keeps what the user chose, to try again.
            auto* box =
                new QMessageBox(QMessageBox::Warning, QString::fromUtf8(Application_Title()),
                                QString::fromUtf8(e.what()), QMessageBox::Ok, this);
            // The error text is shown literally, even if it contains characters that look like
            // markup.
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // Returns at once instead of running a nested loop, so the box must live on the heap
            // and delete itself when closed.
            box->open();
            return;
        }
        // Raised only after a successful write, and not when nothing but the two actions changed.
        emit Applied();
    }
    // Toggled here, not only in the menu since the dialog opened.
    auto toggle = [](bool shown, const QCheckBox* box, QAction* action) {
        // Trigger flips the action, so its present state counts too. Shown off, ticked here, but
        // meanwhile turned on in the menu: box and action agree, and a trigger would turn it off
        // again.
        if (box->isChecked() != shown && box->isChecked() != action->isChecked())
            action->trigger();
    };
    toggle(Shown.Autostart, Autostart_C, Autostart);
    toggle(Shown.Keyring, Keyring_C, Keyring);
    // The base version closes the dialog with the Accepted result; calling accept unqualified
    // would recurse.
    QDialog::accept();
}
