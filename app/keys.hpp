// The keys pressed at the console that is standard input, which the
// program reads only at a person's desktop (desktop.hpp).  Each system has
// one source file implementing this header: keys_windows.cpp, or
// console_posix.cpp where there is no such console.
#pragma once

// One key pressed at the console that is standard input.
struct key_press {
    bool read = false;       // false: the console can no longer be read
    unsigned virtual_key = 0;  // Windows' virtual-key code
    char32_t character = 0;  // what it types; 0 for a key that types nothing
};

// Throws away the keys pressed at the console that is standard input and
// not yet read, so that only keys pressed after this call count.
void forget_earlier_keys();

// Waits for the next key pressed (not released) at the console that is
// standard input.  Called only where console_start_facts said that
// standard input is a console; elsewhere returns a key_press not read.
key_press next_key_press();
