#pragma once
// What the labels call this platform's own things: the command key ("Cmd" on macOS, "Ctrl"
// where Control is the command key) and the file manager's "show this file" action. String
// literals, so that they join the texts they are written into.

#if defined(__APPLE__)
#define TESSALINE_COMMAND_KEY "Cmd"
#define TESSALINE_SHOW_IN_FILE_MANAGER "Reveal in Finder"
#elif defined(_WIN32)
#define TESSALINE_COMMAND_KEY "Ctrl"
#define TESSALINE_SHOW_IN_FILE_MANAGER "Show in File Explorer"
#else
#define TESSALINE_COMMAND_KEY "Ctrl"
#define TESSALINE_SHOW_IN_FILE_MANAGER "Show in File Manager"
#endif
