/*
 * Converts between byte strings and UTF-16 with the Windows conversion calls. Each conversion
 * first measures the length it needs, then fills a string of that length.
 */
#include "runtime/win_text.h"

#include <windows.h>

std::wstring crossText_Wide(const char *text)
{
    if (text == nullptr)
        return {};
    for (const UINT code_page : {UINT{CP_UTF8}, UINT{CP_ACP}}) {
        // MB_ERR_INVALID_CHARS makes the UTF-8 pass fail on invalid bytes, so the loop falls back
        // to the ANSI code page.
        const DWORD flags = code_page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int n = MultiByteToWideChar(code_page, flags, text, -1, nullptr, 0);
        if (n <= 0)
            continue;
        std::wstring wide(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(code_page, flags, text, -1, wide.data(), n);
        // A length of -1 counts the terminator: "abc" gives n = 4, which is cut to 3.
        wide.resize(static_cast<size_t>(n - 1));
        return wide;
    }
    return {};
}

std::string crossText_Narrow(const wchar_t *text, unsigned code_page)
{
    if (text == nullptr)
        return {};
    const int n = WideCharToMultiByte(code_page, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string narrow(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(code_page, 0, text, -1, narrow.data(), n, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(n - 1));
    return narrow;
}
