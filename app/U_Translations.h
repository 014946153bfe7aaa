// The program in the user's language: its own translation and Qt's (the standard buttons of
// message boxes), chosen by the locale's languages. English is the source language and needs
// none.
#pragma once

#include <QLocale>

// Loads the translations of the first of the locale's languages that the program has, and lets
// the layers without Qt translate through them. Replaces what an earlier call loaded. True when
// the program's own translation was found.
bool Install_Translations(const QLocale& locale = QLocale::system());

// Back to the English source texts.
void Remove_Translations();
