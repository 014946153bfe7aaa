// The About box as its action shows it, for tests that look at what the update check found: the
// box starts the check and returns, and tells its end by Update_Check_Ended. Header-only; needs
// Qt Test for QSignalSpy.
#pragma once

#include "U_About.h"

#include <QSignalSpy>

// Shows the box (Show_About_Box) and returns it once its check has ended; null when there is no
// box or the check has not ended within the time, which is generous for a busy machine.
inline TAboutBox* Show_About_Box_Checked() {
    Show_About_Box();
    TAboutBox* box = Current_About_Box();
    if (!box)
        return nullptr;
    QSignalSpy ended(box, &TAboutBox::Update_Check_Ended);
    return ended.wait(20000) ? box : nullptr;
}
