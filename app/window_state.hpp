// The main window's states and what each lets the user do: the one table the
// window's commands are enabled from.
#pragma once

namespace korvan::app {

enum class WindowState {
  NoFile,  // the start: no recording open, the list hidden and empty
  Listed,  // a recording open, one list line per record found
  Busy,    // a long operation runs: its progress window is shown, the window takes no input
};

struct StateCommands {
  bool open = false;    // Open, Recent files, a dropped recording
  bool record = false;  // Save, Save All, Preview and Close, which need a listed recording
  bool input =
      false;  // the window takes mouse and keyboard input (its menu, toolbar, list, shortcuts)
};

constexpr StateCommands CommandsIn(WindowState state) {
  switch (state) {
    case WindowState::NoFile:
      return {.open = true, .record = false, .input = true};
    case WindowState::Listed:
      return {.open = false, .record = true, .input = true};
    case WindowState::Busy:
      return {.open = false, .record = false, .input = false};
  }
  return {};
}

}  // namespace korvan::app
