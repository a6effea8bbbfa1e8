#pragma once
// Presses GUI controls the way a finger does: finds a text the last GUI pass drew and taps
// the middle of it (down in one frame, up in the next).
#include <gtest/gtest.h>

#include <string>

#include "engine/Application.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/render/Screen.h"

namespace devtools_testing {

inline engine::Vector2 ScreenPoint(engine::Vector2 gui) {
    return {gui.x, static_cast<float>(engine::Screen::height()) - gui.y};
}

inline void TapAt(engine::Vector2 gui) {
    engine::Input::QueueTouch(0, engine::TouchPhase::Began, ScreenPoint(gui));
    engine::Input::QueueTouch(0, engine::TouchPhase::Ended, ScreenPoint(gui));
    engine::Application::RunFrames(3);
}

// The `nth` text that reads exactly `text`, else the first that begins with it.
inline ::testing::AssertionResult Tap(const std::string& textPrefix, int nth = 0) {
    const engine::GuiCommand* c = nullptr;
    for (const auto* t : engine::GUI::drawList().Texts())
        if (t->text == textPrefix && nth-- == 0) {
            c = t;
            break;
        }
    if (!c) c = engine::GUI::drawList().FindText(textPrefix);
    if (!c) return ::testing::AssertionFailure() << "no text beginning \"" << textPrefix << "\" was drawn";
    TapAt(c->rect.center());
    return ::testing::AssertionSuccess();
}

}  // namespace devtools_testing
