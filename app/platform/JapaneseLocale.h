#pragma once

// Here because only Qt's private QSystemLocale (qlocale_p.h) sets the system locale.

// Makes Qt's system locale Japanese, whatever the session's LANG and LC_*
// say: the sizes, dates and file types that Qt's dialogs show read as on a
// Japanese desktop. The C library's own locale is left as it was.
void useJapaneseSystemLocale();
