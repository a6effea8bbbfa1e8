#pragma once
// What a person would aim at, printed for a program that drives the client's window with
// a mouse (the client's --print-targets option): the screen's size, the usable buttons and
// input fields nothing covers, by object name, and during a match two identical models
// free on the table with the door, whether a table object is held (and the pointer it follows),
// and the level's score. Points are the engine's screen pixels (origin at the
// bottom left); each line is printed when what it says changes.
#include <functional>
#include <string>

namespace app {

class ScreenTargets {
public:
    explicit ScreenTargets(std::function<void(const std::string&)> print) : print_(std::move(print)) {}
    // Once a frame.
    void Observe();

private:
    void Say(std::string& last, const std::string& line);
    std::function<void(const std::string&)> print_;
    std::string screen_, widgets_, pair_, held_, score_;
};

}  // namespace app
