/* Texts between the library's byte strings and Windows' UTF-16 calls. A text a
 * caller gives is read as UTF-8, or, when it is not valid UTF-8, in the system's
 * ANSI code page, as older Windows programs pass it. Windows builds only. */
#ifndef NOLMAK_RUNTIME_WIN_TEXT_H
#define NOLMAK_RUNTIME_WIN_TEXT_H

#include <string>

/* The UTF-16 form of `text`; empty when it cannot be converted. */
std::wstring crossText_Wide(const char *text);

/* `text` in UTF-8 (code_page CP_UTF8) or in the ANSI code page (CP_ACP). */
std::string crossText_Narrow(const wchar_t *text, unsigned code_page);

#endif
