// Everything this program hands to the shell goes through one small port, so that tests check
// each call exactly without starting anything.
#pragma once

#include <string>

namespace tools {

// Which window owns what the shell shows.
enum class ShellOwner { None, MainWindow, Desktop };

enum class ShowCommand { Hidden, Normal };

// Where the file of a call lives: as given, or a program of the system folder (System32) or of
// the Windows folder, which the port starts by its full path there.
enum class ProgramFolder { AsGiven, System, Windows };

struct ShellCall {
    std::u16string verb; // empty: the file's default action
    std::u16string file;
    std::u16string parameters; // empty: none
    std::u16string folder;     // empty: no working folder
    ShowCommand show = ShowCommand::Normal;
    ShellOwner owner = ShellOwner::None;
    ProgramFolder fileFolder = ProgramFolder::AsGiven;
    friend bool operator==(const ShellCall&, const ShellCall&) = default;
};

class Shell {
public:
    virtual ~Shell() = default;
    // Hands the call to the shell and does not wait; failures are not reported.
    virtual void Execute(const ShellCall& call) = 0;
};

} // namespace tools
