// The language of every text the window and vistello-cli show: the program's catalogues
// (translations/vistello_LANG.ts), compiled into the program, and Qt's own for its dialogs.
#pragma once

#include <QString>

// Shows the program's texts in the chosen language (a code such as de, fr or es, the settings
// file's [options] language); when none is chosen, in the system's (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG). A language without a catalogue, and English, leave the texts as written.
// Replaces the language installed before. Gives the code of the catalogue taken, or "en".
QString UseLanguage(const QString& chosen);
