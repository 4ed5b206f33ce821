// What the system tells of the console the program started in, and of the
// program that started it: the facts from which desktop.hpp decides whether
// a person sits at the program's own window.  Only Windows opens a console
// window of its own for a program started from its file manager.  Each
// system has one source file implementing this header:
// start_facts_windows.cpp, or console_posix.cpp where there is no such
// console.
#pragma once

#include <string>

struct console_start {
    // The console was opened for this process alone, as for a program
    // started from Explorer; one shared with a Command Prompt, a batch file
    // or the program that started this one is not.
    bool console_is_own = false;
    // The console has a window (not one made with CREATE_NO_WINDOW, as build
    // tools, editors and scripting languages start console programs).
    bool console_has_window = false;
    // The starter's startup information says how the window is to be shown
    // (STARTF_USESHOWWINDOW), and if so, how: show_command is then its
    // wShowWindow, which means nothing without the flag.
    bool show_command_given = false;
    int show_command = 0;
    // Standard input is that console, not a file, a pipe, NUL or nothing.
    bool input_is_console = false;
    // Standard error is that console too: what the program says there is
    // shown in the window, not taken by the program that started it.
    bool error_is_console = false;
    // The image of the process that started this one, in UTF-8, as the
    // system names it (a file name, or a whole path); empty when it cannot
    // be told, as when that process has ended.
    std::string parent_image;
    // The program's window station is visible (WSF_VISIBLE): its windows
    // appear on a screen, not in a service's or a task's unseen station.
    bool window_station_visible = false;
};

// wShowWindow's SW_HIDE: a window asked to stay hidden, as a scheduled task
// that runs whether a user is logged on or not, or a service, asks.
inline constexpr int show_hidden = 0;

// Returns what the system tells of the console that the program started in
// and of its starter.  Elsewhere than on Windows every fact is false.
console_start console_start_facts();
