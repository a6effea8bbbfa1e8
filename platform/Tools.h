#pragma once
// What the player does to the device's tools in tests: close the open web view, take a
// screenshot. Each answers the proxy the game handed in, later, from the platform thread.
namespace platform {
void CloseWebView();
void TakeScreenShot();
}  // namespace platform
