// Texts the user sees that are made in the layers without Qt. Their English source texts stay
// in the code; Qt's translation tools find them because lupdate reads TR_NOOP and Translate as
// QT_TRANSLATE_NOOP. The desktop shell installs the translator at start; until then, and in
// every program without one, each text is its source, so these layers always speak English to
// their own tests and logs.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text that is kept for later (a table row, a returned phrase): its value is the source
// text itself, to be handed to Translate with the same context where it is shown.
#define TR_NOOP(context, source) source

// context and source as QCoreApplication::translate takes them; the result is UTF-8.
using T_Translator = std::string (*)(const char* context, const char* source);

// nullptr goes back to the source texts.
void Set_Translator(T_Translator translator);

// The text in the user's language; the source itself while no translator is installed or the
// translation lacks it.
std::string Translate(const char* context, const char* source);

// text with each of %1 ... %9 replaced by that argument, in one pass: an argument that holds a
// marker itself is not replaced again. Markers without an argument stay as they are.
std::string Fill_Args(std::string_view text, std::initializer_list<std::string_view> args);
