#include "keys.hpp"

#include "windows_handles.hpp"

void forget_earlier_keys() {
    // The key that opened the program, or one typed while it worked, may
    // still be waiting to be read.
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

key_press next_key_press() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD record;
    DWORD count = 0;
    while (ReadConsoleInputW(input, &record, 1, &count) != 0 && count == 1) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (record.EventType == KEY_EVENT && key.bKeyDown)
            return {.read = true,
                    .virtual_key = key.wVirtualKeyCode,
                    .character = static_cast<char32_t>(key.uChar.UnicodeChar)};
    }
    return {};
}
